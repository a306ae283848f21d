// What the library prints reaches the agent's log as it is printed: file
// descriptor 1 (the C `stdout` stream included, made line-buffered) becomes
// a pipe that a thread of the agent reads, each line logged in the log's
// form. The library prints a failure's alert stack and then reports the
// failure, so a printed line waits for the agent's next line and goes under
// it with its level; one that no line follows within kAgentCaptureHoldMs is
// logged on its own as INFO.
#pragma once

#include <cstdio>
#include <thread>

constexpr long kAgentCaptureHoldMs = 200;

class AgentCapture {
 public:
  AgentCapture() = default;
  ~AgentCapture() { stop(); }
  AgentCapture(const AgentCapture&) = delete;
  AgentCapture& operator=(const AgentCapture&) = delete;

  // Starts the capture; returns a stream on the former standard output,
  // kept for the agent's JSON lines. Throws AgentError NO_START.
  FILE* start();
  // Logs what is left, ends the thread and points descriptor 1 at standard
  // error. Nothing is done when the capture never started.
  void stop();

 private:
  std::thread reader_;
  int read_fd_ = -1;
};
