// What tools/agent/reference.md says a request's verb does, shown through
// the agent and the real connector on the demo CRM database and checked
// with plain SQL: an Update, a Delete and a CASE_CLOSED with their children
// (one-to-many roles and many-to-many tags), children without a key or
// with another parent's key, foreign keys and fields sent as null; the
// first of several rows a RetrieveByContent matches; the verbs the poll
// hands on and what each does when sent back; the event rows a poll takes.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "agent_locale_demo.h"

using agent_test::LogLine;
using agent_test::RunResult;
using nlohmann::json;

namespace {

// Tags, linked to contacts many-to-many through the link table
// mtm_contact2_tag0 (contact2tag holds the contact, tag2contact the tag).
constexpr const char* kTagSchema = R"(
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4200, 2, 'tag', 'A tag of contacts', 'Accounts', null);
insert into adp_tbl_oid(type_id, obj_num) values(4200, 100);
insert into adp_sch_info values(4200, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4200, 'label', 516, 7, 40, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_rel_info values(45, 'contact2tag', 5, 'tag', 2, 2, 'tag2contact', null, 0,
  'contact2tag', null, null, 0);
insert into adp_sch_rel_info values(4200, 'tag2contact', 5, 'contact', 0, 0, 'contact2tag', null, 0,
  'tag2contact', null, null, 0);
create table table_tag(objid number not null, label varchar(40) null);
create unique index idx_tag_objid on table_tag(objid);
create table mtm_contact2_tag0(contact2tag number null, tag2contact number null);
)";

// The rows every case starts from: contact 1 with roles 1 and 3 and tags 1
// and 2, contact 2 with role 2 and tag 1; tag 3 belongs to no contact.
constexpr const char* kStart = R"(
update table_contact set first_name = 'Carol', phone = '555-0200', status = 1 where objid = 1;
update table_contact set first_name = 'Dan', phone = '555-0300', status = 1 where objid = 2;
update table_site set cust_billaddr2address = 2, cust_primaddr2address = 1 where objid = 1;
delete from table_contact_role;
insert into table_contact_role values(1, 'Buyer', 1, 1, 1);
insert into table_contact_role values(2, 'Owner', 1, 2, 2);
insert into table_contact_role values(3, 'Payer', 1, 1, 2);
delete from table_tag;
insert into table_tag values(1, 'vip');
insert into table_tag values(2, 'new');
insert into table_tag values(3, 'old');
delete from mtm_contact2_tag0;
insert into mtm_contact2_tag0 values(1, 1);
insert into mtm_contact2_tag0 values(1, 2);
insert into mtm_contact2_tag0 values(2, 1);
delete from table_orbisan_events;
delete from table_orbisan_archive;
)";

// The rows the cases change, one line each, tab-separated.
constexpr const char* kRows = R"(
select 'contact', objid, first_name, phone, status from table_contact where objid in (1, 2) order by objid;
select 'role', objid, role_name, contact_role2contact, contact_role2site from table_contact_role order by objid;
select 'tag', objid, label from table_tag order by objid;
select 'link', contact2tag, tag2contact from mtm_contact2_tag0 order by contact2tag, tag2contact;
select 'site', objid, cust_billaddr2address, cust_primaddr2address from table_site where objid = 1;
)";

constexpr const char* kContact = R"({"name": "Orbisan_Contact", "appText": "",
 "verbs": {"Create": "", "Update": "", "Delete": "", "CASE_CLOSED": "", "RetrieveAll": "", "RetrieveByContent": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "RBC=contact_site:objid|contact:objid::1"},
   {"name": "FirstName", "type": "String", "appText": "RBC=contact_site:first_name|contact:first_name"},
   {"name": "LastName", "type": "String", "appText": "RBC=contact_site:last_name|contact:last_name"},
   {"name": "Phone", "type": "String", "appText": "contact:phone"},
   {"name": "Status", "type": "Integer", "appText": "contact:status::1"},
   {"name": "Orbisan_Contact_Role", "type": "Object", "flags": ["multiple"], "childType": "Orbisan_Contact_Role"},
   {"name": "Orbisan_Tag", "type": "Object", "flags": ["multiple"], "childType": "Orbisan_Tag"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
constexpr const char* kTag = R"({"name": "Orbisan_Tag", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "tag:objid:contact2tag:1:0:..ObjId"},
   {"name": "Label", "type": "String", "appText": "tag:label"},
   {"name": "Comment", "type": "String", "appText": ""}]})";

// Lines of the starting rows replaced: each line named is replaced by its
// new text, or removed when that is empty.
using row_edits = std::map<std::string, std::string>;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The children of an object's values as sent: without the name, verb and
// app verb the connector hands back with each.
void strip_child(json& child) {
  if (!child.is_object()) return;
  child.erase("name");
  child.erase("appVerb");
  if (child.value("verb", "").empty()) child.erase("verb");
}
json as_sent(json values) {
  for (auto& item : values.items()) {
    json& value = item.value();
    if (!value.is_array())
      strip_child(value);
    else
      for (json& child : value) strip_child(child);
  }
  return values;
}

// The app verbs of every child of the answer's object ("null" for none).
std::vector<std::string> child_app_verbs(const json& object) {
  std::vector<std::string> verbs;
  const json values = object.value("values", json::object());
  for (const auto& item : values.items())
    for (const json& child : item.value().is_array() ? item.value() : json::array({item.value()}))
      if (child.is_object())
        verbs.push_back(child["appVerb"].is_string() ? child["appVerb"].get<std::string>() : "null");
  return verbs;
}

class AgentReferenceDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentReferenceDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    db_.sql(kTagSchema);
    add_object("contact.bo.json", kContact);
    // The demo's roles, with their site as a foreign key.
    add_object("contact_role.bo.json", agent_test::slurp(db_.definitions() + "/contact_role.bo.json"));
    add_object("tag.bo.json", kTag);
    start_rows();
    start_ = rows();
  }

  // The parts of the one case below, on one demo server.
  void writes();
  void children_without_a_key();
  void reads_and_poll();

  void start_rows() { db_.sql(kStart); }
  std::string rows() const { return db_.sql(kRows); }
  // The starting rows with `edits` made.
  std::string rows_after(const row_edits& edits) const {
    std::string out;
    std::map<std::string, std::string> left = edits;
    for (const std::string& line : lines_of(start_)) {
      auto it = left.find(line);
      if (it == left.end()) {
        out += line + "\n";
        continue;
      }
      if (!it->second.empty()) out += it->second + "\n";
      left.erase(it);
    }
    for (const auto& [line, to] : left) ADD_FAILURE() << "no starting row \"" << line << "\"";
    return out;
  }
  // The first row of a query, as the client reads it.
  std::string first_row(const std::string& query) const {
    std::vector<std::string> lines = lines_of(db_.sql(query));
    return lines.empty() ? std::string() : lines[0];
  }
  // An object sent to the agent as it is, with the test's definitions.
  json send(const json& object) {
    const std::string file = db_.write("object.json", object.dump());
    last_ = db_.agent("--objects '" + objects_ + "' request '" + file + "'");
    std::vector<json> lines = agent_test::json_lines(last_.out);
    return lines.empty() ? json::object() : lines.back();
  }
  // The log's lines of this level.
  static std::vector<std::string> lines_at(const std::string& err, const std::string& level) {
    std::vector<std::string> out;
    for (const LogLine& l : agent_test::log_lines(err))
      if (l.level == level) out.push_back(l.text);
    return out;
  }

  std::string start_;
};

// A Delete and a CASE_CLOSED carry their children out as an Update does up
// to the children; an Update's child with another parent's key, foreign
// keys and fields sent as null; a site's addresses.
void AgentReferenceDemo::writes() {
  ASSERT_EQ(start_,
            "contact\t1\tCarol\t555-0200\t1\ncontact\t2\tDan\t555-0300\t1\n"
            "role\t1\tBuyer\t1\t1\nrole\t2\tOwner\t2\t2\nrole\t3\tPayer\t1\t2\n"
            "tag\t1\tvip\ntag\t2\tnew\ntag\t3\told\n"
            "link\t1\t1\nlink\t1\t2\nlink\t2\t1\nsite\t1\t2\t1\n");
  // Contact 1's stored children unlinked, as every write does first.
  const row_edits unlinked = {{"role\t1\tBuyer\t1\t1", "role\t1\tBuyer\tNULL\t1"},
                              {"role\t3\tPayer\t1\t2", "role\t3\tPayer\tNULL\t2"},
                              {"link\t1\t1", ""},
                              {"link\t1\t2", ""}};
  auto with = [&](row_edits edits, const row_edits& more) {
    for (const auto& [from, to] : more) edits[from] = to;
    return edits;
  };
  struct write_case {
    const char* what;
    bool own_objects;  // the test's definitions (roles and tags), else the demo's
    const char* name;
    const char* verb;
    const char* values;
    row_edits edits;
    const char* child_app_verb;  // of every child in the answer
  };
  const write_case cases[] = {
      {"the reference's Delete: a role unlinked, its name unwritten", false, "Orbisan_Contact", "Delete",
       R"({"ObjId": "1", "Orbisan_Contact_Role": {"values": {"ObjId": "1", "RoleName": "Gone"}}})",
       {{"role\t1\tBuyer\t1\t1", "role\t1\tBuyer\tNULL\t1"}, {"role\t3\tPayer\t1\t2", "role\t3\tPayer\tNULL\t2"}},
       "Delete"},
      {"a Delete listing a role and a tag, with a field of its own: every stored child unlinked", true,
       "Orbisan_Contact", "Delete",
       R"({"ObjId": "1", "FirstName": "Closed",
           "Orbisan_Contact_Role": [{"values": {"ObjId": "1", "RoleName": "Gone"}}],
           "Orbisan_Tag": [{"values": {"ObjId": "1", "Label": "gone"}}]})",
       with(unlinked, {{"contact\t1\tCarol\t555-0200\t1", "contact\t1\tClosed\t555-0200\t1"}}), "Delete"},
      {"a Delete's child with a verb of its own runs it", true, "Orbisan_Contact", "Delete",
       R"({"ObjId": "1", "Orbisan_Tag": [{"verb": "Update", "values": {"ObjId": "1", "Label": "kept"}}]})",
       with(unlinked, {{"tag\t1\tvip", "tag\t1\tkept"}, {"link\t1\t1", "link\t1\t1"}}), "null"},
      {"a CASE_CLOSED carries its children out as an Update", true, "Orbisan_Contact", "CASE_CLOSED",
       R"({"ObjId": "1", "FirstName": "Closed",
           "Orbisan_Contact_Role": [{"values": {"ObjId": "1", "RoleName": "Gone"}}],
           "Orbisan_Tag": [{"values": {"ObjId": "1", "Label": "gone"}}]})",
       with(unlinked, {{"contact\t1\tCarol\t555-0200\t1", "contact\t1\tClosed\t555-0200\t1"},
                       {"role\t1\tBuyer\t1\t1", "role\t1\tGone\t1\t1"},
                       {"tag\t1\tvip", "tag\t1\tgone"},
                       {"link\t1\t1", "link\t1\t1"}}),
       "CASE_CLOSED"},
      {"the reference's move: another contact's role, its field written", false, "Orbisan_Contact", "Update",
       R"({"ObjId": "1", "Orbisan_Contact_Role": {"values": {"ObjId": "2", "RoleName": "Partner"}}})",
       {{"role\t1\tBuyer\t1\t1", "role\t1\tBuyer\tNULL\t1"},
        {"role\t2\tOwner\t2\t2", "role\t2\tPartner\t1\t2"},
        {"role\t3\tPayer\t1\t2", "role\t3\tPayer\tNULL\t2"}},
       "Update"},
      {"the reference's nulls: the phone cleared, the site kept", false, "Orbisan_Contact", "Update",
       R"({"ObjId": "1", "Phone": null, "Orbisan_Contact_Role": {"values": {"ObjId": "1", "SiteObjId": null}}})",
       {{"contact\t1\tCarol\t555-0200\t1", "contact\t1\tCarol\tNULL\t1"},
        {"role\t3\tPayer\t1\t2", "role\t3\tPayer\tNULL\t2"}},
       "Update"},
      {"a foreign key null or empty keeps its site, one with a value links it; fields null are cleared", true,
       "Orbisan_Contact", "Update",
       R"({"ObjId": "1", "Phone": null, "Status": null,
           "Orbisan_Contact_Role": [{"values": {"ObjId": "1", "SiteObjId": null, "RoleName": null}},
                                    {"values": {"ObjId": "3", "SiteObjId": ""}},
                                    {"values": {"ObjId": "2", "SiteObjId": "1"}}],
           "Orbisan_Tag": [{"values": {"ObjId": "1"}}, {"values": {"ObjId": "2"}}]})",
       {{"contact\t1\tCarol\t555-0200\t1", "contact\t1\tCarol\tNULL\t0"},
        {"role\t1\tBuyer\t1\t1", "role\t1\tNULL\t1\t1"},
        {"role\t2\tOwner\t2\t2", "role\t2\tOwner\t1\t1"}},
       "Update"},
      {"a site's Delete unlinks only the address relations its children name", false, "Orbisan_Site", "Delete",
       R"({"ObjId": "1", "Orbisan_Address": [{"values": {"ObjId": "1", "AddressRoleType": "cust_primaddr2address"}}]})",
       {{"site\t1\t2\t1", "site\t1\t2\tNULL"}}, "Delete"},
  };
  for (const write_case& c : cases) {
    SCOPED_TRACE(c.what);
    start_rows();
    json answer = request(c.name, c.verb, c.values, c.own_objects);
    EXPECT_EQ(answer["status"], 1) << logs();
    EXPECT_EQ(last_.status, 0);
    EXPECT_EQ(lines_at(last_.err, "ERROR"), std::vector<std::string>{}) << last_.err;
    EXPECT_EQ(rows(), rows_after(c.edits));
    // The answer echoes what was sent (a child matched by its key keeps it).
    const json object = answer.value("object", json::object());
    EXPECT_EQ(object.value("verb", ""), c.verb);
    EXPECT_EQ(as_sent(object.value("values", json::object())), json::parse(c.values));
    if (c.child_app_verb) {
      const std::vector<std::string> verbs = child_app_verbs(object);
      EXPECT_FALSE(verbs.empty());
      for (const std::string& v : verbs) EXPECT_EQ(v, c.child_app_verb);
    }
  }
}

// Children without a key go to the first stored child of their relation, as
// the relation's query returns it; the last one's values stay, the other
// stored children are left unlinked; with no stored child the request fails.
void AgentReferenceDemo::children_without_a_key() {
  const std::string role = first_row("select objid from table_contact_role where contact_role2contact in (1);");
  const std::string tag = first_row(
      "select t.objid from table_tag t, table_contact c, mtm_contact2_tag0 where c.objid = "
      "mtm_contact2_tag0.contact2tag and t.objid = mtm_contact2_tag0.tag2contact and (c.objid = 1);");
  ASSERT_TRUE((role == "1" || role == "3") && (tag == "1" || tag == "2")) << role << " " << tag;
  const std::string other_role = role == "1" ? "3" : "1", other_tag = tag == "1" ? "2" : "1";
  const std::map<std::string, std::string> role_row = {{"1", "\tBuyer\t1\t1"}, {"3", "\tPayer\t1\t2"}};
  const std::map<std::string, std::string> tag_row = {{"1", "\tvip"}, {"2", "\tnew"}};
  json answer = request("Orbisan_Contact", "Update",
                        R"({"ObjId": "1", "Orbisan_Contact_Role": [{"values": {"RoleName": "K1"}},
                            {"values": {"RoleName": "K2"}}], "Orbisan_Tag": [{"values": {"Label": "T"}}]})");
  EXPECT_EQ(answer["status"], 1) << logs();
  std::string role_site = role_row.at(role).substr(role_row.at(role).rfind('\t'));
  std::string other_site = role_row.at(other_role).substr(role_row.at(other_role).rfind('\t'));
  std::string other_name = other_role == "1" ? "Buyer" : "Payer";
  EXPECT_EQ(rows(), rows_after({{"role\t" + role + role_row.at(role), "role\t" + role + "\tK2\t1" + role_site},
                                {"role\t" + other_role + role_row.at(other_role),
                                 "role\t" + other_role + "\t" + other_name + "\tNULL" + other_site},
                                {"tag\t" + tag + tag_row.at(tag), "tag\t" + tag + "\tT"},
                                {"link\t1\t" + other_tag, ""}}));
  const json& values = answer["object"]["values"];
  EXPECT_EQ(values["Orbisan_Contact_Role"][0]["values"]["ObjId"], role) << answer.dump();
  EXPECT_EQ(values["Orbisan_Contact_Role"][1]["values"]["ObjId"], role) << answer.dump();
  EXPECT_EQ(values["Orbisan_Tag"][0]["values"]["ObjId"], tag) << answer.dump();

  // The reference's example on the demo's definitions.
  start_rows();
  answer = request("Orbisan_Contact", "Update",
                   R"({"ObjId": "1", "Orbisan_Contact_Role": {"values": {"RoleName": "Signer"}}})", false);
  EXPECT_EQ(answer["status"], 1) << logs();
  EXPECT_EQ(answer["object"]["values"]["Orbisan_Contact_Role"]["values"]["ObjId"], role) << answer.dump();
  EXPECT_EQ(db_.sql("select objid, role_name, contact_role2contact from table_contact_role where objid in (1, 3) "
                    "order by objid;"),
            role == "1" ? "1\tSigner\t1\n3\tPayer\tNULL\n" : "1\tBuyer\tNULL\n3\tSigner\t1\n");

  // No stored child to match: the request fails and writes nothing.
  start_rows();
  db_.sql("delete from mtm_contact2_tag0 where contact2tag = 2;");
  const std::string before = rows();
  answer = request("Orbisan_Contact", "Update",
                   R"({"ObjId": "2", "Phone": "555-0301", "Orbisan_Tag": [{"values": {"Label": "T"}}]})");
  EXPECT_EQ(answer["status"], -1) << logs();
  EXPECT_EQ(last_.status, 1);
  const std::vector<std::string> errors = lines_at(last_.err, "ERROR");
  EXPECT_FALSE(errors.empty()) << last_.err;
  EXPECT_EQ(errors.empty() ? std::string() : errors[0], "22116: the object to update does not exist") << last_.err;
  EXPECT_EQ(rows(), before);
}

// RetrieveByContent answers the first row of its search; the poll hands
// each object on with its event's verb, and each sent back does what its
// verb does; a poll takes only the rows whose status is exactly '0'.
void AgentReferenceDemo::reads_and_poll() {

  // Two contacts of one last name: the answer is the first row the
  // search's SELECT returns, run here as the connector runs it.
  db_.sql("insert into table_contact values(9, 'Ida', 'Twin', '1', 'i@example.com', 1, null);"
          "insert into table_contact values(4, 'Bea', 'Twin', '2', 'b@example.com', 1, null);"
          "insert into table_contact_role values(9, 'R9', 1, 9, 2);"
          "insert into table_contact_role values(4, 'R4', 1, 4, 1);");
  const std::vector<std::string> matches = lines_of(
      db_.sql("select objid, first_name, last_name, site_name from table_contact_site where last_name = 'Twin';"));
  ASSERT_EQ(matches.size(), 2u);
  json found = request("Orbisan_Contact", "RetrieveByContent", R"({"LastName": "Twin"})");
  EXPECT_EQ(found["status"], 1) << logs();
  const json& v = found["object"]["values"];
  EXPECT_EQ(v.value("ObjId", "") + "\t" + v.value("FirstName", "") + "\t" + v.value("LastName", ""),
            matches[0].substr(0, matches[0].rfind('\t')));
  // Without SubsequentRetrieve only the attributes with an RBC= pair of the
  // view are filled in: not the phone, the status or the stored role (the
  // answer's names come in alphabetical order).
  std::vector<std::string> filled;
  for (auto it = v.begin(); it != v.end(); ++it) filled.push_back(it.key());
  EXPECT_EQ(filled, (std::vector<std::string>{"FirstName", "LastName", "ObjId"})) << found.dump();
  EXPECT_EQ(lines_at(last_.err, "WARNING"), std::vector<std::string>{}) << last_.err;
  db_.sql("delete from table_contact where objid in (4, 9); delete from table_contact_role where objid in (4, 9);");

  // One event of each verb on contact 1, in this order, and rows whose
  // status is not exactly '0'.
  struct event_row {
    int id;
    const char* verb;
    const char* status;
  };
  const event_row events[] = {{1, "Create", "'0'"},        {2, "Delete", "'0'"},
                              {3, "CASE_CLOSED", "'0'"},   {4, "Physical Delete", "'0'"},
                              {5, "Update", "'0'"},        {11, "Update", "null"},
                              {12, "Update", "' 0'"},      {13, "Update", "'0 '"},
                              {14, "Update", "'00'"}};
  std::string sql;
  for (const event_row& e : events) {
    const std::string n = std::to_string(e.id), row = "'Contact:ObjId=1', '" + std::string(e.verb) + "', '1'";
    sql += "insert into table_orbisan_events values(" + n + ", " + row + ", sysdate, " + e.status + ", " + n +
           ");\ninsert into table_orbisan_archive values(" + n + ", " + n + ", " + row + ", 'Pending');\n";
  }
  db_.sql(sql);
  const std::string waiting =
      "select objid, case when event_status is null then 'NULL' else concat('[', event_status, ']') end "
      "from table_orbisan_events order by objid;";
  EXPECT_EQ(db_.sql(waiting), "1\t[0]\n2\t[0]\n3\t[0]\n4\t[0]\n5\t[0]\n11\tNULL\n12\t[ 0]\n13\t[0 ]\n14\t[00]\n");
  RunResult polled = poll();
  ASSERT_EQ(polled.status, 0) << polled.err;
  for (const LogLine& l : agent_test::log_lines(polled.err))
    EXPECT_TRUE(l.level == "INFO") << l.level << " " << l.text;
  std::vector<json> delivered = agent_test::json_lines(polled.out);
  ASSERT_EQ(delivered.size(), 5u) << polled.out;
  std::vector<std::string> got;
  for (const json& o : delivered) got.push_back(o["verb"].get<std::string>() + "/" + o["appVerb"].get<std::string>());
  EXPECT_EQ(got, (std::vector<std::string>{"Create/RetrieveAll", "Delete/RetrieveAll", "CASE_CLOSED/RetrieveAll",
                                           "Delete/Delete", "Update/RetrieveAll"}));
  EXPECT_EQ(agent_test::delivered_events(polled.out), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(delivered[3]["values"], json::parse(R"({"ObjId": "1", "ObjectEventId": "Orbisan_4"})"));
  EXPECT_EQ(db_.sql("select event_id, event_status from table_orbisan_archive order by event_id;"),
            "1\tSuccess\n2\tSuccess\n3\tSuccess\n4\tSuccess\n5\tSuccess\n"
            "11\tPending\n12\tPending\n13\tPending\n14\tPending\n");
  // The others wait as they were until they are set to '0'.
  EXPECT_EQ(db_.sql(waiting), "11\tNULL\n12\t[ 0]\n13\t[0 ]\n14\t[00]\n");
  db_.sql("update table_orbisan_events set event_status = '0';");
  RunResult again = poll();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(agent_test::delivered_events(again.out), (std::vector<int>{11, 12, 13, 14}));

  // Each sent back as it came: a Delete unlinks contact 1's children, a
  // Create or a CASE_CLOSED changes no row (the polled Update's round trip
  // is agent_related_demo_test's).
  const std::string unlinked = rows_after({{"role\t1\tBuyer\t1\t1", "role\t1\tBuyer\tNULL\t1"},
                                           {"role\t3\tPayer\t1\t2", "role\t3\tPayer\tNULL\t2"},
                                           {"link\t1\t1", ""},
                                           {"link\t1\t2", ""}});
  for (const json& object : delivered) {
    if (object["verb"] == "Update") continue;
    SCOPED_TRACE(object.dump());
    start_rows();
    json answer = send(object);
    EXPECT_EQ(answer["status"], 1) << last_.err;
    EXPECT_EQ(lines_at(last_.err, "ERROR"), std::vector<std::string>{}) << last_.err;
    EXPECT_EQ(rows(), object["verb"] == "Delete" ? unlinked : start_);
  }
}

// What the reference says of writes, children, nulls, RetrieveByContent and
// the poll, in one case: each part starts from the same rows.
TEST_F(AgentReferenceDemo, RequestsAndPollsDoWhatTheReferenceSays) {
  writes();
  if (HasFatalFailure()) return;
  start_rows();
  children_without_a_key();
  if (HasFatalFailure()) return;
  start_rows();
  reads_and_poll();
}

}  // namespace
