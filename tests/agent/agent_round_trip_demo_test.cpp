// An operator's own types on the demo CRM database: orders keyed on their
// order number (a text) whose ObjId is a plain attribute, their lines and
// the lines' memos one to many, tags many to many; the children linked
// through the order's ObjId (..ObjId). Through the agent and the real
// connector, checked with plain SQL:
// - a Double or Float value read by Retrieve, RetrieveAll or the poll (at
//   the default digits, fewer and more) and sent back unchanged as an
//   Update changes no stored number at any depth, while the read hands on
//   the digits the properties say and a changed value is still written;
// - children linked through ..ObjId by a Create and by an Update that adds
//   a line and lists a tag; a link through a parent attribute that stands
//   for no object refuses the request and writes nothing;
// - of a type with text columns of every kind, an empty text ('') and a
//   NULL read by any way and sent back (unchanged, or with another field
//   edited) stay as stored: never NULL for '', never '' for NULL.
#include <gtest/gtest.h>

#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_locale_demo.h"

using agent_test::RunResult;
using nlohmann::json;

namespace {

// Orders (4400), tags (4401), lines (4402) and memos of lines (4403); the
// numbers in double columns.
constexpr const char* kTypes = R"(
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4400, 2, 'sorder', 'An order', 'Selling', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4401, 2, 'tag', 'A tag of orders', 'Selling', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4402, 2, 'oline', 'A line of an order', 'Selling', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4403, 2, 'lmemo', 'A memo of a line', 'Selling', null);
insert into adp_tbl_oid(type_id, obj_num) values(4400, 100);
insert into adp_tbl_oid(type_id, obj_num) values(4401, 100);
insert into adp_tbl_oid(type_id, obj_num) values(4402, 200);
insert into adp_tbl_oid(type_id, obj_num) values(4403, 300);
insert into adp_sch_info values(4400, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4400, 'order_no', 516, 7, 20, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4400, 'amt', 613, 4, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(4400, 'rt', 613, 4, 1, -1, -1, 1, -1, 3, null, null);
insert into adp_sch_info values(4400, 'note', 516, 7, 20, -1, -1, 1, -1, 4, null, null);
insert into adp_sch_info values(4401, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4401, 'caption', 516, 7, 20, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4402, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4402, 'item', 516, 7, 20, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4402, 'qty', 613, 4, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(4403, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4403, 'note', 516, 7, 20, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4403, 'wt', 613, 4, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_rel_info values(4400, 'sorder2tag', 5, 'tag', 0, 0, 'tag2sorder', null, 0,
  'sorder2tag', null, null, 0);
insert into adp_sch_rel_info values(4401, 'tag2sorder', 5, 'sorder', 0, 0, 'sorder2tag', null, 0,
  'tag2sorder', null, null, 0);
insert into adp_sch_rel_info values(4400, 'sorder2oline', 1, 'oline', 1, 1, 'oline2sorder', null, 0,
  'sorder2oline', null, null, 0);
insert into adp_sch_rel_info values(4402, 'oline2sorder', 10, 'sorder', 0, 0, 'sorder2oline', null, 0,
  'oline2sorder', null, null, 0);
insert into adp_sch_rel_info values(4402, 'oline2lmemo', 1, 'lmemo', 1, 1, 'lmemo2oline', null, 0,
  'oline2lmemo', null, null, 0);
insert into adp_sch_rel_info values(4403, 'lmemo2oline', 10, 'oline', 0, 0, 'oline2lmemo', null, 0,
  'lmemo2oline', null, null, 0);
create table table_sorder(objid number not null, order_no varchar(20) null, amt double null, rt double null,
  note varchar(20) null);
create unique index idx_sorder_objid on table_sorder(objid);
create table table_tag(objid number not null, caption varchar(20) null);
create unique index idx_tag_objid on table_tag(objid);
create table table_oline(objid number not null, item varchar(20) null, qty double null, oline2sorder number null);
create unique index idx_oline_objid on table_oline(objid);
create table table_lmemo(objid number not null, note varchar(20) null, wt double null, lmemo2oline number null);
create unique index idx_lmemo_objid on table_lmemo(objid);
create table mtm_sorder0_tag0(sorder2tag number null, tag2sorder number null);
)";

// The rows every part starts from: order A-1 with lines 11 and 12, memos
// 111 and 112 of line 11 and 121 of line 12, tags 1 and 2; order C-3
// without children; tag 3 on no order. Doubles of 16 and 17 significant
// digits, the largest double, and 1.714285714 under the Float attribute.
constexpr const char* kStart = R"(
delete from table_sorder; delete from table_oline; delete from table_lmemo; delete from table_tag;
delete from mtm_sorder0_tag0; delete from table_orbisan_events; delete from table_orbisan_archive;
insert into table_sorder values(1, 'A-1', 1.2345678901234567e0, 1.714285714e0, null);
insert into table_sorder values(3, 'C-3', 1.7976931348623157e308, 0.30000000000000004e0, null);
insert into table_oline values(11, 'eleven', 0.30000000000000004e0, 1);
insert into table_oline values(12, 'twelve', 123456789.12345679e0, 1);
insert into table_lmemo values(111, 'm111', 2.718281828459045e0, 11);
insert into table_lmemo values(112, 'm112', 1.7976931348623157e308, 11);
insert into table_lmemo values(121, 'm121', -0.1234567890123456e0, 12);
insert into table_tag values(1, 'urgent');
insert into table_tag values(2, 'paid');
insert into table_tag values(3, 'late');
insert into mtm_sorder0_tag0 values(1, 1);
insert into mtm_sorder0_tag0 values(1, 2);
)";

// Every row of the test's tables, numbers with every digit they hold.
constexpr const char* kRows = R"(
select objid, order_no, amt, rt, coalesce(note, 'NULL') from table_sorder order by objid;
select objid, item, qty, coalesce(oline2sorder, 'NULL') from table_oline order by objid;
select objid, note, wt, coalesce(lmemo2oline, 'NULL') from table_lmemo order by objid;
select objid, caption from table_tag order by objid;
select sorder2tag, tag2sorder from mtm_sorder0_tag0 order by 1, 2;
)";
constexpr const char* kStartRows =
    "1\tA-1\t1.2345678901234567\t1.714285714\tNULL\n"
    "3\tC-3\t1.7976931348623157e308\t0.30000000000000004\tNULL\n"
    "11\televen\t0.30000000000000004\t1\n"
    "12\ttwelve\t123456789.12345679\t1\n"
    "111\tm111\t2.718281828459045\t11\n"
    "112\tm112\t1.7976931348623157e308\t11\n"
    "121\tm121\t-0.1234567890123456\t12\n"
    "1\turgent\n2\tpaid\n3\tlate\n"
    "1\t1\n1\t2\n";

// The order, with the link text of its lines given (LINK) and its child
// attributes.
constexpr const char* kOrder = R"({"name": "Orbisan_Order", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "OrderNo", "type": "String", "flags": ["key"], "appText": "sorder:order_no"},
   {"name": "ObjId", "type": "String", "appText": "sorder:objid::1"},
   {"name": "Amount", "type": "Double", "appText": "sorder:amt::5"},
   {"name": "Ratio", "type": "Float", "appText": "sorder:rt::2"},
   {"name": "Note", "type": "String", "appText": "sorder:note"},
   {"name": "Lines", "type": "Object", "flags": ["multiple"], "childType": "Orbisan_OLine"},
   {"name": "Tags", "type": "Object", "flags": ["multiple"], "childType": "Orbisan_OTag"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
constexpr const char* kLine = R"({"name": "Orbisan_OLine", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "oline:objid:sorder2oline:1:0:..LINK"},
   {"name": "Item", "type": "String", "appText": "oline:item"},
   {"name": "Qty", "type": "Double", "appText": "oline:qty::5"},
   {"name": "Memos", "type": "Object", "flags": ["multiple"], "childType": "Orbisan_LMemo"},
   {"name": "Comment", "type": "String", "appText": ""}]})";
constexpr const char* kMemo = R"({"name": "Orbisan_LMemo", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "lmemo:objid:oline2lmemo:1:0:..ObjId"},
   {"name": "Note", "type": "String", "appText": "lmemo:note"},
   {"name": "Weight", "type": "Double", "appText": "lmemo:wt::5"},
   {"name": "Comment", "type": "String", "appText": ""}]})";
constexpr const char* kTag = R"({"name": "Orbisan_OTag", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "tag:objid:sorder2tag:1:0:..ObjId"},
   {"name": "Caption", "type": "String", "appText": "tag:caption"},
   {"name": "Comment", "type": "String", "appText": ""}]})";

class AgentRoundTripDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentRoundTripDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    db_.sql(kTypes);
    add_object("order.bo.json", kOrder);
    add_object("memo.bo.json", kMemo);
    add_object("tag.bo.json", kTag);
    link_lines_through("ObjId");
    start();
  }

  void start() {
    db_.sql(kStart);
    ASSERT_EQ(rows(), kStartRows) << "the start rows do not print every digit";
  }
  std::string rows() const { return db_.sql(kRows); }

  // The lines' key links them through this attribute of the order.
  void link_lines_through(const std::string& attribute) const {
    std::string line = kLine;
    line.replace(line.find("LINK"), 4, attribute);
    add_object("line.bo.json", line);
  }

  // The object a read handed on, sent back unchanged with the verb Update.
  json send_back(const json& object) {
    EXPECT_TRUE(object.contains("values")) << object.dump();
    return request(object.value("name", ""), "Update", object["values"].dump());
  }

  // The object a poll delivers for an event of order A-1.
  json polled() {
    db_.event(1, 1, "Order:OrderNo=A-1", "Update", "A-1");
    RunResult r = poll();
    std::vector<json> delivered = agent_test::json_lines(r.out);
    EXPECT_EQ(delivered.size(), 1u) << r.out << r.err;
    return delivered.empty() ? json::object() : delivered[0];
  }

  // The child of a container whose ObjId is `id` (a read hands children on
  // in no set order).
  static json& child(json& children, const std::string& id) {
    for (json& c : children)
      if (c["values"].value("ObjId", "") == id) return c["values"];
    ADD_FAILURE() << "no child " << id << " in " << children.dump();
    static json none;
    none = json::object();
    return none;
  }

};

// What a read hands on at one setting of the digits, and what the same
// numbers sent back leave stored: every row as it was.
TEST_F(AgentRoundTripDemo, ANumberSentBackAsItWasReadChangesNoRowAtAnyPrecision) {
  const struct {
    const char* what;
    const char* double_digits;  // null: the default
    const char* float_digits;
    const char* amount_a1;  // A-1's Amount, Ratio and line 12's Qty as read
    const char* ratio_a1;
    const char* qty_12;
    const char* amount_c3;  // C-3's Amount and Ratio as read
    const char* ratio_c3;
  } settings[] = {
      {"default digits", nullptr, nullptr, "1.23456789012346", "1.71429", "123456789.123457",
       "1.79769313486231e+308", "0.3"},
      {"fewer digits", "6", "3", "1.23457", "1.71", "1.23457e+08", "1.79769e+308", "0.3"},
      {"every digit", "17", "9", "1.2345678901234567", "1.71428573", "123456789.12345679",
       "1.7976931348623157e+308", "0.300000012"},
  };
  for (const auto& s : settings) {
    SCOPED_TRACE(s.what);
    if (s.double_digits) {
      db_.set_property("DoublePrecision", s.double_digits);
      db_.set_property("FloatPrecision", s.float_digits);
    }
    start();
    if (HasFatalFailure()) return;

    // Retrieve hands on the order alone: C-3, which has no children.
    json read = request("Orbisan_Order", "Retrieve", R"({"OrderNo": "C-3"})");
    ASSERT_EQ(read["status"], 1) << logs();
    EXPECT_EQ(read["object"]["values"]["Amount"], s.amount_c3);
    EXPECT_EQ(read["object"]["values"]["Ratio"], s.ratio_c3);
    EXPECT_EQ(send_back(read["object"])["status"], 1) << logs();
    EXPECT_EQ(rows(), kStartRows) << "Retrieve";

    // RetrieveAll and the poll hand on A-1 with its lines, their memos and
    // its tags.
    read = request("Orbisan_Order", "RetrieveAll", R"({"OrderNo": "A-1"})");
    ASSERT_EQ(read["status"], 1) << logs();
    json& values = read["object"]["values"];
    EXPECT_EQ(values["Amount"], s.amount_a1);
    EXPECT_EQ(values["Ratio"], s.ratio_a1);
    ASSERT_EQ(values["Lines"].size(), 2u) << read.dump();
    EXPECT_EQ(child(values["Lines"], "12")["Qty"], s.qty_12) << read.dump();
    EXPECT_EQ(child(values["Lines"], "11")["Memos"].size(), 2u) << read.dump();
    EXPECT_EQ(values["Tags"].size(), 2u) << read.dump();
    EXPECT_EQ(send_back(read["object"])["status"], 1) << logs();
    EXPECT_EQ(rows(), kStartRows) << "RetrieveAll";

    json event = polled();
    EXPECT_EQ(event["values"]["Amount"], s.amount_a1) << event.dump();
    EXPECT_EQ(send_back(event)["status"], 1) << logs();
    EXPECT_EQ(rows(), kStartRows) << "poll";
  }
}

// A value that differs from what was read is written as sent, at every
// depth: the order's, a line's and a memo's, the Float over its double
// column, and a number with fewer digits than the read gave.
TEST_F(AgentRoundTripDemo, AChangedNumberIsWrittenAsSent) {
  json read = request("Orbisan_Order", "RetrieveAll", R"({"OrderNo": "A-1"})");
  ASSERT_EQ(read["status"], 1) << logs();
  json values = read["object"]["values"];
  values["Amount"] = "1.2345678901235";
  values["Ratio"] = "2.5";
  child(values["Lines"], "12")["Qty"] = "7";
  child(child(values["Lines"], "11")["Memos"], "111")["Weight"] = "-0.5";
  EXPECT_EQ(request("Orbisan_Order", "Update", values.dump())["status"], 1) << logs();
  std::string expected = kStartRows;
  auto change = [&](const std::string& from, const std::string& to) {
    const size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  change("1\tA-1\t1.2345678901234567\t1.714285714", "1\tA-1\t1.2345678901235\t2.5");
  change("12\ttwelve\t123456789.12345679", "12\ttwelve\t7");
  change("111\tm111\t2.718281828459045", "111\tm111\t-0.5");
  EXPECT_EQ(rows(), expected);
}

// Lines and tags linked through the order's ObjId, a plain attribute of an
// order keyed on its number: by a Create, and by an Update that adds a line
// and lists a tag (the stored ones unlinked first).
TEST_F(AgentRoundTripDemo, ChildrenAreLinkedThroughTheParentsObjId) {
  const std::string links =
      "select s.order_no, l.item, coalesce(m.note, '-') from table_oline l join table_sorder s "
      "on l.oline2sorder = s.objid left join table_lmemo m on m.lmemo2oline = l.objid order by 1, 2, 3;"
      "select s.order_no, t.caption from mtm_sorder0_tag0 x join table_sorder s on x.sorder2tag = s.objid "
      "join table_tag t on x.tag2sorder = t.objid order by 1, 2;"
      "select count(*) from table_oline where oline2sorder is null;";
  json made = request("Orbisan_Order", "Create", R"({"OrderNo": "N-5", "Amount": "2.5",
      "Lines": [{"values": {"Item": "a", "Memos": [{"values": {"Note": "ma"}}]}}, {"values": {"Item": "b"}}],
      "Tags": [{"values": {"ObjId": "3"}}]})");
  EXPECT_EQ(made["status"], 1) << logs();
  EXPECT_FALSE(agent_test::has_log_line(last_.err, "ERROR", "")) << last_.err;
  EXPECT_EQ(db_.sql(links),
            "A-1\televen\tm111\nA-1\televen\tm112\nA-1\ttwelve\tm121\nN-5\ta\tma\nN-5\tb\t-\n"
            "A-1\tpaid\nA-1\turgent\nN-5\tlate\n"
            "0\n");
  // Read back through the ObjId the read fills.
  json read = request("Orbisan_Order", "RetrieveAll", R"({"OrderNo": "N-5"})");
  ASSERT_EQ(read["status"], 1) << logs();
  EXPECT_EQ(read["object"]["values"]["Lines"].size(), 2u) << read.dump();
  EXPECT_EQ(read["object"]["values"]["Tags"].size(), 1u) << read.dump();

  start();
  json updated = request("Orbisan_Order", "Update", R"({"OrderNo": "A-1",
      "Lines": [{"values": {"ObjId": "11"}}, {"verb": "Create", "values": {"Item": "new"}}],
      "Tags": [{"values": {"ObjId": "3"}}]})");
  EXPECT_EQ(updated["status"], 1) << logs();
  EXPECT_FALSE(agent_test::has_log_line(last_.err, "ERROR", "")) << last_.err;
  EXPECT_EQ(db_.sql(links),
            "A-1\televen\t-\nA-1\tnew\t-\n"
            "A-1\tlate\n"
            "1\n");
  EXPECT_EQ(db_.sql("select objid from table_oline where oline2sorder is null;"), "12\n");
}

// A line linked through an order attribute that stands for no object (a
// text field of the order, with or without a value): the request is refused
// with a line naming the line, the attribute and the order, and no row
// changes.
TEST_F(AgentRoundTripDemo, ALinkThroughAnAttributeWithoutObjectRefusesTheRequest) {
  link_lines_through("Note");
  const struct {
    const char* what;
    const char* verb;
    const char* values;
  } cases[] = {
      {"a Create", "Create", R"({"OrderNo": "R-9", "Lines": [{"values": {"Item": "a"}}]})"},
      {"a Create, the attribute given", "Create",
       R"({"OrderNo": "R-9", "Note": "x", "Lines": [{"values": {"Item": "a"}}]})"},
      {"an Update adding a line", "Update",
       R"({"OrderNo": "A-1", "Lines": [{"verb": "Create", "values": {"Item": "new"}}]})"},
      {"an Update listing a line", "Update", R"({"OrderNo": "A-1", "Lines": [{"values": {"ObjId": "12"}}]})"},
  };
  const std::string refusal =
      "22136: Orbisan_OLine (attribute ObjId) cannot be linked by relation sorder2oline: attribute Note of "
      "Orbisan_Order has no object to link it to";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    if (HasFatalFailure()) return;
    json answer = request("Orbisan_Order", c.verb, c.values);
    EXPECT_EQ(answer["status"], -1) << answer.dump();
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", refusal)) << refusal << "\n" << last_.err;
    EXPECT_EQ(rows(), kStartRows);
  }
}

// A type of one's own with a text column of every kind (4490, its view for
// searches by content 4491), keyed on the text k; rows 1 and 3 hold '' in
// every other text column (as another program writes it), row 2 NULL.
constexpr const char* kTextTypes = R"(
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4490, 2, 'etext', 'Texts of every kind', 'Texts', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4491, 4, 'etextv', 'Texts of every kind, searched by content', 'Texts', null);
insert into adp_tbl_oid(type_id, obj_num) values(4490, 100);
create table table_etext(objid number not null, k varchar(20) null, c char(10) null, v varchar(20) null,
  nc nchar(10) null, nv nvarchar(20) null, note varchar(20) null);
create unique index idx_etext_objid on table_etext(objid);
create view table_etextv as select objid, k, c, v, nc, nv, note from table_etext;
insert into table_etext values(1, 'one', '', '', '', '', 'n1');
insert into table_etext values(2, 'two', null, null, null, null, 'n2');
insert into table_etext values(3, 'three', '', '', '', '', 'n3');
)";

// Each field of the type: its name, schema row after the name, attribute.
constexpr struct {
  const char* column;
  const char* schema;
  const char* attribute;
} kTextFields[] = {{"objid", "512, 0, 1, -1, -1", "ObjId"}, {"k", "516, 7, 20, -1, -1", "K"},
                   {"c", "516, 6, 10, -1, -1", "C"},       {"v", "516, 7, 20, -1, -1", "V"},
                   {"nc", "516, 6, 10, -1, -1", "NC"},     {"nv", "516, 7, 20, -1, -1", "NV"},
                   {"note", "516, 7, 20, -1, -1", "Note"}};

// The schema rows of the type and its view, and two definitions: keyed on
// the text K (searched by content through the view), and on the ObjId.
std::string text_schema() {
  std::string sql = kTextTypes;
  for (size_t i = 0; i < std::size(kTextFields); ++i) {
    const std::string f = kTextFields[i].column, at = std::to_string(i), gen = i == 0 ? "3" : "-1";
    sql += "insert into adp_sch_info values(4490, '" + f + "', " + kTextFields[i].schema + ", 1, " + gen + ", " + at +
           ", null, null);\ninsert into adp_sch_info values(4491, '" + f + "', " + kTextFields[i].schema + ", 4, -1, " + at +
           ", null, null);\ninsert into adp_view_field_info values(4491, " + at + ", 4490, " + at +
           ", 'n', null, 0);\n";
  }
  return sql;
}

std::string text_definition(bool by_key) {
  std::string attributes;
  for (size_t n = 0; n < std::size(kTextFields); ++n) {
    // The key first: K, or the ObjId.
    const size_t i = by_key ? (n == 0 ? 1 : n == 1 ? 0 : n) : n;
    const std::string f = kTextFields[i].column, code = i == 0 ? "::1" : "";
    attributes += std::string(n ? ",\n" : "") + R"(   {"name": ")" + kTextFields[i].attribute +
                  R"(", "type": "String")" + (n == 0 ? R"(, "flags": ["key"])" : "") + R"(, "appText": ")" +
                  (by_key ? "RBC=etextv:" + f + "|" : "") + "etext:" + f + code + R"("})";
  }
  return std::string(R"({"name": ")") + (by_key ? "Orbisan_EText" : "Orbisan_ETextId") + R"(", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "")" +
         (by_key ? R"(, "RetrieveByContent": "SubsequentRetrieve=True")" : "") + "},\n \"attributes\": [\n" +
         attributes + R"(,
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
}

class AgentEmptyTextDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentEmptyTextDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    db_.sql(text_schema());
    add_object("etext.bo.json", text_definition(true));
    add_object("etextid.bo.json", text_definition(false));
  }

  // Every row, each text bracketed and NULL printed NULL (MariaDB's Oracle
  // mode concatenates NULL as '': it is told apart before).
  std::string rows() const {
    std::string select = "select objid";
    for (const auto& f : kTextFields)
      if (std::string(f.column) != "objid")
        select += std::string(", case when ") + f.column + " is null then 'NULL' else concat('[', " + f.column +
                  ", ']') end";
    return db_.sql(select + " from table_etext order by objid;");
  }
};

// Empty texts in char, varchar, nchar and nvarchar columns (and NULLs)
// read by the ObjId, by the text key and by content, sent back unchanged
// or with the note edited: every text stays as stored, '' as '' and NULL
// as NULL. A blank alone created into the char column stores '', whose
// read sent back keeps it too.
TEST_F(AgentEmptyTextDemo, AnEmptyTextSentBackStaysEmpty) {
  const std::string start = rows();
  ASSERT_EQ(start,
            "1\t[one]\t[]\t[]\t[]\t[]\t[n1]\n2\t[two]\tNULL\tNULL\tNULL\tNULL\t[n2]\n"
            "3\t[three]\t[]\t[]\t[]\t[]\t[n3]\n");
  const struct {
    const char* name;
    const char* verb;
    const char* values;
    const char* note;  // the note sent back; null: the read unchanged
  } kReads[] = {
      {"Orbisan_ETextId", "Retrieve", R"({"ObjId": "1"})", nullptr},
      {"Orbisan_EText", "Retrieve", R"({"K": "three"})", "n3e"},
      {"Orbisan_EText", "RetrieveByContent", R"({"Note": "n2"})", "n2e"},
      {"Orbisan_EText", "Retrieve", R"({"K": "one"})", nullptr},
  };
  std::string expected = start;
  for (const auto& r : kReads) {
    SCOPED_TRACE(std::string(r.verb) + " " + r.values);
    json read = request(r.name, r.verb, r.values);
    ASSERT_EQ(read["status"], 1) << logs();
    json values = read["object"]["values"];
    EXPECT_EQ(values.value("C", "(none)") + values.value("V", "(none)") + values.value("NC", "(none)") +
                  values.value("NV", "(none)"),
              "");
    if (r.note) {
      const std::string old = "[" + values.value("Note", "") + "]";
      expected.replace(expected.find(old), old.size(), std::string("[") + r.note + "]");
      values["Note"] = r.note;
    }
    EXPECT_EQ(request(r.name, "Update", values.dump())["status"], 1) << logs();
    EXPECT_EQ(rows(), expected) << "the read sent back: " << values.dump() << "\n" << logs();
  }

  json made = request("Orbisan_ETextId", "Create", R"({"K": "four", "C": " ", "Note": "n4"})");
  ASSERT_EQ(made["status"], 1) << logs();
  const std::string id = made["object"]["values"].value("ObjId", "");
  expected += id + "\t[four]\t[]\tNULL\tNULL\tNULL\t[n4]\n";
  EXPECT_EQ(rows(), expected) << "the Create of a blank code\n" << logs();
  json read = request("Orbisan_ETextId", "Retrieve", json{{"ObjId", id}}.dump());
  ASSERT_EQ(read["status"], 1) << logs();
  EXPECT_EQ(request("Orbisan_ETextId", "Update", read["object"]["values"].dump())["status"], 1) << logs();
  EXPECT_EQ(rows(), expected) << "the read of the Create sent back\n" << logs();
}

}  // namespace
