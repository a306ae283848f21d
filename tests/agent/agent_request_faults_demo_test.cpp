// What an operator is told of a request on the demo CRM database: a Create
// refused for required attributes left out names them; an object found by
// a key that several rows hold is named with the number of rows, and the
// first is taken as before.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_demo.h"

using agent_test::DemoDatabase;
using agent_test::json_lines;
using agent_test::log_texts;
using agent_test::RunResult;
using nlohmann::json;

namespace {

constexpr int kFailed = 1;

// A ticket over the contact table: a title and a phone that are required,
// a body that is not.
constexpr const char* kTicket = R"({"name": "Orbisan_Ticket", "appText": "",
 "verbs": {"Create": "", "Update": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "contact:objid::1"},
   {"name": "Title", "type": "String", "flags": ["required"], "appText": "contact:last_name"},
   {"name": "Body", "type": "String", "appText": "contact:first_name"},
   {"name": "Phone", "type": "String", "flags": ["required"], "appText": "contact:phone"},
   {"name": "Comment", "type": "String", "appText": ""}]})";

// A person keyed on the contact's last name, which two contacts may share.
constexpr const char* kPerson = R"({"name": "Orbisan_Person", "appText": "",
 "verbs": {"Create": "", "Update": "", "Delete": "", "Retrieve": "", "RetrieveAll": "", "Exist": ""},
 "attributes": [
   {"name": "LastName", "type": "String", "flags": ["key"], "appText": "contact:last_name"},
   {"name": "FirstName", "type": "String", "appText": "contact:first_name"},
   {"name": "Phone", "type": "String", "appText": "contact:phone"},
   {"name": "Comment", "type": "String", "appText": ""}]})";

class AgentRequestFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
    ASSERT_EQ(db_.shell("mkdir \"$WORK/objects\""), 0);
    db_.write("objects/ticket.bo.json", kTicket);
    db_.write("objects/person.bo.json", kPerson);
  }

  // One request on the definitions of objects/: its {"status","object"}
  // line; the exit status must agree with the status.
  json request(const json& object, RunResult* run) {
    std::string file = db_.write("request.json", object.dump());
    *run = db_.agent("--objects '" + db_.folder() + "/objects' request '" + file + "'");
    std::vector<json> lines = json_lines(run->out);
    if (lines.empty()) {
      ADD_FAILURE() << object.dump() << " -> no output; stderr:\n" << run->err;
      return json::object();
    }
    EXPECT_EQ(run->status, lines.back()["status"] == 1 ? 0 : kFailed) << object.dump() << "\n" << run->err;
    return lines.back();
  }

  static json object(const char* name, const char* verb, const json& values) {
    return {{"name", name}, {"verb", verb}, {"values", values}};
  }

  DemoDatabase db_;
};

// A Create that leaves required attributes out is refused with an ERROR
// line naming the object and each of them, at trace level 0 as at 5, and
// writes nothing. A required attribute sent as null counts as given, and
// an Update is not checked.
TEST_F(AgentRequestFaults, ACreateWithoutItsRequiredAttributesNamesThem) {
  struct Case {
    const char* trace_level;
    json values;
    const char* missing;
  };
  const Case cases[] = {
      {"0", {{"Body", "no title"}}, "Title, Phone"},
      {"5", {{"Body", "no title"}}, "Title, Phone"},
      {"0", {{"Body", "no phone"}, {"Title", "Printer"}}, "Phone"},
  };
  const std::string before = db_.all_tables();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("AgentTraceLevel=") + c.trace_level + " " + c.values.dump());
    db_.set_property("AgentTraceLevel", c.trace_level);
    RunResult run;
    json answer = request(object("Orbisan_Ticket", "Create", c.values), &run);
    EXPECT_EQ(answer["status"], -1);
    const std::string said =
        std::string("22137: Orbisan_Ticket Create is refused: its required attributes left out: ") + c.missing;
    std::vector<std::string> errors = log_texts(run.err, "ERROR");
    EXPECT_EQ(errors, std::vector<std::string>{said}) << run.err;
  }
  EXPECT_EQ(db_.all_tables(), before);

  db_.set_property("AgentTraceLevel", "0");
  RunResult run;
  json answer = request(object("Orbisan_Ticket", "Create", {{"Title", "Printer"}, {"Phone", nullptr}}), &run);
  EXPECT_EQ(answer["status"], 1) << run.err;
  EXPECT_EQ(db_.sql("select count(*) from table_contact where last_name = 'Printer';"), "1\n");
  answer = request(object("Orbisan_Ticket", "Update", {{"ObjId", "1"}, {"Body", "Carla"}}), &run);
  EXPECT_EQ(answer["status"], 1) << run.err;
  EXPECT_EQ(db_.sql("select first_name, last_name from table_contact where objid = 1;"), "Carla\tClient\n");
  EXPECT_TRUE(log_texts(run.err, "ERROR").empty()) << run.err;
}

// A key two rows hold: Retrieve, Exist, RetrieveAll, Update, Delete and
// Create take the first row the database answers, as before, and a WARNING
// names the key, the table and the number of rows; a key one row holds
// says nothing.
TEST_F(AgentRequestFaults, AKeyHeldBySeveralRowsIsNamed) {
  db_.sql("update table_contact set last_name = 'Twin' where objid in (1, 2);");
  const std::string said =
      "22143: 2 rows of table contact hold the key LastName=Twin of Orbisan_Person: the first the database answers "
      "is taken";
  const char* verbs[] = {"Retrieve", "Exist", "RetrieveAll", "Update", "Delete", "Create"};
  for (const char* verb : verbs) {
    SCOPED_TRACE(verb);
    RunResult run;
    json answer = request(object("Orbisan_Person", verb, {{"LastName", "Twin"}}), &run);
    EXPECT_EQ(answer["status"], 1) << run.err;
    std::vector<std::string> warnings = log_texts(run.err, "WARNING");
    EXPECT_EQ(warnings, std::vector<std::string>{said}) << run.err;
  }
  EXPECT_EQ(db_.sql("select count(*) from table_contact where last_name = 'Twin';"), "2\n");

  // The Update took one of them: the phone is written into one row.
  RunResult run;
  json answer = request(object("Orbisan_Person", "Update", {{"LastName", "Twin"}, {"Phone", "555-0999"}}), &run);
  EXPECT_EQ(answer["status"], 1) << run.err;
  EXPECT_EQ(db_.sql("select count(*) from table_contact where phone = '555-0999';"), "1\n");

  db_.sql("update table_contact set last_name = 'Dealer' where objid = 2;");
  answer = request(object("Orbisan_Person", "Retrieve", {{"LastName", "Twin"}}), &run);
  EXPECT_EQ(answer["status"], 1) << run.err;
  EXPECT_EQ(answer["object"]["values"]["FirstName"], "Carol") << run.err;
  EXPECT_TRUE(log_texts(run.err, "WARNING").empty()) << run.err;
}

}  // namespace
