// The broker's start-up retries and poll loop.
#include "agent_poll.h"

#include <time.h>

#include <algorithm>
#include <csignal>
#include <string>

#include "agent_error.h"
#include "agent_host.h"
#include "agent_log.h"
#include "agent_subscriber.h"

namespace {

constexpr int kLostConnection = -2;
constexpr int kPollFailed = -1;
constexpr int kStartTries = 5;
constexpr long kFirstWaitMs = 1000;
constexpr long kLongestWaitMs = 30000;
constexpr long kSleepStepMs = 50;

volatile sig_atomic_t stop_flag = 0;

void on_stop_signal(int) { stop_flag = 1; }

// Sleeps ms milliseconds in short steps; false when asked to stop.
bool wait_ms(long ms) {
  for (long left = ms; left > 0 && !stop_flag; left -= kSleepStepMs) {
    long step = std::min(left, kSleepStepMs);
    timespec ts{step / 1000, (step % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
  }
  return !stop_flag;
}

// Why the connector is started again: a lost connection or a database
// server that cannot be reached (WARNINGs), or a restart "RestartCount"
// asked for (INFO).
struct Restart {
  const char* level;
  const char* why;
};
constexpr Restart kLost{"WARNING", "connection lost"};
constexpr Restart kNoServer{"WARNING", "the database server cannot be reached"};
constexpr Restart kAsked{"INFO", "a restart asked for by RestartCount"};

// Terminate, wait, init until one start works; the first line says why.
int restart(AgentHost& host, const AgentProperties& props, const AgentSpecs& specs, FILE* out, bool never_give_up,
            int failed, Restart cause) {
  int r = kLostConnection;
  // Every start again waits for a server that cannot be reached.
  agent_log_wait_for_server(true);
  for (long wait = kFirstWaitMs; never_give_up || failed < kStartTries; wait = std::min(wait * 2, kLongestWaitMs)) {
    host.terminate();
    agent_log(cause.level, std::string(cause.why) + "; starting the connector again in " +
                               std::to_string(wait / 1000) + " s (try " + std::to_string(failed + 1) + ")");
    if (!wait_ms(wait)) return r;
    r = host.init(props, specs, out, true);
    if (r == 0) return r;
    ++failed;
    cause = host.no_server() ? kNoServer : kLost;
  }
  return r;
}

}  // namespace

bool agent_stop_requested() { return stop_flag != 0; }
void agent_request_stop() { stop_flag = 1; }

int agent_start(AgentHost& host, const AgentProperties& props, const AgentSpecs& specs, FILE* out,
                bool never_give_up) {
  // A follower waits for a server that is not there yet, as for one it
  // lost; a refused login stops it.
  agent_log_wait_for_server(never_give_up);
  int r = host.init(props, specs, out);
  if (r == kLostConnection) r = restart(host, props, specs, out, never_give_up, 1, kLost);
  else if (r != 0 && never_give_up && host.no_server()) r = restart(host, props, specs, out, true, 1, kNoServer);
  if (r != 0 && !stop_flag) agent_log("FATAL", "the connector could not start: init returned " + std::to_string(r));
  return r;
}

int agent_poll(AgentHost& host, const AgentProperties& props, const AgentSpecs& specs, FILE* out, long follow_ms) {
  const bool follow = follow_ms > 0;
  std::signal(SIGINT, on_stop_signal);
  std::signal(SIGTERM, on_stop_signal);
  if (agent_start(host, props, specs, out, follow) != 0) return static_cast<int>(AgentExit::NO_START);
  int status = static_cast<int>(AgentExit::DONE);
  while (!stop_flag) {
    long asked = host.subscriber()->asked();
    int r = host.poll();
    if (!host.subscriber()->broken().empty()) {
      // Nothing more can be delivered: the event refused stays in progress
      // until the next start hands it back (the connector's login resets
      // in-progress events), and no later event is taken meanwhile.
      agent_log("FATAL", "stopping: " + host.subscriber()->broken() +
                             "; the event refused is delivered again by the next start");
      status = static_cast<int>(AgentExit::FAILED);
      break;
    }
    if (r == kPollFailed) {
      // A follower keeps going: an event whose retrieval failed is done
      // with (deleted and archived as an error) and the next one waits for
      // the next poll. (A refused delivery never gets here: the output is
      // broken and the agent stopped above.)
      if (!follow) {
        status = static_cast<int>(AgentExit::REQUEST_FAILED);
        break;
      }
      agent_log("WARNING", "a poll failed; polling again in " + std::to_string(follow_ms) + " ms");
      if (!wait_ms(follow_ms)) break;
      continue;
    }
    if (r == kLostConnection) {
      if (int again = restart(host, props, specs, out, follow, 0, host.restart_asked() ? kAsked : kLost)) {
        if (stop_flag) break;
        agent_log("FATAL", "the connector could not start again: init returned " + std::to_string(again));
        return static_cast<int>(AgentExit::NO_START);
      }
      continue;
    }
    if (host.subscriber()->asked() != asked) continue;
    if (!follow || !wait_ms(follow_ms)) break;
  }
  host.terminate();
  return status;
}
