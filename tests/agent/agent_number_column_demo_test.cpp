// Numbers on their way to their columns, through the agent and the real
// connector on the demo CRM database, checked with plain SQL:
// - a number too small for its field's type, which would round to zero (or
//   a float field's to zero), is refused with 22036 in a Create and an
//   Update, as a text and as a JSON number, and nothing is written; a
//   subnormal the field holds is stored as sent;
// - a float field's column receives the float's shortest text (123456.7,
//   not 123456.703125), by a Create and an Update, and reads back as sent.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "agent_values_demo.h"

using agent_test::AgentValuesDemoBase;
using nlohmann::json;

namespace {

class AgentNumberColumnDemo : public AgentValuesDemoBase {
 protected:
  AgentNumberColumnDemo() : AgentValuesDemoBase("C.UTF-8") {}
  void SetUp() override {
    AgentValuesDemoBase::SetUp();
    if (HasFatalFailure()) return;
    // The double field (rating) by a Double and by a Float attribute, the
    // float field (ratio) by a Float and by a Double attribute.
    use_attributes({"Name", "Exact", "Rating", "Ratio", "RatioDouble"});
  }

  // The Create's or the Update's values: site 2 by its key for an Update.
  static std::string values(const std::string& verb, const std::string& name, const std::string& more) {
    return std::string("{") + (verb == "Update" ? R"("ObjId": "2", )" : "") + R"("Name": ")" + name + "\", " + more +
           "}";
  }

  // The stored numbers of the site named `name`, as plain SQL prints them.
  std::string numbers_of(const std::string& name) const {
    return db_.sql("select rating, ratio from table_site where name = '" + name + "';");
  }
};

// A number that rounds to zero in its field's type, sent as a text or as a
// JSON number, in a Create and in an Update (over a stored 1e-300): -1, the
// 22036 line naming the attribute, the value and the field, and every row
// as it was. So too a number the attribute's own code could not read back
// from the field: a Float attribute's number past a float (1e39, -1e39)
// over the double field, a whole-number attribute's fraction (2.5) over it
// (conn_cond_test has the other edges).
TEST_F(AgentNumberColumnDemo, ANumberTooSmallForItsFieldIsRefusedAndNothingIsWritten) {
  use_attributes({"Name", "Exact", "Rating", "RatingWhole", "Ratio", "RatioDouble"});
  db_.sql("update table_site set rating = 1e-300, ratio = 0.5 where objid = 2;");
  const std::string before = sites();
  const struct {
    const char* attribute;
    const char* sent;   // JSON
    const char* named;  // the value as the line names it
    const char* field;
    const char* why = "is out of range";
  } cases[] = {
      {"Exact", "\"1e-400\"", "1e-400", "rating"},  {"Exact", "\"2e-324\"", "2e-324", "rating"},
      {"Exact", "\"-1e-330\"", "-1e-330", "rating"}, {"Exact", "1e-400", "1e-400", "rating"},
      {"Exact", "-2e-324", "-2e-324", "rating"},     {"Rating", "\"1e-400\"", "1e-400", "rating"},
      {"Ratio", "\"1e-400\"", "1e-400", "ratio"},    {"Ratio", "1e-46", "1e-46", "ratio"},
      {"RatioDouble", "\"1e-50\"", "1e-50", "ratio"},
      {"Rating", "\"1e39\"", "1e39", "rating"},      {"Rating", "-1e39", "-1e39", "rating"},
      {"RatingWhole", "\"2.5\"", "2.5", "rating", "is not a whole number"},
  };
  for (const char* verb : {"Create", "Update"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(verb) + " " + c.attribute + " = " + c.sent);
      json answer = request("Orbisan_Values", verb, values(verb, "Tiny", std::string("\"") + c.attribute + "\": " + c.sent));
      EXPECT_EQ(answer["status"], -1) << answer.dump();
      EXPECT_EQ(last_.status, 1);
      const std::string line = std::string("22036: attribute ") + c.attribute + " of Orbisan_Values: the value \"" +
                               c.named + "\" " + c.why + " for field " + c.field;
      EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", line)) << line << "\n" << last_.err;
      EXPECT_EQ(sites(), before);
    }
  }
}

// A subnormal the field holds (a double's below 2.2e-308, a float's below
// 1.2e-38) is stored as sent by a Create and an Update; read and sent back
// unchanged, it stays.
TEST_F(AgentNumberColumnDemo, ASubnormalTheFieldHoldsIsStoredAsSent) {
  use_attributes({"Name", "Exact", "Ratio"});
  const struct {
    const char* sent;  // JSON values
    const char* sql;   // the columns as plain SQL prints them
  } cases[] = {
      {R"("Exact": "1e-310", "Ratio": 1e-40)", "1e-310\t1e-40\n"},
      {R"("Exact": -4.9e-324, "Ratio": "-1.4e-45")", "-5e-324\t-1e-45\n"},
  };
  for (const char* verb : {"Create", "Update"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(verb) + " " + c.sent);
      db_.sql("delete from table_site where name = 'Subnormal' and objid <> 2;");
      json answer = request("Orbisan_Values", verb, values(verb, "Subnormal", c.sent));
      ASSERT_EQ(answer["status"], 1) << logs();
      EXPECT_EQ(numbers_of("Subnormal"), c.sql);
      const std::string id = answer["object"]["values"].value("ObjId", "");
      json read = request("Orbisan_Values", "Retrieve", json{{"ObjId", id}}.dump());
      ASSERT_EQ(read["status"], 1) << logs();
      EXPECT_EQ(request("Orbisan_Values", "Update", read["object"]["values"].dump())["status"], 1) << logs();
      EXPECT_EQ(numbers_of("Subnormal"), c.sql);
    }
  }
}

// A float field's column receives the float's shortest text, by a Create
// and by an Update, whether the float comes from a Float attribute or from
// a Double one; SQL finds it by that number, and a read with 7 digits gives
// it back as sent. The Float attribute over the double field stores the
// number as sent too.
TEST_F(AgentNumberColumnDemo, AFloatFieldsColumnReceivesTheFloatsShortestText) {
  db_.set_property("FloatPrecision", "7");
  const struct {
    const char* sent;  // JSON
    const char* sql;   // as the columns print it
    const char* read;  // a read's text at 7 digits
  } cases[] = {
      {"123456.7", "123456.7", "123456.7"},
      {"\"99999.9\"", "99999.9", "99999.9"},
      {"3.4e38", "3.4e38", "3.4e+38"},
      {"\"0.1\"", "0.1", "0.1"},
      {"-2.5", "-2.5", "-2.5"},
  };
  for (const char* verb : {"Create", "Update"}) {
    for (const char* attribute : {"Ratio", "RatioDouble"}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(verb) + " " + attribute + " = " + c.sent);
        db_.sql("delete from table_site where name = 'Floats' and objid <> 2;");
        json answer = request("Orbisan_Values", verb,
                              values(verb, "Floats",
                                     std::string("\"Rating\": ") + c.sent + ", \"" + attribute + "\": " + c.sent));
        ASSERT_EQ(answer["status"], 1) << logs();
        EXPECT_EQ(numbers_of("Floats"), std::string(c.sql) + "\t" + c.sql + "\n");
        EXPECT_EQ(db_.sql(std::string("select count(*) from table_site where ratio = ") + c.sql +
                          " and rating = " + c.sql + ";"),
                  "1\n");
        const std::string id = answer["object"]["values"].value("ObjId", "");
        json read = request("Orbisan_Values", "Retrieve", json{{"ObjId", id}}.dump());
        ASSERT_EQ(read["status"], 1) << logs();
        EXPECT_EQ(read["object"]["values"]["Ratio"], c.read);
        EXPECT_EQ(read["object"]["values"]["RatioDouble"], c.read);
        EXPECT_EQ(read["object"]["values"]["Rating"], c.read);
      }
    }
  }
}

}  // namespace
