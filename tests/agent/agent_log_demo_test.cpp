// What an operator reads in the agent's log on the demo CRM database: the
// cause of a failure as it happens, in the log's form and under the line
// that reports it; a server.log that keeps, across a follower's reconnect,
// what was written when the server went away; a broken output that stops a
// follower without losing its event; a poll's memory that follows the
// events it reads.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "agent_demo.h"

using agent_test::DemoDatabase;
using agent_test::log_lines;
using agent_test::LogLine;
using agent_test::delivered_events;
using agent_test::RunResult;

namespace {

constexpr int kNoStart = 3;
// The index of the first line holding `text` at or after `from`; -1 when none.
long find_line(const std::vector<LogLine>& lines, const std::string& text, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].text.find(text) != std::string::npos) return static_cast<long>(i);
  return -1;
}

class AgentLogDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
  }

  // The agent's exit status and the peak memory (kB) of the processes of its
  // run, measured in a child of this process so that no earlier process
  // counts.
  int agent_peak_kb(const std::string& args, long* peak_kb) {
    const std::string result = db_.folder() + "/peak.out";
    pid_t child = fork();
    if (child == 0) {
      int status = db_.shell("demo_agent " + args + " >\"$WORK/agent.out\" 2>\"$WORK/agent.err\"");
      rusage usage{};
      getrusage(RUSAGE_CHILDREN, &usage);
      FILE* f = std::fopen(result.c_str(), "w");
      if (f == nullptr) _exit(1);
      std::fprintf(f, "%d %ld", status, usage.ru_maxrss);
      std::fclose(f);
      _exit(0);
    }
    int raw = 0;
    EXPECT_EQ(waitpid(child, &raw, 0), child);
    int status = -1;
    *peak_kb = -1;
    std::istringstream(agent_test::slurp(result)) >> status >> *peak_kb;
    return status;
  }

  DemoDatabase db_;
};

// An event table that does not exist stops a follower at its start with
// exit 3, and the log says why: the library's alert stack under the line
// that names the table, each line in the log's form; nothing says the
// connection is lost.
TEST_F(AgentLogDemo, AFollowerThatCannotStartNamesTheCause) {
  db_.set_property("EventTableName", "nosuch_events");
  db_.set_property("PollFrequency", "200");
  RunResult r = db_.agent_within("poll --follow", 60);
  EXPECT_EQ(r.status, kNoStart) << r.err;
  std::vector<LogLine> lines = log_lines(r.err);
  long table = find_line(lines, "22002: table nosuch_events cannot be read");
  ASSERT_GE(table, 0) << r.err;
  EXPECT_EQ(lines[static_cast<size_t>(table)].level, "ERROR");
  long cause = find_line(lines, "Object type 'nosuch_events' is not valid", static_cast<size_t>(table));
  ASSERT_GT(cause, table) << r.err;
  EXPECT_EQ(lines[static_cast<size_t>(cause)].level, "ERROR");
  EXPECT_LE(lines[static_cast<size_t>(cause)].seconds - lines[static_cast<size_t>(table)].seconds, 1.0);
  long fatal = find_line(lines, "the connector could not start: init returned -1");
  ASSERT_GT(fatal, cause) << r.err;
  EXPECT_EQ(lines[static_cast<size_t>(fatal)].level, "FATAL");
  EXPECT_EQ(r.err.find("is lost"), std::string::npos) << r.err;
}

// The server dies under a follower: the cause is in the log while the agent
// still runs (within a second of the failed poll), the lost connection is a
// warning, and a kill -9 of the agent loses no line it had written.
TEST_F(AgentLogDemo, ACauseIsLoggedWhenItHappensAndSurvivesAKill) {
  db_.set_property("PollFrequency", "200");
  std::string out;
  std::string script =
      "until_true() { for i in $(seq 600); do eval \"$1\" && return 0; sleep 0.1; done; return 1; }\n"
      "demo_agent_bg \"$WORK/agent.out\" \"$WORK/agent.err\" poll --follow\n"
      "trap 'kill -KILL $DEMO_AGENT_PID 2>/dev/null' EXIT\n"
      "until_true 'grep -q \"init returned 0\" \"$WORK/agent.err\"' || exit 11\n"
      "\"$ROOT/tools/mariadb/orb_mariadb.sh\" kill \"$WORK/db\"\n"
      "until_true 'grep -q \"try 1\" \"$WORK/agent.err\"' || exit 12\n"
      "sleep 1\n"
      "kill -0 $DEMO_AGENT_PID || exit 13\n"
      "cp \"$WORK/agent.err\" \"$WORK/running.err\"\n"
      "kill -KILL $DEMO_AGENT_PID\nwait $DEMO_AGENT_PID\nexit 0";
  ASSERT_EQ(db_.shell(script, &out), 0) << out << db_.read("agent.err");
  std::string running = db_.read("running.err");
  std::vector<LogLine> lines = log_lines(running);
  long failed = find_line(lines, "poll returned -2");
  ASSERT_GE(failed, 0) << running;
  EXPECT_EQ(lines[static_cast<size_t>(failed)].level, "WARNING");
  // The client's alert stack: its heading and its entries, as printed.
  long stack = find_line(lines, " entries):");
  ASSERT_GE(stack, 0) << running;
  ASSERT_LT(static_cast<size_t>(stack + 1), lines.size()) << running;
  EXPECT_NE(lines[static_cast<size_t>(stack + 1)].text.find("#"), std::string::npos) << running;
  EXPECT_LE(lines[static_cast<size_t>(stack)].seconds - lines[static_cast<size_t>(failed)].seconds, 1.0) << running;
  for (const LogLine& l : lines) EXPECT_NE(l.level, "FATAL") << l.text;
  // The lost connection is said once, its alerts once, and no empty alert
  // list is printed.
  size_t said = 0, held = 0;
  for (const LogLine& l : lines) {
    said += l.text.find("20018: ") != std::string::npos;
    held += l.text.find("The connection to the database server is lost.") != std::string::npos;
  }
  EXPECT_EQ(said, 1u) << running;
  EXPECT_EQ(held, 1u) << running;
  EXPECT_EQ(running.find("(0 entries)"), std::string::npos) << running;
  // What was written before the kill is all there after it.
  EXPECT_EQ(db_.read("agent.err").compare(0, running.size(), running), 0);
  ASSERT_TRUE(db_.restart_server());
}

// The server dies under a follower in the middle of a backlog and comes
// back: the lost connection and each start again that fails are warnings
// with their causes under them, no line is an error, the lost connection
// names the connector, and every event is delivered.
TEST_F(AgentLogDemo, ALostConnectionUnderAFollowerIsAWarning) {
  constexpr int kEvents = 300;
  db_.set_property("PollFrequency", "200");
  std::string rows;
  for (int id = 1; id <= kEvents; ++id) {
    const std::string n = std::to_string(id);
    rows += "insert into table_orbisan_events values(" + n + ", 'Contact:ObjId=1', 'Update', '1', sysdate, '0', 1);\n"
            "insert into table_orbisan_archive values(" + n + ", " + n + ", 'Contact:ObjId=1', 'Update', '1', 'Pending');\n";
  }
  db_.sql(rows);
  std::string out;
  std::string script =
      "until_true() { for i in $(seq 600); do eval \"$1\" && return 0; sleep 0.05; done; return 1; }\n"
      "demo_agent_bg \"$WORK/agent.out\" \"$WORK/agent.err\" poll --follow\n"
      "trap 'kill -KILL $DEMO_AGENT_PID 2>/dev/null' EXIT\n"
      "until_true '[[ -s \"$WORK/agent.out\" ]]' || exit 11\n"
      "\"$ROOT/tools/mariadb/orb_mariadb.sh\" kill \"$WORK/db\"\n"
      "until_true 'grep -q \"(try 2)\" \"$WORK/agent.err\"' || exit 12\n"
      "\"$ROOT/tools/mariadb/orb_mariadb.sh\" start \"$WORK/db\" >/dev/null || exit 13\n"
      "until_true '(( $(grep -c . \"$WORK/agent.out\") >= " + std::to_string(kEvents) + " ))' || exit 14\n"
      "kill -TERM $DEMO_AGENT_PID\nwait $DEMO_AGENT_PID";
  ASSERT_EQ(db_.shell(script, &out), 0) << out << db_.read("agent.err");
  const std::string err = db_.read("agent.err");
  std::vector<LogLine> lines = log_lines(err);
  long lost = 0, again = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const LogLine& l = lines[i];
    SCOPED_TRACE(l.text);
    EXPECT_TRUE(l.level == "INFO" || l.level == "WARNING") << l.level;
    if (size_t at = l.text.find("20018: "); at != std::string::npos) {
      EXPECT_EQ(l.text.substr(at), "20018: OrbisanConnector: the connection to the CRM database is lost");
      ++lost;
    }
    if (l.text == "Returning BON_APPRESPONSETIMEOUT.") {
      EXPECT_EQ(l.level, "WARNING");
    }
    if (l.text == "init returned -1") {
      // Its cause under it: the client's alert stack.
      ASSERT_LT(i + 2, lines.size());
      EXPECT_NE(lines[i + 1].text.find(" entries):"), std::string::npos);
      EXPECT_NE(lines[i + 2].text.find("#"), std::string::npos);
      EXPECT_EQ(lines[i + 1].level, "WARNING");
      ++again;
    }
  }
  EXPECT_GE(lost, 1) << err;
  EXPECT_GE(again, 1) << err;
  std::vector<int> ids = delivered_events(db_.read("agent.out"));
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(ids.size(), static_cast<size_t>(kEvents));
  EXPECT_EQ(db_.sql("select count(*) from table_orbisan_events;"), "0\n");
}

// The server dies under a follower and comes back: server.log, as it was
// once the loss was written there (the server gone, the connection failed),
// is still the start of the file after the reconnect, and the new start's
// login is added after it.
TEST_F(AgentLogDemo, AFollowerKeepsTheServerLogOfALostConnection) {
  db_.set_property("PollFrequency", "200");
  std::string out;
  std::string script =
      "until_true() { for i in $(seq 600); do eval \"$1\" && return 0; sleep 0.1; done; return 1; }\n"
      "demo_agent_bg \"$WORK/agent.out\" \"$WORK/agent.err\" poll --follow\n"
      "trap 'kill -KILL $DEMO_AGENT_PID 2>/dev/null' EXIT\n"
      "until_true 'grep -q \"init returned 0\" \"$WORK/agent.err\"' || exit 11\n"
      "\"$ROOT/tools/mariadb/orb_mariadb.sh\" kill \"$WORK/db\"\n"
      "until_true 'grep -q \"(try 1)\" \"$WORK/agent.err\"' || exit 12\n"
      "cp \"$WORK/server.log\" \"$WORK/lost.log\"\n"
      "until_true 'grep -q \"(try 2)\" \"$WORK/agent.err\"' || exit 13\n"
      "\"$ROOT/tools/mariadb/orb_mariadb.sh\" start \"$WORK/db\" >/dev/null || exit 14\n"
      "demo_db_event 1 1 'Contact:ObjId=1' Update 1 || exit 15\n"
      "until_true '[[ -s \"$WORK/agent.out\" ]]' || exit 16\n"
      "kill -TERM $DEMO_AGENT_PID\nwait $DEMO_AGENT_PID";
  ASSERT_EQ(db_.shell(script, &out), 0) << out << db_.read("agent.err");
  EXPECT_EQ(delivered_events(db_.read("agent.out")), std::vector<int>{1});
  const std::string lost = db_.read("lost.log");
  const std::string kept = db_.read("server.log");
  // Written when the server went away, whenever the copy was taken: the
  // statement that met the loss with its error (2006 on the check of the
  // connection between polls, 2013 when the kill came during a poll's query)
  // and the adapter's verdict.
  EXPECT_TRUE(lost.find("MariaDB error 2006 ") != std::string::npos ||
              lost.find("MariaDB error 2013 ") != std::string::npos)
      << lost;
  EXPECT_NE(lost.find("ADP Error: ERR_DBS_SERVER_CONNECTION_FAIL"), std::string::npos) << lost;
  EXPECT_EQ(kept.compare(0, lost.size(), lost), 0) << "after the reconnect:\n" << kept << "\nat the loss:\n" << lost;
  // Each start leaves the refused scrambled login: the reconnect's follows.
  const std::string login = "Access denied for user 'orbisan'";
  EXPECT_NE(kept.find(login, lost.size()), std::string::npos) << kept;
}

// Standard output on a full disk: the follower stops with exit 3 and a
// FATAL line naming the output; the event stays in progress, and the next
// start hands it back: delivered once, archived "Success".
TEST_F(AgentLogDemo, ABrokenOutputStopsTheFollowerAndTheNextStartDeliversTheEvent) {
  db_.set_property("PollFrequency", "200");
  db_.event(1, 1, "Contact:ObjId=1", "Update", "1");
  std::string out;
  std::string script =
      "demo_agent_bg /dev/full \"$WORK/agent.err\" poll --follow\n"
      "for i in $(seq 600); do kill -0 $DEMO_AGENT_PID 2>/dev/null || break; sleep 0.1; done\n"
      "if kill -0 $DEMO_AGENT_PID 2>/dev/null; then kill -KILL $DEMO_AGENT_PID; exit 124; fi\n"
      "wait $DEMO_AGENT_PID";
  int status = db_.shell(script, &out);
  std::string err = db_.read("agent.err");
  EXPECT_EQ(status, kNoStart) << out << err;
  std::vector<LogLine> lines = log_lines(err);
  long fatal = find_line(lines, "stopping: standard output (/dev/full) cannot be written: No space left on device");
  ASSERT_GE(fatal, 0) << err;
  EXPECT_EQ(lines[static_cast<size_t>(fatal)].level, "FATAL");
  EXPECT_EQ(db_.sql("select objid, event_status from table_orbisan_events;"), "1\t1\n");
  EXPECT_EQ(db_.sql("select event_id, event_status from table_orbisan_archive;"), "1\tPending\n");

  RunResult next = db_.agent("poll");
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(delivered_events(next.out), std::vector<int>{1});
  EXPECT_EQ(db_.sql("select count(*) from table_orbisan_events;"), "0\n");
  EXPECT_EQ(db_.sql("select event_id, event_status from table_orbisan_archive;"), "1\tSuccess\n");
}

// A request that fails says why on the line that reports it: a commit the
// database refuses names the database's cause, a Retrieve, Exist or
// RetrieveAll of a key that matches nothing says so once.
TEST_F(AgentLogDemo, AFailedRequestSaysWhyOnItsLine) {
  struct Case {
    const char* verb;
    nlohmann::json values;
    const char* said;  // the one line that reports the failure holds it
  } cases[] = {
      {"Create",
       {{"FirstName", std::string(31, 'x')}, {"LastName", "Long"}},
       "22035: field first_name could not be written (status 0x700032): the value \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\""},
      {"Retrieve", {{"ObjId", "999"}}, "22028: no Orbisan_Contact object found for the key ObjId=999"},
      {"Exist", {{"ObjId", "999"}}, "22028: no Orbisan_Contact object found for the key ObjId=999"},
      {"RetrieveAll", {{"ObjId", "99999"}}, "22028: no Orbisan_Contact object found for the key ObjId=99999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    nlohmann::json object = {{"name", "Orbisan_Contact"}, {"verb", c.verb}, {"values", c.values}};
    std::string file = db_.write("request.json", object.dump());
    RunResult r = db_.agent("request '" + file + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    std::vector<LogLine> lines = log_lines(r.err);
    long said = find_line(lines, c.said);
    ASSERT_GE(said, 0) << r.err;
    EXPECT_EQ(lines[static_cast<size_t>(said)].level, "ERROR");
    EXPECT_EQ(find_line(lines, c.said, static_cast<size_t>(said) + 1), -1) << r.err;
  }
}

// A batch size of fifty million costs nothing until events fill it: a poll
// of an empty event table peaks near the memory of one with the default
// batch (a slot per event would be 400 MB).
TEST_F(AgentLogDemo, ALargeBatchSizeCostsNothingOnAnEmptyTable) {
  long peak_kb[2] = {};
  const char* quantities[] = {"1000", "50000000"};
  for (int k = 0; k < 2; ++k) {
    db_.set_property("PollQuantity", quantities[k]);
    EXPECT_EQ(agent_peak_kb("poll", &peak_kb[k]), 0) << quantities[k] << "\n" << db_.read("agent.err");
    ASSERT_GT(peak_kb[k], 0) << quantities[k];
  }
  // The two peaks are of one program on one machine, so what the machine
  // changes (large pages, the allocator's arenas) moves both alike; the
  // margin is a sixth of the 400 MB a slot per event would take.
  constexpr long kMarginKb = 64 * 1024;
  std::cout << "Agent peak: " << peak_kb[1] << " kB with a batch of " << quantities[1] << ", " << peak_kb[0]
            << " kB with one of " << quantities[0] << std::endl;
  EXPECT_LT(peak_kb[1], peak_kb[0] + kMarginKb) << "peak " << peak_kb[1] << " kB against " << peak_kb[0] << " kB";
}

}  // namespace
