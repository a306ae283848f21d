// Standard error lines of the agent.
#include "agent_log.h"

#include <sys/time.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "kl_msg.h"

namespace {

// The highest trace level written, for the framework's lines and the agent's own alike.
int journal_trace_level = 0;
bool waits_for_server = false;

// One lock for every line written and for the held lines; recursive, as
// the drain hands lines over while it is held.
std::recursive_mutex log_lock;
std::vector<std::string> held_lines;
// When the oldest held line came in; set only as the list goes from empty to one line.
std::chrono::steady_clock::time_point held_since;
AgentLogDrain log_drain = nullptr;

// The caller holds log_lock and flushes afterwards, so that a line and the held lines under it go
// out together.
void log_write(const char* level, const std::string& text) {
  std::fprintf(stderr, "%s %s %s\n", agent_log_time().c_str(), level, text.c_str());
}

// Each held line gets the time of this writing, not the time it was held.
void log_write_held(const char* level) {
  for (const std::string& line : held_lines) log_write(level, line);
  held_lines.clear();
}

void journal_line(const KlJournalEntry& e) {
  if (e.kind == KlJournalEntry::LOG) {
    agent_log(agent_log_journal_level(e.code, e.text), e.text);
  } else if (e.code <= journal_trace_level) {
    agent_log(("TRACE" + std::to_string(e.code)).c_str(), e.text);
  }
}

}  // namespace

std::string agent_log_time() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  tm utc;
  gmtime_r(&tv.tv_sec, &utc);
  char text[40];
  size_t n = strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  // Microseconds are cut to milliseconds, not rounded: 123987 gives ".123Z".
  snprintf(text + n, sizeof text - n, ".%03ldZ", static_cast<long>(tv.tv_usec / 1000));
  return text;
}

const char* agent_log_level(int msg_type) {
  if (msg_type == KzMsgFormat::ORB_FATAL) return "FATAL";
  if (msg_type == KzMsgFormat::ORB_ERROR) return "ERROR";
  if (msg_type == KzMsgFormat::ORB_WARNING) return "WARNING";
  return "INFO";
}

bool agent_log_is_message(const std::string& text, int number) {
  const std::string n = std::to_string(number);
  // The number must be followed by a colon or the end of the text, so 2001 does not match "20018:
  // ...".
  return text.compare(0, n.size(), n) == 0 && (text.size() == n.size() || text[n.size()] == ':');
}

void agent_log_wait_for_server(bool waits) { waits_for_server = waits; }

bool agent_log_waits_for_server() { return waits_for_server; }

const char* agent_log_journal_level(int msg_type, const std::string& text) {
  // The message number is tested before the type: a lost connection logged as fatal is still a
  // WARNING, while any other fatal line becomes an ERROR.
  if (agent_log_is_message(text, kAgentMsgLostConnection)) return "WARNING";
  if (waits_for_server && agent_log_is_message(text, kAgentMsgNoServer)) return "WARNING";
  if (msg_type == KzMsgFormat::ORB_FATAL) return "ERROR";
  return agent_log_level(msg_type);
}

void agent_log(const char* level, const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(log_lock);
  // Drained first, so that what the library printed before this moment is held in time to be
  // written under this line. A drain that called agent_log would come back here without end; it
  // should use agent_log_hold.
  if (log_drain) log_drain();
  log_write(level, text);
  log_write_held(level);
  std::fflush(stderr);
}

void agent_log_hold(const std::string& line) {
  std::lock_guard<std::recursive_mutex> lock(log_lock);
  if (held_lines.empty()) held_since = std::chrono::steady_clock::now();
  held_lines.push_back(line);
}

long agent_log_release_held(long after_ms, const char* level) {
  std::lock_guard<std::recursive_mutex> lock(log_lock);
  if (held_lines.empty()) return -1;
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - held_since);
  if (waited.count() < after_ms) return after_ms - static_cast<long>(waited.count());
  log_write_held(level);
  std::fflush(stderr);
  return -1;
}

void agent_log_set_drain(AgentLogDrain drain) {
  std::lock_guard<std::recursive_mutex> lock(log_lock);
  log_drain = drain;
}

bool agent_log_locked(const std::function<bool()>& step) {
  std::lock_guard<std::recursive_mutex> lock(log_lock);
  // The step may log or hold lines itself, as the lock is recursive, while other threads wait.
  return step();
}

void agent_trace(int level, const std::string& text) {
  if (level <= journal_trace_level) agent_log(("TRACE" + std::to_string(level)).c_str(), text);
}

void agent_log_journal(int trace_level) {
  // Set before the sink, so the first line that arrives is already judged by the new level.
  journal_trace_level = trace_level;
  KlJournal::setSink(journal_line);
}
