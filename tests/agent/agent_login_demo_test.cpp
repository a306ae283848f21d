// What an operator meets when the connector starts on the demo CRM
// database: a password refused or wrong is never shown, in any output or
// file of the run; the two database names each say what they are and where
// they came from; a working folder the connector cannot write is named at
// the start, and the work goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "agent_demo.h"

using agent_test::DemoDatabase;
using agent_test::json_lines;
using agent_test::log_lines;
using agent_test::LogLine;
using agent_test::RunResult;

namespace {

constexpr int kStartFailed = 3;
constexpr const char* kPasswordRule =
    "the connector takes 1 to 30 characters, each a letter A-Z or a-z, a digit or one of # $ & * - @ ! ^ _, "
    "the first a letter";

// The log's lines of a level that hold a text.
std::vector<LogLine> leveled_lines(const std::string& err, const std::string& level, const std::string& text) {
  std::vector<LogLine> found;
  for (const LogLine& line : log_lines(err))
    if (line.level == level && line.text.find(text) != std::string::npos) found.push_back(line);
  return found;
}

class AgentLoginDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
  }
  void TearDown() override {
    // A folder left immutable could not be removed.
    db_.shell("[[ -d \"$WORK/ro\" ]] && chattr -i \"$WORK/ro\"; true");
  }

  // The properties with `name` set to `value`, written from here (a shell
  // line would hold the value in a script of the folder).
  void property(const std::string& name, const std::string& value) {
    std::string text = db_.read("demo.properties");
    std::string kept;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? text.size() : end + 1;
      if (line.rfind(name + "=", 0) != 0) kept += line + "\n";
    }
    db_.write("demo.properties", kept + name + "=" + value + "\n");
  }

  // The files of the working folder (the server's folder and the
  // properties left out) that hold `text`.
  std::vector<std::string> files_holding(const std::string& text) {
    std::vector<std::string> found;
    namespace fs = std::filesystem;
    const fs::path top = db_.folder();
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path rel = fs::relative(it->path(), top);
      if (rel == "db" || rel == "demo.properties") {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file() && agent_test::slurp(it->path()).find(text) != std::string::npos)
        found.push_back(rel.string());
    }
    return found;
  }

  DemoDatabase db_;
};

// Passwords the connector refuses, and one it takes that the server does
// not: the start fails with exit 3, the refusal says why and which
// characters the connector takes, and neither the output, the log (traced
// at every level) nor any file the run writes (error log, server log, SQL
// and state dumps) holds the password; nor do they hold the right one.
TEST_F(AgentLoginDemo, ARefusedOrWrongPasswordIsNeverShown) {
  const std::string refused = "(a password, not shown: it holds a character the connector does not take; ";
  struct Case {
    std::string password;
    std::string said;  // a line of the log holds it
  } cases[] = {
      {"Pw1.Secret9", refused + kPasswordRule + ")"},
      {"Pw1 Secret9", refused},
      {"Pw1\"Secret9", refused},
      {"Pw1\\Secret9", refused},
      {"Pw1'Secret9", refused},
      {"Pw1;Secret9", refused},
      {"Pw1=Secret9", refused},
      {"Pw1\xC3\xA4Secret9", refused},
      {"Wrong-Pass7", "The database login or password is not valid."},
  };
  property("AgentTraceLevel", "9");
  property("SQLDumpFileName", "sql.dump");
  property("StateDumpFileName", "state.dump");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    property("ApplicationPassword", c.password);
    RunResult r = db_.agent("init");
    EXPECT_EQ(r.status, kStartFailed) << r.err;
    EXPECT_FALSE(leveled_lines(r.err, "ERROR", c.said).empty()) << r.err;
    EXPECT_EQ(r.out.find(c.password), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find(c.password), std::string::npos) << r.err;
    EXPECT_EQ(files_holding(c.password), std::vector<std::string>{});
  }
  EXPECT_FALSE(db_.read("server.log").empty()) << "the wrong password left no entry in the server log";
  // The password taken: a request with every dump and trace on shows it
  // nowhere either.
  const std::string taken = "orbisan-demo";
  property("ApplicationPassword", taken);
  RunResult r = db_.agent("request '" + agent_test::source_dir() + "/tools/demo/create_contact.json'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find(taken), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find(taken), std::string::npos) << r.err;
  EXPECT_EQ(files_holding(taken), std::vector<std::string>{});
  EXPECT_FALSE(db_.read("state.dump").empty()) << "no state dump was written";
  EXPECT_FALSE(db_.read("sql.dump").empty()) << "no SQL dump was written";
}

// The CRM's own name given for the MariaDB database's: the refusal says
// what DatabaseName is checked against and which setting names the MariaDB
// database.
TEST_F(AgentLoginDemo, TheCrmNameSaysWhatItIsCheckedAgainst) {
  property("DatabaseName", "mycrm");
  RunResult r = db_.agent("init");
  EXPECT_EQ(r.status, kStartFailed) << r.err;
  std::vector<LogLine> lines = log_lines(r.err);
  size_t said = 0;
  while (said < lines.size() && lines[said].text.find("22135: ") != 0) ++said;
  ASSERT_LT(said, lines.size()) << r.err;
  EXPECT_EQ(lines[said].level, "ERROR");
  EXPECT_EQ(lines[said].text,
            "22135: DatabaseName \"mycrm\" is not this CRM's own name: DatabaseName is checked against the name in "
            "the CRM's header row (adp_db_header.db_name) of the MariaDB database the tables are in, which "
            "ORB_MARIADB_DATABASE names (orbisan.env; sa when it is not set)");
  // The adapter's own alert under it.
  ASSERT_LT(said + 2, lines.size()) << r.err;
  EXPECT_NE(lines[said + 2].text.find("Database mycrm does not exist. (0x60000c)"), std::string::npos) << r.err;
}

// A login whose MariaDB database it may not use, named by orbisan.env or
// taken as sa when nothing names it: the refusal names the database, what it
// is and where the name came from.
TEST_F(AgentLoginDemo, TheMariaDbDatabaseSaysWhereItsNameCameFrom) {
  ASSERT_EQ(db_.shell("\"$ROOT/tools/mariadb/orb_crm_db.sh\" \"$DEMO_SOCK\" mycrm ann ann-secret >/dev/null"), 0);
  property("ApplicationUserName", "ann");
  property("ApplicationPassword", "ann-secret");
  const std::string crm_name = "; the property DatabaseName is the CRM's own name, not this one)";
  struct Case {
    const char* env;  // orbisan.env's text; null: no file
    std::string said;
  } cases[] = {
      {nullptr,
       "Access denied for user 'ann'@'localhost' to database 'sa' (sa: the MariaDB database taken when "
       "ORB_MARIADB_DATABASE is set neither in the working folder's orbisan.env nor in the environment" +
           crm_name},
      {"ORB_MARIADB_DATABASE=sa\n",
       "Access denied for user 'ann'@'localhost' to database 'sa' (sa: the MariaDB database ORB_MARIADB_DATABASE "
       "names (orbisan.env or the environment)" + crm_name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env ? c.env : "no orbisan.env");
    if (c.env)
      db_.write("orbisan.env", c.env);
    else
      ASSERT_EQ(db_.shell("rm \"$WORK/orbisan.env\""), 0);
    RunResult r = db_.agent("init");
    EXPECT_EQ(r.status, kStartFailed) << r.err;
    EXPECT_EQ(leveled_lines(r.err, "ERROR", c.said).size(), 1u) << r.err;
  }
}

// A working folder the connector cannot write (immutable, which holds for
// root too): one WARNING per log file at the start, before init answers,
// naming it and the system's reason; a request and a poll go through. The
// demo's own folder gives no such line.
TEST_F(AgentLoginDemo, AWorkingFolderThatCannotBeWrittenIsNamedAndTheWorkGoesOn) {
  RunResult writable = db_.agent("init");
  EXPECT_EQ(writable.status, 0) << writable.err;
  EXPECT_EQ(writable.err.find("cannot be written"), std::string::npos) << writable.err;

  db_.event(1, 1, "Contact:ObjId=1", "Update", "1");
  std::string out;
  const std::string script =
      "mkdir \"$WORK/ro\" && cp \"$WORK/orbisan.env\" \"$WORK/ro/\" || exit 10\n"
      "chattr +i \"$WORK/ro\" || { echo 'chattr +i failed: no immutable folder here'; exit 11; }\n"
      "touch \"$WORK/ro/probe\" 2>/dev/null && { echo 'the immutable folder takes files'; exit 12; }\n"
      "run() { (cd \"$WORK/ro\" && LD_LIBRARY_PATH=\"$BUILD/dataservice\" \"$BUILD/orbisan-agent\" "
      "--properties \"$WORK/demo.properties\" --objects \"$ROOT/tools/demo/objects\" \"$@\"); }\n"
      "run request \"$ROOT/tools/demo/create_contact.json\" >\"$WORK/request.out\" 2>\"$WORK/request.err\"; "
      "echo $? >\"$WORK/request.status\"\n"
      "run poll >\"$WORK/poll.out\" 2>\"$WORK/poll.err\"; echo $? >\"$WORK/poll.status\"\n"
      "chattr -i \"$WORK/ro\"; ls -A \"$WORK/ro\"";
  ASSERT_EQ(db_.shell(script, &out), 0) << out;
  EXPECT_EQ(out, "orbisan.env\n") << "the connector wrote into the folder";
  const std::string folder = db_.folder() + "/ro/";
  for (const char* run : {"request", "poll"}) {
    SCOPED_TRACE(run);
    const std::string err = db_.read(std::string(run) + ".err");
    EXPECT_EQ(db_.read(std::string(run) + ".status"), "0\n") << err;
    std::vector<LogLine> lines = log_lines(err);
    size_t started = 0;
    while (started < lines.size() && lines[started].text != "init returned 0") ++started;
    ASSERT_LT(started, lines.size()) << err;
    for (const char* file : {"orbisan.err", "server.log"}) {
      const std::string said = "22134: the log file " + folder + file +
                               " cannot be written (Operation not permitted): its entries are lost; the work goes on";
      std::vector<LogLine> warned = leveled_lines(err, "WARNING", said);
      EXPECT_EQ(warned.size(), 1u) << err;
      size_t at = 0;
      while (at < lines.size() && lines[at].text != said) ++at;
      EXPECT_LT(at, started) << err;
    }
    EXPECT_TRUE(leveled_lines(err, "ERROR", "").empty()) << err;
  }
  std::vector<nlohmann::json> created = json_lines(db_.read("request.out"));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]["status"], 1);
  EXPECT_EQ(agent_test::delivered_events(db_.read("poll.out")), std::vector<int>{1});
}

}  // namespace
