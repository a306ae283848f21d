// Reads give back what is stored, through the agent and the real connector
// on the demo CRM database, under a locale with a '.' and one with a ',' as
// its decimal point: a float cell as its number, a 38-digit decimal with
// every digit, an Update of what a Retrieve gave stores the same value
// (checked with plain SQL); a value read with a type code it does not fit is
// refused with a message naming it, or delivered exactly where it fits;
// NULLs and a decimal column's scale keep their rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_values_demo.h"

using agent_test::AgentValuesDemo;
using nlohmann::json;

namespace {

class AgentReadsDemo : public AgentValuesDemo {};

// A float field holding the number that plain SQL wrote is delivered as
// that number, whatever code reads it.
TEST_P(AgentReadsDemo, AFloatCellIsDeliveredAsStored) {
  use_attributes({"Ratio", "RatioText", "RatioDouble"});
  const char* cases[] = {"12.5", "0.75", "-1234.5", "100000", "0.1"};
  for (const char* value : cases) {
    SCOPED_TRACE(value);
    db_.sql(std::string("update table_site set ratio = ") + value + " where objid = 2;");
    json read = request("Orbisan_Values", "Retrieve", R"({"ObjId": "2"})");
    ASSERT_EQ(read["status"], 1) << logs();
    EXPECT_EQ(read["object"]["values"]["Ratio"], value);
    EXPECT_EQ(read["object"]["values"]["RatioText"], value);
    EXPECT_EQ(read["object"]["values"]["RatioDouble"], value);
  }
}

// What an Update sends to a float field is stored, read back the same, and
// a Retrieve then Update of it stores the same value again.
TEST_P(AgentReadsDemo, AFloatCellRoundTripsThroughRetrieveAndUpdate) {
  use_attributes({"Ratio"});
  struct Case {
    const char* sent;  // JSON
    const char* sql;
    const char* back;
  } cases[] = {
      {"\"0.75\"", "0.75", "0.75"},
      {"12.5", "12.5", "12.5"},
      {"\"-2.25\"", "-2.25", "-2.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    json updated = request("Orbisan_Values", "Update", std::string(R"({"ObjId": "2", "Ratio": )") + c.sent + "}");
    ASSERT_EQ(updated["status"], 1) << logs();
    EXPECT_EQ(stored("Ratio"), c.sql);
    json read = request("Orbisan_Values", "Retrieve", R"({"ObjId": "2"})");
    ASSERT_EQ(read["status"], 1) << logs();
    ASSERT_EQ(read["object"]["values"]["Ratio"], c.back);
    json again = request("Orbisan_Values", "Update",
                         json{{"ObjId", "2"}, {"Ratio", read["object"]["values"]["Ratio"]}}.dump());
    ASSERT_EQ(again["status"], 1) << logs();
    EXPECT_EQ(stored("Ratio"), c.sql);
  }
}

// A number(38,10) is delivered with every digit, and written back whole.
TEST_P(AgentReadsDemo, AWideDecimalIsDeliveredWhole) {
  use_attributes({"Wide"});
  const char* cases[] = {
      "1234567890123456789012345678.1234567891",
      "-9999999999999999999999999999.9999999999",
      "0.0000000001",
  };
  for (const char* value : cases) {
    SCOPED_TRACE(value);
    db_.sql(std::string("update table_site set wide = ") + value + " where objid = 2;");
    ASSERT_EQ(stored("Wide"), value);
    json read = request("Orbisan_Values", "Retrieve", R"({"ObjId": "2"})");
    ASSERT_EQ(read["status"], 1) << logs();
    EXPECT_EQ(read["object"]["values"]["Wide"], value);
    db_.sql("update table_site set wide = null where objid = 2;");
    json written = request("Orbisan_Values", "Update", json{{"ObjId", "2"}, {"Wide", value}}.dump());
    EXPECT_EQ(written["status"], 1) << logs();
    EXPECT_EQ(stored("Wide"), value);
  }
}

// A decimal text longer than the record's 43 characters is rounded to the
// field's scale (10) as the column rounds a shorter one, when it then fits;
// one that still does not fit is refused with a message naming the value,
// the field unchanged (checked with plain SQL).
TEST_P(AgentReadsDemo, AWideDecimalTooLongForItsRecordIsRoundedToItsScale) {
  use_attributes({"Wide"});
  const struct {
    const char* sent;
    const char* stored;  // null: refused
  } cases[] = {
      {"0.12345678901234567890123456789012345678901234", "0.1234567890"},
      {"-1.99999999999999999999999999999999999999999999", "-2.0000000000"},
      {"12345.678901234567890123456789012345678901234e-3", "12.3456789012"},
      {"123456789012345678901234567890123456789012345", nullptr},
  };
  db_.sql("update table_site set wide = 7 where objid = 2;");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    const std::string before = stored("Wide");
    json written = request("Orbisan_Values", "Update", json{{"ObjId", "2"}, {"Wide", c.sent}}.dump());
    if (c.stored) {
      EXPECT_EQ(written["status"], 1) << logs();
      EXPECT_EQ(stored("Wide"), c.stored);
      continue;
    }
    EXPECT_EQ(written["status"], -1);
    const std::string said = logs();
    EXPECT_NE(said.find(std::string("the value \"") + c.sent + "\" is out of range for field wide"), std::string::npos)
        << said;
    EXPECT_EQ(stored("Wide"), before);
  }
}

struct ReadCase {
  const char* set;  // the SQL assignment on site 2
  const char* attribute;
  const char* value;  // delivered, or named by the refusal
  const char* why;    // the refusal's reason; null when delivered
};

// A stored value the attribute's code can give exactly is delivered as that
// number; one it cannot give (a fraction for a whole number, a text that is
// no number in the broker's form) fails the Retrieve with a message naming
// the attribute, the object, the value and the field.
TEST_P(AgentReadsDemo, AValueReadWithAnotherTypeCodeIsExactOrRefused) {
  const ReadCase cases[] = {
      {"rating = 3", "RatingWhole", "3", nullptr},
      {"rating = 2.75", "RatingWhole", "2.75", "is not a whole number"},
      {"amount = 99", "AmountWhole", "99", nullptr},
      {"amount = 2.75", "AmountWhole", "2.7500", "is not a whole number"},
      {"name = '1234.50'", "NameDouble", "1234.5", nullptr},
      {"name = '42'", "NameWhole", "42", nullptr},
      {"name = '1,234.50'", "NameDouble", "1,234.50", "is not a number"},
      {"name = '1,234.50'", "NameWhole", "1,234.50", "is not a number"},
      {"name = 'N/A'", "NameDouble", "N/A", "is not a number"},
      {"name = '12.5'", "NameWhole", "12.5", "is not a whole number"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " read as " + c.attribute);
    use_attributes({c.attribute});
    db_.sql(std::string("update table_site set ") + c.set + " where objid = 2;");
    json read = request("Orbisan_Values", "Retrieve", R"({"ObjId": "2"})");
    if (c.why == nullptr) {
      ASSERT_EQ(read["status"], 1) << logs();
      EXPECT_EQ(read["object"]["values"][c.attribute], c.value);
      continue;
    }
    EXPECT_EQ(read["status"], -1) << read.dump();
    EXPECT_EQ(last_.status, 1);
    // Logged on standard error, the field's read failure after it.
    const std::string& said = last_.err;
    const std::string field = agent_test::values_column_of(c.attribute);
    const std::string message = std::string("ERROR 22037: attribute ") + c.attribute + " of Orbisan_Values: the value \"" +
                                c.value + "\" read from field " + field + " " + c.why;
    const size_t at = said.find(message);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_NE(said.find("ERROR 22043: field " + field + " of site could not be read", at), std::string::npos) << said;
  }
}

// What is kept whatever the locale: NULL reads as 0, 0.0 (a decimal) or the
// CRM's unknown date; a decimal is stored with its column's scale.
TEST_P(AgentReadsDemo, NullsAndTheDecimalScaleAreKept) {
  use_attributes({"Kind", "Exact", "Ratio", "Amount", "Opened"});
  db_.sql("update table_site set type = null, rating = null, ratio = null, amount = null, opened = null"
          " where objid = 2;");
  json read = request("Orbisan_Values", "Retrieve", R"({"ObjId": "2"})");
  ASSERT_EQ(read["status"], 1) << logs();
  const json expected = {{"Kind", "0"}, {"Exact", "0"}, {"Ratio", "0"}, {"Amount", "0.0"},
                         {"Opened", "01/01/1753 00:00:00"}};
  for (const auto& [attribute, value] : expected.items()) EXPECT_EQ(read["object"]["values"][attribute], value);
  json updated = request("Orbisan_Values", "Update", R"({"ObjId": "2", "Amount": "2.71828"})");
  ASSERT_EQ(updated["status"], 1) << logs();
  EXPECT_EQ(stored("Amount"), "2.7183");
}

INSTANTIATE_TEST_SUITE_P(Locales, AgentReadsDemo, ::testing::Values("C.UTF-8", "de_DE.UTF-8"),
                         agent_test::locale_test_name);

}  // namespace
