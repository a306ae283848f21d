// What a write leaves in the demo CRM database, as the agent's documents
// say it: with "Transactionality=Partial" the fields an Update wrote before
// a child failed stay committed; a Create writes 0 and the CRM's unknown
// date into the number and date columns it is not given; a Create answers a
// key that is not the object's number as a Retrieve reads it; a decimal
// column's NULL reads 0.0 and takes the 0 sent back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_demo.h"
#include "agent_values_demo.h"

using agent_test::DemoDatabase;
using agent_test::RunResult;
using nlohmann::json;

namespace {

class AgentWritesDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
  }

  // One request on the demo's definitions; its {"status","object"} line.
  json request(const json& object) {
    std::string file = db_.write("request.json", object.dump());
    last_ = db_.agent("request '" + file + "'");
    std::vector<json> lines = agent_test::json_lines(last_.out);
    return lines.empty() ? json::object() : lines.back();
  }

  DemoDatabase db_;
  RunResult last_;
};

// An Update of contact 2 that changes its first name and phone, then names
// a role no stored role has: the request answers -1 (22116) either way. In
// one unit of work nothing stays; with the contact card's
// "transactionality=partial" the child's step commits what came before it,
// so the removed role link, the first name and the phone stay written.
TEST_F(AgentWritesDemo, PartialTransactionalityKeepsTheFieldsWrittenBeforeAFailingChild) {
  struct Case {
    const char* definition;
    const char* contact_row;  // first name and phone afterwards
    const char* role_row;     // role 2's contact afterwards
  } cases[] = {
      {"Orbisan_Contact", "Dan\t555-0300\n", "2\n"},
      {"Orbisan_Contact_Card", "Danny\t555-7777\n", "NULL\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition);
    db_.sql("update table_contact set first_name = 'Dan', phone = '555-0300' where objid = 2;"
            "update table_contact_role set contact_role2contact = 2 where objid = 2;");
    json answer = request({{"name", c.definition},
                           {"verb", "Update"},
                           {"values",
                            {{"ObjId", "2"},
                             {"FirstName", "Danny"},
                             {"Phone", "555-7777"},
                             {"Orbisan_Contact_Role", {{"values", {{"ObjId", "77"}}}}}}}});
    EXPECT_EQ(answer["status"], -1) << last_.err;
    EXPECT_EQ(last_.status, 1);
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", "22116: the object to update does not exist")) << last_.err;
    EXPECT_EQ(db_.sql("select first_name, phone from table_contact where objid = 2;"), c.contact_row);
    EXPECT_EQ(db_.sql("select contact_role2contact from table_contact_role where objid = 2;"), c.role_row);
  }
}

// The values rig (the site table with a decimal, a date, a float and a
// 38-digit decimal column) in the C locale.
class AgentWritesValuesDemo : public agent_test::AgentValuesDemoBase {
 protected:
  AgentWritesValuesDemo() : AgentValuesDemoBase("C.UTF-8") {}
};

// A Create given a name alone writes 0 into every number column of the new
// row (whole number, double, float, decimal; mapped by an attribute left out
// or by none) and 01/01/1753 into its date column, not NULL; its text
// columns and the link columns of its relations stay NULL. A contact's
// status, which no attribute of the demo maps, is 0 likewise.
TEST_F(AgentWritesValuesDemo, ACreateWritesZerosAndTheUnknownDateIntoColumnsLeftOut) {
  json made = request("Orbisan_Values", "Create", R"({"Name": "Fresh"})");
  ASSERT_EQ(made["status"], 1) << logs();
  const std::string id = made["object"]["values"]["ObjId"];
  EXPECT_EQ(db_.sql("select type, rating, amount, ratio, wide, date_format(opened, '%Y-%m-%d %H:%i:%s') "
                    "from table_site where objid = " + id + ";"),
            "0\t0\t0.0000\t0\t0.0000000000\t1753-01-01 00:00:00\n");
  EXPECT_EQ(db_.sql("select site_id, cust_primaddr2address, parent_site2site from table_site where objid = " + id +
                    ";"),
            "NULL\tNULL\tNULL\n");

  json contact = request("Orbisan_Contact", "Create", R"({"LastName": "Ames"})", false);
  ASSERT_EQ(contact["status"], 1) << logs();
  const std::string contact_id = contact["object"]["values"]["ObjId"];
  EXPECT_EQ(db_.sql("select status, phone, e_mail, caller2user from table_contact where objid = " + contact_id + ";"),
            "0\tNULL\tNULL\tNULL\n");
}

// A key attribute that maps a field other than the object's number: the
// Create's answer gives it as a Retrieve reads that field with the
// attribute's number type code (a whole number's digits, a float's and a
// double's shortest digits), not as sent; a key read as text over a decimal
// column is given back as its new row holds it, with the column's fraction
// digits and without leading zeros. A Retrieve by the answered key finds the row.
TEST_F(AgentWritesValuesDemo, ACreateAnswersAKeyThatIsNoObjectNumberAsItReadsBack) {
  struct Case {
    const char* app_text;
    const char* type;
    const char* sent;
    const char* answered;
    const char* column;  // the new row's column as SQL prints it
    const char* stored;
    const char* read;  // the key a Retrieve by the answered key reads
  } cases[] = {
      {"site:type::1", "Integer", "0050", "50", "type", "50", "50"},
      {"site:type::1", "Integer", "6e1", "60", "type", "60", "60"},
      {"site:rating::2", "Float", "2.50", "2.5", "rating", "2.5", "2.5"},
      {"site:rating::5", "Double", "4.500", "4.5", "rating", "4.5", "4.5"},
      {"site:amount", "String", "7.5", "7.5000", "amount", "7.5000", "7.5000"},
      {"site:amount", "String", "0042", "42.0000", "amount", "42.0000", "42.0000"},
      {"site:amount", "String", "5e1", "50.0000", "amount", "50.0000", "50.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.app_text) + " " + c.sent);
    add_object("keyed.bo.json", std::string(R"({"name": "Orbisan_Keyed", "appText": "",
 "verbs": {"Create": "", "Retrieve": ""},
 "attributes": [
   {"name": "Key", "type": ")") + c.type + R"(", "flags": ["key"], "appText": ")" + c.app_text + R"("},
   {"name": "Name", "type": "String", "appText": "site:name"},
   {"name": "Comment", "type": "String", "appText": ""}]})");
    const std::string name = std::string("made ") + c.sent;
    json made = request("Orbisan_Keyed", "Create", json{{"Key", c.sent}, {"Name", name}}.dump());
    ASSERT_EQ(made["status"], 1) << logs();
    EXPECT_EQ(made["object"]["values"]["Key"], c.answered);
    EXPECT_EQ(db_.sql(std::string("select ") + c.column + " from table_site where name = '" + name + "';"),
              std::string(c.stored) + "\n");
    json read = request("Orbisan_Keyed", "Retrieve", json{{"Key", c.answered}}.dump());
    ASSERT_EQ(read["status"], 1) << logs();
    EXPECT_EQ(read["object"]["values"]["Name"], name);
    EXPECT_EQ(read["object"]["values"]["Key"], c.read);
  }
}

// A decimal column's NULL reads 0.0; the object sent back as read writes 0
// into it (0.0000 in the number(19,4) column), as the whole-number, double
// and date columns' NULLs take 0 and the CRM's unknown date.
TEST_F(AgentWritesValuesDemo, ADecimalNullReadsZeroAndTakesTheZeroSentBack) {
  use_attributes({"Name", "Kind", "Exact", "Amount", "Opened"});
  db_.sql("update table_site set type = null, rating = null, amount = null, opened = null where objid = 2;");
  json read = request("Orbisan_Values", "Retrieve", R"({"ObjId": "2"})");
  ASSERT_EQ(read["status"], 1) << logs();
  EXPECT_EQ(read["object"]["values"]["Amount"], "0.0");
  json updated = request("Orbisan_Values", "Update", read["object"]["values"].dump());
  EXPECT_EQ(updated["status"], 1) << logs();
  EXPECT_EQ(db_.sql("select type, rating, amount, date_format(opened, '%Y-%m-%d') from table_site where objid = 2;"),
            "0\t0\t0.0000\t1753-01-01\n");
}

}  // namespace
