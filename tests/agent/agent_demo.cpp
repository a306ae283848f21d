// The demo database of the agent's end-to-end tests.
#include "agent_demo.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>

namespace agent_test {

namespace {

// The demo's CRM tables, compared whole before and after a refused request.
constexpr const char* kCrmTables[] = {"table_user",        "table_employee",   "table_contact",
                                      "table_address",     "table_site",       "table_num_scheme",
                                      "table_time_zone",   "table_daylight_hr", "table_contact_role",
                                      "table_config_itm",  "table_orbisan_events", "table_orbisan_archive"};

// The CRM database of the demo (DEMO_DB_NAME in tools/demo/demo_db.sh).
constexpr char kDemoDatabaseName[] = "sa";

}  // namespace

std::string source_dir() { return ORBISAN_SOURCE_DIR; }

// Blank lines are skipped; any other line must be whole JSON, because parse throws on the rest and
// so ends the calling test.
std::vector<nlohmann::json> json_lines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// "Orbisan_" is 8 characters, so substr(8) of "Orbisan_12" leaves "12" and the id is 12. An id
// without a number after the prefix makes stoi throw.
std::vector<int> delivered_events(const std::string& out) {
  std::vector<int> ids;
  for (const nlohmann::json& o : json_lines(out))
    ids.push_back(std::stoi(o["values"]["ObjectEventId"].get<std::string>().substr(8)));
  return ids;
}

std::vector<LogLine> log_lines(const std::string& err) {
  // Groups: 1 the whole time, 2 minutes, 3 seconds with milliseconds, 4 the level, 5 the text.
  static const std::regex form(R"((\d{4}-\d\d-\d\dT\d\d:(\d\d):(\d\d\.\d{3})Z) (FATAL|ERROR|WARNING|INFO|TRACE\d) (.*))");
  std::vector<LogLine> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, form)) {
      // ADD_FAILURE does not end the test, so the lines after a malformed one are still parsed and
      // returned.
      ADD_FAILURE() << "not a log line: \"" << line << "\"\n" << err;
      continue;
    }
    // The hour is dropped: a time of 12:05:30.250 gives 5 * 60 + 30.25 = 330.25, and the count
    // restarts at each full hour.
    lines.push_back({std::stod(m[2]) * 60 + std::stod(m[3]), m[4], m[5]});
  }
  return lines;
}

bool has_log_line(const std::string& err, const std::string& level, const std::string& part) {
  for (const LogLine& l : log_lines(err))
    if (l.level == level && l.text.find(part) != std::string::npos) return true;
  return false;
}

size_t count_log_lines(const std::string& err, const std::string& level, const std::string& part) {
  size_t n = 0;
  // The comparison yields 0 or 1, which is what gets added.
  for (const LogLine& l : log_lines(err)) n += l.level == level && l.text.find(part) != std::string::npos;
  return n;
}

std::vector<std::string> log_texts(const std::string& err, const std::string& level) {
  std::vector<std::string> texts;
  for (const LogLine& l : log_lines(err))
    if (l.level == level) texts.push_back(l.text);
  return texts;
}

// dir_ is destroyed only after this body, so shell() still has a folder for its script while the
// server is stopped.
DemoDatabase::~DemoDatabase() {
  sql_.close();
  if (started_) shell("demo_db_stop >/dev/null 2>&1");
}

// Writes the commands to a numbered script, runs it with bash and waits. The first call in a
// process uses .shell1.sh, .shell1.out and .shell1.err; the counter is shared by all instances, so
// no call overwrites another's files. `out` gets standard output followed by standard error, not
// interleaved.
int DemoDatabase::shell(const std::string& commands, std::string* out) const {
  static long counter = 0;
  const std::string stem = folder() + "/.shell" + std::to_string(++counter);
  std::ostringstream script;
  script << "export ROOT='" << source_dir() << "' WORK='" << folder() << "' BUILD='" << build_dir() << "'\n"
         << "export ORB_MARIADB_OWNER=" << getpid() << " ORB_MARIADB_TEMPLATE=\"$BUILD/mariadb-template/data\"\n"
         << "source \"$ROOT/tools/demo/demo_db.sh\"\nsource \"$ROOT/tools/demo/demo_agent.sh\"\n"
         << "demo_db_socket && export DEMO_SOCK\n"
         << commands << "\n";
  dir_.write(".shell" + std::to_string(counter) + ".sh", script.str());
  int raw = std::system(("bash '" + stem + ".sh' >'" + stem + ".out' 2>'" + stem + ".err'").c_str());
  if (out != nullptr) *out = slurp(stem + ".out") + slurp(stem + ".err");
  // system() returns a wait status, not an exit code; -1 stands for a shell that could not be run
  // or did not exit normally.
  return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// started_ is set before the attempt, so the destructor also stops a server whose setup failed
// halfway.
bool DemoDatabase::start(std::string* why) {
  started_ = true;
  return shell("demo_db_start >/dev/null && demo_agent_setup", why) == 0;
}

std::string DemoDatabase::socket() const {
  // Where demo_db_socket reads it.
  std::string path = read("db/socket-path");
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

// The client session is closed first, so that sql_ does not keep one to a dead server.
bool DemoDatabase::kill_server() {
  sql_.close();
  return shell("\"$ROOT/tools/mariadb/orb_mariadb.sh\" kill \"$WORK/db\"") == 0;
}

bool DemoDatabase::restart_server() {
  sql_.close();
  return shell("\"$ROOT/tools/mariadb/orb_mariadb.sh\" start \"$WORK/db\" >/dev/null") == 0;
}

std::string DemoDatabase::sql(const std::string& statements) const {
  return sql_.run(socket(), kDemoDatabaseName, statements);
}

std::string DemoDatabase::all_tables(const std::vector<std::string>& more) const {
  // One client run: each table's name line, then its rows (texts whole).
  std::string statements = "set names utf8mb4;\n";
  // Without "order by" SQL promises no row order, and two dumps of unchanged tables could differ.
  // Each table named in `more` therefore needs an objid column.
  auto add = [&](const std::string& table) {
    statements += "select '== " + table + "';\nselect * from " + table + " order by objid;\n";
  };
  for (const char* table : kCrmTables) add(table);
  for (const std::string& table : more) add(table);
  return sql(statements);
}

// The texts go to bash in single quotes, so they must not contain one themselves.
void DemoDatabase::event(long id, long priority, const std::string& name, const std::string& verb,
                         const std::string& key) const {
  shell("demo_db_event " + std::to_string(id) + " " + std::to_string(priority) + " '" + name + "' '" + verb +
        "' '" + key + "'");
}

// The agent runs in the background and is probed every 0.1 s, so 5 seconds means 50 rounds. If it
// is still alive then, the script kills it and exits 124, which becomes -1 here; otherwise `wait`
// passes on the agent's own status. `args` is parsed by bash, so callers quote paths.
RunResult DemoDatabase::agent_within(const std::string& args, int seconds) const {
  RunResult r;
  int status = shell("demo_agent_bg \"$WORK/agent.out\" \"$WORK/agent.err\" " + args + "\n" +
                     "for i in $(seq " + std::to_string(seconds * 10) + "); do\n"
                     "  kill -0 $DEMO_AGENT_PID 2>/dev/null || break; sleep 0.1\n"
                     "done\n"
                     "if kill -0 $DEMO_AGENT_PID 2>/dev/null; then kill -KILL $DEMO_AGENT_PID; wait; exit 124; fi\n"
                     "wait $DEMO_AGENT_PID");
  r.status = status == 124 ? -1 : status;
  r.out = read("agent.out");
  r.err = read("agent.err");
  return r;
}

// Runs in the foreground with no time limit. Each run overwrites agent.out and agent.err.
RunResult DemoDatabase::agent(const std::string& args) const {
  RunResult r;
  r.status = shell("demo_agent " + args + " >\"$WORK/agent.out\" 2>\"$WORK/agent.err\"");
  r.out = read("agent.out");
  r.err = read("agent.err");
  return r;
}

RunResult DemoDatabase::agent_with_objects(const std::string& args, const std::map<std::string, std::string>& extra,
                                           int seconds) const {
  // The folder is rebuilt on each call so that no extra definition of an earlier run remains. The
  // extras are written after the copy, so one with a demo file's name replaces that file.
  shell("rm -rf \"$WORK/objects\" && mkdir \"$WORK/objects\" && cp \"$ROOT/tools/demo/objects/\"*.json "
        "\"$WORK/objects/\"");
  for (const auto& [file, text] : extra) write("objects/" + file, text);
  return agent_within("--objects '" + folder() + "/objects' " + args, seconds);
}

void DemoDatabase::set_property(const std::string& name, const std::string& value) const {
  // Old lines of that name are deleted before the new one is appended, so the name occurs once. An
  // empty value still leaves a "name=" line.
  shell("sed -i '/^" + name + "=/d' \"$WORK/demo.properties\"\necho '" + name + "=" + value +
        "' >>\"$WORK/demo.properties\"");
}

std::string DemoDatabase::read(const std::string& name) const { return slurp(folder() + "/" + name); }

std::string DemoDatabase::definitions() const { return source_dir() + "/tools/demo/objects"; }

}  // namespace agent_test
