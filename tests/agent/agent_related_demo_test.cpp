// Children whose related rows are missing or whose keys are no whole
// numbers, through the agent and the real connector on the demo CRM
// database, checked with plain SQL: each child gets its own related row's
// values or none, never another child's, and the Update a broker sends back
// writes no value onto another row; a child whose key has a fraction fails
// the read naming the value, its field and its table, and no row changes.
// The broker's round trip of every shape of object (several children, one
// child, a site's addresses, grandchildren on a database of three levels,
// NULLs and every value type, a polled object): sent back unchanged it
// changes no row; a changed field is written and every link is kept; an
// app verb set empty or "null" counts as none.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <map>
#include <string>
#include <vector>

#include "agent_locale_demo.h"

using agent_test::LogLine;
using nlohmann::json;

namespace {

// The contact with its roles as several children, each with its site.
constexpr const char* kContact = R"({"name": "Orbisan_Contact", "appText": "",
 "verbs": {"Update": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "contact:objid::1"},
   {"name": "FirstName", "type": "String", "appText": "contact:first_name"},
   {"name": "LastName", "type": "String", "appText": "contact:last_name"},
   {"name": "Orbisan_Contact_Role", "type": "Object", "flags": ["multiple"], "childType": "Orbisan_Contact_Role"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
constexpr const char* kRole = R"({"name": "Orbisan_Contact_Role", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"],
    "appText": "contact_role:objid:contact2contact_role:1:0:..ObjId"},
   {"name": "SiteObjId", "type": "String", "flags": ["foreignKey"],
    "appText": "site:objid:contact_role2site:1:1:ObjId"},
   {"name": "RoleName", "type": "String", "appText": "contact_role:role_name"}]})";

// A database of three levels: projects, their tasks and the tasks' steps; a
// step has a field of every value type (text, whole number, double, float,
// decimal, date, long text).
constexpr const char* kProjectSchema = R"(
set names utf8mb4;
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4300, 2, 'project', 'A project', 'Work', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4301, 2, 'task', 'A task of a project', 'Work', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4302, 2, 'step', 'A step of a task', 'Work', null);
insert into adp_tbl_oid(type_id, obj_num) values(4300, 100);
insert into adp_tbl_oid(type_id, obj_num) values(4301, 100);
insert into adp_tbl_oid(type_id, obj_num) values(4302, 100);
insert into adp_sch_info values(4300, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4300, 'name', 516, 7, 40, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4301, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4301, 'title', 516, 7, 40, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4302, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4302, 'label', 516, 7, 40, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4302, 'done', 512, 0, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(4302, 'hours', 613, 4, 1, -1, -1, 1, -1, 3, null, null);
insert into adp_sch_info values(4302, 'share', 514, 3, 1, -1, -1, 1, -1, 4, null, null);
insert into adp_sch_info values(4302, 'cost', 766, 11, 1, 9, 2, 1, -1, 5, null, null);
insert into adp_sch_info values(4302, 'due', 609, 9, 1, -1, -1, 1, -1, 6, null, null);
insert into adp_sch_info values(4302, 'note', 516, 7, 200, -1, -1, 1, -1, 7, null, null);
insert into adp_sch_rel_info values(4300, 'project2task', 1, 'task', -1, 0, 'task2project', null, 0,
  'project2task', null, null, 0);
insert into adp_sch_rel_info values(4301, 'task2project', 2, 'project', -1, 0, 'project2task', null, 0,
  'task2project', null, null, 0);
insert into adp_sch_rel_info values(4301, 'task2step', 1, 'step', -1, 1, 'step2task', null, 0,
  'task2step', null, null, 0);
insert into adp_sch_rel_info values(4302, 'step2task', 2, 'task', -1, 0, 'task2step', null, 0,
  'step2task', null, null, 0);
create table table_project(objid number not null, name varchar(40) null);
create unique index idx_project_objid on table_project(objid);
create table table_task(objid number not null, title varchar(40) null, task2project number null);
create unique index idx_task_objid on table_task(objid);
create table table_step(objid number not null, label varchar(40) null, done number null, hours double null,
  share number null, cost number(9,2) null, due date null, note varchar(200) null, step2task number null);
create unique index idx_step_objid on table_step(objid);
insert into table_project values(1, 'Bridge');
insert into table_task values(11, 'Survey', 1);
insert into table_task values(12, 'Build', 1);
insert into table_step values(111, 'Measure', 1, 2.5, 0.25, 120.50, timestamp '2026-03-01 09:30:00', 'tape', 11);
insert into table_step values(112, 'Draw', 0, 8, 0.5, 99.99, timestamp '2026-03-02 00:00:00', 'pencil', 11);
insert into table_step values(121, 'Pour', 1, 40, 1, 5000, timestamp '2026-04-01 07:00:00', 'concrete', 12);
insert into table_task values(13, 'Dig', 1);
insert into table_step values(131, null, null, null, null, null, null, null, 13);
insert into table_step values(132, 'Bore 🦄 Ünter', -2147483648, 0.000123456789012, -0.75, -9999999.99,
  timestamp '2099-12-31 23:59:59', 'x''y "z" \\ 🦄', 13);
)";
constexpr const char* kProject = R"({"name": "Orbisan_Project", "appText": "",
 "verbs": {"Update": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "project:objid::1"},
   {"name": "Name", "type": "String", "appText": "project:name"},
   {"name": "Orbisan_Task", "type": "Object", "flags": ["multiple"], "childType": "Orbisan_Task"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
constexpr const char* kTask = R"({"name": "Orbisan_Task", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "task:objid:project2task:1:0:..ObjId"},
   {"name": "Title", "type": "String", "appText": "task:title"},
   {"name": "Orbisan_Step", "type": "Object", "flags": ["multiple"], "childType": "Orbisan_Step"},
   {"name": "Comment", "type": "String", "appText": ""}]})";
constexpr const char* kStep = R"({"name": "Orbisan_Step", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "step:objid:task2step:1:0:..ObjId"},
   {"name": "Label", "type": "String", "appText": "step:label"},
   {"name": "Done", "type": "Integer", "appText": "step:done::1"},
   {"name": "Hours", "type": "Double", "appText": "step:hours::5"},
   {"name": "Share", "type": "Float", "appText": "step:share::2"},
   {"name": "Cost", "type": "String", "appText": "step:cost"},
   {"name": "Due", "type": "String", "appText": "step:due"},
   {"name": "Note", "type": "String", "appText": "step:note::4"},
   {"name": "Comment", "type": "String", "appText": ""}]})";

class AgentRelatedDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentRelatedDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    add_object("contact.bo.json", kContact);
    add_object("contact_role.bo.json", kRole);
  }

  // Contact 1's roles: (objid, site) each, replacing the seeded ones.
  void roles(const std::vector<std::pair<std::string, std::string>>& rows) const {
    std::string sql = "delete from table_contact_role where contact_role2contact = 1 or objid >= 21;\n";
    for (const auto& [id, site] : rows)
      sql += "insert into table_contact_role values(" + id + ", 'Role " + id + "', 1, 1, " + site + ");\n";
    db_.sql(sql);
  }
  // Each role's own values and its site.
  std::string stored_roles() const {
    return db_.sql("select objid, role_name, contact_role2site from table_contact_role order by objid;");
  }
  json retrieve_all() {
    return request("Orbisan_Contact", "RetrieveAll",
                   R"({"ObjId": "1", "Orbisan_Contact_Role": [{"values": {}}]})");
  }
  // The roles delivered: objid -> SiteObjId ("" when none was delivered).
  static std::map<std::string, std::string> sites_of(const json& answer) {
    std::map<std::string, std::string> out;
    const json values = answer.value("object", json::object()).value("values", json::object());
    const json list = values.value("Orbisan_Contact_Role", json::array());
    for (const json& role : list.is_array() ? list : json::array({list})) {
      const json& v = role["values"];
      out[v.value("ObjId", "?")] = v.contains("SiteObjId") && v["SiteObjId"].is_string() ? v["SiteObjId"] : "";
    }
    return out;
  }
};

// A role whose site does not exist is delivered without a site, wherever it
// stands among its siblings; the others with their own; sending the answer
// back as an Update writes no site onto another role's row.
TEST_F(AgentRelatedDemo, AMissingRelatedRowLeavesItsChildEmptyAndTheRoundTripWritesNothingElse) {
  struct related_case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> rows;  // objid, site
    std::map<std::string, std::string> delivered;            // objid -> SiteObjId
  };
  const related_case cases[] = {
      {"the first of two", {{"21", "999"}, {"22", "1"}}, {{"21", ""}, {"22", "1"}}},
      {"the first of three", {{"21", "999"}, {"22", "1"}, {"23", "2"}}, {{"21", ""}, {"22", "1"}, {"23", "2"}}},
      {"the middle of three", {{"21", "1"}, {"22", "999"}, {"23", "2"}}, {{"21", "1"}, {"22", ""}, {"23", "2"}}},
      {"the last of three", {{"21", "2"}, {"22", "1"}, {"23", "999"}}, {{"21", "2"}, {"22", "1"}, {"23", ""}}},
      {"two of three, one site shared", {{"21", "998"}, {"22", "1"}, {"23", "999"}, {"24", "1"}},
       {{"21", ""}, {"22", "1"}, {"23", ""}, {"24", "1"}}},
      {"none missing", {{"21", "2"}, {"22", "1"}}, {{"21", "2"}, {"22", "1"}}},
  };
  for (const related_case& c : cases) {
    SCOPED_TRACE(c.what);
    roles(c.rows);
    const std::string before = stored_roles();
    const std::string sites = db_.sql("select * from table_site order by objid;");
    json answer = retrieve_all();
    ASSERT_EQ(answer["status"], 1) << logs();
    EXPECT_EQ(sites_of(answer), c.delivered) << answer.dump();

    // The broker's round trip: the object as delivered, sent as an Update.
    json object = answer["object"];
    object["verb"] = "Update";
    std::string file = db_.write("roundtrip.json", object.dump());
    agent_test::RunResult r = db_.agent("--objects '" + objects_ + "' request '" + file + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(stored_roles(), before) << r.err;
    EXPECT_EQ(db_.sql("select * from table_site order by objid;"), sites);
  }
}

// A child whose key holds a fraction fails the read of its parent, naming
// the value, the key's field and its table; the child with the whole part
// of that key, belonging to another contact, is neither read nor changed.
TEST_F(AgentRelatedDemo, AChildKeyWithAFractionIsRefusedAndNoOtherRowIsRead) {
  db_.sql("insert into table_contact_role values(60, 'Sixty', 1, 2, 2);");
  roles({{"60.5", "1"}});
  const std::string before = stored_roles();
  json answer = retrieve_all();
  EXPECT_EQ(answer["status"], -1) << answer.dump();
  EXPECT_EQ(last_.status, 1);
  bool named = false;
  for (const LogLine& l : agent_test::log_lines(last_.err))
    named = named || (l.level == "ERROR" &&
                      l.text.find("value is not a whole number: 60.5 (field objid of table_contact_role)") !=
                          std::string::npos);
  EXPECT_TRUE(named) << last_.err;
  EXPECT_EQ(answer["object"]["values"].dump().find("\"60\""), std::string::npos) << answer.dump();
  EXPECT_EQ(stored_roles(), before);
}

// The broker's round trip: what RetrieveAll answers, sent back as an
// Update. Unchanged, it answers 1 and changes no row (but for the NULL
// defaults the README's "Limits" name: a step's NULL cells); with a field
// changed at each level, those fields are written and no link is lost.
TEST_F(AgentRelatedDemo, ARoundTripOfEveryShapeChangesNoRowAndAChangedFieldKeepsEveryLink) {
  db_.sql(kProjectSchema);
  add_object("project.bo.json", kProject);
  add_object("task.bo.json", kTask);
  add_object("step.bo.json", kStep);
  roles({{"21", "1"}, {"22", "2"}, {"23", "1"}});
  struct round_trip_case {
    const char* what;
    const char* name;
    const char* values;  // of the RetrieveAll request
    bool own_objects;
    // The change a broker makes (none: the unchanged trip alone), the
    // fields it shows, and the statements that put them back.
    std::function<void(json&)> change;
    const char* changed_query;
    const char* changed_rows;
    const char* put_back;
    // What an Update writes into NULL cells, put back (README, "Limits").
    const char* null_defaults;
  };
  auto values = [](json& object) -> json& { return object["values"]; };
  const round_trip_case cases[] = {
      {"a contact with three roles", "Orbisan_Contact", R"({"ObjId": "1", "Orbisan_Contact_Role": [{"values": {}}]})",
       true,
       [&](json& o) {
         values(o)["FirstName"] = "Caroline";
         values(o)["Orbisan_Contact_Role"][2]["values"]["RoleName"] = "Chief";
       },
       "select c.first_name, r.objid, r.role_name from table_contact c join table_contact_role r "
       "on r.contact_role2contact = c.objid where c.objid = 1 order by r.objid;",
       "Caroline\t21\tRole 21\nCaroline\t22\tRole 22\nCaroline\t23\tChief\n",
       "update table_contact set first_name = 'Carol' where objid = 1;"
       "update table_contact_role set role_name = 'Role 23' where objid = 23;",
       ""},
      {"a contact with one role", "Orbisan_Contact", R"({"ObjId": "2"})", false, nullptr, "", "", "", ""},
      {"a site with its two addresses", "Orbisan_Site",
       R"({"ObjId": "1", "Orbisan_Address": [{"values": {"AddressRoleType": "cust_primaddr2address"}},
           {"values": {"AddressRoleType": "cust_billaddr2address"}}]})",
       false, nullptr, "", "", "", ""},
      {"a project with tasks and their steps, one step all NULLs, one with each value type at its edge",
       "Orbisan_Project", R"({"ObjId": "1"})", true,
       [&](json& o) {
         json& tasks = values(o)["Orbisan_Task"];
         values(o)["Name"] = "Big Bridge";
         tasks[1]["values"]["Title"] = "Erect";
         tasks[0]["values"]["Orbisan_Step"][1]["values"]["Label"] = "Sketch";
         tasks[2]["values"]["Orbisan_Step"][0]["values"]["Label"] = "Start";
       },
       "select p.name, t.objid, t.title, s.objid, s.label from table_project p join table_task t "
       "on t.task2project = p.objid join table_step s on s.step2task = t.objid order by s.objid;",
       "Big Bridge\t11\tSurvey\t111\tMeasure\nBig Bridge\t11\tSurvey\t112\tSketch\n"
       "Big Bridge\t12\tErect\t121\tPour\nBig Bridge\t13\tDig\t131\tStart\n"
       "Big Bridge\t13\tDig\t132\tBore 🦄 Ünter\n",
       "update table_project set name = 'Bridge' where objid = 1;"
       "update table_task set title = 'Build' where objid = 12;"
       "update table_step set label = 'Draw' where objid = 112;"
       "update table_step set label = null where objid = 131;",
       "update table_step set done = null where objid = 131 and done = 0;"
       "update table_step set hours = null where objid = 131 and hours = 0;"
       "update table_step set share = null where objid = 131 and share = 0;"
       "update table_step set cost = null where objid = 131 and cost = 0;"
       "update table_step set due = null where objid = 131 and due = timestamp '1753-01-01 00:00:00';"},
  };
  auto rows = [&] { return db_.all_tables({"table_project", "table_task", "table_step"}); };
  auto send_back = [&](const json& object, bool own_objects) {
    const std::string file = db_.write("roundtrip.json", object.dump());
    last_ = db_.agent((own_objects ? "--objects '" + objects_ + "' " : std::string()) + "request '" + file + "'");
    EXPECT_EQ(last_.status, 0) << last_.err;
    for (const LogLine& l : agent_test::log_lines(last_.err))
      EXPECT_TRUE(l.level != "ERROR" && l.level != "WARNING") << l.level << " " << l.text;
    std::vector<json> lines = agent_test::json_lines(last_.out);
    return lines.empty() ? json::object() : lines.back();
  };
  for (const round_trip_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = rows();
    json first = request(c.name, "RetrieveAll", c.values, c.own_objects);
    ASSERT_EQ(first["status"], 1) << logs();
    json object = first["object"];
    object["verb"] = "Update";
    EXPECT_EQ(send_back(object, c.own_objects)["status"], 1) << last_.out;
    db_.sql(c.null_defaults);
    EXPECT_EQ(rows(), before);
    if (!c.change) continue;
    c.change(object);
    EXPECT_EQ(send_back(object, c.own_objects)["status"], 1) << last_.out;
    EXPECT_EQ(db_.sql(std::string("set names utf8mb4;") + c.changed_query), c.changed_rows);
    db_.sql(std::string(c.put_back) + c.null_defaults);
    EXPECT_EQ(rows(), before);
  }

  // An app verb set empty or "null" is no app verb, on the request as on a
  // child: the Update runs at both levels, writing what was changed and
  // nothing else.
  {
    const std::string before = rows();
    json object = retrieve_all()["object"];
    object["verb"] = "Update";
    values(object)["FirstName"] = "Caroline";
    values(object)["Orbisan_Contact_Role"][2]["values"]["RoleName"] = "Chief";
    const json kept = object["appVerb"];
    const json child_kept = values(object)["Orbisan_Contact_Role"][2]["appVerb"];
    const struct {
      json request, child;
    } app_verbs[] = {{"", child_kept}, {"null", child_kept}, {kept, ""}, {kept, "null"}, {"", "null"}};
    for (const auto& a : app_verbs) {
      SCOPED_TRACE(a.request.dump() + " / " + a.child.dump());
      json sent = object;
      sent["appVerb"] = a.request;
      values(sent)["Orbisan_Contact_Role"][2]["appVerb"] = a.child;
      EXPECT_EQ(send_back(sent, true)["status"], 1) << last_.out;
      EXPECT_EQ(db_.sql("select c.first_name, r.objid, r.role_name from table_contact c join table_contact_role r "
                        "on r.contact_role2contact = c.objid where c.objid = 1 order by r.objid;"),
                "Caroline\t21\tRole 21\nCaroline\t22\tRole 22\nCaroline\t23\tChief\n");
      db_.sql("update table_contact set first_name = 'Carol' where objid = 1;"
              "update table_contact_role set role_name = 'Role 23' where objid = 23;");
      EXPECT_EQ(rows(), before);
    }
  }

  // A date the CRM refuses, late among the grandchildren: nothing is
  // written, and the lines name the value and each child's place.
  {
    const std::string before = rows();
    json object = request("Orbisan_Project", "RetrieveAll", R"({"ObjId": "1"})")["object"];
    object["verb"] = "Update";
    values(object)["Name"] = "Renamed";
    values(object)["Orbisan_Task"][2]["values"]["Orbisan_Step"][1]["values"]["Due"] = "02/30/2026 10:00:00";
    const std::string file = db_.write("refused.json", object.dump());
    agent_test::RunResult r = db_.agent("--objects '" + objects_ + "' request '" + file + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    std::vector<std::string> errors;
    for (const LogLine& l : agent_test::log_lines(r.err))
      if (l.level == "ERROR" && l.text.rfind("22", 0) == 0) errors.push_back(l.text);
    const std::vector<std::string> expected = {
        "22036: attribute Due of Orbisan_Step: the value \"02/30/2026 10:00:00\" is refused as a date for field "
        "due",
        "22035: field due could not be written (status 0x2200007): the value \"02/30/2026 10:00:00\"",
        "22103: the step object could not be written",
        "22131: child Orbisan_Step[1] of Orbisan_Task failed (2 children, counted from 0)",
        "22131: child Orbisan_Task[2] of Orbisan_Project failed (3 children, counted from 0)"};
    EXPECT_EQ(errors, expected) << r.err;
    EXPECT_EQ(rows(), before);
  }

  // An object the poll delivers ("Update", app verb "RetrieveAll"), sent
  // back with a field changed, is written with its roles kept.
  db_.event(1, 1, "Contact:ObjId=1", "Update", "1");
  agent_test::RunResult polled = poll();
  ASSERT_EQ(polled.status, 0) << polled.err;
  std::vector<json> delivered = agent_test::json_lines(polled.out);
  ASSERT_EQ(delivered.size(), 1u) << polled.out;
  json object = delivered[0];
  EXPECT_EQ(object["verb"], "Update");
  EXPECT_EQ(object["appVerb"], "RetrieveAll");
  const std::string before = rows();
  values(object)["FirstName"] = "Caroline";
  EXPECT_EQ(send_back(object, true)["status"], 1) << last_.out;
  EXPECT_EQ(db_.sql("select first_name from table_contact where objid = 1;"), "Caroline\n");
  db_.sql("update table_contact set first_name = 'Carol' where objid = 1;");
  EXPECT_EQ(rows(), before);
}

}  // namespace
