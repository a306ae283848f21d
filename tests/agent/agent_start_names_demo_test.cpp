// What the start names on the demo CRM database before any event is taken:
// an archive table that cannot be read (the start fails, naming
// ArchiveTableName, and no event is taken whose outcome could not be
// archived); a definition whose attribute names a CRM type the schema does
// not have (its file and attribute named); a server that cannot be reached
// without ServerName (the line says it is not set); a PollFrequency of no
// use. And a Create refused because the type's id counter is behind its
// rows names the counter. The event and archive tables are read after every
// run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_demo.h"

using agent_test::count_log_lines;
using agent_test::DemoDatabase;
using agent_test::delivered_events;
using agent_test::log_lines;
using agent_test::LogLine;
using agent_test::RunResult;

namespace {

constexpr int kNamesNoStart = 3;
constexpr int kNamesSeconds = 90;
constexpr const char* kNamesTables =
    "select objid, event_status from table_orbisan_events order by objid;\n"
    "select event_id, event_status from table_orbisan_archive order by event_id;";

// The place in the log of the first line holding `part` (its count when none).
size_t names_line(const std::vector<LogLine>& lines, const std::string& part) {
  size_t at = 0;
  while (at < lines.size() && lines[at].text.find(part) == std::string::npos) ++at;
  return at;
}

// What a command that could not start prints: init its answer, a poll
// nothing (no event delivered).
std::string names_no_start_out(const std::string& command) {
  return command == "init" ? "{\"init\":-1,\"version\":\"4.8.3\"}\n" : "";
}

class AgentStartNames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
  }

  DemoDatabase db_;
};

// ArchiveTableName naming no table: init and a poll fail at the start
// (exit 3) with the line naming the table and the property; the poll takes
// no event, so no event's outcome is lost. Once the property is mended, the
// events are delivered and archived Success.
TEST_F(AgentStartNames, AnArchiveTableThatCannotBeReadStopsTheStartAndNoEventIsTaken) {
  db_.event(31, 1, "Contact:ObjId=1", "Update", "1");
  db_.event(32, 1, "Contact:ObjId=2", "Update", "2");
  const std::string before = db_.sql(kNamesTables);
  ASSERT_EQ(before, "31\t0\n32\t0\n31\tPending\n32\tPending\n");
  db_.set_property("ArchiveTableName", "nope_archive");
  const std::string said =
      "22002: table nope_archive cannot be read (ArchiveTableName: no event is taken, as its outcome could not be "
      "archived)";
  for (const char* command : {"init", "poll"}) {
    SCOPED_TRACE(command);
    RunResult r = db_.agent_within(command, kNamesSeconds);
    EXPECT_EQ(r.status, kNamesNoStart) << r.err;
    EXPECT_EQ(count_log_lines(r.err, "ERROR", said), 1u) << r.err;
    EXPECT_EQ(count_log_lines(r.err, "ERROR", "Object type 'nope_archive' is not valid"), 1u) << r.err;
    EXPECT_EQ(count_log_lines(r.err, "FATAL", "the connector could not start: init returned -1"), 1u) << r.err;
    EXPECT_EQ(r.out, names_no_start_out(command)) << r.err;
    EXPECT_EQ(db_.sql(kNamesTables), before);
  }

  db_.set_property("ArchiveTableName", "orbisan_archive");
  RunResult mended = db_.agent_within("poll", kNamesSeconds);
  EXPECT_EQ(mended.status, 0) << mended.err;
  EXPECT_EQ(delivered_events(mended.out), (std::vector<int>{31, 32})) << mended.err;
  EXPECT_EQ(db_.sql(kNamesTables), "31\tSuccess\n32\tSuccess\n");
}

// A definition whose attribute reads a CRM type the schema does not have,
// or searches such a view by its RBC= pair: init and a poll's start name
// the definition's file, the attribute, its text and the type in a WARNING
// before the start's answer and before any event is taken; the poll then
// delivers the demo's events as ever. The demo's own definitions draw no
// such line.
TEST_F(AgentStartNames, ADefinitionNamingATypeTheCrmLacksIsNamedAtTheStart) {
  const std::string gadget = R"({"name": "Orbisan_Gadget", "appText": "",
 "verbs": {"Retrieve": "", "Update": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "RBC=gizmo_view:objid|contact:objid::1"},
   {"name": "Name", "type": "String", "appText": "gizmo:name"},
   {"name": "Phone", "type": "String", "appText": "contact:phone"},
   {"name": "Comment", "type": "String", "appText": ""}]})";
  const std::string file = db_.folder() + "/objects/gadget.bo.json";
  const std::string said[] = {
      "22160: definition Orbisan_Gadget (" + file + "): attribute ObjId (\"RBC=gizmo_view:objid|contact:objid::1\") "
      "names CRM type gizmo_view, which the CRM's schema does not have (adp_tbl_name_map): every request and event "
      "that reads it fails; name a type of the CRM",
      "22160: definition Orbisan_Gadget (" + file + "): attribute Name (\"gizmo:name\") names CRM type gizmo, which "
      "the CRM's schema does not have (adp_tbl_name_map): every request and event that reads it fails; name a type "
      "of the CRM",
  };
  db_.event(41, 1, "Contact:ObjId=1", "Update", "1");
  for (const char* command : {"init", "poll"}) {
    SCOPED_TRACE(command);
    RunResult r = db_.agent_with_objects(command, {{"gadget.bo.json", gadget}}, kNamesSeconds);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_log_lines(r.err, "WARNING", "22160: "), 2u) << r.err;
    const std::vector<LogLine> lines = log_lines(r.err);
    const size_t started = names_line(lines, "init returned 0");
    for (const std::string& line : said) {
      EXPECT_EQ(count_log_lines(r.err, "WARNING", line), 1u) << line << "\n" << r.err;
      EXPECT_LT(names_line(lines, line), started) << r.err;
    }
  }
  EXPECT_EQ(db_.sql(kNamesTables), "41\tSuccess\n");

  RunResult demo = db_.agent_within("init", kNamesSeconds);
  EXPECT_EQ(demo.status, 0) << demo.err;
  EXPECT_EQ(demo.err.find("22160"), std::string::npos) << demo.err;
}

// Without ServerName the driver tries its default server: a start that
// cannot reach it says ServerName is not set and that the alerts under it
// name the server tried (here the default socket MYSQL_UNIX_PORT gives),
// each alert once; no event is taken.
TEST_F(AgentStartNames, AServerNameLeftOutIsSaidToBeNotSet) {
  db_.event(51, 1, "Contact:ObjId=1", "Update", "1");
  const std::string before = db_.sql(kNamesTables);
  db_.shell("sed -i '/^ServerName=/d' \"$WORK/demo.properties\"");
  // Relative to the agent's working folder: the server's message cuts a
  // long path.
  const std::string tried = "no-server.sock";
  for (const char* command : {"init", "poll"}) {
    SCOPED_TRACE(command);
    const int status = db_.shell("MYSQL_UNIX_PORT='" + tried + "' demo_agent " + command +
                                 " >\"$WORK/agent.out\" 2>\"$WORK/agent.err\"");
    const std::string err = db_.read("agent.err");
    EXPECT_EQ(status, kNamesNoStart) << err;
    EXPECT_EQ(count_log_lines(err, "ERROR",
                          "22141: the database server (ServerName is not set) cannot be reached: the database "
                          "driver's default server was tried, which the alerts below name; set ServerName to the "
                          "server's socket path or HOST:PORT"),
              1u)
        << err;
    EXPECT_EQ(err.find("the database server  cannot"), std::string::npos) << err;
    // Each alert once: the server's reason and the login's failure.
    EXPECT_EQ(count_log_lines(err, "ERROR", "Can't connect to local server through socket '" + tried + "'"), 1u) << err;
    EXPECT_EQ(count_log_lines(err, "ERROR", "Cannot reach the database server"), 1u) << err;
    EXPECT_EQ(db_.read("agent.out"), names_no_start_out(command)) << err;
    EXPECT_EQ(db_.sql(kNamesTables), before);
  }
}

// PollFrequency neither a number of milliseconds above 0 nor "no" gets one
// WARNING at the start of init and of a plain poll, which still delivers;
// the forms it takes draw none.
TEST_F(AgentStartNames, APollFrequencyOfNoUseIsNamed) {
  const struct {
    const char* value;
    bool warned;
  } cases[] = {{"abc", true}, {"0", true}, {"12x", true}, {"200", false}, {"no", false}, {"", false}};
  long id = 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    db_.set_property("PollFrequency", c.value);
    db_.event(++id, 1, "Contact:ObjId=1", "Update", "1");
    const std::string said = std::string("22139: property PollFrequency \"") + c.value +
                             "\" is not a whole number of milliseconds above 0, or \"no\": it is taken as not set: "
                             "events left in progress are handed back at the start, and poll --follow refuses it";
    for (const char* command : {"init", "poll"}) {
      RunResult r = db_.agent_within(command, kNamesSeconds);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(count_log_lines(r.err, "WARNING", said), c.warned ? 1u : 0u) << r.err;
      EXPECT_EQ(count_log_lines(r.err, "WARNING", "22139: "), c.warned ? 1u : 0u) << r.err;
    }
    EXPECT_EQ(db_.sql(kNamesTables), std::to_string(id) + "\tSuccess\n");
    db_.sql("delete from table_orbisan_archive;");
  }
}

// A type's id counter left behind the rows its table holds (adp_tbl_oid at
// 0 where contacts 1 and 2 are stored): the Create is refused, nothing is
// written, and the line that says so leads with the counter, naming the
// type and its table.
TEST_F(AgentStartNames, ACreateOnACounterBehindItsRowsNamesTheCounter) {
  db_.sql("update adp_tbl_oid set obj_num = 0 where type_id = (select type_id from adp_tbl_name_map "
          "where type_name = 'contact');");
  const std::string contacts = "select objid, first_name from table_contact order by objid;";
  const std::string before = db_.sql(contacts);
  ASSERT_EQ(before, "1\tCarol\n2\tDan\n");
  RunResult r =
      db_.agent_within("request '" + agent_test::source_dir() + "/tools/demo/create_contact.json'", kNamesSeconds);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string counter =
      "The id number given to the new 'contact' is held by a row of table table_contact already: the type's id "
      "counter (adp_tbl_oid.obj_num) must be at least the highest objid its table holds.";
  EXPECT_EQ(count_log_lines(r.err, "ERROR", "22012: the changes to Orbisan_Contact could not be committed: " + counter),
            1u)
      << r.err;
  EXPECT_EQ(count_log_lines(r.err, "ERROR", "A 'contact' with the same 'objid' already exists"), 2u) << r.err;
  EXPECT_EQ(db_.sql(contacts), before);
}

}  // namespace
