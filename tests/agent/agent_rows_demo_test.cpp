// What the agent's documents say of rows an operator writes or declares,
// through the agent and the real connector on the demo CRM database,
// checked with plain SQL: what a Boolean attribute takes on a whole-number
// and on a text field (tools/agent/reference.md); an archive row's first
// event_status decides nothing; a column named with a word MariaDB's
// Oracle mode reserves, made with its name quoted, fails every request of
// its type (tools/agent/own_database.md).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_locale_demo.h"

using nlohmann::json;

namespace {

// Contact fields read by Boolean attributes: the whole-number status and the
// text phone.
constexpr const char* kFlag = R"({"name": "Orbisan_Flag", "appText": "",
 "verbs": {"Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "contact:objid::1"},
   {"name": "Active", "type": "Boolean", "appText": "contact:status::1"},
   {"name": "Said", "type": "Boolean", "appText": "contact:phone"},
   {"name": "Comment", "type": "String", "appText": ""}]})";

// Notes whose text is in a column named body, quoted where it is made.
constexpr const char* kNotes = R"(
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4400, 2, 'note', 'A note', 'Notes', null);
insert into adp_tbl_oid(type_id, obj_num) values(4400, 0);
insert into adp_sch_info values(4400, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4400, 'body', 516, 7, 40, -1, -1, 1, -1, 1, null, null);
create table table_note(objid number not null, "body" varchar(40) null);
insert into table_note values(1, 'hello');
)";
constexpr const char* kNote = R"({"name": "Orbisan_Note", "appText": "",
 "verbs": {"Create": "", "Retrieve": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "note:objid::1"},
   {"name": "Body", "type": "String", "appText": "note:body"},
   {"name": "Comment", "type": "String", "appText": ""}]})";

class AgentRowsDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentRowsDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    add_object("flag.bo.json", kFlag);
    add_object("note.bo.json", kNote);
    add_object("contact.bo.json", agent_test::slurp(db_.definitions() + "/contact.bo.json"));
    add_object("contact_role.bo.json", agent_test::slurp(db_.definitions() + "/contact_role.bo.json"));
  }

  void booleans();
  void first_archive_status();
  void reserved_column();
};

// A Boolean on the whole-number status takes whole numbers, JSON's included,
// and refuses true and false (their texts) with 22036, writing nothing; on
// the text phone it stores the text. A Retrieve reads the digits.
void AgentRowsDemo::booleans() {
  struct bool_case {
    const char* attribute;
    const char* sent;  // as JSON
    int status;
    const char* stored;  // status and phone of contact 2
  };
  const bool_case cases[] = {
      {"Active", R"("1")", 1, "1\t555-0300"},   {"Active", R"("0")", 1, "0\t555-0300"},
      {"Active", "1", 1, "1\t555-0300"},        {"Active", "0", 1, "0\t555-0300"},
      {"Active", R"("2")", 1, "2\t555-0300"},   {"Active", R"("-1")", 1, "-1\t555-0300"},
      {"Active", "true", -1, "1\t555-0300"},    {"Active", "false", -1, "1\t555-0300"},
      {"Said", "true", 1, "1\ttrue"},
  };
  const std::string row = "select status, phone from table_contact where objid = 2;";
  for (const bool_case& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + " = " + c.sent);
    db_.sql("update table_contact set status = 1, phone = '555-0300' where objid = 2;");
    json answer = request("Orbisan_Flag", "Update", std::string(R"({"ObjId": "2", ")") + c.attribute + "\": " +
                                                        c.sent + "}");
    EXPECT_EQ(answer["status"], c.status) << logs();
    EXPECT_EQ(db_.sql(row), std::string(c.stored) + "\n");
    const std::vector<std::string> errors = agent_test::log_texts(last_.err, "ERROR");
    if (c.status == 1) {
      EXPECT_EQ(errors, std::vector<std::string>{}) << last_.err;
      continue;
    }
    const std::string refusal = std::string("22036: attribute Active of Orbisan_Flag: the value \"") + c.sent +
                                "\" is not a number for field status";
    EXPECT_TRUE(!errors.empty() && errors[0] == refusal) << refusal << "\n" << last_.err;
  }
  json read = request("Orbisan_Flag", "Retrieve", R"({"ObjId": "2"})");
  ASSERT_EQ(read["status"], 1) << logs();
  EXPECT_EQ(read["object"]["values"]["Active"], "1") << read.dump();
}

// Archive rows written with every first status: each event is delivered and
// its archive row says Success.
void AgentRowsDemo::first_archive_status() {
  const char* firsts[] = {"'Pending'", "null", "''", "'Success'", "'Error'", "'Skipped'", "'new'"};
  std::string sql = "delete from table_orbisan_events; delete from table_orbisan_archive;\n";
  std::string archived;
  int id = 0;
  for (const char* first : firsts) {
    const std::string n = std::to_string(++id), row = "'Contact:ObjId=1', 'Update', '1'";
    sql += "insert into table_orbisan_events values(" + n + ", " + row + ", sysdate, '0', " + n +
           ");\ninsert into table_orbisan_archive values(" + std::to_string(id + 50) + ", " + n + ", " + row + ", " +
           first + ");\n";
    archived += n + "\tSuccess\n";
  }
  db_.sql(sql);
  agent_test::RunResult polled = poll();
  EXPECT_EQ(polled.status, 0) << polled.err;
  EXPECT_EQ(agent_test::delivered_events(polled.out), (std::vector<int>{1, 2, 3, 4, 5, 6, 7})) << polled.err;
  EXPECT_EQ(db_.sql("select event_id, event_status from table_orbisan_archive order by event_id;"), archived);
  EXPECT_EQ(db_.sql("select count(*) from table_orbisan_events;"), "0\n");
}

// A field named body: its column made with the name quoted holds the row,
// but the connector names its columns unquoted, and the server refuses the
// SQL of a Retrieve and of a Create, naming the word.
void AgentRowsDemo::reserved_column() {
  db_.sql(kNotes);
  ASSERT_EQ(db_.sql("select objid, \"body\" from table_note;"), "1\thello\n");
  const struct {
    const char* verb;
    const char* values;
    const char* error;  // the first ERROR line begins so
  } cases[] = {{"Retrieve", R"({"ObjId": "1"})", "22030: Orbisan_Note could not be retrieved"},
               {"Create", R"({"Body": "new"})", "22012: the changes to Orbisan_Note could not be committed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb);
    json answer = request("Orbisan_Note", c.verb, c.values);
    EXPECT_EQ(answer["status"], -1) << answer.dump();
    const std::vector<std::string> errors = agent_test::log_texts(last_.err, "ERROR");
    EXPECT_TRUE(!errors.empty() && errors[0].rfind(c.error, 0) == 0) << c.error << "\n" << last_.err;
    EXPECT_NE(last_.err.find("You have an error in your SQL syntax"), std::string::npos) << last_.err;
    EXPECT_NE(last_.err.find("near 'body"), std::string::npos) << last_.err;
  }
  EXPECT_EQ(db_.sql("select objid, \"body\" from table_note;"), "1\thello\n");
}

// The parts, in one case on one demo server.
TEST_F(AgentRowsDemo, BooleansArchiveRowsAndReservedColumnsDoWhatTheDocumentsSay) {
  booleans();
  first_archive_status();
  reserved_column();
}

}  // namespace
