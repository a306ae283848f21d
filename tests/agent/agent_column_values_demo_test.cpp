// Values as their columns hold them, through the agent and the real
// connector on the demo CRM database, every row compared with plain SQL
// before and after: a text key in a blank-padded char(n) column is the text
// without its trailing blanks (a Create of "pad  " meets the stored "pad"),
// and a key of blanks alone there, which the column holds as the empty
// text, is refused, while a varying text's blanks stay its own; a key read
// empty from a char(n) column is told as such; a whole-number type code over
// a decimal column refuses what it could not read back before anything is
// written; a decimal field of no stated digits over a number column (which
// the server hands out with a power of ten from 1e15 up) reads back as the
// decimal it wrote; a text field over a raw (varbinary) column, a key or
// not, of any declared text kind, is the column's bytes by every read and
// every write, and bytes that are no text fail the read of their row alone.
// A decimal key with more whole digits than its column holds is refused
// under every type code; a key in a case-blind national column finds its
// row without rewriting the stored key, and a key that column's character
// set cannot hold is named with 22036, the server's cause under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "agent_key_types.h"
#include "agent_locale_demo.h"

using agent_test::key_type;
using nlohmann::json;

namespace {

std::string raw_types();

// A text key in a char(10), a char(255) and an nchar(10) column (column kind
// 6) and in a varchar(10) one (kind 7); a key of whole-number code over a
// decimal column of 2 places; a
// decimal key of no stated digits over a number column; a key of 38 whole
// digits; a text key in a national (utf8mb3, case-blind) column; and the
// types over raw columns.
std::string value_types() {
  return key_type(4470, "kchar", "516, 6, 10, -1, -1", "char(10)") +
         key_type(4486, "kc255", "516, 6, 255, -1, -1", "char(255)") +
         key_type(4488, "knch", "516, 6, 10, -1, -1", "nchar(10)") +
         key_type(4472, "kvar", "516, 7, 10, -1, -1", "varchar(10)") +
         key_type(4474, "kamt", "766, 11, 1, 19, 2", "number(19,2)") +
         key_type(4476, "knum", "766, 11, 1, -1, -1", "number") +
         key_type(4482, "kbig", "766, 11, 1, 38, 0", "number(38,0)") +
         key_type(4484, "knat", "516, 7, 20, -1, -1", "nvarchar(20)") + raw_types();
}

// A text key over a varchar(10) column and ones over raw columns, each type
// with a text field code over a raw column: kraw's key and code declared
// of varying text (column kind 7), kfix's of fixed text (kind 6). And kbin,
// keyed on a varchar(10) column, with text fields over a raw(16) (kind 7),
// a raw(2000) (kind 6) and a blob (kind 10); knatb, keyed on a national
// (case-blind) column, with its code over a raw(16).
std::string raw_types() {
  std::string sql = key_type(4478, "kchip", "516, 7, 10, -1, -1", "varchar(10)") +
                    key_type(4480, "kraw", "516, 7, 16, -1, -1", "varbinary(16)") +
                    key_type(4520, "kfix", "516, 6, 16, -1, -1", "varbinary(16)") +
                    key_type(4522, "kbin", "516, 7, 10, -1, -1", "varchar(10)") +
                    key_type(4524, "knatb", "516, 7, 20, -1, -1", "nvarchar(20)");
  const char* const codes[][3] = {{"4478", "code", "7, 16"},   {"4480", "code", "7, 16"},
                                  {"4520", "code", "6, 16"},   {"4522", "code", "7, 16"},
                                  {"4522", "wide", "6, 2000"}, {"4522", "lob", "10, 4000"},
                                  {"4524", "code", "7, 16"}};
  for (const auto& [id, field, kind] : codes) {
    sql += std::string("insert into adp_sch_info values(") + id + ", '" + field + "', 516, " + kind +
           ", -1, -1, 1, -1, 3, null, null);\n";
  }
  for (const char* table : {"kchip", "kraw", "kfix", "kbin", "knatb"})
    sql += std::string("alter table table_") + table + " add code varbinary(16) null;\n";
  return sql + "alter table table_kbin add wide varbinary(2000) null;\nalter table table_kbin add lob blob null;\n";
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

// key_object's definition with the text field Code over table's code (and
// the other fields named, each an attribute of its name with a capital),
// and the verbs Exist and Delete.
std::string raw_object(const std::string& name, const std::string& table,
                       std::initializer_list<const char*> fields = {"code"}) {
  std::string definition = key_object(name, table, "String", "3");
  const std::string id = R"(   {"name": "ObjId")", all = R"("RetrieveAll": "",)";
  for (const std::string field : fields) {
    const std::string attribute = static_cast<char>(field[0] - 'a' + 'A') + field.substr(1);
    definition.insert(definition.find(id), R"(   {"name": ")" + attribute + R"(", "type": "String", "appText": ")" +
                                               table + ":" + field + "\"},\n");
  }
  definition.insert(definition.find(all) + all.size(), R"( "Exist": "", "Delete": "",)");
  return definition;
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
    add_object("kc255.bo.json", key_object("Orbisan_KC255", "kc255", "String", "3"));
    add_object("knch.bo.json", key_object("Orbisan_KNch", "knch", "String", "3"));
    add_object("kcharp.bo.json", key_object("Orbisan_KCharPlain", "kchar", "String", "3", ""));
    add_object("kamt.bo.json", key_object("Orbisan_KAmt", "kamt", "Integer", "1"));
    add_object("knum.bo.json", key_object("Orbisan_KNum", "knum", "String", "3"));
    add_object("kchip.bo.json", raw_object("Orbisan_KChip", "kchip"));
    add_object("kraw.bo.json", raw_object("Orbisan_KRaw", "kraw"));
    add_object("kfix.bo.json", raw_object("Orbisan_KFix", "kfix"));
    add_object("kbin.bo.json", raw_object("Orbisan_KBin", "kbin", {"code", "wide", "lob"}));
    add_object("knatb.bo.json", raw_object("Orbisan_KNatB", "knatb"));
    add_object("kbigs.bo.json", key_object("Orbisan_KBigS", "kbig", "String", "3"));
    add_object("kbigd.bo.json", key_object("Orbisan_KBigD", "kbig", "Double", "5"));
    add_object("kbigi.bo.json", key_object("Orbisan_KBigI", "kbig", "Integer", "1"));
    add_object("knat.bo.json", key_object("Orbisan_KNat", "knat", "String", "3", ""));
    // A key that finds no row makes the Update a Create: a row of its own.
    db_.set_property("FailOnUpdate", "false");
  }

  // Every row of a table, as plain SQL prints it, a text key in brackets
  // (its blanks seen), a NULL one as NULL.
  std::string rows(const std::string& table) const {
    return db_.sql("select objid, case when k is null then 'NULL' else concat('[', k, ']') end, note from table_" +
                   table + " order by objid;");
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

  // Every row of a table with a raw column code, the key and the code in
  // hexadecimal.
  std::string raw_rows(const std::string& table) const {
    return db_.sql("select objid, hex(k), note, hex(code) from table_" + table + " order by objid;");
  }

  // A read of `object` by `sent` (a poll of the one event there is, without
  // `verb`): it answers the row `id` with the values `read` among its own,
  // and changes no row. The values answered.
  json reads_raw(const std::string& object, const std::string& table, const char* verb, const json& sent,
                 const std::string& id, const json& read) {
    SCOPED_TRACE(object + " " + (verb ? verb : "poll") + " by " + sent.dump());
    const std::string before = raw_rows(table);
    json values;
    if (verb) {
      json got = request(object, verb, sent.dump());
      EXPECT_EQ(got["status"], 1) << logs();
      values = got.value("object", json::object()).value("values", json::object());
    } else {
      const agent_test::RunResult polled = poll();
      const std::vector<json> delivered = agent_test::json_lines(polled.out);
      EXPECT_EQ(delivered.size(), 1u) << polled.out << polled.err;
      if (!delivered.empty()) values = delivered[0].value("values", json::object());
      EXPECT_EQ(db_.sql("select event_status from table_orbisan_archive;"), "Success\n") << polled.err;
    }
    EXPECT_EQ(values.value("ObjId", ""), id) << values.dump();
    for (const auto& [name, value] : read.items()) EXPECT_EQ(values.value(name, json()), value) << values.dump();
    EXPECT_EQ(raw_rows(table), before) << logs();
    return values;
  }

  // An Update of `sent`: it answers 1, and the rows are then `after`.
  void writes_raw(const std::string& object, const std::string& table, const json& sent, const std::string& after) {
    SCOPED_TRACE(object + " Update of " + sent.dump());
    EXPECT_EQ(request(object, "Update", sent.dump())["status"], 1) << logs();
    EXPECT_EQ(raw_rows(table), after) << logs();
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

// A char(n) column holds a text of blanks alone as the empty text, which is
// no key (an empty text is NULL, as on Oracle) and which no key finds again:
// a key of blanks alone over a char(10), a char(255) or an nchar(10) column
// is refused by every verb with 22036 naming the attribute, nothing
// written, beside a row the column holds keyed empty. A varchar keeps such a
// key as its own. That row keyed empty (written by another program), read by
// content, is handed out with its empty key and a WARNING naming the
// attribute; sent back, it is refused, nothing written.
TEST_P(AgentColumnValuesDemo, AKeyOfBlanksInACharColumnIsRefused) {
  const char* const tables[] = {"kchar", "kc255", "knch", "kvar"};
  for (const char* table : tables)
    db_.sql(std::string("insert into table_") + table + " values(1, '', 'empty'); insert into table_" + table +
            " values(2, 'x', 'x');");
  auto all_rows = [&] {
    std::string text;
    for (const char* table : tables) text += rows(table);
    return text;
  };
  const struct {
    const char* object;
    const char* verb;
    const char* key;
  } cases[] = {
      {"Orbisan_KChar", "Create", "   "},   {"Orbisan_KChar", "Create", " "},
      {"Orbisan_KChar", "Retrieve", "   "}, {"Orbisan_KChar", "RetrieveByContent", "   "},
      {"Orbisan_KChar", "Update", " "},     {"Orbisan_KC255", "Create", "   "},
      {"Orbisan_KNch", "Create", "   "},    {"Orbisan_KNch", "Retrieve", " "},
  };
  const std::string before = all_rows();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.verb + " of [" + c.key + "]");
    json answer = request(c.object, c.verb, json{{"K", c.key}, {"Note", "sent"}}.dump());
    EXPECT_EQ(answer["status"], -1) << answer.dump();
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR",
                                         "22036: attribute K of " + std::string(c.object) + ": the value \"" + c.key +
                                             "\" is only blanks, which a char(n) column holds as the empty text"))
        << logs();
    EXPECT_EQ(all_rows(), before) << logs();
  }
  // In a varchar the blanks are the key: one row of its own, found again.
  json made = request("Orbisan_KVar", "Create", json{{"K", "   "}, {"Note", "blanks"}}.dump());
  EXPECT_EQ(made["status"], 1) << logs();
  const std::string id = id_of("kvar", "blanks");
  EXPECT_EQ(rows("kvar"), "1\t[]\tempty\n2\t[x]\tx\n" + id + "\t[   ]\tblanks\n") << logs();
  json found = request("Orbisan_KVar", "Retrieve", json{{"K", made["object"]["values"].value("K", "")}}.dump());
  EXPECT_EQ(found["object"]["values"].value("ObjId", ""), id) << found.dump();

  const std::string stored = all_rows();
  json read = request("Orbisan_KCharPlain", "RetrieveByContent", json{{"Note", "empty"}}.dump());
  EXPECT_EQ(read["status"], 1) << logs();
  json values = read.value("object", json::object()).value("values", json::object());
  EXPECT_EQ(values, (json{{"K", ""}, {"Note", "empty"}, {"ObjId", "1"}}));
  EXPECT_TRUE(agent_test::has_log_line(
      last_.err, "WARNING",
      "22037: attribute K of Orbisan_KCharPlain: the value \"\" read from field k is the empty text"))
      << logs();
  values["Note"] = "edited";
  EXPECT_EQ(request("Orbisan_KCharPlain", "Update", values.dump())["status"], -1) << logs();
  EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR",
                                       "22036: attribute K of Orbisan_KCharPlain: the value \"\" is the empty text"))
      << logs();
  EXPECT_EQ(all_rows(), stored) << logs();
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

// A text field Code over a raw column, under a text key and under a raw
// key, declared of varying or of fixed text: a Create writes the text's
// bytes; every read (by the key, by content, all by the key, by Exist, in
// an event) hands them out as that text, never its hexadecimal text, and a
// raw key read finds its own row; a read sent back unchanged, or with its
// note edited, writes the same bytes; a Delete by the key (carried out as
// an Update) changes its own row alone.
TEST_P(AgentColumnValuesDemo, ARawColumnIsItsBytesByEveryReadAndWrite) {
  const struct {
    const char* object;
    const char* table;
    const char* event;  // the event's name
    const char* key;
    const char* held;  // the key in hexadecimal, as raw_rows() prints it
  } cases[] = {
      {"Orbisan_KChip", "kchip", "KChip", "c1", "6331"},
      {"Orbisan_KRaw", "kraw", "KRaw", "r1", "7231"},
      {"Orbisan_KFix", "kfix", "KFix", "r1", "7231"},
  };
  long event = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    // A row beside, keyed on the hexadecimal text a read might hand out.
    db_.sql(std::string("insert into table_") + c.table + " values(1, '" + c.held + "', 'beside', x'532D32');");
    const std::string beside = raw_rows(c.table);
    json made = request(c.object, "Create", json{{"K", c.key}, {"Note", "made"}, {"Code", "S-2"}}.dump());
    ASSERT_EQ(made["status"], 1) << logs();
    const std::string id = id_of(c.table, "made");
    ASSERT_FALSE(id.empty()) << raw_rows(c.table);
    const std::string row = id + "\t" + c.held + "\t";
    EXPECT_EQ(raw_rows(c.table), beside + row + "made\t532D32\n") << logs();
    EXPECT_EQ(made["object"]["values"].value("K", ""), c.key) << made.dump();
    const json key = {{"K", c.key}}, read = {{"K", c.key}, {"Code", "S-2"}};
    json sent = reads_raw(c.object, c.table, "Retrieve", key, id, read);
    reads_raw(c.object, c.table, "Exist", key, id, {{"K", c.key}});
    reads_raw(c.object, c.table, "RetrieveAll", key, id, read);
    writes_raw(c.object, c.table, sent, beside + row + "made\t532D32\n");
    sent = reads_raw(c.object, c.table, "RetrieveByContent", key, id, read);
    sent["Note"] = "edited";
    writes_raw(c.object, c.table, sent, beside + row + "edited\t532D32\n");
    db_.sql("delete from table_orbisan_events; delete from table_orbisan_archive;");
    db_.event(++event, 1, std::string(c.event) + ":K=" + c.key, "Update", c.key);
    sent = reads_raw(c.object, c.table, nullptr, key, id, read);
    sent["Note"] = "polled";
    writes_raw(c.object, c.table, sent, beside + row + "polled\t532D32\n");
    // A Delete is carried out as an Update (nothing is deleted).
    EXPECT_EQ(request(c.object, "Delete", json{{"K", c.key}, {"Note", "deleted"}}.dump())["status"], 1) << logs();
    EXPECT_EQ(raw_rows(c.table), beside + row + "deleted\t532D32\n") << logs();
  }
}

// Bytes that are no UTF-8 text (the agent's character set) in a raw(16),
// a raw(2000) or a blob column fail the read of their row on a line naming
// the value in hexadecimal, the field and its table, and nothing is written:
// never handed out with U+FFFD in their place, which sent back would write
// other bytes; an event naming such a row is archived Error. A raw key
// holding such bytes is never handed out, so no request finds the row
// beside that holds the replacement character's bytes; that row's own key
// finds it.
TEST_P(AgentColumnValuesDemo, BytesThatAreNoTextFailTheReadOfTheirRow) {
  db_.sql("insert into table_kbin values(1, 'ff', 'code', x'FF', null, null);"
          "insert into table_kbin values(2, 'stray', 'wide', null, x'4180', null);"
          "insert into table_kbin values(3, 'broken', 'code', x'C328', x'41', x'42');"
          "insert into table_kbin values(4, 'cut', 'lob', x'41', null, x'41E282');"
          "insert into table_kraw values(1, x'C328', 'a', x'41');"
          "insert into table_kraw values(2, x'EFBFBD28', 'b', x'42');");
  const auto bin_rows = [this] {
    return db_.sql("select objid, k, note, hex(code), hex(wide), hex(lob) from table_kbin order by objid;");
  };
  const std::string bins = bin_rows(), raws = raw_rows("kraw");
  const struct {
    const char* object;
    const char* verb;
    json sent;
    const char* said;  // the value and where it was read
  } reads[] = {
      {"Orbisan_KBin", "Retrieve", {{"K", "ff"}}, "0xFF (field code of table_kbin)"},
      {"Orbisan_KBin", "Retrieve", {{"K", "stray"}}, "0x4180 (field wide of table_kbin)"},
      {"Orbisan_KBin", "Retrieve", {{"K", "broken"}}, "0xC328 (field code of table_kbin)"},
      {"Orbisan_KBin", "Retrieve", {{"K", "cut"}}, "0x41E282 (field lob of table_kbin)"},
      {"Orbisan_KRaw", "RetrieveByContent", {{"Note", "a"}}, "0xC328 (field k of table_krawv)"},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(std::string(r.object) + " " + r.verb + " by " + r.sent.dump());
    json got = request(r.object, r.verb, r.sent.dump());
    EXPECT_EQ(got["status"], -1) << got.dump();
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", std::string("binary value is no text: ") + r.said))
        << logs();
    // What a read handed out, sent back with its note edited, changes no row.
    json values = got.value("object", json::object()).value("values", json::object());
    if (!values.empty()) {
      values["Note"] = "sent back";
      request(r.object, "Update", values.dump());
    }
    EXPECT_EQ(bin_rows(), bins) << logs();
    EXPECT_EQ(raw_rows("kraw"), raws) << logs();
  }
  // An event naming a row of such bytes delivers nothing and is archived
  // Error, the value named.
  db_.event(1, 1, "KBin:K=broken", "Update", "broken");
  const agent_test::RunResult polled = poll();
  EXPECT_EQ(polled.out, "") << polled.err;
  EXPECT_TRUE(
      agent_test::has_log_line(polled.err, "ERROR", "binary value is no text: 0xC328 (field code of table_kbin)"))
      << polled.err;
  EXPECT_EQ(db_.sql("select event_status from table_orbisan_archive;"), "Error\n") << polled.err;
  EXPECT_EQ(bin_rows(), bins) << polled.err;
  // The replacement character's bytes are text: that key finds its row.
  reads_raw("Orbisan_KRaw", "kraw", "Retrieve", {{"K", "\xEF\xBF\xBD("}}, "2", {{"Note", "b"}});
}

// Twins in a national column, which the server's collation takes for one
// key (tw1 and TW1; one blank and three), the second holding bytes that are
// no text in a raw field read as text, either stored first: every path by
// the first key (a Retrieve, an Exist, an Update, a search by content, an
// event) finds its own row and never reads the other, whose bytes fail only
// a read of that row.
TEST_P(AgentColumnValuesDemo, ATwinsBytesThatAreNoTextStopNoOtherKey) {
  const auto all = [this] {
    return db_.sql("select objid, concat('[', k, ']'), note, hex(code) from table_knatb order by objid;") + "--\n" +
           db_.sql("select count(*) from table_orbisan_events;") +
           db_.sql("select event_status from table_orbisan_archive;");
  };
  const std::pair<std::string, std::string> twins[] = {{"tw1", "TW1"}, {" ", "   "}};
  for (const auto& [key, twin] : twins) {
    const std::string good = "(1, '" + key + "', 'good', x'41')", bad = "(2, '" + twin + "', 'bad', x'FF')";
    for (const std::string& order : {good + ", " + bad, bad + ", " + good}) {
      SCOPED_TRACE(order);
      db_.sql("delete from table_knatb; insert into table_knatb values" + order + ";");
      std::string before = all();
      for (const char* verb : {"Retrieve", "RetrieveByContent"}) {
        json got = request("Orbisan_KNatB", verb, json{{"K", key}}.dump());
        EXPECT_EQ(got["status"], 1) << verb << logs();
        const json values = got.value("object", json::object()).value("values", json::object());
        EXPECT_EQ(values.value("ObjId", ""), "1") << got.dump();
        EXPECT_EQ(values.value("Code", ""), "A") << got.dump();
      }
      EXPECT_EQ(request("Orbisan_KNatB", "Exist", json{{"K", key}}.dump())["status"], 1) << logs();
      EXPECT_EQ(all(), before) << logs();
      EXPECT_EQ(request("Orbisan_KNatB", "Update", json{{"K", key}, {"Note", "edited"}}.dump())["status"], 1)
          << logs();
      EXPECT_EQ(db_.sql("select objid, concat('[', k, ']'), note, hex(code) from table_knatb order by objid;"),
                "1\t[" + key + "]\tedited\t41\n2\t[" + twin + "]\tbad\tFF\n")
          << logs();
      db_.event(1, 1, "KNatB:K=" + key, "Update", key);
      const agent_test::RunResult polled = poll();
      const std::vector<json> delivered = agent_test::json_lines(polled.out);
      ASSERT_EQ(delivered.size(), 1u) << polled.err;
      EXPECT_NE(delivered[0].dump().find("\"ObjId\":\"1\""), std::string::npos) << delivered[0].dump();
      EXPECT_EQ(db_.sql("select event_status from table_orbisan_archive;"), "Success\n") << polled.err;
      db_.sql("delete from table_orbisan_archive;");
      // The row of such bytes fails its own read alone.
      before = all();
      EXPECT_EQ(request("Orbisan_KNatB", "Retrieve", json{{"K", twin}}.dump())["status"], -1) << logs();
      EXPECT_TRUE(
          agent_test::has_log_line(last_.err, "ERROR", "binary value is no text: 0xFF (field code of table_knatb)"))
          << logs();
      EXPECT_EQ(all(), before) << logs();
    }
  }
}

// A 39-digit key over a number(38,0) is no value of its column: refused
// with 22036 under every type code, by a lookup and by a Create, nothing
// written, where a 38-digit key finds its row. In a case-blind national
// column a key is compared character for character: CASEKEY finds no row
// holding CaseKey, an Update by CaseKey changes the other fields alone, and
// the key a read hands out finds the row again. A
// key holding a four-byte character, which that column's character set
// cannot hold (the server refuses the search), is named with 22036 by every
// verb, the server's cause logged at ERROR under it, nothing written.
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
  EXPECT_EQ(request("Orbisan_KNat", "Retrieve", json{{"K", "CASEKEY"}}.dump())["status"], -1) << logs();
  EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", "22028: no Orbisan_KNat object found for the key K=CASEKEY"))
      << logs();
  EXPECT_EQ(rows("knat"), stored) << logs();
  EXPECT_EQ(request("Orbisan_KNat", "Update", json{{"K", "CaseKey"}, {"Note", "edited"}}.dump())["status"], 1)
      << logs();
  EXPECT_EQ(rows("knat"), with_note(stored, "1", "edited")) << logs();
  json read = request("Orbisan_KNat", "Retrieve", json{{"K", "CaseKey"}}.dump());
  json values = read.value("object", json::object()).value("values", json::object());
  EXPECT_EQ(values.value("K", ""), "CaseKey") << read.dump();
  values["Note"] = "sent back";
  EXPECT_EQ(request("Orbisan_KNat", "Update", values.dump())["status"], 1) << logs();
  EXPECT_EQ(rows("knat"), with_note(stored, "1", "sent back")) << logs();

  const std::string wide = "a\xF0\x9F\x98\x80";
  const std::string now = rows("knat");
  const std::string named = "22036: attribute K of Orbisan_KNat: the value \"" + wide +
                            "\" holds a character of four UTF-8 bytes, which its column's character set does not "
                            "hold, for field k";
  for (const char* verb : {"RetrieveByContent", "Retrieve", "Exist", "Update", "Delete", "Create"}) {
    SCOPED_TRACE(verb);
    EXPECT_EQ(request("Orbisan_KNat", verb, json{{"K", wide}, {"Note", "w"}}.dump())["status"], -1) << logs();
    const std::vector<agent_test::LogLine> lines = agent_test::log_lines(last_.err);
    size_t error = lines.size(), cause = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (error == lines.size() && lines[i].level == "ERROR") error = i;
      if (lines[i].text.find("ORA-12704: character set mismatch (Illegal mix of collations") != std::string::npos)
        cause = i;
    }
    ASSERT_LT(error, lines.size()) << last_.err;
    EXPECT_NE(lines[error].text.find(named), std::string::npos) << last_.err;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const agent_test::LogLine& l) { return l.text.find("22036") != std::string::npos; }),
              1)
        << last_.err;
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
