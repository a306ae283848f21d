// OS layer: the message stream and the file covers.
#include "core/osl/osl_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Wraps C library and POSIX file calls, passing most arguments straight through and widening int
// results to long. The message stream and its name are two separate process-wide variables:
// setting one leaves the other as it was. The path helpers check sizes before they write, so a
// refusal leaves the destination unchanged. Both temporary-file functions go through
// make_tmp_file, one closing the descriptor and the other turning it into a stream.
FILE* g_message_stream = nullptr;
char g_stdout_name[65] = "standard.out";

// Template of temporary names; with the terminator it fits a tmpnam buffer.
constexpr char kTmpTemplate[] = "/tmp/oslXXXXXX";
static_assert(sizeof(kTmpTemplate) <= OSL_FILE_TMP_NAME_SIZE);

// Makes and opens a new temporary file; fd (or -1) and its name in name.
int make_tmp_file(char* name) {
  // mkstemp overwrites the X's in place, so it needs a writable copy of the constant template. The
  // caller's buffer is written only after success.
  char work[sizeof(kTmpTemplate)];
  std::memcpy(work, kTmpTemplate, sizeof(kTmpTemplate));
  int fd = mkstemp(work);
  if (fd >= 0 && name != nullptr) std::memcpy(name, work, sizeof(work));
  return fd;
}

}  // namespace

void osl_file_set_stdout(FILE* stream) { g_message_stream = stream; }

// Standard error when none is set: a host's standard output carries its own
// data, never the library's messages.
FILE* osl_file_stdout() { return g_message_stream != nullptr ? g_message_stream : stderr; }

void osl_file_set_stdout_name(const char* name) {
  if (name == nullptr) name = "";
  // strncpy adds no terminator when name has 64 characters or more, so the last byte is set
  // separately.
  std::strncpy(g_stdout_name, name, sizeof(g_stdout_name) - 1);
  g_stdout_name[sizeof(g_stdout_name) - 1] = '\0';
}

const char* osl_file_stdout_name() { return g_stdout_name; }

FILE* osl_file_fopen(const char* path, const char* mode) { return std::fopen(path, mode); }

char* osl_file_fgets(char* buffer, int size, FILE* stream) {
  return std::fgets(buffer, size, stream);
}

long osl_file_access(const char* path, long mode) {
  return access(path, static_cast<int>(mode));
}

long osl_file_rename(const char* from, const char* to) { return std::rename(from, to); }

long osl_file_delete(const char* path) { return unlink(path); }

long osl_file_flush(FILE* stream) { return std::fflush(stream); }

long osl_file_close(FILE* stream) { return std::fclose(stream); }

long osl_file_mkdir(const char* path, long mode) {
  return mkdir(path, static_cast<mode_t>(mode));
}

long osl_file_rmdir(const char* path) { return rmdir(path); }

long osl_file_fseek(FILE* stream, long offset, long whence) {
  return std::fseek(stream, offset, static_cast<int>(whence));
}

long osl_file_ftell(FILE* stream) { return std::ftell(stream); }

void osl_file_rewind(FILE* stream) { std::rewind(stream); }

long osl_file_fread(void* buffer, long size, long count, FILE* stream) {
  // A negative long would turn into a huge size_t in the casts below, so it counts as nothing
  // read.
  if (size < 0 || count < 0) return 0;
  return static_cast<long>(
      std::fread(buffer, static_cast<size_t>(size), static_cast<size_t>(count), stream));
}

long osl_file_fwrite(const void* buffer, long size, long count, FILE* stream) {
  if (size < 0 || count < 0) return 0;
  return static_cast<long>(
      std::fwrite(buffer, static_cast<size_t>(size), static_cast<size_t>(count), stream));
}

long osl_file_append_fname_n(char* path, long path_size, const char* name) {
  if (path == nullptr || name == nullptr || path_size < 1) return 1;
  size_t have = strnlen(path, static_cast<size_t>(path_size));
  size_t add = std::strlen(name);
  // The sum counts the slash and the terminator: with path_size 8, "ab" and "cdef" need 2+1+4+1 =
  // 8 and fit, while "cdefg" needs 9 and is refused. have equals path_size when path has no
  // terminator within its bound.
  if (have >= static_cast<size_t>(path_size) || have + 1 + add + 1 > static_cast<size_t>(path_size))
    return 1;
  path[have] = '/';
  std::memcpy(path + have + 1, name, add + 1);
  return 0;
}

long osl_file_find_fname_n(const char* path, char* out, long out_size) {
  if (path == nullptr || out == nullptr) return 1;
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return 0;
  size_t n = std::strlen(slash + 1);
  // n leaves out the terminator, so "/a/b.txt" gives 5 and needs an out_size of 6. A path ending
  // in '/' gives 0 and stores an empty string.
  if (out_size < 1 || n >= static_cast<size_t>(out_size)) return 1;
  std::memcpy(out, slash + 1, n + 1);
  return 0;
}

long osl_file_get_tmp_fname(char* buffer) {
  int fd = make_tmp_file(buffer);
  if (fd < 0) return 1;
  // Only the descriptor is closed; the empty file stays on disk to hold the name, and removing it
  // is left to the caller.
  close(fd);
  return 0;
}

FILE* osl_file_create_tmpfil(char* out_name) {
  char name[sizeof(kTmpTemplate)];
  int fd = make_tmp_file(name);
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, "w+");
  // Without a stream the descriptor is still owned here, so both it and the file are removed. The
  // local name makes this possible even when out_name is null.
  if (stream == nullptr) {
    close(fd);
    unlink(name);
    return nullptr;
  }
  if (out_name != nullptr) std::memcpy(out_name, name, sizeof(name));
  return stream;
}

long osl_file_get_mod_time(const char* path) {
  struct stat st {};
  if (path == nullptr || stat(path, &st) != 0) return 0;
  return static_cast<long>(st.st_mtime);
}
