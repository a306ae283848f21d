// Creates through the agent and the real connector on the demo CRM database,
// every row checked with plain SQL before and after: under
// "MultiKeyRetrieve=True" a Create is looked up by both its keys, so a pair
// beside a stored pair sharing one key is new and written, and a search by
// content finds its row by a field that is no key; a Create whose two
// attributes of one field carry two different values is refused naming
// both, nothing written, and one value in both is stored.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "agent_locale_demo.h"

using nlohmann::json;

namespace {

// Keyed pairs (4470): a text and a whole-number key, a note and a double;
// the view mkeyv (4471) shows them for by-content searches.
constexpr const char* kTypes = R"(
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4470, 2, 'mkey', 'Objects keyed by two fields', 'Keys', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4471, 4, 'mkeyv', 'Objects keyed by two fields, searched by content', 'Keys', null);
insert into adp_tbl_oid(type_id, obj_num) values(4470, 100);
insert into adp_sch_info values(4470, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4470, 'a', 516, 7, 20, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4470, 'b', 512, 0, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(4470, 'note', 516, 7, 20, -1, -1, 1, -1, 3, null, null);
insert into adp_sch_info values(4470, 'val', 613, 4, 1, -1, -1, 1, -1, 4, null, null);
insert into adp_sch_info values(4471, 'objid', 512, 0, 1, -1, -1, 4, 3, 0, null, null);
insert into adp_sch_info values(4471, 'a', 516, 7, 20, -1, -1, 4, -1, 1, null, null);
insert into adp_sch_info values(4471, 'b', 512, 0, 1, -1, -1, 4, -1, 2, null, null);
insert into adp_sch_info values(4471, 'note', 516, 7, 20, -1, -1, 4, -1, 3, null, null);
insert into adp_view_field_info values(4471, 0, 4470, 0, 'n', null, 0);
insert into adp_view_field_info values(4471, 1, 4470, 1, 'n', null, 0);
insert into adp_view_field_info values(4471, 2, 4470, 2, 'n', null, 0);
insert into adp_view_field_info values(4471, 3, 4470, 3, 'n', null, 0);
create table table_mkey(objid number not null, a varchar(20) null, b number null, note varchar(20) null,
  val double null);
create unique index idx_mkey_objid on table_mkey(objid);
create view table_mkeyv as select objid, a, b, note from table_mkey;
)";

constexpr const char* kRows = R"(
delete from table_mkey;
insert into table_mkey values(1, 'a1', 1, 'first', null);
insert into table_mkey values(2, 'a2', 7, 'second', null);
)";

constexpr const char* kAllRows =
    "select objid, a, b, coalesce(note, 'NULL'), coalesce(val, 'NULL') from table_mkey order by objid;";

// Keyed on A and B, with or without MultiKeyRetrieve; each searchable
// through the view by its note.
std::string pair_object(const std::string& name, const std::string& text) {
  return R"({"name": ")" + name + R"(", "appText": ")" + text + R"(",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveByContent": ""},
 "attributes": [
   {"name": "A", "type": "String", "flags": ["key"], "appText": "RBC=mkeyv:a|mkey:a"},
   {"name": "B", "type": "Integer", "flags": ["key"], "appText": "RBC=mkeyv:b|mkey:b::1"},
   {"name": "Note", "type": "String", "appText": "RBC=mkeyv:note|mkey:note"},
   {"name": "ObjId", "type": "String", "appText": "RBC=mkeyv:objid|mkey:objid::1"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
}

// Keyed on A, with two attributes on the note and two (a Float and a
// Double) on the double column.
constexpr const char* kTwinObject = R"({"name": "Orbisan_MKeyTwin", "appText": "",
 "verbs": {"Create": ""},
 "attributes": [
   {"name": "A", "type": "String", "flags": ["key"], "appText": "mkey:a"},
   {"name": "Note", "type": "String", "appText": "mkey:note"},
   {"name": "Remark", "type": "String", "appText": "mkey:note"},
   {"name": "Low", "type": "Float", "appText": "mkey:val::2"},
   {"name": "Exact", "type": "Double", "appText": "mkey:val::5"},
   {"name": "ObjId", "type": "String", "appText": "mkey:objid::1"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";

class AgentCreateRequestsDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentCreateRequestsDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    db_.sql(kTypes);
    add_object("mkey.bo.json", pair_object("Orbisan_MKey", "MultiKeyRetrieve=True"));
    add_object("mkey_first.bo.json", pair_object("Orbisan_MKeyFirst", ""));
    add_object("mkey_twin.bo.json", kTwinObject);
  }
  std::string rows() const { return db_.sql(kAllRows); }
  // The number of the row a Create made: new numbers start at 100, above
  // the stored rows' (the answer gives it only in a key attribute, and
  // ObjId is none here).
  std::string new_id() const {
    std::string id = db_.sql("select max(objid) from table_mkey where objid >= 100;");
    return id.empty() ? id : id.substr(0, id.size() - 1);
  }
};

// With (a1, 1) and (a2, 7) stored, each Create by both keys: a pair that
// shares one key with a stored pair is new and written with its note; the
// stored pair itself is met and left as it is. Either way the answer gives
// both keys as a Retrieve reads them, and a Retrieve and an Update by the
// answer find that row, and the Update changes no other.
TEST_F(AgentCreateRequestsDemo, CreatesByTwoKeysBesideAStoredPairSharingOneKey) {
  const struct {
    const char* a;
    const char* b;
    const char* met;  // the stored row the pair names; null: a new row
    const char* note;  // the note the row holds after the Create
  } cases[] = {
      {"a1", "2", nullptr, "made"},  // shares A with (a1, 1)
      {"a3", "1", nullptr, "made"},  // shares B with (a1, 1)
      {"a2", "1", nullptr, "made"},  // each key of another stored pair
      {"a1", "1", "1", "first"},     // the stored pair
      {"a2", "7", "2", "second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + ", " + c.b);
    db_.sql(kRows);
    const std::string before = rows();
    const std::string values = json{{"A", c.a}, {"B", c.b}, {"Note", "made"}}.dump();
    json answer = request("Orbisan_MKey", "Create", values);
    ASSERT_EQ(answer["status"], 1) << logs();
    const std::string id = c.met ? c.met : new_id();
    EXPECT_EQ(rows(), c.met ? before : before + id + "\t" + c.a + "\t" + c.b + "\tmade\t0\n") << logs();
    const json keys = {{"A", answer["object"]["values"].value("A", "")},
                       {"B", answer["object"]["values"].value("B", "")}};
    EXPECT_EQ(keys, json({{"A", c.a}, {"B", c.b}})) << answer.dump();

    json found = request("Orbisan_MKey", "Retrieve", keys.dump());
    ASSERT_EQ(found["status"], 1) << logs();
    EXPECT_EQ(found["object"]["values"]["ObjId"], id);
    EXPECT_EQ(found["object"]["values"]["Note"], c.note);
    const std::string others = "select * from table_mkey where objid <> " + id + " order by objid;";
    const std::string others_before = db_.sql(others);
    json edit = keys;
    edit["Note"] = "edited";
    EXPECT_EQ(request("Orbisan_MKey", "Update", edit.dump())["status"], 1) << logs();
    EXPECT_EQ(db_.sql("select note from table_mkey where objid = " + id + ";"), "edited\n") << logs();
    EXPECT_EQ(db_.sql(others), others_before) << logs();
  }
}

// A search by a field that is no key finds its row with MultiKeyRetrieve as
// without it; one that matches nothing answers the object as it came.
TEST_F(AgentCreateRequestsDemo, ASearchByContentFindsItsRowByAFieldThatIsNoKey) {
  db_.sql(kRows);
  const std::string before = rows();
  for (const char* object : {"Orbisan_MKey", "Orbisan_MKeyFirst"}) {
    SCOPED_TRACE(object);
    json found = request(object, "RetrieveByContent", R"({"Note": "second"})");
    ASSERT_EQ(found["status"], 1) << logs();
    const json expected = {{"A", "a2"}, {"B", "7"}, {"Note", "second"}, {"ObjId", "2"}};
    EXPECT_EQ(found["object"]["values"], expected);
    json none = request(object, "RetrieveByContent", R"({"Note": "nowhere"})");
    ASSERT_EQ(none["status"], 1) << logs();
    EXPECT_EQ(none["object"]["values"], json({{"Note", "nowhere"}}));
  }
  EXPECT_EQ(rows(), before);
}

// Two attributes of one field in a Create: one value in both (digit for
// digit, or the same number) is stored; two different values refuse the
// request, naming both attributes and values, and nothing is written.
TEST_F(AgentCreateRequestsDemo, ACreateWithTwoValuesForOneFieldIsRefused) {
  const struct {
    json values;
    const char* stored;  // the new row's note and val (0 when left out); null: refused
    const char* refused;  // the line's attributes, field and values
  } cases[] = {
      {{{"Note", "x"}, {"Remark", "y"}}, nullptr, "attributes Note and Remark of Orbisan_MKeyTwin carry two "
                                                  "different changes for field note (\"x\" and \"y\")"},
      {{{"Low", "7.5"}, {"Exact", "2.5"}}, nullptr, "attributes Low and Exact of Orbisan_MKeyTwin carry two "
                                                    "different changes for field val (\"7.5\" and \"2.5\")"},
      {{{"Note", "x"}, {"Remark", "x"}}, "x\t0", nullptr},
      {{{"Low", "2.5"}, {"Exact", "2.50"}}, "NULL\t2.5", nullptr},
      {{{"Remark", "z"}, {"Exact", "4.25"}}, "z\t4.25", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.dump());
    db_.sql(kRows);
    const std::string before = rows();
    json values = c.values;
    values["A"] = "t1";
    json answer = request("Orbisan_MKeyTwin", "Create", values.dump());
    if (!c.stored) {
      EXPECT_EQ(answer["status"], -1) << answer.dump();
      EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", std::string("22144: ") + c.refused)) << logs();
      EXPECT_EQ(rows(), before);
      continue;
    }
    ASSERT_EQ(answer["status"], 1) << logs();
    EXPECT_EQ(rows(), before + new_id() + "\tt1\t0\t" + c.stored + "\n");
  }
}

}  // namespace
