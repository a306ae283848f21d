// Children linked through an attribute their parent does not have, or
// through an ancestor their object does not have, on the demo CRM database
// through the agent and the real connector, checked with plain SQL: a
// Create or an Update carrying such a child is refused with the line that
// names what is missing, and no row changes (no parent, no orphaned child,
// no stored child unlinked).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "agent_locale_demo.h"

using nlohmann::json;

namespace {

// Orders (4500) keyed on their number, with lines (4501) one to many.
constexpr const char* kTypes = R"(
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4500, 2, 'lorder', 'An order', 'Selling', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4501, 2, 'lline', 'A line of an order', 'Selling', null);
insert into adp_tbl_oid(type_id, obj_num) values(4500, 100);
insert into adp_tbl_oid(type_id, obj_num) values(4501, 200);
insert into adp_sch_info values(4500, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4500, 'order_no', 516, 7, 20, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4501, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4501, 'item', 516, 7, 20, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_rel_info values(4500, 'lorder2lline', 1, 'lline', 0, 0, 'lline2lorder', null, 0,
  'lorder2lline', null, null, 0);
insert into adp_sch_rel_info values(4501, 'lline2lorder', 10, 'lorder', 0, 0, 'lorder2lline', null, 0,
  'lline2lorder', null, null, 0);
create table table_lorder(objid number not null, order_no varchar(20) null);
create unique index idx_lorder_objid on table_lorder(objid);
create table table_lline(objid number not null, item varchar(20) null, lline2lorder number null);
create unique index idx_lline_objid on table_lline(objid);
insert into table_lorder values(1, 'A-1');
insert into table_lline values(11, 'eleven', 1);
insert into table_lline values(12, 'twelve', 1);
)";

constexpr const char* kRows = R"(
select objid, order_no from table_lorder order by objid;
select objid, item, coalesce(lline2lorder, 'NULL') from table_lline order by objid;
)";
constexpr const char* kStartRows = "1\tA-1\n11\televen\t1\n12\ttwelve\t1\n";
// The orders, and each line by its item with the order it is linked to.
constexpr const char* kLinks = R"(
select order_no from table_lorder order by 1;
select l.item, coalesce(o.order_no, 'NULL') from table_lline l left join table_lorder o on l.lline2lorder = o.objid
  order by 1;
)";

constexpr const char* kOrder = R"({"name": "Orbisan_LOrder", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "OrderNo", "type": "String", "flags": ["key"], "appText": "lorder:order_no"},
   {"name": "ObjId", "type": "String", "appText": "lorder:objid::1"},
   {"name": "Lines", "type": "Object", "flags": ["multiple"], "childType": "Orbisan_LLine"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
// The line's key links it to the order through REF.
constexpr const char* kLine = R"({"name": "Orbisan_LLine", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "lline:objid:lorder2lline:1:0:REF"},
   {"name": "Item", "type": "String", "appText": "lline:item"},
   {"name": "Comment", "type": "String", "appText": ""}]})";

class AgentMissingLinkDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentMissingLinkDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    db_.sql(kTypes);
    add_object("order.bo.json", kOrder);
    ASSERT_EQ(rows(), kStartRows);
  }

  std::string rows() const { return db_.sql(kRows); }

  void link_lines_through(const std::string& ref) const {
    std::string line = kLine;
    line.replace(line.find("REF"), 3, ref);
    add_object("line.bo.json", line);
  }
};

// Each request through a missing attribute (..Nope) and through a missing
// ancestor (...ObjId: the order has no parent) answers -1 with its line and
// leaves every row as it was; through the order's ObjId the same requests
// are taken.
TEST_F(AgentMissingLinkDemo, ALinkThroughAMissingAttributeOrAncestorRefusesTheRequest) {
  const struct {
    const char* what;
    const char* verb;
    const char* values;
    const char* taken;  // the links once the request is taken through ..ObjId
  } requests[] = {
      {"a Create with a line", "Create", R"({"OrderNo": "N-5", "Lines": [{"values": {"Item": "new"}}]})",
       "A-1\nN-5\neleven\tA-1\nnew\tN-5\ntwelve\tA-1\n"},
      {"an Update adding a line", "Update",
       R"({"OrderNo": "A-1", "Lines": [{"values": {"ObjId": "11"}}, {"verb": "Create", "values": {"Item": "new"}}]})",
       "A-1\neleven\tA-1\nnew\tA-1\ntwelve\tNULL\n"},
      {"an Update listing a stored line", "Update", R"({"OrderNo": "A-1", "Lines": [{"values": {"ObjId": "12"}}]})",
       "A-1\neleven\tNULL\ntwelve\tA-1\n"},
  };
  const struct {
    const char* ref;
    const char* line;  // what the ERROR line says
  } links[] = {
      {"..Nope", "22019: the attribute \"Nope\" named by a relation does not exist"},
      {"...ObjId", "22018: the ancestor object named by a relation does not exist"},
  };
  for (const auto& link : links) {
    link_lines_through(link.ref);
    for (const auto& r : requests) {
      SCOPED_TRACE(std::string(link.ref) + ": " + r.what);
      json answer = request("Orbisan_LOrder", r.verb, r.values);
      EXPECT_EQ(answer["status"], -1) << answer.dump() << logs();
      EXPECT_EQ(last_.status, 1);
      EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", link.line)) << link.line << "\n" << last_.err;
      EXPECT_EQ(rows(), kStartRows);
    }
  }
  // The same requests through the order's ObjId link their lines.
  link_lines_through("..ObjId");
  for (const auto& r : requests) {
    SCOPED_TRACE(std::string("..ObjId: ") + r.what);
    db_.sql("delete from table_lorder where objid <> 1; delete from table_lline where objid > 12;"
            "update table_lline set lline2lorder = 1;");
    ASSERT_EQ(rows(), kStartRows);
    json answer = request("Orbisan_LOrder", r.verb, r.values);
    EXPECT_EQ(answer["status"], 1) << logs();
    EXPECT_EQ(db_.sql(kLinks), r.taken);
  }
}

}  // namespace
