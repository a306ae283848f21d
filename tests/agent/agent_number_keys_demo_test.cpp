// Number keys handed out by a read and sent back, through the agent and the
// real connector on the demo CRM database, checked with plain SQL: a Double
// or Float key read by Retrieve, RetrieveAll, RetrieveByContent or the poll
// is handed out in the digits that read back as its stored number, whatever
// DoublePrecision and FloatPrecision say, so the object sent back as an
// Update with another field edited changes its own row and no other, though
// a row beside it holds the number the digits would round it to.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_key_types.h"
#include "agent_locale_demo.h"

using agent_test::RunResult;
using nlohmann::json;

namespace {

// Numbered keys (4440): a double column and a float field's column (number,
// as the CRM writes it); the view nkeyv (4441) shows them for by-content
// searches.
constexpr const char* kTypes = R"(
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4440, 2, 'nkey', 'Objects keyed by a number', 'Keys', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4441, 4, 'nkeyv', 'Objects keyed by a number, searched by content', 'Keys', null);
insert into adp_tbl_oid(type_id, obj_num) values(4440, 100);
insert into adp_sch_info values(4440, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4440, 'k', 613, 4, 1, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4440, 'f', 514, 3, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(4440, 'note', 516, 7, 20, -1, -1, 1, -1, 3, null, null);
insert into adp_sch_info values(4441, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4441, 'k', 613, 4, 1, -1, -1, 4, -1, 1, null, null);
insert into adp_sch_info values(4441, 'f', 514, 3, 1, -1, -1, 4, -1, 2, null, null);
insert into adp_sch_info values(4441, 'note', 516, 7, 20, -1, -1, 4, -1, 3, null, null);
insert into adp_view_field_info values(4441, 0, 4440, 0, 'n', null, 0);
insert into adp_view_field_info values(4441, 1, 4440, 1, 'n', null, 0);
insert into adp_view_field_info values(4441, 2, 4440, 2, 'n', null, 0);
insert into adp_view_field_info values(4441, 3, 4440, 3, 'n', null, 0);
create table table_nkey(objid number not null, k double null, f number null, note varchar(20) null);
create unique index idx_nkey_objid on table_nkey(objid);
create view table_nkeyv as select objid, k, f, note from table_nkey;
)";

// Keys of 16 and 17 digits, each beside a row holding the number its read
// at 15 (or 6) digits gives; whole numbers beside the floats the agent
// creates.
constexpr const char* kRows = R"(
delete from table_nkey; delete from table_orbisan_events; delete from table_orbisan_archive;
insert into table_nkey values(1, 1.2345678901234567e0, null, 'k17');
insert into table_nkey values(2, 1.23456789012346e0, null, 'k15');
insert into table_nkey values(3, 1.23457e0, null, 'k6');
insert into table_nkey values(4, 0.30000000000000004e0, null, 'p17');
insert into table_nkey values(5, 0.3e0, null, 'p1');
insert into table_nkey values(6, 9876543.210987654e0, null, 'n16');
insert into table_nkey values(7, 9876543.21098765e0, null, 'n15');
insert into table_nkey values(8, 9876540e0, null, 'n6');
insert into table_nkey values(9, null, 123457e0, 'f6');
insert into table_nkey values(10, null, 7654320e0, 'g6');
)";

constexpr const char* kAllRows =
    "select objid, coalesce(k, 'NULL'), coalesce(f, 'NULL'), note from table_nkey order by objid;";

// One definition per key: a Double key over the double column, a Float key
// over it, and a Float key over the float field; each searchable through the
// view by its note (of the table `t`, its view `t` and "v").
std::string key_object(const std::string& name, const std::string& type, const std::string& column,
                       const std::string& code, const std::string& t = "nkey") {
  return R"({"name": ")" + name + R"(", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": "", "RetrieveByContent": ""},
 "attributes": [
   {"name": "K", "type": ")" + type + R"(", "flags": ["key"], "appText": "RBC=)" + t + "v:" + column + "|" + t + ":" +
         column + "::" + code + R"("},
   {"name": "Note", "type": "String", "appText": "RBC=)" + t + "v:note|" + t + R"(:note"},
   {"name": "ObjId", "type": "String", "appText": "RBC=)" + t + "v:objid|" + t + R"(:objid::1"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
}

class AgentNumberKeysDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentNumberKeysDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    db_.sql(kTypes);
    add_object("nkeyd.bo.json", key_object("Orbisan_NKeyD", "Double", "k", "5"));
    add_object("nkeyf.bo.json", key_object("Orbisan_NKeyF", "Float", "k", "2"));
    add_object("nkeys.bo.json", key_object("Orbisan_NKeyS", "Float", "f", "2"));
  }

  std::string rows() const { return db_.sql(kAllRows); }

  // The rows with the note of row `id` (as it was before) changed.
  static std::string with_note(const std::string& rows, const std::string& id, const std::string& note) {
    return agent_test::rows_with_note(rows, id, note);
  }

  // The read's object delivered by `way` for the key `key` (or the note).
  json read(const std::string& object, const std::string& way, const std::string& key, const std::string& note) {
    if (way == "poll") {
      db_.event(1, 1, object.substr(std::string("Orbisan_").size()) + ":K=" + key, "Update", key);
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
};

// Each key read and sent back with its note edited: only its own row
// changes, at the default digits, fewer and more. The rows beside hold the
// numbers a read at 15 digits (row 2, 5, 7) or 6 digits (3, 8) gives.
TEST_F(AgentNumberKeysDemo, AKeySentBackAsItWasReadChangesItsOwnRowAlone) {
  const struct {
    const char* object;
    const char* key;  // the stored number's shortest text: what the read hands out
    const char* id;   // its row
    const char* note;
    const char* key17;  // what it hands out at 17 digits, which give the number back too (null: key)
  } keys[] = {
      {"Orbisan_NKeyD", "1.2345678901234567", "1", "k17", nullptr},
      {"Orbisan_NKeyD", "0.30000000000000004", "4", "p17", nullptr},
      {"Orbisan_NKeyD", "9876543.210987654", "6", "n16", "9876543.2109876536"},
      {"Orbisan_NKeyF", "1.2345678901234567", "1", "k17", nullptr},
      {"Orbisan_NKeyF", "9876543.210987654", "6", "n16", nullptr},
  };
  const struct {
    const char* what;
    const char* double_digits;  // null: the default
    const char* float_digits;
  } settings[] = {{"default digits", nullptr, nullptr}, {"fewer digits", "6", "3"}, {"every digit", "17", "9"}};
  // Every way at the default digits; a read and an event at the others.
  const std::vector<std::string> every_way = {"Retrieve", "RetrieveAll", "RetrieveByContent", "poll"};
  const std::vector<std::string> two_ways = {"RetrieveByContent", "poll"};
  for (const auto& s : settings) {
    if (s.double_digits) {
      db_.set_property("DoublePrecision", s.double_digits);
      db_.set_property("FloatPrecision", s.float_digits);
    }
    for (const auto& k : keys) {
      for (const std::string& way : s.double_digits ? two_ways : every_way) {
        SCOPED_TRACE(std::string(s.what) + ", " + k.object + " " + k.key + " by " + way);
        db_.sql(kRows);
        const std::string before = rows();
        json object = read(k.object, way, k.key, k.note);
        json values = object.value("values", json::object());
        const bool every_digit = s.double_digits && std::string(s.double_digits) == "17";
        EXPECT_EQ(values.value("K", ""), every_digit && k.key17 ? k.key17 : k.key) << object.dump();
        EXPECT_EQ(values.value("ObjId", ""), k.id) << object.dump();
        values["Note"] = "edited";
        EXPECT_EQ(request(k.object, "Update", values.dump())["status"], 1) << logs();
        EXPECT_EQ(rows(), with_note(before, k.id, "edited")) << logs();
      }
    }
  }
}

// A Float key over the float field, created by the agent: 123456.7 (which
// rounds at 6 digits to 123457, the key of row 9) and 7654321.5 (to
// 7654320, row 10). Read back each way and sent back with its note edited,
// the new row alone changes; the rows beside it stay as they were.
TEST_F(AgentNumberKeysDemo, AFloatKeyThatRoundsAtSixDigitsFindsItsOwnRow) {
  const char* keys[] = {"123456.7", "7654321.5"};
  const char* ways[] = {"Retrieve", "RetrieveAll", "RetrieveByContent", "poll"};
  for (const char* key : keys) {
    for (const char* way : ways) {
      SCOPED_TRACE(std::string(key) + " by " + way);
      db_.sql(kRows);
      json made = request("Orbisan_NKeyS", "Create", json{{"K", key}, {"Note", "made"}}.dump());
      ASSERT_EQ(made["status"], 1) << logs();
      std::string id = db_.sql("select objid from table_nkey where note = 'made';");
      ASSERT_EQ(std::count(id.begin(), id.end(), '\n'), 1) << id;
      id.pop_back();
      const std::string before = rows();
      json object = read("Orbisan_NKeyS", way, key, "made");
      json values = object.value("values", json::object());
      EXPECT_EQ(values.value("K", ""), key) << object.dump();
      EXPECT_EQ(values.value("ObjId", ""), id) << object.dump();
      values["Note"] = "edited";
      json answer = request("Orbisan_NKeyS", "Update", values.dump());
      EXPECT_EQ(answer["status"], 1) << logs();
      EXPECT_EQ(rows(), with_note(before, id, "edited")) << logs();
    }
  }
}

// Rows another program wrote into the float field's column, with numbers no
// float gives back: 0.1000000001 (a float rounds it to 0.1, which row 12
// holds) and the smallest float's 16 digits (to 1e-45, which no row holds).
constexpr const char* kLongerRows = R"(
insert into table_nkey values(11, null, 0.1000000001e0, 'a');
insert into table_nkey values(12, null, 0.1e0, 'b');
insert into table_nkey values(13, null, 1.401298464324817e-45, 'd');
)";

// A Float key over the float field is handed out only when it finds its own
// row: a read of a row holding a longer number fails with 22037 naming the
// attribute, the value and the field, and hands out no key to send back
// (which found row 12, or none); every row stays as it was. (A row holding
// the float's own number is read and edited by its key as before: above.)
TEST_F(AgentNumberKeysDemo, AFloatKeyOverALongerStoredNumberIsNotHandedOut) {
  db_.sql(kRows);
  db_.sql(kLongerRows);
  const std::string before = rows();
  const struct {
    const char* note;
    const char* rounded;  // the float's digits a read gave before
  } longer[] = {{"a", "0.1"}, {"d", "1.4013e-45"}};
  for (const auto& r : longer) {
    SCOPED_TRACE(std::string("row ") + r.note);
    json answer = request("Orbisan_NKeyS", "RetrieveByContent", json{{"Note", r.note}}.dump());
    EXPECT_EQ(answer["status"], -1) << answer.dump();
    EXPECT_FALSE(answer.value("object", json::object()).value("values", json::object()).contains("K"))
        << answer.dump();
    const std::string line = std::string("22037: attribute K of Orbisan_NKeyS: the value \"") + r.rounded +
                             "\" read from field f is a float's rounding of another number its column holds";
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", line)) << line << "\n" << logs();
    EXPECT_EQ(rows(), before);
  }
}

// A decimal key whose schema row gives precision 0 (no digits stated: the
// schema writes none for it) takes a number of any whole digits, as a write
// to the field does: a Create of 12345.5 makes its row and answers it, and
// an Update by that answer edits it and no other row.
TEST_F(AgentNumberKeysDemo, ADecimalKeyOfNoStatedDigitsTakesAnyNumber) {
  db_.sql(agent_test::key_type(4442, "kzero", "766, 11, 1, 0, -1", "number(38,10)"));
  add_object("kzero.bo.json", key_object("Orbisan_KZero", "String", "k", "3", "kzero"));
  db_.sql("insert into table_kzero values(1, 7, 'seven');");
  const char* all = "select objid, k, note from table_kzero order by objid;";
  json made = request("Orbisan_KZero", "Create", json{{"K", "12345.5"}, {"Note", "made"}}.dump());
  ASSERT_EQ(made["status"], 1) << logs();
  EXPECT_EQ(made["object"]["values"].value("K", ""), "12345.5") << made.dump();
  const std::string before = db_.sql(all);
  EXPECT_EQ(db_.sql("select k, note from table_kzero order by objid;"),
            "7.0000000000\tseven\n12345.5000000000\tmade\n");
  std::string id = db_.sql("select objid from table_kzero where note = 'made';");
  ASSERT_FALSE(id.empty());
  id.pop_back();
  const json edit = {{"K", made["object"]["values"].value("K", "")}, {"Note", "edited"}};
  EXPECT_EQ(request("Orbisan_KZero", "Update", edit.dump())["status"], 1) << logs();
  EXPECT_EQ(db_.sql(all), with_note(before, id, "edited")) << logs();
}

}  // namespace
