// What an operator is told at the start on the demo CRM database: logs and
// dump files that cannot be written, numeric properties of no use, a key
// flag on a later attribute than the first, alone or beside the first
// attribute's; a follower started while the
// server is down waits for it, where a refused login stops it; a restart
// asked for by "RestartCount" is said to be one; a poll with no definition
// loaded takes no event.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_demo.h"

using agent_test::count_log_lines;
using agent_test::DemoDatabase;
using agent_test::delivered_events;
using agent_test::json_lines;
using agent_test::log_lines;
using agent_test::LogLine;
using agent_test::log_texts;
using agent_test::RunResult;
using nlohmann::json;

namespace {

constexpr int kNoStart = 3;
constexpr int kRunSeconds = 90;

// An order over the contact table whose key flag stands on its second
// attribute; `app_text` its type's text.
std::string order_definition(const std::string& app_text) {
  return R"({"name": "Orbisan_Order", "appText": ")" + app_text + R"(",
 "verbs": {"Retrieve": "", "Update": ""},
 "attributes": [
   {"name": "Note", "type": "String", "appText": "contact:first_name"},
   {"name": "OrderNo", "type": "String", "flags": ["key"], "appText": "contact:last_name"},
   {"name": "Phone", "type": "String", "appText": "contact:phone"},
   {"name": "Comment", "type": "String", "appText": ""}]})";
}

// A pair of keys over the contact table, both flagged; `app_text` its
// type's text.
std::string pair_definition(const std::string& app_text) {
  return R"({"name": "Orbisan_Pair", "appText": ")" + app_text + R"(",
 "verbs": {"Retrieve": "", "Update": ""},
 "attributes": [
   {"name": "First", "type": "String", "flags": ["key"], "appText": "contact:first_name"},
   {"name": "Second", "type": "String", "flags": ["key"], "appText": "contact:last_name"},
   {"name": "Phone", "type": "String", "appText": "contact:phone"},
   {"name": "Comment", "type": "String", "appText": ""}]})";
}

class AgentStartFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
  }

  // The agent with the definitions of objects/ (the demo's and `extra`).
  RunResult agent_own(const std::string& args, const std::map<std::string, std::string>& extra) {
    return db_.agent_with_objects(args, extra, kRunSeconds);
  }

  json request(const json& object, RunResult* run) {
    std::string file = db_.write("request.json", object.dump());
    *run = db_.agent_within("request '" + file + "'", kRunSeconds);
    std::vector<json> lines = json_lines(run->out);
    return lines.empty() ? json::object() : lines.back();
  }

  DemoDatabase db_;
};

// Logs and dump files that are folders, and a dump file in a folder that
// does not exist: each named once at the start in a WARNING with the
// system's reason, and the work goes on.
TEST_F(AgentStartFaults, LogsAndDumpsThatCannotBeWrittenAreNamedAndTheWorkGoesOn) {
  ASSERT_EQ(db_.shell("mkdir \"$WORK/orbisan.err\" \"$WORK/server.log\" \"$WORK/state.dump\""), 0);
  db_.set_property("StateDumpFileName", "state.dump");
  db_.set_property("SQLDumpFileName", "nosuch/sql.dump");
  RunResult run;
  json answer = request({{"name", "Orbisan_Contact"}, {"verb", "Retrieve"}, {"values", {{"ObjId", "1"}}}}, &run);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(answer["status"], 1) << run.err;
  EXPECT_EQ(answer["object"]["values"]["FirstName"], "Carol") << run.err;
  const std::string folder = db_.folder() + "/";
  const std::string said[] = {
      "22134: the log file " + folder + "orbisan.err cannot be written (Is a directory): its entries are lost; "
      "the work goes on",
      "22134: the log file " + folder + "server.log cannot be written (Is a directory): its entries are lost; "
      "the work goes on",
      "22138: the dump file " + folder + "state.dump (StateDumpFileName) cannot be written (Is a directory): "
      "nothing is dumped there; the work goes on",
      "22138: the dump file " + folder + "nosuch/sql.dump (SQLDumpFileName) cannot be written (No such file or "
      "directory): nothing is dumped there; the work goes on",
  };
  for (const std::string& line : said) {
    std::vector<std::string> warnings = log_texts(run.err, "WARNING");
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), line), 1) << line << "\n" << run.err;
  }
  EXPECT_TRUE(log_texts(run.err, "ERROR").empty()) << run.err;

  // Files that can be written give no such line, and take the dumps.
  ASSERT_EQ(db_.shell("rmdir \"$WORK/orbisan.err\" \"$WORK/server.log\" \"$WORK/state.dump\""), 0);
  db_.set_property("SQLDumpFileName", "sql.dump");
  request({{"name", "Orbisan_Contact"}, {"verb", "Retrieve"}, {"values", {{"ObjId", "1"}}}}, &run);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("cannot be written"), std::string::npos) << run.err;
  EXPECT_NE(db_.read("state.dump").find("Started at: "), std::string::npos);
  EXPECT_FALSE(db_.read("sql.dump").empty());
}

// Every numeric property of a form it cannot take (no number, a number
// with more after it, below its range, beyond an int) gets one WARNING at
// the start naming it, its value and what is taken instead, which is what
// the connector then uses; the values it takes give no such line.
TEST_F(AgentStartFaults, NumericPropertiesOfNoUseAreNamedWithWhatIsTaken) {
  struct Case {
    const char* name;
    const char* value;
    const char* said;  // the rest of the line after the value; null: none
  };
  const char* above_0 = " is not a whole number above 0: it is taken as ";
  const char* from_0 = " is not a whole number, 0 or more: it is taken as ";
  const std::vector<std::vector<Case>> runs = {
      {{"FloatPrecision", "abc", "6"},
       {"DoublePrecision", "0", "15"},
       {"MemoryRefreshInterval", "-1", "0 (off)"},
       {"RestartCount", "abc", "never (no restart)"},
       {"PollQuantity", "-3", "1000"},
       {"AgentTraceLevel", "x", "0"}},
      {{"FloatPrecision", "-1", "6"},
       {"DoublePrecision", "7x", "15"},
       {"MemoryRefreshInterval", "1.5", "0 (off)"},
       {"RestartCount", "0", "never (no restart)"},
       {"MaxEvents", "99999999999", "1000"},
       {"AgentTraceLevel", "-2", "0"}},
      {{"FloatPrecision", "0", "6"}, {"DoublePrecision", "", nullptr}, {"PollQuantity", "", nullptr},
       {"MaxEvents", "2e3", "1000"}},
      {{"FloatPrecision", "3", nullptr},
       {"DoublePrecision", "4", nullptr},
       {"MemoryRefreshInterval", "0", nullptr},
       {"RestartCount", "5", nullptr},
       {"PollQuantity", "7", nullptr},
       {"AgentTraceLevel", "0", nullptr}},
  };
  const std::string rating[] = {"3.14159", "3.14159", "3.14159", "3.14"};
  const std::string exact[] = {"3.14159265358979", "3.14159265358979", "3.14159265358979", "3.142"};
  for (size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE("run " + std::to_string(k));
    for (const char* name : {"FloatPrecision", "DoublePrecision", "MemoryRefreshInterval", "RestartCount",
                             "PollQuantity", "MaxEvents", "AgentTraceLevel"})
      db_.set_property(name, "");
    for (const Case& c : runs[k]) db_.set_property(c.name, c.value);
    RunResult run;
    json answer = request({{"name", "Orbisan_Site"}, {"verb", "Retrieve"}, {"values", {{"ObjId", "1"}}}}, &run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(answer["object"]["values"]["Rating"], rating[k]) << run.err;
    EXPECT_EQ(answer["object"]["values"]["RatingExact"], exact[k]) << run.err;
    size_t expected = 0;
    for (const Case& c : runs[k]) {
      if (c.said == nullptr) continue;
      ++expected;
      const std::string range = std::string(c.name) == "MemoryRefreshInterval" || std::string(c.name) == "AgentTraceLevel"
                                    ? from_0
                                    : above_0;
      const std::string line =
          std::string("22139: property ") + c.name + " \"" + c.value + "\"" + range + c.said;
      EXPECT_EQ(count_log_lines(run.err, "WARNING", line), 1u) << line << "\n" << run.err;
    }
    EXPECT_EQ(count_log_lines(run.err, "WARNING", "22139: "), expected) << run.err;
    // A trace level of no use traces nothing.
    EXPECT_EQ(run.err.find(" TRACE"), std::string::npos) << run.err;
  }
}

// A definition whose key flag stands on its second attribute is named at
// the start, with the first attribute its objects are found by; a Retrieve
// by the flagged attribute alone has no key value, and an Update finds the
// object by the first attribute. With MultiKeyRetrieve=True, or the key
// first, nothing is said.
TEST_F(AgentStartFaults, AKeyFlagOnALaterAttributeIsNamedAtTheStart) {
  const std::string said =
      "22140: definition Orbisan_Order: attribute OrderNo is flagged key, but Orbisan_Order objects are found by "
      "the value of the first attribute, Note, alone (MultiKeyRetrieve=True is not set): put OrderNo first";
  RunResult run = agent_own("init", {{"order.bo.json", order_definition("")}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(count_log_lines(run.err, "WARNING", said), 1u) << run.err;
  EXPECT_EQ(count_log_lines(run.err, "WARNING", "22140: "), 1u) << run.err;
  std::vector<LogLine> lines = log_lines(run.err);
  size_t warned = 0, started = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text == said) warned = i;
    if (lines[i].text == "init returned 0") started = i;
  }
  EXPECT_LT(warned, started) << run.err;

  // What the line warns of: found by Note, not by OrderNo.
  std::string file = db_.write("retrieve.json", json({{"name", "Orbisan_Order"}, {"verb", "Retrieve"},
                                                       {"values", {{"OrderNo", "Client"}}}}).dump());
  run = db_.agent("--objects '" + db_.folder() + "/objects' request '" + file + "'");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(count_log_lines(run.err, "ERROR", "20024: no key value to find the object by (Retrieve)"), 1u) << run.err;
  file = db_.write("update.json", json({{"name", "Orbisan_Order"}, {"verb", "Update"},
                                        {"values", {{"Note", "Dan"}, {"OrderNo", "Client"}}}}).dump());
  run = db_.agent("--objects '" + db_.folder() + "/objects' request '" + file + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(db_.sql("select objid, first_name, last_name from table_contact where objid in (1, 2) order by objid;"),
            "1\tCarol\tClient\n2\tDan\tClient\n");

  run = agent_own("init", {{"order.bo.json", order_definition("MultiKeyRetrieve=True")}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("22140"), std::string::npos) << run.err;
  run = db_.agent("init");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("22140"), std::string::npos) << run.err;
}

// A definition whose first attribute and a later one are both flagged key
// is named at the start when its objects are found by the first alone: an
// Update of (Carol, Other) then finds Carol Client and writes Other into
// her second key. With MultiKeyRetrieve=True nothing is said, and the same
// Update finds no object and writes nothing.
TEST_F(AgentStartFaults, ASecondKeyFlagBesideTheFirstIsNamedAtTheStart) {
  const std::string said =
      "22145: definition Orbisan_Pair: attributes First and Second are flagged key, but Orbisan_Pair objects are "
      "found by the value of the first attribute, First, alone (MultiKeyRetrieve=True is not set): an Update writes "
      "Second into the object its First finds; set MultiKeyRetrieve=True in the definition's appText to find them "
      "by both";
  const std::string update =
      "request '" +
      db_.write("pair.json", json({{"name", "Orbisan_Pair"}, {"verb", "Update"},
                                   {"values", {{"First", "Carol"}, {"Second", "Other"}, {"Phone", "555-9999"}}}})
                                 .dump()) +
      "'";
  const std::string carol = "select first_name, last_name, phone from table_contact where objid = 1;";
  struct Case {
    const char* app_text;
    size_t lines;         // of 22145
    int update_status;    // the agent's exit status for the Update
    const char* contact;  // contact 1 after it
  } cases[] = {
      {"", 1, 0, "Carol\tOther\t555-9999\n"},
      {"MultiKeyRetrieve=True", 0, 1, "Carol\tClient\t555-0200\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("appText ") + c.app_text);
    db_.sql("update table_contact set last_name = 'Client', phone = '555-0200' where objid = 1;");
    RunResult run = agent_own("init", {{"pair.bo.json", pair_definition(c.app_text)}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(count_log_lines(run.err, "WARNING", said), c.lines) << run.err;
    EXPECT_EQ(count_log_lines(run.err, "WARNING", "22145: "), c.lines) << run.err;
    EXPECT_EQ(run.err.find("22140"), std::string::npos) << run.err;
    run = db_.agent("--objects '" + db_.folder() + "/objects' " + update);
    EXPECT_EQ(run.status, c.update_status) << run.err;
    EXPECT_EQ(db_.sql(carol), c.contact) << run.err;
  }
}

// A poll with no definition loaded (none beside the properties, an empty
// --objects folder; plain or following) is refused before it starts, exit
// status 2, naming the folder it read and --objects: it takes no event, the
// event and archive tables stay as they were, and every event is delivered
// later. A follower started while the server is down waits for it as for a
// lost connection: WARNINGs and back-off, no ERROR, and once the server is
// there every event is delivered once. Plain init and poll stop at once
// (exit 3, the server named), and a refused login stops a follower (exit 3).
TEST_F(AgentStartFaults, APollStartsWithDefinitionsAndAFollowerWaitsForAServerDown) {
  constexpr int kEvents = 40;
  db_.set_property("PollFrequency", "200");
  std::string rows;
  for (int id = 1; id <= kEvents; ++id) {
    const std::string n = std::to_string(id);
    rows += "insert into table_orbisan_events values(" + n + ", 'Contact:ObjId=1', 'Update', '1', sysdate, '0', 1);\n"
            "insert into table_orbisan_archive values(" + n + ", " + n + ", 'Contact:ObjId=1', 'Update', '1', "
            "'Pending');\n";
  }
  db_.sql(rows);
  const std::string tables =
      "select * from table_orbisan_events order by objid;\nselect * from table_orbisan_archive order by objid;";
  const std::string before = db_.sql(tables);
  ASSERT_EQ(db_.shell("mkdir \"$WORK/none\""), 0);
  const struct {
    const char* options;  // before the command
    const char* command;
    std::string folder;  // the folder named
  } no_definitions[] = {
      {"", "poll", db_.folder()},
      {"", "poll --follow", db_.folder()},
      {"--objects \"$WORK/none\"", "poll", db_.folder() + "/none"},
  };
  for (const auto& c : no_definitions) {
    SCOPED_TRACE(std::string(c.options) + " " + c.command);
    const std::string script =
        "cd \"$WORK\" && LD_LIBRARY_PATH=\"$BUILD/dataservice\" timeout 20 \"$BUILD/orbisan-agent\" "
        "--properties \"$WORK/demo.properties\" " + std::string(c.options) + " " + c.command +
        " >\"$WORK/none.out\" 2>\"$WORK/none.err\"";
    const int status = db_.shell(script);
    const std::string err = db_.read("none.err");
    EXPECT_EQ(status, 2) << err;
    EXPECT_EQ(db_.read("none.out"), "");
    EXPECT_EQ(count_log_lines(err, "ERROR", "poll: no definitions were loaded: the folder \"" + c.folder +
                                            "\" holds no *.bo.json file (--objects DIR names their folder); "
                                            "without them no event could be delivered, so none is taken"),
              1u)
        << err;
    EXPECT_EQ(db_.sql(tables), before);
  }
  const std::string socket = db_.socket();
  ASSERT_TRUE(db_.kill_server());
  const std::string no_server = "22141: the database server " + socket + " cannot be reached";

  const std::string create = "request '" + agent_test::source_dir() + "/tools/demo/create_contact.json'";
  for (const std::string& plain : {std::string("init"), create, std::string("poll")}) {
    SCOPED_TRACE(plain);
    RunResult r = db_.agent_within(plain, 60);
    EXPECT_EQ(r.status, kNoStart) << r.err;
    EXPECT_EQ(count_log_lines(r.err, "ERROR", no_server), 1u) << r.err;
    // The start's answer follows, the client's alerts under it.
    std::vector<LogLine> lines = log_lines(r.err);
    size_t at = 0;
    while (at < lines.size() && lines[at].text.find(no_server) == std::string::npos) ++at;
    ASSERT_LT(at + 2, lines.size()) << r.err;
    EXPECT_EQ(lines[at + 1].text, "init returned -1") << r.err;
    EXPECT_EQ(lines[at + 1].level, "ERROR") << r.err;
    EXPECT_NE(lines[at + 2].text.find(" entries):"), std::string::npos) << r.err;
    EXPECT_EQ(lines[at + 2].level, "ERROR") << r.err;
    EXPECT_EQ(count_log_lines(r.err, "FATAL", "the connector could not start: init returned -1"), 1u) << r.err;
    EXPECT_EQ(r.err.find("starting the connector again"), std::string::npos) << r.err;
  }

  std::string out;
  const std::string script =
      "until_true() { for i in $(seq 600); do eval \"$1\" && return 0; sleep 0.1; done; return 1; }\n"
      "demo_agent_bg \"$WORK/agent.out\" \"$WORK/agent.err\" poll --follow\n"
      "trap 'kill -KILL $DEMO_AGENT_PID 2>/dev/null' EXIT\n"
      "until_true 'grep -q \"(try 3)\" \"$WORK/agent.err\"' || exit 11\n"
      "kill -0 $DEMO_AGENT_PID || exit 12\n"
      "\"$ROOT/tools/mariadb/orb_mariadb.sh\" start \"$WORK/db\" >/dev/null || exit 13\n"
      "until_true '(( $(grep -c . \"$WORK/agent.out\") >= " + std::to_string(kEvents) + " ))' || exit 14\n"
      "kill -TERM $DEMO_AGENT_PID\nwait $DEMO_AGENT_PID";
  ASSERT_EQ(db_.shell(script, &out), 0) << out << db_.read("agent.err");
  const std::string err = db_.read("agent.err");
  EXPECT_GE(count_log_lines(err, "WARNING", no_server), 2u) << err;
  EXPECT_EQ(count_log_lines(err, "WARNING",
                        "the database server cannot be reached; starting the connector again in 1 s (try 2)"),
            1u)
      << err;
  EXPECT_EQ(count_log_lines(err, "WARNING",
                        "the database server cannot be reached; starting the connector again in 2 s (try 3)"),
            1u)
      << err;
  EXPECT_TRUE(log_texts(err, "ERROR").empty()) << err;
  EXPECT_TRUE(log_texts(err, "FATAL").empty()) << err;
  std::vector<int> ids = delivered_events(db_.read("agent.out"));
  std::vector<int> all;
  for (int id = 1; id <= kEvents; ++id) all.push_back(id);
  EXPECT_EQ(ids, all);
  EXPECT_EQ(db_.sql("select count(*) from table_orbisan_events;"), "0\n");

  db_.set_property("ApplicationPassword", "Wrongpass1");
  RunResult refused = db_.agent_within("poll --follow", 60);
  EXPECT_EQ(refused.status, kNoStart) << refused.err;
  EXPECT_EQ(refused.err.find("22141"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.err.find("starting the connector again"), std::string::npos) << refused.err;
  EXPECT_EQ(count_log_lines(refused.err, "FATAL", "the connector could not start: init returned -1"), 1u) << refused.err;
}

// A restart "RestartCount" asks for is said to be one, as INFO lines: the
// connector's line and the agent's; nothing says a connection is lost. The
// count is looked at when a poll starts: a poll that takes three events
// delivers the three before the restart.
TEST_F(AgentStartFaults, ARestartCountRestartIsLoggedAsSuch) {
  db_.set_property("RestartCount", "1");
  db_.set_property("PollQuantity", "1");
  for (int id = 1; id <= 2; ++id) db_.event(id, 1, "Contact:ObjId=1", "Update", "1");
  RunResult r = db_.agent_within("poll", kRunSeconds);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(delivered_events(r.out), (std::vector<int>{1, 2})) << r.err;
  EXPECT_EQ(count_log_lines(r.err, "INFO",
                        "22142: OrbisanConnector: a restart is asked for: the requests handled reached RestartCount "
                        "(1); the connection is not lost"),
            2u)
      << r.err;
  EXPECT_EQ(count_log_lines(r.err, "INFO", "a restart asked for by RestartCount; starting the connector again in 1 s"),
            2u)
      << r.err;
  EXPECT_EQ(count_log_lines(r.err, "INFO", "poll returned -2"), 2u) << r.err;
  EXPECT_EQ(r.err.find("is lost"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("connection lost"), std::string::npos) << r.err;
  EXPECT_TRUE(log_texts(r.err, "WARNING").empty()) << r.err;

  db_.set_property("PollQuantity", "");
  for (int id = 3; id <= 5; ++id) db_.event(id, 1, "Contact:ObjId=1", "Update", "1");
  RunResult three = db_.agent_within("poll", kRunSeconds);
  EXPECT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(delivered_events(three.out), (std::vector<int>{3, 4, 5})) << three.err;
  EXPECT_EQ(count_log_lines(three.err, "INFO", "22142: "), 1u) << three.err;
}

}  // namespace
