// The demo CRM database on a private MariaDB server of the test's own
// (tools/demo/demo_db.sh), the agent run on it as run.sh runs it
// (tools/demo/demo_agent.sh), and plain SQL as the mariadb client runs it.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_batch_sql.h"
#include "agent_test_util.h"

namespace agent_test {

class DemoDatabase {
 public:
  DemoDatabase() = default;
  ~DemoDatabase();
  DemoDatabase(const DemoDatabase&) = delete;
  DemoDatabase& operator=(const DemoDatabase&) = delete;

  // Starts the server with the demo database and writes the connector's
  // properties and environment file; false (with the cause) when it fails.
  bool start(std::string* why);
  // Kills the server at once (its folder stays), and starts it again on it.
  bool kill_server();
  bool restart_server();

  // The rows of a query as the mariadb client prints them in batch mode
  // (agent_batch_sql.h): one line each, columns separated by tabs; an error
  // goes to standard error and ends the run.
  std::string sql(const std::string& statements) const;
  // Every CRM table (table_*) with all its rows, in a fixed order; then the
  // tables `more` names.
  std::string all_tables(const std::vector<std::string>& more = {}) const;
  // An event as the CRM writes it (event row and archive row "Pending").
  void event(long id, long priority, const std::string& name, const std::string& verb, const std::string& key) const;

  // orbisan-agent on the demo's properties and definitions, run in the
  // connector's working folder.
  RunResult agent(const std::string& args) const;
  // The same, stopped with SIGKILL when it runs longer than `seconds`
  // (status -1 then).
  RunResult agent_within(const std::string& args, int seconds) const;
  // A property line added to (or replacing the same name in) the properties.
  void set_property(const std::string& name, const std::string& value) const;
  // orbisan-agent with the demo's definitions and `extra` (file name ->
  // text) in the working folder's objects/, stopped as agent_within stops
  // it.
  RunResult agent_with_objects(const std::string& args, const std::map<std::string, std::string>& extra,
                               int seconds) const;
  // A file in the working folder; returns its path.
  std::string write(const std::string& name, const std::string& text) const { return dir_.write(name, text); }
  std::string read(const std::string& name) const;

  const std::string& folder() const { return dir_.path(); }
  // The server's socket (empty before the start).
  std::string socket() const;
  std::string properties() const { return folder() + "/demo.properties"; }
  std::string definitions() const;

  // Runs bash commands with the demo's helpers sourced; the exit status.
  int shell(const std::string& commands, std::string* out = nullptr) const;

 private:
  TempDir dir_;
  bool started_ = false;
  mutable BatchSql sql_;
};

// The repository's folder.
std::string source_dir();

// The JSON lines of the agent's standard output.
std::vector<nlohmann::json> json_lines(const std::string& out);
// The event numbers ("Orbisan_<n>") of the delivered objects, in order.
std::vector<int> delivered_events(const std::string& out);

// A line of the agent's log ("<time>Z <LEVEL> <text>").
struct LogLine {
  double seconds = 0;  // into the hour
  std::string level, text;
};
// The log's lines; a line not in the log's form fails the test.
std::vector<LogLine> log_lines(const std::string& err);
// Whether a line of the log at `level` holds `part`.
bool has_log_line(const std::string& err, const std::string& level, const std::string& part);
// How many lines of the log at `level` hold `part`.
size_t count_log_lines(const std::string& err, const std::string& level, const std::string& part);
// The texts of the log's lines of one level ("ERROR"), in order.
std::vector<std::string> log_texts(const std::string& err, const std::string& level);

}  // namespace agent_test
