// The agent's standard error: a line per framework log or trace line and per
// agent step, "<UTC ISO 8601 time> <LEVEL> <text>".
#pragma once

#include <functional>
#include <string>

// "2026-12-11T09:30:00.123Z" for now.
std::string agent_log_time();
// FATAL, ERROR, WARNING or INFO for a framework message type (INFO for
// none or any other).
const char* agent_log_level(int msg_type);
// The level of a line the library logs: as agent_log_level, except that
// the library's lost connection (message kAgentMsgLostConnection) is a
// WARNING, as the agent starts the connector again, and nothing the library
// logs is FATAL: only the agent gives up.
constexpr int kAgentMsgLostConnection = 20018;
// The library's line that the database server cannot be reached at a
// start: a WARNING while the agent waits for the server (see
// agent_log_wait_for_server), else as logged (an ERROR).
constexpr int kAgentMsgNoServer = 22141;
// The library's line that "RestartCount" asked for a restart (-2 without a
// lost connection).
constexpr int kAgentMsgRestartAsked = 22142;
const char* agent_log_journal_level(int msg_type, const std::string& text);
// Whether the agent starts the connector again when the database server
// cannot be reached (under poll --follow, and on every start again).
void agent_log_wait_for_server(bool waits);
bool agent_log_waits_for_server();
// Whether a line of the library is message `number` ("<number>: ...").
bool agent_log_is_message(const std::string& text, int number);
// Writes the line, then the held lines under it with the same level.
void agent_log(const char* level, const std::string& text);

// Lines printed by the library, held until the agent's next line.
void agent_log_hold(const std::string& line);
// Writes the held lines on their own with `level` once the oldest has
// waited after_ms milliseconds; otherwise the milliseconds left (-1 when
// nothing is held, or after writing them).
long agent_log_release_held(long after_ms, const char* level);
// Called (with the log's lock held) before each line is written, to hand
// over what the library printed until then.
using AgentLogDrain = void (*)();
void agent_log_set_drain(AgentLogDrain drain);
// Runs `step` with the log's lock held; its answer.
bool agent_log_locked(const std::function<bool()>& step);
// From now on every line the framework is asked to log goes to standard
// error, and every trace line of a level up to trace_level as TRACE<n>.
void agent_log_journal(int trace_level);
// An agent step's trace line, written as TRACE<level> when level is within
// the trace level given to agent_log_journal.
void agent_trace(int level, const std::string& text);
