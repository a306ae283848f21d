// The capture of what the library prints (see agent_capture.h).
#include "agent_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "agent_error.h"
#include "agent_log.h"

namespace {

constexpr size_t kReadChunk = 4096;

int capture_fd = -1;      // the pipe's reading end while capturing
std::string capture_part;  // a line printed so far without its end

// Reads what the pipe holds now and hands each whole line to the log's
// held lines; false at the pipe's end (the part left is handed over too).
// Called with the log's lock held (from the drain or the thread).
bool capture_read_now() {
  if (capture_fd < 0) return false;
  char buf[kReadChunk];
  for (;;) {
    ssize_t n = read(capture_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true;  // nothing more for now
    if (n == 0) {
      if (!capture_part.empty()) agent_log_hold(capture_part);
      capture_part.clear();
      return false;
    }
    capture_part.append(buf, static_cast<size_t>(n));
    for (size_t end; (end = capture_part.find('\n')) != std::string::npos;) {
      agent_log_hold(capture_part.substr(0, end));
      capture_part.erase(0, end + 1);
    }
  }
}

void capture_drain() { capture_read_now(); }

// The reading thread: waits for the pipe, or for the oldest held line to
// have waited long enough.
void capture_run(int fd) {
  for (bool open = true; open;) {
    long wait_ms = agent_log_release_held(kAgentCaptureHoldMs, "INFO");
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, wait_ms < 0 ? -1 : static_cast<int>(wait_ms));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) open = agent_log_locked(capture_read_now);
  }
  agent_log_release_held(0, "INFO");
}

}  // namespace

FILE* AgentCapture::start() {
  std::fflush(stdout);
  int json_fd = dup(STDOUT_FILENO);
  int fds[2];
  if (json_fd < 0 || pipe2(fds, O_CLOEXEC) != 0) throw AgentError(AgentExit::NO_START, "cannot set up standard output");
  if (dup2(fds[1], STDOUT_FILENO) < 0) throw AgentError(AgentExit::NO_START, "cannot set up standard output");
  close(fds[1]);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  FILE* out = fdopen(json_fd, "w");
  if (!out) throw AgentError(AgentExit::NO_START, "cannot set up standard output");
  read_fd_ = fds[0];
  agent_log_locked([fd = fds[0]] {
    capture_fd = fd;
    return true;
  });
  agent_log_set_drain(capture_drain);
  reader_ = std::thread(capture_run, read_fd_);
  return out;
}

void AgentCapture::stop() {
  if (read_fd_ < 0) return;
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);  // the pipe's writing end closes: the thread reads its end
  reader_.join();
  agent_log_set_drain(nullptr);
  agent_log_locked([] {
    capture_fd = -1;
    return true;
  });
  close(read_fd_);
  read_fd_ = -1;
}
