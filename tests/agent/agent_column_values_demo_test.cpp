// Values as their columns hold them, through the agent and the real
// connector on the demo CRM database, every row compared with plain SQL
// before and after: a text key in a blank-padded char(n) column is the text
// without its trailing blanks (a Create of "pad  " meets the stored "pad"),
// while a varying text's blanks stay its own; a whole-number type code over
// a decimal column refuses what it could not read back before anything is
// written; a decimal field of no stated digits over a number column (which
// the server hands out with a power of ten from 1e15 up) reads back as the
// decimal it wrote. A decimal key with more whole digits than its column
// holds is refused under every type code; a key in a case-blind national
// column finds its row without rewriting the stored key, and a search that
// column's server refuses logs the cause under the request's ERROR line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "agent_key_types.h"
#include "agent_locale_demo.h"

using agent_test::key_type;
using nlohmann::json;

namespace {

// A text key in a char(10) column (column kind 6) and in a varchar(10) one
// (kind 7); a key of whole-number code over a decimal column of 2 places; a
// decimal key of no stated digits over a number column; a key of 38 whole
// digits; a text key in a national (utf8mb3, case-blind) column.
std::string value_types() {
  return key_type(4470, "kchar", "516, 6, 10, -1, -1", "char(10)") +
         key_type(4472, "kvar", "516, 7, 10, -1, -1", "varchar(10)") +
         key_type(4474, "kamt", "766, 11, 1, 19, 2", "number(19,2)") +
         key_type(4476, "knum", "766, 11, 1, -1, -1", "number") +
         key_type(4478, "kbig", "766, 11, 1, 38, 0", "number(38,0)") +
         key_type(4480, "knat", "516, 7, 20, -1, -1", "nvarchar(20)");
}

// A definition keyed on K over table's k, with the attribute type and type
// code given; a RetrieveByContent reads the object found again by its key
// (unless `by_content` says otherwise).
std::string key_object(const std::string& name, const std::string& table, const std::string& type,
                       const std::string& code, const std::string& by_content = "SubsequentRetrieve=True") {
  const std::string view = table + "v";
  return R"({"name": ")" + name + R"(", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": "",
           "RetrieveByContent": ")" + by_content + R"("},
 "attributes": [
   {"name": "K", "type": ")" + type + R"(", "flags": ["key"], "appText": "RBC=)" + view + ":k|" + table + ":k::" +
         code + R"("},
   {"name": "Note", "type": "String", "appText": "RBC=)" + view + ":note|" + table + R"(:note"},
   {"name": "ObjId", "type": "String", "appText": "RBC=)" + view + ":objid|" + table + R"(:objid::1"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
}

class AgentColumnValuesDemo : public agent_test::AgentLocaleDemo, public ::testing::WithParamInterface<const char*> {
 protected:
  AgentColumnValuesDemo() : AgentLocaleDemo(GetParam()) {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    db_.sql(value_types());
    add_object("kchar.bo.json", key_object("Orbisan_KChar", "kchar", "String", "3"));
    add_object("kvar.bo.json", key_object("Orbisan_KVar", "kvar", "String", "3"));
    add_object("kamt.bo.json", key_object("Orbisan_KAmt", "kamt", "Integer", "1"));
    add_object("knum.bo.json", key_object("Orbisan_KNum", "knum", "String", "3"));
    add_object("kbigs.bo.json", key_object("Orbisan_KBigS", "kbig", "String", "3"));
    add_object("kbigd.bo.json", key_object("Orbisan_KBigD", "kbig", "Double", "5"));
    add_object("kbigi.bo.json", key_object("Orbisan_KBigI", "kbig", "Integer", "1"));
    add_object("knat.bo.json", key_object("Orbisan_KNat", "knat", "String", "3", ""));
    // A key that finds no row makes the Update a Create: a row of its own.
    db_.set_property("FailOnUpdate", "false");
  }

  // Every row of a table, as plain SQL prints it, a text key in brackets
  // (its blanks seen).
  std::string rows(const std::string& table) const {
    return db_.sql("select objid, concat('[', k, ']'), note from table_" + table + " order by objid;");
  }

  // The rows with the note of row `id` changed.
  static std::string with_note(const std::string& rows, const std::string& id, const std::string& note) {
    return agent_test::rows_with_note(rows, id, note);
  }

  // The objid of the one row whose note is `note`; empty when not one row.
  std::string id_of(const std::string& table, const std::string& note) const {
    std::string ids = db_.sql("select objid from table_" + table + " where note = '" + note + "';");
    if (ids.empty() || ids.find('\n') != ids.size() - 1) return std::string();
    ids.pop_back();
    return ids;
  }

  // Every read of `object` by `key` (Retrieve, RetrieveAll, RetrieveByContent
  // by the key) finds the row `id` and hands its key out as `read_key`.
  void reads_find(const std::string& object, const std::string& table, const std::string& key,
                  const std::string& read_key, const std::string& id) {
    for (const char* verb : {"Retrieve", "RetrieveAll", "RetrieveByContent"}) {
      SCOPED_TRACE(object + " " + verb + " by [" + key + "]");
      const std::string before = rows(table);
      json got = request(object, verb, json{{"K", key}}.dump());
      EXPECT_EQ(got["status"], 1) << logs();
      json values = got.value("object", json::object()).value("values", json::object());
      EXPECT_EQ(values.value("ObjId", ""), id) << got.dump();
      EXPECT_EQ(values.value("K", ""), read_key) << got.dump();
      EXPECT_EQ(rows(table), before) << logs();
    }
  }

  // A Create of `sent` beside a stored row 1 keyed `stored` (when given):
  // it meets row 1 when `meets`, else makes one row holding `held` (as
  // rows() prints it); either way it answers `answered`, which finds that
  // row by every read, and an Update by the key as sent edits that row's
  // note alone.
  void create_meets_or_makes(const std::string& object, const std::string& table, const char* stored, bool meets,
                             const std::string& sent, const std::string& held, const std::string& answered) {
    SCOPED_TRACE(object + " Create of [" + sent + "]" + (stored ? std::string(" beside [") + stored + "]" : ""));
    db_.sql("delete from table_" + table + ";");
    if (stored) db_.sql("insert into table_" + table + " values(1, '" + stored + "', 'stored');");
    const std::string before = rows(table);
    json made = request(object, "Create", json{{"K", sent}, {"Note", "made"}}.dump());
    ASSERT_EQ(made["status"], 1) << logs();
    const std::string id = meets ? "1" : id_of(table, "made");
    ASSERT_FALSE(id.empty()) << rows(table);
    EXPECT_EQ(rows(table), meets ? before : before + id + "\t" + held + "\tmade\n") << logs();
    const std::string key = made["object"]["values"].value("K", "");
    EXPECT_EQ(key, answered) << made.dump();
    reads_find(object, table, key, answered, id);
    const std::string now = rows(table);
    EXPECT_EQ(request(object, "Update", json{{"K", sent}, {"Note", "edited"}}.dump())["status"], 1) << logs();
    const std::string edited = with_note(now, id, "edited");
    EXPECT_EQ(rows(table), edited) << logs();
  }
};

// A char(10) column keeps no trailing blank: a key with them is the key
// without them, so a Create of "pad  " meets the stored "pad" and answers
// "pad", and every read by "pad  " finds that row. Leading blanks and a
// trailing tab are part of the value. A varchar(10) column keeps trailing
// blanks: there "pad  " is a key of its own beside "pad".
TEST_P(AgentColumnValuesDemo, ACharKeyIsItsTextWithoutTrailingBlanks) {
  const struct {
    const char* object;
    const char* table;
    const char* stored;  // row 1 stored beforehand, or null
    bool meets;          // whether the key sent is row 1's
    const char* sent;
    const char* held;      // the new row's key as rows() prints it
    const char* answered;  // the Create's answer
  } cases[] = {
      {"Orbisan_KChar", "kchar", "pad", true, "pad  ", "", "pad"},
      {"Orbisan_KChar", "kchar", "pad", true, "pad", "", "pad"},
      {"Orbisan_KChar", "kchar", nullptr, false, "new   ", "[new]", "new"},
      {"Orbisan_KChar", "kchar", "pad", false, " pad", "[ pad]", " pad"},
      {"Orbisan_KChar", "kchar", "pad", false, "pad\t", "[pad\\t]", "pad\t"},  // as SQL prints a tab
      {"Orbisan_KChar", "kchar", "a b", true, "a b ", "", "a b"},
      {"Orbisan_KVar", "kvar", "pad", false, "pad  ", "[pad  ]", "pad  "},
      {"Orbisan_KVar", "kvar", "pad  ", true, "pad  ", "", "pad  "},
  };
  for (const auto& c : cases) create_meets_or_makes(c.object, c.table, c.stored, c.meets, c.sent, c.held, c.answered);
  // Stored "pad" and "pad  " side by side in a varchar column: each key
  // finds its own row.
  db_.sql("delete from table_kvar; insert into table_kvar values(1, 'pad', 'one');"
          "insert into table_kvar values(2, 'pad  ', 'two');");
  reads_find("Orbisan_KVar", "kvar", "pad", "pad", "1");
  reads_find("Orbisan_KVar", "kvar", "pad  ", "pad  ", "2");
  // A stored char key read by itself with blanks, every way, and found again.
  db_.sql("delete from table_kchar; insert into table_kchar values(1, 'pad', 'one');"
          "insert into table_kchar values(2, 'pa', 'two');");
  reads_find("Orbisan_KChar", "kchar", "pad     ", "pad", "1");
  reads_find("Orbisan_KChar", "kchar", "pa ", "pa", "2");
}

// A key typed by the whole-number code over a decimal column of 2 places:
// a number that is not whole is refused by a Create, an Update and a
// Retrieve before anything is written, on a line naming the attribute, the
// value and why; a whole number (however written, and one that rounds to a
// whole number at the column's scale) is written, answered and found again.
TEST_P(AgentColumnValuesDemo, AWholeNumberCodeOverADecimalColumnTakesOnlyWholeNumbers) {
  db_.sql("insert into table_kamt values(1, 7, 'seven');");
  // The value named as the column would hold it (a key rounded to its scale).
  const std::pair<const char*, const char*> fractions[] = {
      {"63.5", "63.5"}, {"-0.25", "-0.25"}, {"63.005", "63.01"}, {"1e-1", "1e-1"}};
  for (const auto& [sent, named] : fractions) {
    for (const char* verb : {"Create", "Update", "Retrieve"}) {
      SCOPED_TRACE(std::string(verb) + " of " + sent);
      const std::string before = rows("kamt");
      json answer = request("Orbisan_KAmt", verb, json{{"K", sent}, {"Note", "refused"}}.dump());
      EXPECT_EQ(answer["status"], -1) << answer.dump() << logs();
      EXPECT_EQ(rows("kamt"), before) << logs();
      const std::string said = logs();
      EXPECT_NE(said.find("ERROR 22036: attribute K of Orbisan_KAmt: the value \"" + std::string(named) +
                          "\" is not a whole number for field k"),
                std::string::npos)
          << said;
      EXPECT_EQ(said.find("22037"), std::string::npos) << said;
    }
  }
  const struct {
    const char* sent;
    const char* held;
    const char* answered;
  } cases[] = {
      {"63", "[63.00]", "63"},
      {"-12.000", "[-12.00]", "-12"},
      {"5e1", "[50.00]", "50"},
      {"41.004", "[41.00]", "41"},
  };
  for (const auto& c : cases) {
    create_meets_or_makes("Orbisan_KAmt", "kamt", "7", false, c.sent, c.held, c.answered);
  }
  create_meets_or_makes("Orbisan_KAmt", "kamt", "7", true, "7", "", "7");
}

// A decimal key of no stated digits over a number column, which the server
// holds as a double and hands out with a power of ten from 1e15 up: what a
// Create writes, every read finds and hands out as its digits written out
// (the double's digits, "1.2345678901234568e17" as 123456789012345680),
// and that text finds the row again.
TEST_P(AgentColumnValuesDemo, ANumberOfNoStatedDigitsReadsBackWithoutItsPowerOfTen) {
  const struct {
    const char* sent;
    const char* held;  // as SQL prints the column
    const char* read;  // as a read hands it out
  } cases[] = {
      {"1e21", "[1e21]", "1000000000000000000000"},
      {"1000000000000000", "[1e15]", "1000000000000000"},
      {"-2.5e16", "[-2.5e16]", "-25000000000000000"},
      {"123456789012345678", "[1.2345678901234568e17]", "123456789012345680"},
      {"0.0000000001", "[0.0000000001]", "0.0000000001"},
      {"42.5", "[42.5]", "42.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    db_.sql("delete from table_knum; insert into table_knum values(1, 7, 'seven');");
    const std::string before = rows("knum");
    json made = request("Orbisan_KNum", "Create", json{{"K", c.sent}, {"Note", "made"}}.dump());
    ASSERT_EQ(made["status"], 1) << logs();
    const std::string id = id_of("knum", "made");
    ASSERT_FALSE(id.empty()) << rows("knum");
    EXPECT_EQ(rows("knum"), before + id + "\t" + c.held + "\tmade\n") << logs();
    const std::string answered = made["object"]["values"].value("K", "");
    // The answer and the digits read both find the row; the Create again
    // meets it.
    reads_find("Orbisan_KNum", "knum", answered, c.read, id);
    if (answered != c.read) reads_find("Orbisan_KNum", "knum", c.read, c.read, id);
    const std::string made_rows = rows("knum");
    EXPECT_EQ(request("Orbisan_KNum", "Create", json{{"K", c.read}, {"Note", "made"}}.dump())["status"], 1) << logs();
    EXPECT_EQ(rows("knum"), made_rows) << logs();
    // Read and sent back with its note edited: that row's note alone.
    json got = request("Orbisan_KNum", "Retrieve", json{{"K", c.read}}.dump());
    json values = got.value("object", json::object()).value("values", json::object());
    values["Note"] = "edited";
    EXPECT_EQ(request("Orbisan_KNum", "Update", values.dump())["status"], 1) << logs();
    EXPECT_EQ(rows("knum"), before + id + "\t" + c.held + "\tedited\n") << logs();
  }
}

// A 39-digit key over a number(38,0) is no value of its column: refused
// with 22036 under every type code, by a lookup and by a Create, nothing
// written, where a 38-digit key finds its row. In a case-blind national
// column an Update by CASEKEY finds the stored CaseKey and changes the
// other fields alone, and the key a read hands out finds the row again. A
// search by a four-byte character (by content, with no read after it, and
// by key), which that column's server refuses, logs the cause at ERROR
// under the request's line, whatever the verb.
TEST_P(AgentColumnValuesDemo, AKeyItsColumnCannotHoldOrFindsAsItComparesIsToldAsSuch) {
  const std::string big(38, '9'), past = "1" + std::string(38, '0');
  db_.sql("insert into table_kbig values(1, " + big + ", 'big');");
  const std::string before = rows("kbig");
  json found = request("Orbisan_KBigS", "Retrieve", json{{"K", big}}.dump());
  EXPECT_EQ(found["status"], 1) << logs();
  EXPECT_EQ(found["object"]["values"].value("ObjId", ""), "1") << found.dump();
  const std::pair<const char*, const char*> refusals[] = {{"Orbisan_KBigS", "Retrieve"}, {"Orbisan_KBigS", "Update"},
                                                          {"Orbisan_KBigS", "Create"},   {"Orbisan_KBigD", "Retrieve"},
                                                          {"Orbisan_KBigI", "Retrieve"}};
  for (const auto& [object, verb] : refusals) {
    SCOPED_TRACE(std::string(object) + " " + verb);
    json answer = request(object, verb, json{{"K", past}, {"Note", "past"}}.dump());
    EXPECT_EQ(answer["status"], -1) << answer.dump();
    const std::string said = logs();
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR",
                                         "22036: attribute K of " + std::string(object) + ": the value \"" + past +
                                             "\" is out of range for field k"))
        << said;
    EXPECT_EQ(said.find("22028"), std::string::npos) << said;
    EXPECT_EQ(rows("kbig"), before) << said;
  }

  db_.sql("insert into table_knat values(1, 'CaseKey', 'stored'); insert into table_knat values(2, 'other', 'two');");
  const std::string stored = rows("knat");
  EXPECT_EQ(request("Orbisan_KNat", "Update", json{{"K", "CASEKEY"}, {"Note", "edited"}}.dump())["status"], 1)
      << logs();
  EXPECT_EQ(rows("knat"), with_note(stored, "1", "edited")) << logs();
  json read = request("Orbisan_KNat", "Retrieve", json{{"K", "CASEKEY"}}.dump());
  json values = read.value("object", json::object()).value("values", json::object());
  EXPECT_EQ(values.value("K", ""), "CaseKey") << read.dump();
  values["Note"] = "sent back";
  EXPECT_EQ(request("Orbisan_KNat", "Update", values.dump())["status"], 1) << logs();
  EXPECT_EQ(rows("knat"), with_note(stored, "1", "sent back")) << logs();

  const std::string wide = "a\xF0\x9F\x98\x80";
  const std::string now = rows("knat");
  for (const char* verb : {"RetrieveByContent", "Retrieve"}) {
    SCOPED_TRACE(verb);
    EXPECT_EQ(request("Orbisan_KNat", verb, json{{"K", wide}}.dump())["status"], -1) << logs();
    const std::vector<agent_test::LogLine> lines = agent_test::log_lines(last_.err);
    size_t error = lines.size(), cause = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (error == lines.size() && lines[i].level == "ERROR") error = i;
      if (lines[i].text.find("Illegal mix of collations") != std::string::npos) cause = i;
    }
    ASSERT_LT(cause, lines.size()) << last_.err;
    EXPECT_LT(error, cause) << last_.err;
    EXPECT_EQ(lines[cause].level, "ERROR") << last_.err;
    EXPECT_EQ(rows("knat"), now) << logs();
  }
}

// Numbers cross the region's converter in its form: with ',' as the
// decimal mark under German; texts under C.
INSTANTIATE_TEST_SUITE_P(Locale, AgentColumnValuesDemo, ::testing::Values("de_DE.UTF-8"),
                         agent_test::locale_test_name);

}  // namespace
