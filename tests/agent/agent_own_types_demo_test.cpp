// Types of one's own on the demo CRM database, declared as
// tools/agent/own_database.md shows (its many-to-many example loaded as the
// page gives it) and grown by the test: purchases with lines and the lines'
// memos, one to many, and float fields. Through the agent and the real
// connector, checked with plain SQL: labels linked and unlinked many to many
// through the link table the page names; a line sent without a key and one
// sent with its key unlink the stored line's own memos alike; a Float or
// Double field sent as null stores 0; a value a float cannot hold, stored
// in a double field, is refused for the Float attribute reading it, in a
// Retrieve and in the poll; in a float field it is refused when sent, and
// one stored there fails the read of its row naming the value. The page's
// float and decimal fields, declared as it shows, hold what it says. A float
// and a double field whose schema rows give the decimal column kind are
// written and read as float and double fields of their own kinds are.
#include <gtest/gtest.h>

#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "agent_locale_demo.h"

using agent_test::LogLine;
using agent_test::RunResult;
using nlohmann::json;

namespace {

// The fenced block after `marker` in the page: the example as written.
std::string page_block(const std::string& page, const std::string& marker) {
  std::istringstream in(page);
  std::string line, block;
  bool marked = false, inside = false;
  while (std::getline(in, line)) {
    if (!marked) {
      marked = line == marker;
    } else if (!inside) {
      inside = line.rfind("```", 0) == 0;
    } else if (line == "```") {
      return block;
    } else {
      block += line + "\n";
    }
  }
  return std::string();
}

// The test's own fields and types on top of the page's: float fields of the
// purchase (double fields on a number and on a double column, a float
// field), lines of a purchase and memos of a line, one to many.
constexpr const char* kOwnTypes = R"(
insert into adp_sch_info values(4300, 'dn', 613, 4, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(4300, 'dd', 613, 4, 1, -1, -1, 1, -1, 3, null, null);
insert into adp_sch_info values(4300, 'fn', 514, 3, 1, -1, -1, 1, -1, 4, null, null);
alter table table_purchase add dn number null;
alter table table_purchase add dd double null;
alter table table_purchase add fn number null;
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4302, 2, 'line', 'A line of a purchase', 'Buying', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4303, 2, 'memo', 'A memo of a line', 'Buying', null);
insert into adp_tbl_oid(type_id, obj_num) values(4302, 100);
insert into adp_tbl_oid(type_id, obj_num) values(4303, 200);
insert into adp_sch_info values(4302, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4302, 'item', 516, 7, 40, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4303, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4303, 'note', 516, 7, 40, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_rel_info values(4300, 'purchase2line', 1, 'line', 1, 1, 'line2purchase', null, 0,
  'purchase2line', null, null, 0);
insert into adp_sch_rel_info values(4302, 'line2purchase', 10, 'purchase', 0, 0, 'purchase2line', null, 0,
  'line2purchase', null, null, 0);
insert into adp_sch_rel_info values(4302, 'line2memo', 1, 'memo', 1, 1, 'memo2line', null, 0,
  'line2memo', null, null, 0);
insert into adp_sch_rel_info values(4303, 'memo2line', 10, 'line', 0, 0, 'line2memo', null, 0,
  'memo2line', null, null, 0);
create table table_line(objid number not null, item varchar(40) null, line2purchase number null);
create unique index idx_line_objid on table_line(objid);
create table table_memo(objid number not null, note varchar(40) null, memo2line number null);
create unique index idx_memo_objid on table_memo(objid);
)";

// The rows every part starts from: purchase 1 with line 11 and its memos
// 111 and 112, and labels 1 and 2 on no purchase.
constexpr const char* kStart = R"(
delete from table_purchase; delete from table_line; delete from table_memo;
delete from table_label; delete from mtm_purchase0_label0;
delete from table_orbisan_events; delete from table_orbisan_archive;
insert into table_purchase values(1, 'first', 0, 0, 0);
insert into table_line values(11, 'eleven', 1);
insert into table_memo values(111, 'm111', 11);
insert into table_memo values(112, 'm112', 11);
insert into table_label values(1, 'urgent');
insert into table_label values(2, 'paid');
)";

// The page's purchase with the test's attributes added.
constexpr const char* kFloatAttributes = R"(
   {"name": "DN", "type": "Float", "appText": "purchase:dn::2"},
   {"name": "DD", "type": "Float", "appText": "purchase:dd::2"},
   {"name": "FN", "type": "Float", "appText": "purchase:fn::2"},
   {"name": "DX", "type": "Double", "appText": "purchase:dd::5"},
   {"name": "Lines", "type": "Object", "flags": ["multiple"], "childType": "Orbisan_Line"},)";
constexpr const char* kLine = R"({"name": "Orbisan_Line", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "line:objid:purchase2line:1:0:..ObjId"},
   {"name": "Item", "type": "String", "appText": "line:item"},
   {"name": "Memos", "type": "Object", "flags": ["multiple"], "childType": "Orbisan_Memo"},
   {"name": "Comment", "type": "String", "appText": ""}]})";
constexpr const char* kMemo = R"({"name": "Orbisan_Memo", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "memo:objid:line2memo:1:0:..ObjId"},
   {"name": "Note", "type": "String", "appText": "memo:note"},
   {"name": "Comment", "type": "String", "appText": ""}]})";

class AgentOwnTypesDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentOwnTypesDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    const std::string page = agent_test::slurp(agent_test::source_dir() + "/tools/agent/own_database.md");
    const std::string sql = page_block(page, "<!-- sql: many-to-many -->");
    purchase_ = page_block(page, "<!-- definition: purchase.bo.json -->");
    const std::string label = page_block(page, "<!-- definition: label.bo.json -->");
    ASSERT_FALSE(sql.empty() || purchase_.empty() || label.empty()) << "the page's example is not found";
    db_.sql(sql);
    db_.sql(kOwnTypes);
    db_.sql(kStart);
    add_object("label.bo.json", label);
    add_object("line.bo.json", kLine);
    add_object("memo.bo.json", kMemo);
    use_purchase(false);
  }

  // The page's purchase, or that purchase with the test's float attributes
  // and lines.
  void use_purchase(bool own) {
    std::string definition = purchase_;
    const std::string labels = R"(   {"name": "Labels")";
    const size_t at = definition.find(labels);
    ASSERT_NE(at, std::string::npos) << definition;
    if (own) definition.insert(at, std::string(kFloatAttributes).substr(1) + "\n");
    add_object("purchase.bo.json", definition);
  }

  void many_to_many();
  void children_of_a_child();
  void nulls();
  void floats();
  void number_fields();
  void decimal_kind_numbers();

  // The log's lines of this level.
  static std::vector<std::string> lines_at(const std::string& err, const std::string& level) {
    std::vector<std::string> out;
    for (const LogLine& l : agent_test::log_lines(err))
      if (l.level == level) out.push_back(l.text);
    return out;
  }
  static bool has_line(const std::string& err, const std::string& level, const std::string& part) {
    return agent_test::has_log_line(err, level, part);
  }

  std::string purchase_;
};

// Labels linked to a purchase through the page's link table, one unlinked
// by an Update that no longer lists it, and read back by a RetrieveAll.
void AgentOwnTypesDemo::many_to_many() {
  const std::string links = "select purchase2label, label2purchase from mtm_purchase0_label0 order by 1, 2;";
  json answer = request("Orbisan_Purchase", "Update",
                        R"({"ObjId": "1", "Labels": [{"values": {"ObjId": "1"}}, {"values": {"ObjId": "2"}}]})");
  EXPECT_EQ(answer["status"], 1) << logs();
  EXPECT_EQ(db_.sql(links), "1\t1\n1\t2\n");
  answer = request("Orbisan_Purchase", "Update", R"({"ObjId": "1", "Labels": [{"values": {"ObjId": "2"}}]})");
  EXPECT_EQ(answer["status"], 1) << logs();
  EXPECT_EQ(db_.sql(links), "1\t2\n");
  answer = request("Orbisan_Purchase", "RetrieveAll", R"({"ObjId": "1"})");
  ASSERT_EQ(answer["status"], 1) << logs();
  const json& labels = answer["object"]["values"]["Labels"];
  ASSERT_TRUE(labels.is_array() && labels.size() == 1) << answer.dump();
  EXPECT_EQ(labels[0]["values"]["ObjId"], "2");
  EXPECT_EQ(labels[0]["values"]["Caption"], "paid");
}

// A line sent without a key is matched to line 11 and overwrites it; the
// line's own stored memos lose their links as when the line is sent with
// its key, and a memo it lists is linked again.
void AgentOwnTypesDemo::children_of_a_child() {
  const struct {
    const char* what;
    const char* line;  // the line's values as sent
    const char* memos;  // the memo rows after
  } cases[] = {
      {"with its key", R"({"ObjId": "11", "Item": "sent"})", "111\tm111\tNULL\n112\tm112\tNULL\n"},
      {"without a key", R"({"Item": "sent"})", "111\tm111\tNULL\n112\tm112\tNULL\n"},
      {"with its key and a memo", R"({"ObjId": "11", "Item": "sent", "Memos": [{"values": {"ObjId": "112"}}]})",
       "111\tm111\tNULL\n112\tm112\t11\n"},
      {"without a key, with a memo", R"({"Item": "sent", "Memos": [{"values": {"ObjId": "112"}}]})",
       "111\tm111\tNULL\n112\tm112\t11\n"},
      {"without a key, with a memo without a key", R"({"Item": "sent", "Memos": [{"values": {"Note": "n"}}]})",
       "111\tn\t11\n112\tm112\tNULL\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db_.sql(kStart);
    json answer = request("Orbisan_Purchase", "Update",
                          std::string(R"({"ObjId": "1", "Lines": [{"values": )") + c.line + "}]}");
    EXPECT_EQ(answer["status"], 1) << logs();
    EXPECT_EQ(lines_at(last_.err, "ERROR"), std::vector<std::string>{}) << last_.err;
    EXPECT_EQ(answer["object"]["values"]["Lines"][0]["values"]["ObjId"], "11") << answer.dump();
    EXPECT_EQ(db_.sql("select objid, item, line2purchase from table_line order by objid;"), "11\tsent\t1\n");
    EXPECT_EQ(db_.sql("select objid, note, memo2line from table_memo order by objid;"), c.memos);
  }
}

// A plain Float or Double field sent as null stores 0, as an Integer does;
// a text field sent as null stores NULL.
void AgentOwnTypesDemo::nulls() {
  db_.sql("update table_purchase set dn = 2.5, dd = 2.5, fn = 2.5 where objid = 1;");
  json answer = request("Orbisan_Purchase", "Update",
                        R"({"ObjId": "1", "Title": null, "DN": null, "FN": null, "DX": null})");
  EXPECT_EQ(answer["status"], 1) << logs();
  EXPECT_EQ(db_.sql("select coalesce(title, 'NULL'), coalesce(dn, 'NULL'), coalesce(dd, 'NULL'), "
                    "coalesce(fn, 'NULL') from table_purchase where objid = 1;"),
            "NULL\t0\t0\t0\n");
}

// Values a float cannot hold, stored in the double fields dn (a number
// column) and dd (a double column): a Retrieve answers -1 naming the Float
// attribute, its field and the value read, and the poll archives the
// event Error with the same line; what a float holds is read with
// FloatPrecision digits. In the float field fn the value fails the read of
// its row, naming the value and the field, never read as 0.
void AgentOwnTypesDemo::floats() {
  struct float_case {
    int objid;
    const char* column;
    const char* stored;
    const char* attribute;
    const char* named;  // the value the refusal names; null when delivered
    const char* read;   // when delivered
  };
  const float_case cases[] = {
      {21, "dn", "1e39", "DN", "1e+39", nullptr},
      {22, "dn", "1.7976931348623157e308", "DN", "1.79769313486231e+308", nullptr},
      {23, "dn", "1e-50", "DN", "1e-50", nullptr},
      {24, "dd", "1e39", "DD", "1e+39", nullptr},
      {25, "dd", "1.7976931348623157e308", "DD", "1.79769313486231e+308", nullptr},
      {26, "dd", "-1e-50", "DD", "-1e-50", nullptr},
      {27, "dn", "3.14159265358979", "DN", nullptr, "3.14159"},
      {28, "dd", "3.4028235e38", "DD", nullptr, "3.40282e+38"},
  };
  std::string sql;
  for (const float_case& c : cases) {
    const std::string id = std::to_string(c.objid);
    sql += "insert into table_purchase values(" + id + ", 'p', 0, 0, 0);\n";
    sql += std::string("update table_purchase set ") + c.column + " = " + c.stored + " where objid = " + id + ";\n";
  }
  db_.sql(sql);
  auto refusal = [](const float_case& c) {
    return std::string("22037: attribute ") + c.attribute + " of Orbisan_Purchase: the value \"" + c.named +
           "\" read from field " + c.column + " is out of range";
  };
  for (const float_case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.stored);
    json read = request("Orbisan_Purchase", "Retrieve", json{{"ObjId", std::to_string(c.objid)}}.dump());
    if (c.named == nullptr) {
      ASSERT_EQ(read["status"], 1) << logs();
      EXPECT_EQ(read["object"]["values"][c.attribute], c.read);
      continue;
    }
    EXPECT_EQ(read["status"], -1) << read.dump();
    EXPECT_TRUE(has_line(last_.err, "ERROR", refusal(c))) << refusal(c) << "\n" << last_.err;
    EXPECT_FALSE(read["object"]["values"].contains(c.attribute)) << read.dump();
    EXPECT_EQ(last_.err.find("Database Error"), std::string::npos) << last_.err;
  }

  // The same rows as events: each refused value sets its event Error with
  // its line, the others are delivered.
  for (const float_case& c : cases) {
    const std::string id = std::to_string(c.objid);
    db_.event(c.objid, 1, "Purchase:ObjId=" + id, "Update", id);
  }
  RunResult polled = poll();
  std::vector<json> delivered = agent_test::json_lines(polled.out);
  ASSERT_EQ(delivered.size(), 2u) << polled.out << polled.err;
  EXPECT_EQ(delivered[0]["values"]["DN"], "3.14159");
  EXPECT_EQ(delivered[1]["values"]["DD"], "3.40282e+38");
  std::string archived;
  for (const float_case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.stored);
    archived += std::to_string(c.objid) + (c.named ? "\tError\n" : "\tSuccess\n");
    if (c.named) {
      EXPECT_TRUE(has_line(polled.err, "ERROR", refusal(c))) << refusal(c) << "\n" << polled.err;
    }
  }
  EXPECT_EQ(db_.sql("select event_id, event_status from table_orbisan_archive order by event_id;"), archived);

  // The float field: such a value sent is refused and nothing written; one
  // stored fails the read of its row, naming the value and the field.
  for (const char* stored : {"1e39", "1e-50"}) {
    SCOPED_TRACE(stored);
    db_.sql("update table_purchase set fn = 2.5 where objid = 1;");
    json written = request("Orbisan_Purchase", "Update", json{{"ObjId", "1"}, {"FN", stored}}.dump());
    EXPECT_EQ(written["status"], -1) << written.dump();
    const std::string sent = std::string("22036: attribute FN of Orbisan_Purchase: the value \"") + stored +
                             "\" is out of range for field fn";
    EXPECT_TRUE(has_line(last_.err, "ERROR", sent)) << sent << "\n" << last_.err;
    EXPECT_EQ(db_.sql("select fn from table_purchase where objid = 1;"), "2.5\n");
    db_.sql(std::string("update table_purchase set fn = ") + stored + " where objid = 1;");
    json read = request("Orbisan_Purchase", "Retrieve", R"({"ObjId": "1"})");
    EXPECT_EQ(read["status"], -1) << read.dump();
    const std::string named = std::string("value does not fit a float: ") + stored + " (field fn of table_purchase)";
    EXPECT_TRUE(has_line(last_.err, "ERROR", named)) << named << "\n" << last_.err;
    EXPECT_FALSE(read["object"]["values"].contains("FN")) << read.dump();
  }
}

// The page's parcel, declared by its own SQL and definition: a float weight
// and a decimal price written, stored and read back as the page says, and a
// price with more digits than its column holds refused.
void AgentOwnTypesDemo::number_fields() {
  const std::string page = agent_test::slurp(agent_test::source_dir() + "/tools/agent/own_database.md");
  const std::string sql = page_block(page, "<!-- sql: number-fields -->");
  const std::string parcel = page_block(page, "<!-- definition: parcel.bo.json -->");
  ASSERT_FALSE(sql.empty() || parcel.empty()) << "the page's parcel is not found";
  db_.sql(sql);
  add_object("parcel.bo.json", parcel);
  const std::string rows = "select objid, weight, price, weight = 0.1 from table_parcel order by objid;";
  json answer = request("Orbisan_Parcel", "Create", R"({"Weight": "2.5", "Price": "19.999"})");
  ASSERT_EQ(answer["status"], 1) << logs();
  EXPECT_EQ(db_.sql(rows), "1\t2.5\t20.00\t0\n");
  answer = request("Orbisan_Parcel", "Retrieve", R"({"ObjId": "1"})");
  ASSERT_EQ(answer["status"], 1) << logs();
  EXPECT_EQ(answer["object"]["values"], json::parse(R"({"ObjId": "1", "Weight": "2.5", "Price": "20.00"})"));
  answer = request("Orbisan_Parcel", "Create", R"({"Weight": "0.1", "Price": "1"})");
  EXPECT_EQ(answer["status"], 1) << logs();
  EXPECT_EQ(db_.sql(rows), "1\t2.5\t20.00\t0\n2\t0.1\t1.00\t1\n");
  answer = request("Orbisan_Parcel", "Create", R"({"Weight": "1", "Price": "12345678901.5"})");
  EXPECT_EQ(answer["status"], -1) << answer.dump();
  EXPECT_TRUE(has_line(last_.err, "ERROR",
                       "22035: field price could not be written (status 0x700027): the value \"12345678901.5\""))
      << last_.err;
  EXPECT_EQ(db_.sql(rows), "1\t2.5\t20.00\t0\n2\t0.1\t1.00\t1\n");
}

// The gauge's number fields, each read by an attribute of its name in
// capitals: float fields (type 514) and double fields (613) whose schema
// rows give the decimal column kind (11, as a number(p,s) decimal field's
// does), the other's kind (4, 3) and the whole-number kind (0), beside a
// float and a double field of their own kinds (3 and 4).
struct gauge_field {
  const char* name;
  const char* declared;  // type, column kind, size, digits, after the point
  const char* column;
  bool is_float;
};
constexpr gauge_field kGaugeNumbers[] = {
    {"fw", "514, 11, 1, 12, 2", "number(12,2)", true}, {"dw", "613, 11, 1, -1, -1", "number", false},
    {"fr", "514, 3, 1, -1, -1", "number", true},       {"dr", "613, 4, 1, -1, -1", "number", false},
    {"fd", "514, 4, 1, -1, -1", "number", true},       {"df", "613, 3, 1, -1, -1", "number", false},
    {"fz", "514, 0, 1, -1, -1", "number", true},       {"dz", "613, 0, 1, -1, -1", "number", false}};

std::string upper(std::string name) {
  for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// Gauges (type 4320, searched by content through the view 4321): the key
// objid, a text field label and kGaugeNumbers.
std::string gauge_types() {
  std::vector<gauge_field> fields = {{"objid", "512, 0, 1, -1, -1", "number not null", false},
                                     {"label", "516, 7, 20, -1, -1", "varchar(20)", false}};
  fields.insert(fields.end(), std::begin(kGaugeNumbers), std::end(kGaugeNumbers));
  std::string sql = R"(
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4320, 2, 'gauge', 'A gauge', 'Testing', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4321, 4, 'gaugev', 'Gauges searched by content', 'Testing', null);
insert into adp_tbl_oid(type_id, obj_num) values(4320, 0);
)";
  std::string columns, names;
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string at = std::to_string(i), name = fields[i].name, declared = fields[i].declared;
    const std::string flags = i == 0 ? ", 1, 3, " : ", 1, -1, ", view_flags = i == 0 ? flags : ", 4, -1, ";
    sql += "insert into adp_sch_info values(4320, '" + name + "', " + declared + flags + at + ", null, null);\n";
    sql += "insert into adp_sch_info values(4321, '" + name + "', " + declared + view_flags + at + ", null, null);\n";
    sql += "insert into adp_view_field_info values(4321, " + at + ", 4320, " + at + ", 'g', null, 0);\n";
    columns += (i == 0 ? "" : ", ") + name + " " + fields[i].column;
    names += (i == 0 ? "" : ", ") + name;
  }
  return sql + "create table table_gauge(" + columns + ");\n" +
         "create unique index idx_gauge_objid on table_gauge(objid);\n" + "create view table_gaugev as select " +
         names + " from table_gauge;\n";
}

// The gauge's definition: every field searched by content through the view.
std::string gauge_object() {
  std::string attributes;
  for (const gauge_field& f : kGaugeNumbers) {
    attributes += std::string(R"(   {"name": ")") + upper(f.name) + R"(", "type": ")" +
                  (f.is_float ? "Float" : "Double") + R"(", "appText": "RBC=gaugev:)" + f.name + "|gauge:" + f.name +
                  (f.is_float ? "::2" : "::5") + "\"},\n";
  }
  return R"({"name": "Orbisan_Gauge", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveByContent": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "RBC=gaugev:objid|gauge:objid::1"},
   {"name": "Label", "type": "String", "appText": "RBC=gaugev:label|gauge:label"},
)" + attributes + R"(   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
}

// The gauge's float and double fields over the decimal column kind (and the
// other number kinds): a Create and an Update write the numbers sent as the
// fields of their own kinds beside them do (the whole table compared by
// SQL), and a Retrieve, a RetrieveByContent (by the label and by the float)
// and an event read them back as those fields do, changing no row.
void AgentOwnTypesDemo::decimal_kind_numbers() {
  db_.sql(gauge_types());
  add_object("gauge.bo.json", gauge_object());
  std::string table = "select objid, label";
  for (const gauge_field& f : kGaugeNumbers) table += std::string(", ") + f.name;
  table += " from table_gauge order by objid;";
  const struct {
    const char* verb;
    const char* float_sent;
    const char* double_sent;
    const char* fw_stored;  // in fw's number(12,2); the other columns hold the number sent
  } writes[] = {{"Create", "2.5", "0.1", "2.50"}, {"Update", "-7.25", "1234.5678", "-7.25"}};
  for (const auto& w : writes) {
    SCOPED_TRACE(std::string(w.verb) + " of " + w.float_sent + " and " + w.double_sent);
    json sent{{"Label", "g"}};
    std::string after = "1\tg";
    for (const gauge_field& f : kGaugeNumbers) {
      sent[upper(f.name)] = f.is_float ? w.float_sent : w.double_sent;
      const char* stored = f.name == std::string("fw") ? w.fw_stored : f.is_float ? w.float_sent : w.double_sent;
      after += std::string("\t") + stored;
    }
    after += "\n";
    json read_back = sent;
    read_back["ObjId"] = "1";
    if (std::string(w.verb) == "Update") sent["ObjId"] = "1";
    json answer = request("Orbisan_Gauge", w.verb, sent.dump());
    EXPECT_EQ(answer["status"], 1) << logs();
    EXPECT_EQ(db_.sql(table), after) << logs();
    const struct {
      const char* verb;
      json sent;
    } reads[] = {{"Retrieve", {{"ObjId", "1"}}},
                 {"RetrieveByContent", {{"Label", "g"}}},
                 {"RetrieveByContent", {{"FW", w.float_sent}}}};
    for (const auto& r : reads) {
      SCOPED_TRACE(std::string(r.verb) + " by " + r.sent.dump());
      json read = request("Orbisan_Gauge", r.verb, r.sent.dump());
      EXPECT_EQ(read["status"], 1) << logs();
      json values = read.value("object", json::object()).value("values", json::object());
      values.erase("ObjectEventId");
      EXPECT_EQ(values, read_back) << logs();
      EXPECT_EQ(db_.sql(table), after) << logs();
    }
    // The same object as an event: delivered with the same numbers.
    db_.sql("delete from table_orbisan_events; delete from table_orbisan_archive;");
    db_.event(41, 1, "Gauge:ObjId=1", "Update", "1");
    RunResult polled = poll();
    std::vector<json> delivered = agent_test::json_lines(polled.out);
    ASSERT_EQ(delivered.size(), 1u) << polled.out << polled.err;
    json values = delivered[0].value("values", json::object());
    values.erase("ObjectEventId");
    EXPECT_EQ(values, read_back) << polled.err;
    EXPECT_EQ(db_.sql("select event_id, event_status from table_orbisan_archive;"), "41\tSuccess\n") << polled.err;
    EXPECT_EQ(db_.sql(table), after) << polled.err;
  }
}

// The page's many-to-many example and the test's types, in one case on one
// demo server: each part starts from the same rows.
TEST_F(AgentOwnTypesDemo, DeclaredAsThePageSaysTheyLinkReadAndRefuseAsTheReferenceSays) {
  many_to_many();
  use_purchase(true);
  db_.sql(kStart);
  children_of_a_child();
  db_.sql(kStart);
  nulls();
  db_.sql(kStart);
  floats();
  number_fields();
  decimal_kind_numbers();
}

}  // namespace
