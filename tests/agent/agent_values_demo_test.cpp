// Values at the broker boundary through the agent and the real connector on
// the demo CRM database, under a locale with a '.' and one with a ',' as its
// decimal point: what a request sends is what is stored (checked with plain
// SQL) and what is stored comes back (checked by a Retrieve), for every pair
// of an attribute's type code and its field's type; a value the field cannot
// hold is refused, naming the attribute and the value, and nothing is
// stored; a Create answers with the row it made; a text holding U+0000 is
// refused as bad input.
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_values_demo.h"

using agent_test::AgentValuesDemo;
using agent_test::AgentValuesDemoBase;
using agent_test::RunResult;
using nlohmann::json;

namespace {

std::string column_of(const std::string& attribute) { return agent_test::values_column_of(attribute); }

// Under a locale with a ',' as its decimal point.
class AgentValuesDemoGerman : public AgentValuesDemoBase {
 protected:
  AgentValuesDemoGerman() : AgentValuesDemoBase("de_DE.UTF-8") {}
};

struct SentCase {
  const char* attribute;
  const char* sent;  // JSON: a number or a text
  const char* sql;   // as the column prints it
  const char* back;  // the Retrieve's text
};

// The cases in rounds that write each column at most once: one request
// then carries a value for each column.
std::vector<std::vector<SentCase>> in_rounds(const std::vector<SentCase>& cases) {
  std::vector<std::vector<SentCase>> rounds;
  for (const SentCase& c : cases) {
    auto free = std::find_if(rounds.begin(), rounds.end(), [&](const std::vector<SentCase>& r) {
      return std::none_of(r.begin(), r.end(),
                          [&](const SentCase& o) { return column_of(o.attribute) == column_of(c.attribute); });
    });
    if (free == rounds.end()) rounds.emplace_back(std::vector<SentCase>{c});
    else free->push_back(c);
  }
  return rounds;
}

// What is sent is stored as sent, and a Retrieve gives it back, whatever
// the pairing of type code and field type.
TEST_P(AgentValuesDemo, SentValuesAreStoredAndReadBack) {
  const std::vector<SentCase> cases = {
      // A 32-bit whole-number field, its edges included.
      {"Kind", "2147483647", "2147483647", "2147483647"},
      {"Kind", "-2147483648", "-2147483648", "-2147483648"},
      {"Kind", "\"42\"", "42", "42"},
      {"Kind", "7.0", "7", "7"},
      {"Kind", "1e3", "1000", "1000"},
      {"KindText", "\"-5\"", "-5", "-5"},
      {"KindFloat", "12", "12", "12"},
      {"KindDouble", "\"-2147483648\"", "-2147483648", "-2147483648"},
      // A double field: floats and doubles as numbers and as texts.
      {"Rating", "2.5", "2.5", "2.5"},
      {"Rating", "\"2.5\"", "2.5", "2.5"},
      {"Exact", "3.14159", "3.14159", "3.14159"},
      {"Exact", "\"1234.5\"", "1234.5", "1234.5"},
      {"Exact", "-0.001", "-0.001", "-0.001"},
      {"Exact", "1e300", "1e300", "1e+300"},
      {"Exact", "1.7976931348623157e308", "1.7976931348623157e308", "1.79769313486231e+308"},
      {"RatingWhole", "7", "7", "7"},
      {"RatingText", "\"0.25\"", "0.25", "0.25"},
      // A decimal field.
      {"Amount", "\"1234.5\"", "1234.5000", "1234.5000"},
      {"Amount", "2.5", "2.5000", "2.5000"},
      {"Amount", "-1.25e2", "-125.0000", "-125.0000"},
      {"AmountWhole", "99", "99.0000", "99"},
      {"AmountDouble", "\"0.5\"", "0.5000", "0.5"},
      // A date field: a time with AM or PM is read as such.
      {"Opened", "\"07/04/2026 01:45:10 PM\"", "2026-07-04 13:45:10", "07/04/2026 13:45:10"},
      {"Opened", "\"07/04/2026 12:05:00 AM\"", "2026-07-04 00:05:00", "07/04/2026 00:05:00"},
      {"Opened", "\"07/04/2026 12:30:00 pm\"", "2026-07-04 12:30:00", "07/04/2026 12:30:00"},
      {"Opened", "\"07/04/2026 13:45:10\"", "2026-07-04 13:45:10", "07/04/2026 13:45:10"},
  };
  for (const std::vector<SentCase>& round : in_rounds(cases)) {
    // The object of the round's attributes alone: an attribute that reads
    // another's value with a code it does not fit is refused.
    std::vector<std::string> names;
    for (const SentCase& c : round) names.push_back(c.attribute);
    use_attributes(names);
    std::string values = R"({"ObjId": "2")";
    for (const SentCase& c : round) values += std::string(", \"") + c.attribute + "\": " + c.sent;
    values += "}";
    SCOPED_TRACE(values);
    json updated = request("Orbisan_Values", "Update", values);
    EXPECT_EQ(updated["status"], 1) << logs();
    EXPECT_EQ(last_.status, 0);
    json read = request("Orbisan_Values", "Retrieve", R"({"ObjId": "2"})");
    ASSERT_EQ(read["status"], 1) << logs();
    for (const SentCase& c : round) {
      SCOPED_TRACE(std::string(c.attribute) + " = " + c.sent);
      EXPECT_EQ(stored(c.attribute), c.sql);
      EXPECT_EQ(read["object"]["values"][c.attribute], c.back);
    }
  }
}

// Rows the CRM wrote with plain SQL, the edges of its 32-bit whole numbers
// and of a double among them, read back by a Retrieve and delivered by an
// event, and sent back.
TEST_P(AgentValuesDemo, StoredEdgesAreRetrievedAndDelivered) {
  struct Case {
    const char* kind;  // the row's type and rating, as read back
    const char* exact;
  } cases[] = {
      {"2147483647", "-1234.5"},
      {"-2147483648", "3.14159265358979"},
  };
  // The whole-number code over the rating is refused for these values: the
  // object reads the others.
  use_attributes({"Name", "Kind", "KindText", "KindDouble", "Rating", "Exact", "RatingText", "Amount", "Opened"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + ", " + c.exact);
    db_.sql(std::string("update table_site set type = ") + c.kind + ", rating = " + c.exact + " where objid = 2;");
    json read = request("Orbisan_Values", "Retrieve", R"({"ObjId": "2"})");
    ASSERT_EQ(read["status"], 1) << logs();
    EXPECT_EQ(read["object"]["values"]["Kind"], c.kind);
    EXPECT_EQ(read["object"]["values"]["Exact"], c.exact);
  }
  db_.event(1, 1, "Values:ObjId=2", "Update", "2");
  RunResult polled = poll();
  EXPECT_EQ(polled.status, 0) << polled.err;
  std::vector<json> delivered = agent_test::json_lines(polled.out);
  ASSERT_EQ(delivered.size(), 1u) << polled.out << polled.err;
  EXPECT_EQ(delivered[0]["values"]["Kind"], "-2147483648");
  EXPECT_EQ(delivered[0]["values"]["Exact"], "3.14159265358979");
  EXPECT_EQ(db_.sql("select count(*) from table_orbisan_archive where event_status = 'Success';"), "1\n");

  // The top of a double's range and its neighbours: each read is a number
  // the connector reads back, so the object read (or delivered) and sent
  // back unchanged as an Update is taken, and the number stored stays as
  // it was, however the read rounded it.
  use_attributes({"Name", "Exact"});
  auto send_back = [&](const json& object) {
    const std::string before = stored("Exact");
    json sent = request("Orbisan_Values", "Update", object["values"].dump());
    EXPECT_EQ(sent["status"], 1) << logs();
    EXPECT_EQ(logs().find("22036"), std::string::npos) << logs();
    EXPECT_EQ(stored("Exact"), before);
  };
  const struct {
    const char* sql;
    const char* read;
  } edges[] = {
      {"1.7976931348623157e308", "1.79769313486231e+308"},
      {"-1.7976931348623157e308", "-1.79769313486231e+308"},
      {"1e308", "1e+308"},
      {"9.999999999999999e307", "1e+308"},
      {"2.2250738585072014e-308", "2.2250738585072e-308"},
  };
  for (const auto& e : edges) {
    SCOPED_TRACE(e.sql);
    db_.sql(std::string("update table_site set rating = ") + e.sql + " where objid = 2;");
    json read = request("Orbisan_Values", "Retrieve", R"({"ObjId": "2"})");
    ASSERT_EQ(read["status"], 1) << logs();
    EXPECT_EQ(read["object"]["values"]["Exact"], e.read);
    send_back(read["object"]);
  }
  db_.sql("update table_site set rating = 1.7976931348623157e308 where objid = 2;");
  db_.event(2, 1, "Values:ObjId=2", "Update", "2");
  polled = poll();
  EXPECT_EQ(polled.status, 0) << polled.err;
  delivered = agent_test::json_lines(polled.out);
  ASSERT_EQ(delivered.size(), 1u) << polled.out << polled.err;
  EXPECT_EQ(delivered[0]["values"]["Exact"], "1.79769313486231e+308");
  send_back(delivered[0]);
}

// The demo's own site object: its Float rating on a double column.
TEST_F(AgentValuesDemoGerman, TheDemoSiteRatingIsStoredAsSent) {
  for (const char* sent : {"\"2.5\"", "-1234.5"}) {
    SCOPED_TRACE(sent);
    json updated = request("Orbisan_Site", "Update", std::string(R"({"ObjId": "2", "Rating": )") + sent + "}", false);
    EXPECT_EQ(updated["status"], 1) << logs();
    std::string expected = std::string(sent).find("1234") != std::string::npos ? "-1234.5" : "2.5";
    EXPECT_EQ(stored("Rating"), expected);
    json read = request("Orbisan_Site", "Retrieve", R"({"ObjId": "2"})", false);
    EXPECT_EQ(read["object"]["values"]["Rating"], expected);
    EXPECT_EQ(read["object"]["values"]["RatingExact"], expected);
  }
}

// A value its field cannot hold fails the request with a message naming the
// attribute and the value; nothing is stored.
TEST_F(AgentValuesDemoGerman, AValueTheFieldCannotHoldIsRefused) {
  struct Case {
    const char* attribute;
    const char* sent;
    const char* named;  // the value as the message names it
  } cases[] = {
      {"Kind", "2147483648", "2147483648"},
      {"Kind", "-2147483649", "-2147483649"},
      {"Kind", "9223372036854775807", "9223372036854775807"},
      {"Kind", "99999999999999999999", "99999999999999999999"},
      {"Kind", "\"2.5\"", "2.5"},
      {"Kind", "\"12abc\"", "12abc"},
      {"KindText", "\"4294967296\"", "4294967296"},
      {"KindDouble", "1e10", "1e10"},
      {"Exact", "\"1e400\"", "1e400"},
      {"Exact", "\"nan\"", "nan"},
      {"Rating", "\"2,5\"", "2,5"},
      {"Amount", "\"1.2.3\"", "1.2.3"},
      {"AmountWhole", "\"ten\"", "ten"},
  };
  const std::string before = sites();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + " = " + c.sent);
    json refused = request("Orbisan_Values", "Update",
                           std::string(R"({"ObjId": "2", "Name": "Changed", ")") + c.attribute + "\": " + c.sent + "}");
    EXPECT_EQ(refused["status"], -1);
    EXPECT_EQ(last_.status, 1);
    const std::string said = logs();
    EXPECT_NE(said.find(std::string("attribute ") + c.attribute + " of Orbisan_Values: the value \"" + c.named + "\""),
              std::string::npos)
        << said;
    EXPECT_EQ(sites(), before);
  }
}

// A Create answers with the key of the row it made, never the one it was
// handed; that row reads back by it.
TEST_F(AgentValuesDemoGerman, ACreateAnswersWithTheRowItMade) {
  json made = request("Orbisan_Values", "Create", R"({"ObjId": "777777", "Name": "New site", "Kind": 3})");
  ASSERT_EQ(made["status"], 1) << logs();
  std::string row = db_.sql("select objid from table_site where name = 'New site';");
  ASSERT_FALSE(row.empty());
  row.pop_back();
  EXPECT_NE(row, "777777");
  EXPECT_EQ(made["object"]["values"]["ObjId"], row);
  EXPECT_EQ(db_.sql("select count(*) from table_site where objid = 777777;"), "0\n");
  json read = request("Orbisan_Values", "Retrieve", json{{"ObjId", row}}.dump());
  EXPECT_EQ(read["status"], 1) << logs();
  EXPECT_EQ(read["object"]["values"]["Name"], "New site");
  EXPECT_EQ(read["object"]["values"]["Kind"], "3");
}

// A text holding U+0000 would reach the connector cut: the agent refuses it
// as bad input, naming the file and the attribute; nothing is stored.
TEST_F(AgentValuesDemoGerman, ATextHoldingNulIsRefusedAsBadInput) {
  const std::string before = db_.sql("select * from table_contact order by objid;");
  struct Case {
    const char* values;
    const char* attribute;
  } cases[] = {
      {R"({"ObjId": "1\u0000 ignored", "Email": "nul\u0000tail"})", "values.ObjId"},
      {R"({"ObjId": "1", "Email": "nul\u0000tail"})", "values.Email"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    request("Orbisan_Contact", "Update", c.values, false);
    EXPECT_EQ(last_.status, 2);
    EXPECT_NE(last_.err.find("request.json." + std::string(c.attribute) + ": "), std::string::npos) << last_.err;
    EXPECT_NE(last_.err.find("U+0000"), std::string::npos) << last_.err;
    EXPECT_EQ(db_.sql("select * from table_contact order by objid;"), before);
  }
}

// A text field on a varbinary column (a database of the user's own): the
// attribute is the column's bytes, read and written back as the same bytes,
// never their hexadecimal text; bytes no text can hold (a NUL) fail the read
// naming the value, the field and its table, and nothing changes.
class AgentBinaryTextDemo : public AgentValuesDemoBase {
 protected:
  AgentBinaryTextDemo() : AgentValuesDemoBase("C.UTF-8") {}
  void SetUp() override {
    AgentValuesDemoBase::SetUp();
    if (HasFatalFailure()) return;
    db_.sql("alter table table_site add code varbinary(16) null;\n"
            "insert into adp_sch_info values(52, 'code', 516, 7, 16, -1, -1, 1, -1, 9, null, null);");
    add_object("codes.bo.json", R"({"name": "Orbisan_Codes", "appText": "",
 "verbs": {"Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "site:objid::1"},
   {"name": "Code", "type": "String", "appText": "site:code"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})");
  }
  std::string stored_code(const char* id) const {
    return db_.sql(std::string("select hex(code) from table_site where objid = ") + id + ";");
  }
};

TEST_F(AgentBinaryTextDemo, ABinaryColumnsBytesGoBothWaysAsTheSameBytes) {
  db_.sql("update table_site set code = x'532D32' where objid = 2; update table_site set code = x'00FF' where objid = 1;");
  json read = request("Orbisan_Codes", "Retrieve", R"({"ObjId": "2"})");
  ASSERT_EQ(read["status"], 1) << logs();
  EXPECT_EQ(read["object"]["values"]["Code"], "S-2");

  json back = read["object"];
  back["verb"] = "Update";
  json resent = request("Orbisan_Codes", "Update", back["values"].dump());
  EXPECT_EQ(resent["status"], 1) << logs();
  EXPECT_EQ(stored_code("2"), "532D32\n");
  json changed = request("Orbisan_Codes", "Update", R"({"ObjId": "2", "Code": "T-9"})");
  EXPECT_EQ(changed["status"], 1) << logs();
  EXPECT_EQ(stored_code("2"), "542D39\n");

  json refused = request("Orbisan_Codes", "Retrieve", R"({"ObjId": "1"})");
  EXPECT_EQ(refused["status"], -1) << refused.dump();
  EXPECT_NE(last_.err.find("binary value is no text: 0x00FF (field code of table_site)"), std::string::npos)
      << last_.err;
  EXPECT_EQ(stored_code("1"), "00FF\n");
}

INSTANTIATE_TEST_SUITE_P(Locales, AgentValuesDemo, ::testing::Values("C.UTF-8", "de_DE.UTF-8"),
                         agent_test::locale_test_name);

}  // namespace
