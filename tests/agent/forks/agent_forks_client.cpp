// orbisan-agent-forks-client NAME_FILE AGENT ARGS...: runs AGENT ARGS... through
// the fork server whose name NAME_FILE holds, with this process's folder,
// environment and standard streams, and exits as the run did (a run ended
// by a signal ends this process by the same signal). Where the server cannot
// be reached or refuses the run, it becomes AGENT itself.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "agent_forks_wire.h"

using namespace agent_forks;

namespace {

[[noreturn]] void become_agent(char** argv) {
  execv(argv[0], argv);
  std::perror("orbisan-agent-forks-client: exec");
  _exit(127);
}

[[noreturn]] void exit_as(int status) {
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  const int sig = WIFSIGNALED(status) ? WTERMSIG(status) : SIGABRT;
  std::signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orbisan-agent-forks-client NAME_FILE AGENT ARGS...\n");
    return 2;
  }
  std::string name;
  std::ifstream(argv[1]) >> name;
  const int sock = name.empty() ? -1 : forks_connect(name);
  if (sock < 0) become_agent(argv + 2);
  if (!forks_send_request(sock, std::vector<std::string>(argv + 2, argv + argc), environ)) become_agent(argv + 2);
  char verdict = 0;
  if (!forks_read_all(sock, &verdict, 1) || verdict != kStarted) become_agent(argv + 2);
  int32_t status = 0;
  if (!forks_read_all(sock, &status, sizeof status)) {
    std::fprintf(stderr, "orbisan-agent-forks-client: the fork server went away during the run\n");
    return 125;
  }
  exit_as(status);
}
