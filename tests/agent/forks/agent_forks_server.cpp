// orbisan-agent-forks NAME_FILE OWNER_PID: the tests' agent fork server.
//
// Loads liborbisan.so beside itself as the agent does (without initialising
// it), listens on an abstract socket whose name it writes to NAME_FILE, and
// runs each request in a child: the agent's main on the request's command
// line, folder, environment and standard streams. One run at a time; a
// child whose client goes away is killed. A run that names another library,
// or whose settings read at a process's start differ, is refused: its
// client runs the agent itself. Exits when OWNER_PID is gone or
// on SIGTERM.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "agent_cli.h"
#include "agent_forks_wire.h"
#include "agent_host.h"

using namespace agent_forks;

namespace {

constexpr int kPollMs = 500;

bool owner_alive(pid_t owner) { return kill(owner, 0) == 0 || errno == EPERM; }

// Whether the request's variables read at a process's start are the
// server's own, no more and no fewer.
bool same_start(const Request& r) {
  size_t mine = 0, theirs = 0;
  for (char** e = environ; *e; ++e) mine += forks_read_at_start(*e);
  for (const std::string& e : r.env) {
    if (!forks_read_at_start(e)) continue;
    const char* own = std::getenv(e.substr(0, e.find('=')).c_str());
    if (!own || e.substr(e.find('=') + 1) != own) return false;
    ++theirs;
  }
  return mine == theirs;
}

// A run of another connector than the one loaded here needs a fresh
// process: the loaded library's symbols would stand in for its own.
bool names_a_library(const Request& r) {
  for (const std::string& a : r.args)
    if (a == "--library") return true;
  return false;
}

[[noreturn]] void run_child(const Request& r, int listener, int conn) {
  close(listener);
  close(conn);
  for (int i = 0; i < kStreams; ++i) {
    dup2(r.streams[i], i);  // dup2 clears close-on-exec on the copy
    if (r.streams[i] > 2) close(r.streams[i]);
  }
  if (chdir(r.folder.c_str()) != 0) {
    std::perror("orbisan-agent-forks: chdir");
    _exit(127);
  }
  // The environment's texts stay with the process (putenv keeps them, and
  // a later unsetenv drops them from the environment alone).
  static std::vector<std::string> kept_env;
  kept_env = r.env;
  clearenv();
  for (std::string& e : kept_env) putenv(e.data());
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGCHLD, SIG_DFL);
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  static std::vector<std::string> kept_args;
  kept_args = r.args;
  std::vector<char*> argv;
  for (std::string& a : kept_args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::exit(agent_main(static_cast<int>(kept_args.size()), argv.data()));
}

void on_child(int) {}

// Waits for the child, killing it when the client or the owner goes away;
// its wait status. SIGCHLD is blocked but while the wait sleeps, so the
// child's end wakes it at once.
int wait_child(pid_t child, int conn, pid_t owner) {
  sigset_t open_mask;
  sigprocmask(SIG_BLOCK, nullptr, &open_mask);
  sigdelset(&open_mask, SIGCHLD);
  const timespec step{0, kPollMs * 1000000L};
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return status;
    pollfd p{conn, POLLIN, 0};
    const bool client_gone = ppoll(&p, 1, &step, &open_mask) > 0;  // it sends nothing more: only EOF wakes this
    if (client_gone || !owner_alive(owner)) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return status;
    }
  }
}

void serve_one(int listener, pid_t owner) {
  int conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (conn < 0) return;
  Request r;
  if (!forks_read_request(conn, &r) || r.args.empty()) {
    close(conn);
    return;
  }
  if (!same_start(r) || names_a_library(r)) {
    forks_write_all(conn, &kRefused, 1);
  } else if (pid_t child = fork(); child == 0) {
    run_child(r, listener, conn);
  } else if (child > 0) {
    forks_write_all(conn, &kStarted, 1);
    const int32_t status = wait_child(child, conn, owner);
    forks_write_all(conn, &status, sizeof status);
  }
  for (int fd : r.streams) close(fd);
  close(conn);
}

volatile sig_atomic_t stop_flag = 0;
void on_stop(int) { stop_flag = 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orbisan-agent-forks NAME_FILE OWNER_PID\n");
    return 2;
  }
  const pid_t owner = static_cast<pid_t>(std::atol(argv[2]));
  const std::string library = agent_program_dir() + "/liborbisan.so";
  if (!dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
    std::fprintf(stderr, "orbisan-agent-forks: %s\n", dlerror());
    return 1;
  }
  const std::string name = "orbisan-agent-forks." + std::to_string(getpid());
  const int listener = forks_listen(name);
  if (listener < 0) {
    std::perror("orbisan-agent-forks: listen");
    return 1;
  }
  std::signal(SIGTERM, on_stop);
  std::signal(SIGPIPE, SIG_IGN);  // a client gone before its answer is not the server's end
  struct sigaction child_ended = {};
  child_ended.sa_handler = on_child;
  sigaction(SIGCHLD, &child_ended, nullptr);
  sigset_t chld;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  sigprocmask(SIG_BLOCK, &chld, nullptr);
  { std::ofstream(std::string(argv[1]) + ".tmp") << name << ' ' << getpid() << '\n'; }
  std::rename((std::string(argv[1]) + ".tmp").c_str(), argv[1]);
  while (!stop_flag && owner_alive(owner)) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, kPollMs) > 0) serve_one(listener, owner);
  }
  return 0;
}
