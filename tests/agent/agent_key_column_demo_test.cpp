// Keys held as their column holds them, through the agent and the real
// connector on the demo CRM database, every row compared with plain SQL
// before and after: a decimal key with more fraction digits than its column
// keeps is looked up, compared and answered as the column rounds it (a
// Create meets the stored key it rounds to, and its answer finds the row it
// made or met); a date key on the calendar's last day is handed out with its
// stored time, so that sent back it finds the row it was read from; a
// subnormal Double key is taken as the double column holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_key_types.h"
#include "agent_locale_demo.h"

using agent_test::RunResult;
using agent_test::key_type;
using nlohmann::json;

namespace {

// Decimal keys at scale 4 and 0, date keys, double keys.
std::string key_types() {
  return key_type(4460, "kdec", "766, 11, 1, 19, 4", "number(19,4)") +
         key_type(4462, "kwhole", "766, 11, 1, 19, 0", "number(19,0)") +
         key_type(4464, "kday", "609, 9, 1, -1, -1", "date") + key_type(4466, "kreal", "613, 4, 1, -1, -1", "double");
}

// A definition keyed on K over table's k, with the attribute type and type
// code given; a RetrieveByContent reads the object found again by its key.
std::string key_object(const std::string& name, const std::string& table, const std::string& type,
                       const std::string& code) {
  const std::string view = table + "v";
  return R"({"name": ")" + name + R"(", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": "",
           "RetrieveByContent": "SubsequentRetrieve=True"},
 "attributes": [
   {"name": "K", "type": ")" + type + R"(", "flags": ["key"], "appText": "RBC=)" + view + ":k|" + table + ":k::" +
         code + R"("},
   {"name": "Note", "type": "String", "appText": "RBC=)" + view + ":note|" + table + R"(:note"},
   {"name": "ObjId", "type": "String", "appText": "RBC=)" + view + ":objid|" + table + R"(:objid::1"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
}

// The table an object of the test's definitions is stored in.
std::string table_of(const std::string& object) {
  if (object.rfind("Orbisan_KDec", 0) == 0) return "kdec";
  if (object.rfind("Orbisan_KWhole", 0) == 0) return "kwhole";
  if (object == "Orbisan_KDay") return "kday";
  return "kreal";
}

class AgentKeyColumnDemo : public agent_test::AgentLocaleDemo, public ::testing::WithParamInterface<const char*> {
 protected:
  AgentKeyColumnDemo() : AgentLocaleDemo(GetParam()) {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    db_.sql(key_types());
    add_object("kdecs.bo.json", key_object("Orbisan_KDecS", "kdec", "String", "3"));
    add_object("kdecd.bo.json", key_object("Orbisan_KDecD", "kdec", "Double", "5"));
    add_object("kwholes.bo.json", key_object("Orbisan_KWholeS", "kwhole", "String", "3"));
    add_object("kwholed.bo.json", key_object("Orbisan_KWholeD", "kwhole", "Double", "5"));
    add_object("kday.bo.json", key_object("Orbisan_KDay", "kday", "Date", ""));
    add_object("kreal.bo.json", key_object("Orbisan_KReal", "kreal", "Double", "5"));
    // An event item holding a date's time needs a delimiter other than ':'
    // (the type still ends at the first ':').
    db_.set_property("PollAttributeDelimiter", "|");
    // A key that finds no row makes the Update a Create: a row of its own.
    db_.set_property("FailOnUpdate", "false");
  }

  // Every row of a table, as plain SQL prints it.
  std::string rows(const std::string& table) const {
    const std::string k = table == "kday" ? "date_format(k, '%Y-%m-%d %H:%i:%s')" : "k";
    return db_.sql("select objid, " + k + ", note from table_" + table + " order by objid;");
  }

  // The rows with the note of row `id` changed.
  static std::string with_note(const std::string& rows, const std::string& id, const std::string& note) {
    return agent_test::rows_with_note(rows, id, note);
  }

  // The objid of the one row whose note is `note`; empty when not one row.
  std::string id_of(const std::string& table, const std::string& note) const {
    std::string ids = db_.sql("select objid from table_" + table + " where note = '" + note + "';");
    if (std::count(ids.begin(), ids.end(), '\n') != 1) return std::string();
    ids.pop_back();
    return ids;
  }

  // The object a read delivers: a Retrieve or RetrieveAll by the key `key`,
  // a RetrieveByContent by the note, or the poll of an event keyed on `key`
  // with the verb `event_verb`.
  json read(const std::string& object, const std::string& way, const std::string& key, const std::string& note,
            const std::string& event_verb = "Update") {
    if (way == "poll") {
      db_.sql("delete from table_orbisan_events; delete from table_orbisan_archive;");
      db_.event(1, 1, object.substr(std::string("Orbisan_").size()) + ":|K=" + key, event_verb, "1");
      RunResult r = poll();
      std::vector<json> delivered = agent_test::json_lines(r.out);
      EXPECT_EQ(delivered.size(), 1u) << r.out << r.err;
      return delivered.empty() ? json::object() : delivered[0];
    }
    json values = way == "RetrieveByContent" ? json{{"Note", note}} : json{{"K", key}};
    json answer = request(object, way, values.dump());
    EXPECT_EQ(answer["status"], 1) << logs();
    return answer.value("object", json::object());
  }

  // Reads the row `id` of `object` each way, by `key` (a text that finds
  // it), expects its key as `read_key`, and sends it back as an Update with
  // its note edited: that row's note alone changes. The poll's object, a
  // Create, is first sent back as it came: it changes nothing.
  void read_and_send_back(const std::string& object, const std::string& key, const std::string& read_key,
                          const std::string& id) {
    const std::string table = table_of(object);
    for (const char* way : {"Retrieve", "RetrieveAll", "RetrieveByContent", "poll"}) {
      SCOPED_TRACE(object + " " + key + " by " + way);
      const std::string before = rows(table);
      const std::string note = db_.sql("select note from table_" + table + " where objid = " + id + ";");
      json got = read(object, way, key, note.substr(0, note.size() - 1), "Create");
      json values = got.value("values", json::object());
      EXPECT_EQ(values.value("K", ""), read_key) << got.dump();
      EXPECT_EQ(values.value("ObjId", ""), id) << got.dump();
      if (std::string(way) == "poll") {
        EXPECT_EQ(request(object, "Create", values.dump())["status"], 1) << logs();
        EXPECT_EQ(rows(table), before) << logs();
      }
      values["Note"] = std::string("by ") + way;
      EXPECT_EQ(request(object, "Update", values.dump())["status"], 1) << logs();
      EXPECT_EQ(rows(table), with_note(before, id, std::string("by ") + way)) << logs();
    }
  }

  // A Create of `sent` (beside a stored row 1 keyed `stored`, when given,
  // which it `meets` when its key is the column's value of `sent`): no
  // second row of one key, the key answered as `answered`; a Retrieve
  // and an Update by the answer find the row made or met, and so does an
  // Update by the key as sent (which, not finding it, would add a row).
  void create_and_use_answer(const std::string& object, const char* stored, bool meets, const std::string& sent,
                             const std::string& held, const std::string& answered) {
    SCOPED_TRACE(object + " " + sent + (stored ? std::string(" beside ") + stored : std::string(" alone")));
    const std::string table = table_of(object);
    db_.sql("delete from table_" + table + ";");
    if (stored) db_.sql("insert into table_" + table + " values(1, '" + stored + "', 'stored');");
    const std::string before = rows(table);
    json made = request(object, "Create", json{{"K", sent}, {"Note", "made"}}.dump());
    ASSERT_EQ(made["status"], 1) << logs();
    // A key that names a stored row creates nothing and writes nothing.
    const std::string id = meets ? "1" : id_of(table, "made");
    ASSERT_FALSE(id.empty()) << rows(table);
    EXPECT_EQ(rows(table), meets ? before : before + id + "\t" + held + "\tmade\n") << logs();
    const std::string key = made["object"]["values"].value("K", "");
    EXPECT_EQ(key, answered) << made.dump();

    json found = request(object, "Retrieve", json{{"K", key}}.dump());
    EXPECT_EQ(found["status"], 1) << logs();
    EXPECT_EQ(found["object"]["values"].value("ObjId", ""), id) << found.dump();
    for (const std::string& by : {key, sent}) {
      const std::string now = rows(table);
      json updated = request(object, "Update", json{{"K", by}, {"Note", "by " + by}}.dump());
      EXPECT_EQ(updated["status"], 1) << logs();
      EXPECT_EQ(rows(table), with_note(now, id, "by " + by)) << logs();
    }
  }
};

// The same, for the keys read and sent back under C (numbers crossing the
// region's converter are run under German).
class AgentKeyReadDemo : public AgentKeyColumnDemo {};

// Decimal keys past their column's scale (4, and 0), at it, beside a stored
// key they round to and alone, as text and as Double attributes: each
// Create meets or makes one row, answers the key the column holds, and its
// answer and its sent key both find that row. Rounding is half away from
// zero, as the column rounds.
TEST_P(AgentKeyColumnDemo, ADecimalKeyIsTheValueItsColumnHolds) {
  const struct {
    const char* object;
    const char* stored;  // row 1 stored beforehand, which the key meets; or null
    const char* sent;
    const char* held;      // the column's value, as SQL prints it
    const char* answered;  // the Create's answer
  } cases[] = {
      {"Orbisan_KDecS", "3.1416", "3.14159", "", "3.1416"},
      {"Orbisan_KDecS", nullptr, "3.14159", "3.1416", "3.1416"},
      {"Orbisan_KDecS", nullptr, "-2.71825", "-2.7183", "-2.7183"},
      // At the scale: the key as sent is the column's number, answered as
      // a Retrieve reads it.
      {"Orbisan_KDecS", "7.5", "7.5", "", "7.5000"},
      {"Orbisan_KDecD", "2.7183", "2.71826", "", "2.7183"},
      {"Orbisan_KDecD", nullptr, "2.71826", "2.7183", "2.7183"},
      {"Orbisan_KWholeS", "3", "2.6", "", "3"},
      {"Orbisan_KWholeS", nullptr, "-2.5", "-3", "-3"},
      {"Orbisan_KWholeD", nullptr, "41.5", "42", "42"},
  };
  for (const auto& c : cases)
    create_and_use_answer(c.object, c.stored, c.stored != nullptr, c.sent, c.held, c.answered);
}

// Stored decimal keys read by a key past the scale, by every read and the
// poll, are handed out as the column holds them and find their own row
// when sent back, beside rows of other keys.
TEST_P(AgentKeyReadDemo, ADecimalKeyReadEveryWayFindsItsOwnRow) {
  db_.sql("insert into table_kdec values(1, 3.1416, 'pi'); insert into table_kdec values(2, 3.1415, 'below');"
          "insert into table_kwhole values(1, 3, 'three'); insert into table_kwhole values(2, -3, 'minus');");
  read_and_send_back("Orbisan_KDecS", "3.14159", "3.1416", "1");
  read_and_send_back("Orbisan_KDecD", "3.14159", "3.1416", "1");
  read_and_send_back("Orbisan_KWholeS", "-2.5", "-3", "2");
}

// Subnormal Double keys over a double column: the smallest double and
// 1e-310, stored or made by a Create; each read every way, handed out in
// digits that give its number back (DoublePrecision's 15 do), finds its own
// row; a Create of a stored one meets it and answers it as a read hands it
// out, and a Create's answer finds the row it made.
TEST_P(AgentKeyColumnDemo, ASubnormalDoubleKeyFindsItsOwnRow) {
  db_.sql("insert into table_kreal values(1, 4.9e-324, 'least'); insert into table_kreal values(2, 1e-310, 'sub');"
          "insert into table_kreal values(3, 0, 'zero');");
  read_and_send_back("Orbisan_KReal", "4.9e-324", "4.94065645841247e-324", "1");
  read_and_send_back("Orbisan_KReal", "1e-310", "9.99999999999997e-311", "2");
  create_and_use_answer("Orbisan_KReal", "1e-310", true, "1e-310", "", "9.99999999999997e-311");
  create_and_use_answer("Orbisan_KReal", nullptr, false, "-2.5e-320", "-2.5e-320", "-2.49997216795671e-320");
}

// Numbers cross the region's converter in its form: with ',' as the
// decimal mark under German.
INSTANTIATE_TEST_SUITE_P(Locale, AgentKeyColumnDemo, ::testing::Values("de_DE.UTF-8"), agent_test::locale_test_name);

// Dates on the calendar's last day as keys (the CRM reads that day as its
// open-ended date, midnight whatever the time): handed out with their
// stored time by every read and the poll, sent back they find their own
// row, not the day's midnight row beside it.
TEST_P(AgentKeyReadDemo, ALastDayKeyKeepsItsTimeAndFindsItsOwnRow) {
  db_.sql("insert into table_kday values(1, '4712-12-31 00:00:00', 'midnight');"
          "insert into table_kday values(2, '4712-12-31 23:59:59', 'late');"
          "insert into table_kday values(3, '2010-08-15 18:30:00', 'plain');");
  read_and_send_back("Orbisan_KDay", "12/31/4712 23:59:59", "12/31/4712 23:59:59", "2");
  read_and_send_back("Orbisan_KDay", "12/31/4712", "12/31/4712 00:00:00", "1");
  read_and_send_back("Orbisan_KDay", "08/15/2010 18:30:00", "08/15/2010 18:30:00", "3");
}

// A Create keyed on a time of the last day answers it as a Retrieve reads
// it, and that answer finds the row made; one on the day's midnight meets
// the stored midnight row (and answers as sent); the unknown date answers
// as the date it is.
TEST_P(AgentKeyReadDemo, ACreateAnswersALastDayKeyAsARetrieveReadsIt) {
  const struct {
    const char* stored;  // row 1 stored beforehand, or null
    bool meets;          // whether the key sent is row 1's
    const char* sent;
    const char* held;
    const char* answered;
  } cases[] = {
      {"4712-12-31 00:00:00", false, "12/31/4712 23:59:59", "4712-12-31 23:59:59", "12/31/4712 23:59:59"},
      {nullptr, false, "12/31/4712 18:30:00", "4712-12-31 18:30:00", "12/31/4712 18:30:00"},
      {"4712-12-31 00:00:00", true, "12/31/4712", "", "12/31/4712"},
      {nullptr, false, "01/01/1753 00:00:00", "1753-01-01 00:00:00", "01/01/1753 00:00:00"},
  };
  for (const auto& c : cases) create_and_use_answer("Orbisan_KDay", c.stored, c.meets, c.sent, c.held, c.answered);
}

INSTANTIATE_TEST_SUITE_P(Locale, AgentKeyReadDemo, ::testing::Values("C.UTF-8"), agent_test::locale_test_name);

}  // namespace
