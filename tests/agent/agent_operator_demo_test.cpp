// What an operator is told on the demo CRM database, and what the agent's
// documents say of the behaviour, run as they say it: an event whose object
// name cannot mean one object is named in the log, and so is one whose key
// holds the delimiter or whose type does; a poll answers the
// result of its last event; an unusable date form is named at start; a
// Create on a stored key writes none of the fields sent; a round trip of a
// row with NULLs writes zeros and the CRM's unknown date; every start leaves
// a refused login in the server's logs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_demo.h"

using agent_test::DemoDatabase;
using agent_test::delivered_events;
using agent_test::json_lines;
using agent_test::RunResult;
using nlohmann::json;

namespace {

// A site object of the user's own with a date, a whole-number and a double
// field, all of which may be NULL.
constexpr const char* kSiteObject = R"({"name": "Orbisan_Dated", "appText": "",
 "verbs": {"Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "site:objid::1"},
   {"name": "Name", "type": "String", "appText": "site:name"},
   {"name": "Kind", "type": "Integer", "appText": "site:type::1"},
   {"name": "Rating", "type": "Double", "appText": "site:rating::5"},
   {"name": "Opened", "type": "Date", "appText": "site:opened"}]})";

// Sites found by their opening date and time.
constexpr const char* kDatekeyObject = R"({"name": "Orbisan_Datekey", "appText": "",
 "verbs": {"Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "Opened", "type": "Date", "flags": ["key"], "appText": "site:opened"},
   {"name": "Name", "type": "String", "appText": "site:name"},
   {"name": "ObjectEventId", "type": "String", "appText": ""},
   {"name": "Comment", "type": "String", "appText": ""}]})";

constexpr const char* kAddDate =
    "alter table table_site add opened date null;\n"
    "insert into adp_sch_info values(52, 'opened', 609, 9, 1, -1, -1, 1, -1, 5, null, null);";

constexpr const char* kSiteColumns =
    "select type, rating, date_format(opened, '%Y-%m-%d %H:%i:%s') from table_site where objid = 2;";

// The texts of the log's lines of a level that hold a text.
std::vector<std::string> lines_with(const std::string& err, const std::string& level, const std::string& text) {
  std::vector<std::string> found;
  for (const agent_test::LogLine& line : agent_test::log_lines(err))
    if (line.level == level && line.text.find(text) != std::string::npos) found.push_back(line.text);
  return found;
}

class AgentOperatorDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
  }

  // The agent on the demo with `setup` (shell lines) run first; the
  // definitions of the demo, or with `own` the folder objects/.
  RunResult agent(const std::string& args, const std::string& setup = "", bool own = false) {
    std::string objects = own ? "--objects \"$WORK/objects\" " : "";
    RunResult r;
    r.status = db_.shell(setup + "\ndemo_agent " + objects + args + " >\"$WORK/agent.out\" 2>\"$WORK/agent.err\"");
    r.out = db_.read("agent.out");
    r.err = db_.read("agent.err");
    return r;
  }

  // One request; its {"status","object"} line (empty when none).
  json request(const json& object, RunResult* run, const std::string& setup = "", bool own = false) {
    std::string file = db_.write("request.json", object.dump());
    *run = agent("request '" + file + "'", setup, own);
    std::vector<json> lines = json_lines(run->out);
    return lines.empty() ? json::object() : lines.back();
  }

  void add_dated_site() {
    db_.sql(kAddDate);
    db_.shell("mkdir -p \"$WORK/objects\"");
    db_.write("objects/dated.bo.json", kSiteObject);
  }

  std::string archive() const {
    return db_.sql("select event_id, event_status from table_orbisan_archive order by event_id;");
  }

  DemoDatabase db_;
};

// An object name that names an attribute twice, an attribute the type does
// not have, or an attribute of child objects: the log says which, as a
// warning when the event is still read (the later value is taken) and as an
// error when it is archived "Error". The poll answers 0 either way.
TEST_F(AgentOperatorDemo, AnEventNameThatCannotMeanOneObjectIsNamed) {
  struct Case {
    const char* name;
    const char* level;
    const char* said;
    std::vector<int> delivered;
    const char* status;
  } cases[] = {
      {"Contact:ObjId=1:ObjId=2", "WARNING",
       "22125: event 1: event object Contact:ObjId=1:ObjId=2: attribute ObjId is given twice; its later value \"2\" "
       "replaces \"1\"",
       {1}, "Success"},
      {"Contact:Bogus=1", "ERROR",
       "22123: event 1: event object Contact:Bogus=1: \"Bogus\" is not an attribute of Orbisan_Contact; the event is not read",
       {}, "Error"},
      {"Contact:Orbisan_Contact_Role=7", "ERROR",
       "22124: event 1: event object Contact:Orbisan_Contact_Role=7: attribute Orbisan_Contact_Role of Orbisan_Contact holds "
       "child objects and cannot be set from an event; the event is not read",
       {}, "Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db_.sql("delete from table_orbisan_archive;");
    db_.event(1, 1, c.name, "Update", "1");
    RunResult r = agent("poll");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(delivered_events(r.out), c.delivered);
    EXPECT_EQ(lines_with(r.err, c.level, c.said).size(), 1u) << r.err;
    EXPECT_EQ(archive(), std::string("1\t") + c.status + "\n");
    EXPECT_EQ(db_.sql("select count(*) from table_orbisan_events;"), "0\n");
  }
  // The later value is the one read.
  db_.sql("delete from table_orbisan_archive;");
  db_.event(1, 1, "Contact:ObjId=1:ObjId=2", "Update", "2");
  std::vector<json> objects = json_lines(agent("poll").out);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]["values"]["ObjId"], "2");
  EXPECT_EQ(objects[0]["values"]["FirstName"], "Dan");
}

// Events keyed on a date with its time. With the default delimiter every
// ':' ends an item: the key is cut, and the piece after it is named and the
// event archived "Error". With "|", the type, ':', then the items each after
// the delimiter deliver the site; a name whose type holds the delimiter is
// named at the default level and archived "Error", not skipped unseen, and
// one whose items follow a ':' alone sets no key, so its read fails, named
// and archived "Error" as well. The poll answers 0 either way (a failed
// read before a delivery answers as the delivery).
TEST_F(AgentOperatorDemo, AnEventKeyHoldingTheDelimiterIsReadOrNamed) {
  add_dated_site();
  db_.write("objects/datekey.bo.json", kDatekeyObject);
  db_.sql("update table_site set opened = to_date('05/06/2004 10:11:12', 'MM/DD/YYYY HH24:MI:SS') where objid = 2;");
  const std::string site_name = db_.sql("select name from table_site where objid = 2;");
  struct Event {
    int id;
    const char* name;
    const char* said;  // its ERROR line; none when it is delivered
  };
  struct Run {
    const char* delimiter;
    std::vector<Event> events;
  } runs[] = {
      {"",
       {{1, "Datekey:Opened=05/06/2004 10:11:12",
         "22123: event 1: event object Datekey:Opened=05/06/2004 10:11:12: \"11\" is not an attribute of "
         "Orbisan_Datekey; the event is not read"}}},
      {"|",
       {{2, "Datekey:Opened=05/06/2004 10:11:12",
         "22115: event 2: event object Datekey:Opened=05/06/2004 10:11:12 (key 2) could not be retrieved"},
        {3, "Datekey:|Opened=05/06/2004 10:11:12", nullptr},
        {4, "Datekey|Opened=05/06/2004 10:11:12",
         "22146: event 4: event object Datekey|Opened=05/06/2004 10:11:12 cannot be read: its type, the text before "
         "the first ':', is \"Datekey|Opened=05/06/2004 10\", which holds \"|\"; an object name is the type, ':', "
         "then the items, each after the delimiter (PollAttributeDelimiter), as in "
         "TYPE:|ATTRIBUTE=VALUE|ATTRIBUTE=VALUE; the event is not read"}}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(std::string("PollAttributeDelimiter=") + run.delimiter);
    db_.set_property("PollAttributeDelimiter", run.delimiter);
    db_.sql("delete from table_orbisan_archive;");
    std::vector<int> delivered;
    std::string archived;
    for (const Event& e : run.events) {
      db_.event(e.id, e.id, e.name, "Update", "2");
      if (e.said == nullptr) delivered.push_back(e.id);
      archived += std::to_string(e.id) + "\t" + (e.said == nullptr ? "Success" : "Error") + "\n";
    }
    RunResult r = agent("poll", "", true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(delivered_events(r.out), delivered) << r.err;
    for (const json& object : json_lines(r.out)) {
      const json values = object.value("values", json::object());
      EXPECT_EQ(values.value("Opened", ""), "05/06/2004 10:11:12") << object.dump();
      EXPECT_EQ(values.value("Name", "") + "\n", site_name) << object.dump();
    }
    for (const Event& e : run.events) {
      if (e.said == nullptr) continue;
      EXPECT_EQ(lines_with(r.err, "ERROR", e.said).size(), 1u) << r.err;
    }
    EXPECT_EQ(archive(), archived);
    EXPECT_EQ(db_.sql("select count(*) from table_orbisan_events;"), "0\n");
  }
}

// An event whose object is gone says which object and key were looked for;
// the poll answers the result of its last event: a failure followed by a
// delivery answers 0, and the failure is seen in the archive row and on
// the ERROR lines.
TEST_F(AgentOperatorDemo, APollAnswersItsLastEventAndAFailureNamesTheKey) {
  db_.event(1, 1, "Contact:ObjId=999", "Update", "999");
  db_.event(2, 2, "Contact:ObjId=1", "Update", "1");
  RunResult r = agent("poll");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(delivered_events(r.out), std::vector<int>{2});
  EXPECT_EQ(archive(), "1\tError\n2\tSuccess\n");
  EXPECT_EQ(lines_with(r.err, "ERROR", "22028: no Orbisan_Contact object found for the key ObjId=999").size(), 1u)
      << r.err;
  EXPECT_EQ(
      lines_with(r.err, "ERROR", "22115: event 1: event object Contact:ObjId=999 (key 999) could not be retrieved").size(),
      1u)
      << r.err;
  EXPECT_EQ(r.err.find("poll returned"), std::string::npos) << r.err;
}

// A date or time form the region cannot use is named at start as a
// warning, and dates are then read and written in the default form; a form
// it uses is not named.
TEST_F(AgentOperatorDemo, AnUnusableDateFormIsNamedAtStart) {
  add_dated_site();
  db_.sql("update table_site set opened = to_date('05/06/2004 10:11:12', 'MM/DD/YYYY HH24:MI:SS') where objid = 2;");
  struct Case {
    const char* date;
    const char* time;
    std::vector<std::string> warned;
    const char* read;  // the Retrieve's Opened
  } cases[] = {
      {"%Y/%m", "%H:%M:%S",
       {"22126: the date form \"%Y/%m\" (ORBISAN_DATE_FORMAT) cannot be used: dates are read and written as "
        "\"%m/%d/%Y\""},
       "05/06/2004 10:11:12"},
      {"%d.%m.%Y", "%M", {"22127: the time form \"%M\" (ORBISAN_TIME_FORMAT) cannot be used: times are read and "
                          "written as \"%H:%M:%S\""},
       "06.05.2004 10:11:12"},
      {"%d.%m.%Y", "%H:%M:%S", {}, "06.05.2004 10:11:12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    std::string setup = std::string("export ORBISAN_DATE_FORMAT='") + c.date + "' ORBISAN_TIME_FORMAT='" + c.time + "'";
    RunResult run;
    json read = request({{"name", "Orbisan_Dated"}, {"verb", "Retrieve"}, {"values", {{"ObjId", "2"}}}}, &run,
                        setup, true);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read["object"]["values"]["Opened"], c.read);
    EXPECT_EQ(lines_with(run.err, "WARNING", " form ").size(), c.warned.size()) << run.err;
    for (const std::string& w : c.warned) EXPECT_EQ(lines_with(run.err, "WARNING", w).size(), 1u) << run.err;
  }
}

// A Create whose key names a stored object creates nothing for it, relates
// the found object and writes none of the fields sent; a child given a
// stored key is moved to the new parent with its fields unwritten.
TEST_F(AgentOperatorDemo, ACreateOnAStoredKeyWritesNoneOfTheFieldsSent) {
  const std::string contacts = db_.sql("select * from table_contact order by objid;");
  RunResult run;
  json made = request({{"name", "Orbisan_Contact"},
                       {"verb", "Create"},
                       {"values", {{"ObjId", "1"}, {"FirstName", "Changed"}, {"Phone", "555-9999"}}}},
                      &run);
  EXPECT_EQ(made["status"], 1) << run.err;
  EXPECT_EQ(db_.sql("select * from table_contact order by objid;"), contacts);

  json parent = request({{"name", "Orbisan_Contact"},
                         {"verb", "Create"},
                         {"values",
                          {{"FirstName", "Nora"},
                           {"LastName", "New"},
                           {"Orbisan_Contact_Role", {{"values", {{"ObjId", "2"}, {"RoleName", "Changed"}}}}}}}},
                        &run);
  ASSERT_EQ(parent["status"], 1) << run.err;
  std::string id = db_.sql("select objid from table_contact where first_name = 'Nora';");
  ASSERT_FALSE(id.empty()) << run.err;
  EXPECT_EQ(db_.sql("select role_name, contact_role2contact from table_contact_role where objid = 2;"),
            "Owner\t" + id);
  EXPECT_EQ(db_.sql("select count(*) from table_contact_role;"), "2\n");
}

// A row with NULLs read by a Retrieve and sent back by an Update gets 0,
// 0.0 and 01/01/1753 in those columns (left out of an Update, they stay
// NULL); a date sent as null stores 01/01/1753.
TEST_F(AgentOperatorDemo, ARoundTripOfNullsWritesZerosAndTheUnknownDate) {
  add_dated_site();
  db_.sql("update table_site set type = null, rating = null, opened = null where objid = 2;");
  RunResult run;
  // Left out, they stay NULL.
  json renamed = request({{"name", "Orbisan_Dated"}, {"verb", "Update"}, {"values", {{"ObjId", "2"}, {"Name", "Renamed"}}}},
                         &run, "", true);
  EXPECT_EQ(renamed["status"], 1) << run.err;
  EXPECT_EQ(db_.sql(kSiteColumns), "NULL\tNULL\tNULL\n");
  json read = request({{"name", "Orbisan_Dated"}, {"verb", "Retrieve"}, {"values", {{"ObjId", "2"}}}}, &run, "", true);
  ASSERT_EQ(read["status"], 1) << run.err;
  json back = read["object"];
  back["verb"] = "Update";
  json updated = request(back, &run, "", true);
  EXPECT_EQ(updated["status"], 1) << back.dump() << "\n" << run.err;
  EXPECT_EQ(db_.sql(kSiteColumns), "0\t0\t1753-01-01 00:00:00\n") << back.dump();

  db_.sql("update table_site set opened = to_date('05/06/2004', 'MM/DD/YYYY') where objid = 2;");
  json nulled = request(
      {{"name", "Orbisan_Dated"}, {"verb", "Update"}, {"values", {{"ObjId", "2"}, {"Opened", nullptr}}}}, &run, "",
      true);
  EXPECT_EQ(nulled["status"], 1) << run.err;
  EXPECT_EQ(db_.sql("select date_format(opened, '%Y-%m-%d') from table_site where objid = 2;"), "1753-01-01\n");
}

// A start that succeeds leaves a refused login of the CRM user in
// server.log and in the server's error log: the first login tries the
// scrambled password.
TEST_F(AgentOperatorDemo, ASuccessfulStartLeavesARefusedLoginInTheServerLogs) {
  RunResult r = agent("init");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string server_log = db_.read("server.log");
  EXPECT_NE(server_log.find("Access denied for user 'orbisan'"), std::string::npos) << server_log;
  std::string error_log = db_.read("db/mysqld.err");
  EXPECT_NE(error_log.find("Access denied for user 'orbisan'"), std::string::npos) << error_log;
}

}  // namespace
