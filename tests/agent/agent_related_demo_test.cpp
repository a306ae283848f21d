// Children whose related rows are missing or whose keys are no whole
// numbers, through the agent and the real connector on the demo CRM
// database, checked with plain SQL: each child gets its own related row's
// values or none, never another child's, and the Update a broker sends back
// writes no value onto another row; a child whose key has a fraction fails
// the read naming the value, its field and its table, and no row changes.
#include <gtest/gtest.h>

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

}  // namespace
