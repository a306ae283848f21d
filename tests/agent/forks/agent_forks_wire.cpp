// The fork server's requests on a Unix socket of the abstract namespace.
#include "agent_forks_wire.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace agent_forks {

namespace {

// The returned length counts only the family, the leading zero byte and the name, because an
// abstract name is every byte within that length: passing the whole struct's size would make the
// trailing zeros part of it. A 24-byte name gives 2 + 1 + 24 = 27. Names too long for sun_path are
// cut, alike for the binding and the connecting side.
socklen_t address_of(const std::string& name, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  const size_t n = std::min(name.size(), sizeof addr->sun_path - 1);
  std::memcpy(addr->sun_path + 1, name.data(), n);  // sun_path[0] == 0: abstract
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// A NUL can end each field because folder, arguments and environment entries come from C strings;
// an empty argument still leaves its NUL and so keeps its place.
void append(std::string* blob, const std::string& field) { blob->append(field).push_back('\0'); }

// The fields of a blob of NUL-terminated texts.
std::vector<std::string> fields_of(const std::string& blob) {
  std::vector<std::string> fields;
  for (size_t at = 0; at < blob.size();) {
    size_t end = blob.find('\0', at);
    if (end == std::string::npos) end = blob.size();
    fields.emplace_back(blob, at, end - at);
    at = end + 1;
  }
  return fields;
}

}  // namespace

// The caller owns the returned descriptor. Close-on-exec keeps it out of the agent when the client
// falls back to execv.
int forks_connect(const std::string& name) {
  int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr;
  const socklen_t len = address_of(name, &addr);
  if (sock >= 0 && connect(sock, reinterpret_cast<sockaddr*>(&addr), len) == 0) return sock;
  if (sock >= 0) close(sock);
  return -1;
}

int forks_listen(const std::string& name) {
  int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr;
  const socklen_t len = address_of(name, &addr);
  // Runs are served one at a time, so clients that connect meanwhile wait in this backlog.
  if (sock >= 0 && bind(sock, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(sock, 4) == 0) return sock;
  if (sock >= 0) close(sock);
  return -1;
}

bool forks_write_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    // A stream socket may take only part of the data, hence the loop; on false, some bytes may
    // already have been sent.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool forks_read_all(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = read(fd, p, size);
    // End of file before size bytes is a failure too, which is how the client notices a server
    // that went away.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// One message: the blob's size with the standard streams attached, then the
// blob: the folder, the number of arguments, the arguments, the environment.
bool forks_send_request(int sock, const std::vector<std::string>& args, char** env) {
  std::string blob;
  char folder[4096];
  if (!getcwd(folder, sizeof folder)) return false;
  append(&blob, folder);
  // The count marks where arguments end and environment begins: "/t", "2", "agent", "-v", "A=1"
  // reads back as two arguments and one variable.
  append(&blob, std::to_string(args.size()));
  for (const std::string& a : args) append(&blob, a);
  for (char** e = env; *e; ++e) append(&blob, *e);

  uint32_t size = static_cast<uint32_t>(blob.size());
  iovec iov{&size, sizeof size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kStreams)] = {};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  // CMSG_LEN leaves out the trailing padding that CMSG_SPACE reserves in the buffer; the reader
  // compares against this same value.
  c->cmsg_len = CMSG_LEN(sizeof(int) * kStreams);
  const int streams[kStreams] = {0, 1, 2};
  std::memcpy(CMSG_DATA(c), streams, sizeof streams);
  return sendmsg(sock, &msg, 0) == static_cast<ssize_t>(sizeof size) && forks_write_all(sock, blob.data(), blob.size());
}

bool forks_read_request(int sock, Request* request) {
  uint32_t size = 0;
  iovec iov{&size, sizeof size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kStreams)] = {};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  if (recvmsg(sock, &msg, MSG_CMSG_CLOEXEC) != static_cast<ssize_t>(sizeof size)) return false;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  if (!c || c->cmsg_type != SCM_RIGHTS || c->cmsg_len != CMSG_LEN(sizeof(int) * kStreams)) return false;
  // The received descriptors are new ones in this process, and the request's holder has to close
  // them.
  std::memcpy(request->streams, CMSG_DATA(c), sizeof request->streams);

  std::string blob(size, '\0');
  if (!forks_read_all(sock, blob.data(), blob.size())) return false;
  std::vector<std::string> fields = fields_of(blob);
  if (fields.size() < 2) return false;
  const size_t argc = std::stoul(fields[1]);
  if (fields.size() < 2 + argc) return false;
  request->folder = fields[0];
  request->args.assign(fields.begin() + 2, fields.begin() + 2 + static_cast<long>(argc));
  request->env.assign(fields.begin() + 2 + static_cast<long>(argc), fields.end());
  return true;
}

// Prefixes ending in "=" match one variable exactly, the others a family: "LD_PRELOAD=x" matches
// "LD_".
bool forks_read_at_start(const std::string& entry) {
  static const char* const kPrefixes[] = {"LD_",          "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS=",
                                          "MALLOC_",      "GLIBC_TUNABLES=", "ORBISAN_KEEP_FREED_MIB="};
  for (const char* p : kPrefixes)
    if (entry.compare(0, std::strlen(p), p) == 0) return true;
  return false;
}

}  // namespace agent_forks
