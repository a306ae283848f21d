// Two attributes on one field, through the agent and the real connector on
// the demo CRM database, checked with plain SQL: an object read and sent
// back as an Update with one of the two changed stores that change, the
// other (sent as it was read) changing nothing, in either order of the
// definition; both sent as read change nothing; both changed alike store
// the change; both changed differently refuse the request with a line
// naming both, and nothing is written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "agent_locale_demo.h"

using nlohmann::json;

namespace {

// Pairs (4460): a double column read by a Float and a Double attribute.
constexpr const char* kTypes = R"(
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4460, 2, 'pair', 'Two readings of one number', 'Keys', null);
insert into adp_tbl_oid(type_id, obj_num) values(4460, 100);
insert into adp_sch_info values(4460, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4460, 'code', 516, 7, 20, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4460, 'val', 613, 4, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(4460, 'note', 516, 7, 20, -1, -1, 1, -1, 3, null, null);
create table table_pair(objid number not null, code varchar(20) null, val double null, note varchar(20) null);
create unique index idx_pair_objid on table_pair(objid);
)";

constexpr const char* kRows = R"(
delete from table_pair;
insert into table_pair values(1, 'P-1', 1.2345678901234567e0, 'first');
insert into table_pair values(2, 'P-2', 1.23457e0, 'second');
)";
constexpr const char* kStartRows = "1\tP-1\t1.2345678901234567\tfirst\n2\tP-2\t1.23457\tsecond\n";

// The pair with its Float (code 2) and Double (code 5) attribute in the
// order given.
std::string pair_object(const std::string& name, bool float_first) {
  const std::string f = R"({"name": "Low", "type": "Float", "appText": "pair:val::2"},)";
  const std::string d = R"({"name": "Exact", "type": "Double", "appText": "pair:val::5"},)";
  return R"({"name": ")" + name + R"(", "appText": "",
 "verbs": {"Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "Code", "type": "String", "flags": ["key"], "appText": "pair:code"},
   )" + (float_first ? f + d : d + f) +
         R"(
   {"name": "Note", "type": "String", "appText": "pair:note"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
}

class AgentSharedFieldDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentSharedFieldDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    db_.sql(kTypes);
    add_object("pair_fd.bo.json", pair_object("Orbisan_PairFD", true));
    add_object("pair_df.bo.json", pair_object("Orbisan_PairDF", false));
  }
  std::string rows() const { return db_.sql("select objid, code, val, note from table_pair order by objid;"); }
};

// Pair P-1 read (Low "1.23457", Exact "1.23456789012346") and sent back
// with its note edited and the changes of the case.
TEST_F(AgentSharedFieldDemo, TheFieldTakesTheChangeThatWasSent) {
  const struct {
    const char* what;
    const char* low;    // null: as read
    const char* exact;  // null: as read
    const char* stored;  // row 1's val after (null: the request is refused)
  } cases[] = {
      {"neither changed", nullptr, nullptr, "1.2345678901234567"},
      {"the Float changed", "7.5", nullptr, "7.5"},
      {"the Double changed", nullptr, "2.5", "2.5"},
      {"the Double changed to the Float's read", nullptr, "1.23457", "1.23457"},
      {"both changed alike", "2.5", "2.50", "2.5"},
      {"both changed differently", "7.5", "2.5", nullptr},
  };
  const struct {
    const char* object;
    const char* both;  // the two attributes in the order of the definition
  } orders[] = {{"Orbisan_PairFD", "Low and Exact"}, {"Orbisan_PairDF", "Exact and Low"}};
  for (const auto& o : orders) {
    const std::string object = o.object;
    for (const auto& c : cases) {
      SCOPED_TRACE(object + ": " + c.what);
      db_.sql(kRows);
      json read = request(object, "Retrieve", R"({"Code": "P-1"})");
      ASSERT_EQ(read["status"], 1) << logs();
      json values = read["object"]["values"];
      EXPECT_EQ(values["Low"], "1.23457");
      EXPECT_EQ(values["Exact"], "1.23456789012346");
      if (c.low) values["Low"] = c.low;
      if (c.exact) values["Exact"] = c.exact;
      values["Note"] = "edited";
      json answer = request(object, "Update", values.dump());
      if (!c.stored) {
        EXPECT_EQ(answer["status"], -1) << answer.dump();
        const std::string line =
            "22144: attributes " + std::string(o.both) + " of " + object + " carry two different changes for field val";
        EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", line)) << line << "\n" << logs();
        EXPECT_EQ(rows(), kStartRows);
        continue;
      }
      EXPECT_EQ(answer["status"], 1) << logs();
      EXPECT_EQ(rows(), std::string("1\tP-1\t") + c.stored + "\tedited\n2\tP-2\t1.23457\tsecond\n");
    }
  }
}

// The demo's site maps Rating (a Float) and RatingExact (a Double) to one
// field: site 1 read, one of them changed and sent back, the field takes
// that change and nothing else in the database changes.
TEST_F(AgentSharedFieldDemo, TheDemoSitesRatingTakesEitherChange) {
  const struct {
    const char* attribute;
    const char* value;
  } cases[] = {{"Rating", "2.5"}, {"RatingExact", "2.5"}, {"Rating", "7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + " " + c.value);
    db_.sql("update table_site set rating = 3.14159265358979e0 where objid = 1;");
    const std::string before = db_.all_tables();
    const std::string site = "1\tS-0001\tHead Office\t1\t2\tNULL\tNULL\t1\t";
    ASSERT_NE(before.find(site + "3.14159265358979\n"), std::string::npos) << before;
    json read = request("Orbisan_Site", "Retrieve", R"({"ObjId": "1"})", false);
    ASSERT_EQ(read["status"], 1) << logs();
    json values = read["object"]["values"];
    values[c.attribute] = c.value;
    EXPECT_EQ(request("Orbisan_Site", "Update", values.dump(), false)["status"], 1) << logs();
    std::string expected = before;
    expected.replace(expected.find(site), site.size() + std::string("3.14159265358979").size(), site + c.value);
    EXPECT_EQ(db_.all_tables(), expected);
  }
}

}  // namespace
