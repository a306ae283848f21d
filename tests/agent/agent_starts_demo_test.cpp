// What the agent's documents say of its starts and of a lost connection, on
// the demo CRM database: "PollFrequency" "no" is refused by a follower;
// server.log is rewritten at every start; a request whose connection is
// lost answers -2 under "Returning BON_APPRESPONSETIMEOUT." and writes
// nothing, and the same request sent again goes through; the server's
// socket folder is its starter's alone, so an agent of another user cannot
// connect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_demo.h"

using agent_test::DemoDatabase;
using agent_test::LogLine;
using agent_test::RunResult;
using nlohmann::json;

namespace {

constexpr int kStartsBadInput = 2;
constexpr int kStartsRequestFailed = 1;
constexpr int kStartsNoStart = 3;

// How many times `part` occurs in `text`.
size_t starts_count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class AgentStartsDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
  }

  DemoDatabase db_;
};

// "PollFrequency" "no" (the connector then hands back no event left in
// progress at its start) is no number of milliseconds: poll --follow is
// refused before the connector is loaded, exit status 2, naming the
// property; a plain poll runs with it.
TEST_F(AgentStartsDemo, PollFrequencyNoIsRefusedByAFollower) {
  db_.set_property("PollFrequency", "no");
  RunResult follow = db_.agent_within("poll --follow", 60);
  EXPECT_EQ(follow.status, kStartsBadInput) << follow.err;
  EXPECT_EQ(agent_test::log_texts(follow.err, "ERROR"),
            std::vector<std::string>{db_.properties() +
                                     ": poll --follow needs a positive \"PollFrequency\" in milliseconds"});
  EXPECT_EQ(follow.err.find("loading "), std::string::npos) << follow.err;
  EXPECT_TRUE(follow.out.empty()) << follow.out;

  db_.event(1, 1, "Contact:ObjId=1", "Update", "1");
  RunResult poll = db_.agent("poll");
  EXPECT_EQ(poll.status, 0) << poll.err;
  EXPECT_EQ(agent_test::delivered_events(poll.out), std::vector<int>{1});
}

// Each start of the agent begins server.log afresh: the statement a
// request's failure logged there is gone after the next run, and after
// several runs the log holds the one refused first login of the last.
TEST_F(AgentStartsDemo, TheServerLogIsRewrittenAtEveryStart) {
  db_.sql("alter table table_contact drop column e_mail;");
  RunResult failed = db_.agent("request '" + db_.write("read.json", R"({"name": "Orbisan_Contact", "verb": "Retrieve",
      "values": {"ObjId": "1"}})") + "'");
  EXPECT_EQ(failed.status, kStartsRequestFailed) << failed.err;
  ASSERT_NE(db_.read("server.log").find("Unknown column 'e_mail'"), std::string::npos) << db_.read("server.log");
  db_.sql("alter table table_contact add e_mail varchar(64) null;");
  for (int run = 0; run < 2; ++run) {
    RunResult init = db_.agent("init");
    ASSERT_EQ(init.status, 0) << init.err;
  }
  const std::string log = db_.read("server.log");
  EXPECT_EQ(log.find("Unknown column"), std::string::npos) << log;
  EXPECT_EQ(starts_count(log, "Access denied for user 'orbisan'"), 1u) << log;
}

// A request whose connection the server ends while it waits (a table
// lock held by another session, its connection killed): the WARNING line
// "Returning BON_APPRESPONSETIMEOUT.", the client's alerts and "20018: ...
// the connection to the CRM database is lost" under it; the request answers
// -2 (exit status 1) and writes nothing. Sent again once the server
// answers, it goes through.
TEST_F(AgentStartsDemo, ARequestWhoseConnectionIsLostAnswersMinusTwoAndWritesNothing) {
  const std::string file = db_.write("phone.json", R"({"name": "Orbisan_Contact", "verb": "Update",
      "values": {"ObjId": "1", "Phone": "555-1111"}})");
  std::string out;
  const std::string script =
      "until_id() { for i in $(seq 600); do id=$(demo_db_sql \"$1\") && [[ -n \"$id\" ]] && return 0; sleep 0.05;"
      " done; return 1; }\n"
      "demo_db_client \"$DEMO_DB_NAME\" -e 'lock tables table_contact write; select sleep(120);' >/dev/null 2>&1 &\n"
      "locker=$!\n"
      "until_id \"select id from information_schema.processlist where info like 'select sleep%'\" || exit 10\n"
      "lock_id=$id\n"
      "demo_agent_bg \"$WORK/agent.out\" \"$WORK/agent.err\" request '" + file + "'\n"
      "until_id \"select id from information_schema.processlist where user = 'orbisan' and state like '%lock%'\""
      " || { kill -KILL $DEMO_AGENT_PID; exit 11; }\n"
      "demo_db_sql \"kill connection $id\"\n"
      "wait $DEMO_AGENT_PID; echo $? >\"$WORK/agent.status\"\n"
      "demo_db_sql \"kill connection $lock_id\"; wait $locker; exit 0";
  ASSERT_EQ(db_.shell(script, &out), 0) << out << db_.read("agent.err");
  const std::string err = db_.read("agent.err");
  EXPECT_EQ(db_.read("agent.status"), std::to_string(kStartsRequestFailed) + "\n") << err;
  std::vector<json> answers = agent_test::json_lines(db_.read("agent.out"));
  ASSERT_EQ(answers.size(), 1u) << err;
  EXPECT_EQ(answers[0]["status"], -2);
  std::vector<LogLine> lines = agent_test::log_lines(err);
  size_t said = 0;
  while (said < lines.size() && lines[said].text != "Returning BON_APPRESPONSETIMEOUT.") ++said;
  ASSERT_LT(said, lines.size()) << err;
  EXPECT_EQ(lines[said].level, "WARNING");
  size_t lost = said;
  while (lost < lines.size() &&
         lines[lost].text != "20018: OrbisanConnector: the connection to the CRM database is lost")
    ++lost;
  ASSERT_LT(lost, lines.size()) << err;
  EXPECT_EQ(lines[lost].level, "WARNING");
  bool cause = false;
  for (size_t i = said + 1; i < lost; ++i) {
    EXPECT_EQ(lines[i].level, "WARNING") << lines[i].text;
    cause = cause || lines[i].text.find("Lost connection to server during query") != std::string::npos;
  }
  EXPECT_TRUE(cause) << err;
  EXPECT_EQ(db_.sql("select phone from table_contact where objid = 1;"), "555-0200\n");

  RunResult again = db_.agent("request '" + file + "'");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(db_.sql("select phone from table_contact where objid = 1;"), "555-1111\n");
}

// The server's socket lies in a folder of mode 700 that belongs to the user
// who started the server: an agent run by another user (here "nobody")
// cannot reach it, and init answers -1 (exit status 3) with the client's
// "Can't connect to local server through socket '...' (13)"; the same agent
// run by the server's user starts. Behind the folder, the server's root
// account takes no password. Switching users needs root.
TEST_F(AgentStartsDemo, AnAgentOfAnotherUserCannotReachTheSocket) {
  ASSERT_EQ(geteuid(), 0u) << "running the agent as another user (setpriv) needs root";
  const std::string socket = db_.socket();
  ASSERT_FALSE(socket.empty());
  std::string out;
  ASSERT_EQ(db_.shell("stat -c '%a %u' \"$(dirname \"$DEMO_SOCK\")\"", &out), 0) << out;
  EXPECT_EQ(out, "700 " + std::to_string(geteuid()) + "\n");
  // Behind it, the server's root account takes no password.
  ASSERT_EQ(db_.shell("mariadb --no-defaults --socket=\"$DEMO_SOCK\" -uroot --batch --skip-column-names"
                      " -e 'select current_user()'",
                      &out),
            0)
      << out;
  EXPECT_EQ(out, "root@localhost\n");

  // A working folder the other user may write, reached through the test's
  // own folder (opened for passage only).
  const std::string script =
      "chmod o+x \"$WORK\" && mkdir -m 777 \"$WORK/other\" && cp \"$WORK/orbisan.env\" \"$WORK/other/\" || exit 10\n"
      "as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups \"$@\"; }\n"
      "as_nobody test -r \"$WORK/demo.properties\" -a -x \"$BUILD/orbisan-agent\" ||"
      " { echo 'nobody cannot read the properties or run the agent'; exit 11; }\n"
      "run() { (cd \"$WORK/other\" && \"$@\" env LD_LIBRARY_PATH=\"$BUILD/dataservice\" \"$BUILD/orbisan-agent\""
      " --properties \"$WORK/demo.properties\" --objects \"$ROOT/tools/demo/objects\" init); }\n"
      "run as_nobody >\"$WORK/nobody.out\" 2>\"$WORK/nobody.err\"; echo $? >\"$WORK/nobody.status\"\n"
      "run >\"$WORK/starter.out\" 2>\"$WORK/starter.err\"; echo $? >\"$WORK/starter.status\"\n"
      "chmod o-x \"$WORK\"";
  ASSERT_EQ(db_.shell(script, &out), 0) << out;
  const std::string err = db_.read("nobody.err");
  EXPECT_EQ(db_.read("nobody.status"), std::to_string(kStartsNoStart) + "\n") << err;
  EXPECT_EQ(db_.read("nobody.out"), "{\"init\":-1,\"version\":\"4.8.3\"}\n");
  EXPECT_TRUE(agent_test::has_log_line(err, "ERROR",
                                       "Can't connect to local server through socket '" + socket + "' (13)"))
      << err;
  EXPECT_EQ(db_.read("starter.status"), "0\n") << db_.read("starter.err");
  EXPECT_EQ(db_.read("starter.out"), "{\"init\":0,\"version\":\"4.8.3\"}\n");
}

}  // namespace
