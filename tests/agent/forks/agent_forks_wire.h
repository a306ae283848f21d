// The tests' agent fork server and its client: what they say to each other.
//
// A sanitized liborbisan.so takes most of an agent run's time to load (its
// relocations and the pages they touch). The server loads it once, then for
// each run forks a child that runs the agent's main on the client's command
// line, folder, environment and standard streams, as a fresh agent would.
//
// Client to server: a request (its standard streams passed with it). Server
// to client: kRefused (the run needs a fresh process: the client runs the
// agent itself) or kStarted, then the child's wait status (4 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace agent_forks {

constexpr char kRefused = 'R';
constexpr char kStarted = 'S';
constexpr int kStreams = 3;

struct Request {
  std::string folder;
  std::vector<std::string> args;
  std::vector<std::string> env;
  int streams[kStreams] = {-1, -1, -1};
};

// The abstract socket address of a server's name (no file in any folder).
int forks_connect(const std::string& name);
int forks_listen(const std::string& name);

bool forks_send_request(int sock, const std::vector<std::string>& args, char** env);
bool forks_read_request(int sock, Request* request);
bool forks_write_all(int fd, const void* data, size_t size);
bool forks_read_all(int fd, void* data, size_t size);

// Environment variables the loader, the sanitizers' runtimes or the library's
// load read when the process starts: a run whose values differ from the
// server's needs a fresh process.
bool forks_read_at_start(const std::string& entry);

}  // namespace agent_forks
