// What tools/agent/reference.md says of a Create's answer and of children
// whose stored object is missing, through the agent and the real connector
// on the demo CRM database, checked with plain SQL: a Create fills the new
// numbers into key attributes only; a child whose key names no stored
// object is created anew with the next number; "IgnoreMissingChildObject"
// decides only for a child carried out as a Retrieve, and a top-level
// Retrieve, a RetrieveAll (a deep Retrieve) and an Update's missing child
// answer as they do whatever it says.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_locale_demo.h"

using nlohmann::json;

namespace {

// Contact 3, without roles, beside the demo's contacts 1 and 2 (roles 1
// and 2).
constexpr const char* kLoneContact =
    "insert into table_contact values(3, 'Eve', 'Alone', '555-0400', 'eve@example.com', 1, null);";
constexpr const char* kRoles = "select objid, coalesce(role_name, 'NULL'), contact_role2contact from "
                               "table_contact_role order by objid;";

class AgentChildrenDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentChildrenDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    db_.sql(kLoneContact);
    // The demo's contact with an attribute that maps its objid without
    // being a key, and the demo's roles.
    std::string contact = agent_test::slurp(db_.definitions() + "/contact.bo.json");
    const std::string after = R"("appText": "RBC=contact_site:objid|contact:objid::1"},)";
    const size_t at = contact.find(after);
    ASSERT_NE(at, std::string::npos) << contact;
    contact.insert(at + after.size(), R"(
   {"name": "Number", "type": "String", "appText": "contact:objid::1"},)");
    add_object("contact.bo.json", contact);
    add_object("contact_role.bo.json", agent_test::slurp(db_.definitions() + "/contact_role.bo.json"));
  }

  void creates();
  void missing_children();
};

// A role sent with a key that names no role is made anew: the next number,
// blank, linked to the new contact; the answer names it. The contact's
// number goes into its key ObjId, never into Number, which maps the same
// objid without the key flag; a site's scheme number is in its answer.
void AgentChildrenDemo::creates() {
  const std::string roles_before = db_.sql(kRoles);
  json answer = request("Orbisan_Contact", "Create",
                        R"({"LastName": "Ames", "Orbisan_Contact_Role": {"values": {"ObjId": "77"}}})");
  ASSERT_EQ(answer["status"], 1) << logs();
  const json& values = answer["object"]["values"];
  const std::string contact = values.value("ObjId", "");
  const std::string role = values["Orbisan_Contact_Role"]["values"].value("ObjId", "");
  EXPECT_EQ(db_.sql("select objid from table_contact where last_name = 'Ames';"), contact + "\n");
  EXPECT_FALSE(values.contains("Number")) << answer.dump();
  EXPECT_EQ(db_.sql("select max(objid) from table_contact_role;"), role + "\n");
  EXPECT_NE(role, "77");
  EXPECT_EQ(db_.sql(kRoles), roles_before + role + "\tNULL\t" + contact + "\n");

  answer = request("Orbisan_Contact", "Create", R"({"LastName": "Bell", "Number": ""})");
  ASSERT_EQ(answer["status"], 1) << logs();
  EXPECT_EQ(answer["object"]["values"]["Number"], "") << answer.dump();
  EXPECT_EQ(db_.sql("select objid from table_contact where last_name = 'Bell';"),
            answer["object"]["values"].value("ObjId", "") + "\n");

  answer = request("Orbisan_Site", "Create", R"({"Name": "Yard"})", false);
  ASSERT_EQ(answer["status"], 1) << logs();
  EXPECT_EQ(db_.sql("select site_id from table_site where name = 'Yard';"),
            answer["object"]["values"].value("SiteID", "(none)") + "\n");
}

// Each request with "IgnoreMissingChildObject" on (empty) and "false": a
// child carried out as a Retrieve whose key is KzMissingId or names no role
// fails the request only when it is false; a child without a key, a
// top-level Retrieve, a RetrieveAll, a deep Retrieve and an Update's
// missing child answer alike either way. No role is made or changed.
void AgentChildrenDemo::missing_children() {
  enum child_is { kAsSent, kLeftOut };
  struct missing_case {
    const char* what;
    const char* verb;
    const char* values;
    const char* request_retrieve;  // the property RequestRetrieve
    int status_on, status_off;
    child_is child;
    const char* error;  // the first ERROR line when the request fails
  };
  const missing_case cases[] = {
      {"an Exist's child read by a key naming no role", "Exist",
       R"({"ObjId": "2", "Orbisan_Contact_Role": {"appVerb": "Retrieve", "values": {"ObjId": "77"}}})", "", 1, -1,
       kAsSent, "22028: no Orbisan_Contact_Role object found for the key ObjId=77"},
      {"an Exist's child read by the key KzMissingId", "Exist",
       R"({"ObjId": "2", "Orbisan_Contact_Role": {"appVerb": "Retrieve", "values": {"ObjId": "KzMissingId"}}})", "",
       1, -1, kAsSent, "20024: no key value to find the object by (Retrieve)"},
      {"an Update's child with the verb Retrieve and a key naming no role", "Update",
       R"({"ObjId": "3", "Orbisan_Contact_Role": {"verb": "Retrieve", "values": {"ObjId": "77"}}})", "", 1, -1,
       kAsSent, "22028: no Orbisan_Contact_Role object found for the key ObjId=77"},
      {"a Create's child with the verb Retrieve and a key naming no role", "Create",
       R"({"LastName": "Cole", "Orbisan_Contact_Role": {"verb": "Retrieve", "values": {"ObjId": "77"}}})", "", 1,
       -1, kAsSent, "22028: no Orbisan_Contact_Role object found for the key ObjId=77"},
      {"an Exist's child without a key, its parent without roles", "Exist",
       R"({"ObjId": "3", "Orbisan_Contact_Role": {"appVerb": "Retrieve", "values": {"RoleName": "x"}}})", "", 1, 1,
       kAsSent, nullptr},
      {"a Retrieve drops the children sent", "Retrieve",
       R"({"ObjId": "2", "Orbisan_Contact_Role": {"values": {"ObjId": "77"}}})", "", 1, 1, kLeftOut, nullptr},
      {"a RetrieveAll reads the stored children only", "RetrieveAll",
       R"({"ObjId": "3", "Orbisan_Contact_Role": {"values": {"ObjId": "77"}}})", "", 1, 1, kLeftOut, nullptr},
      {"a deep Retrieve reads the stored children only", "Retrieve",
       R"({"ObjId": "3", "Orbisan_Contact_Role": {"values": {"ObjId": "77"}}})", "deep", 1, 1, kLeftOut, nullptr},
      {"an Update's child whose key names no role", "Update",
       R"({"ObjId": "3", "Orbisan_Contact_Role": {"values": {"ObjId": "77"}}})", "", -1, -1, kAsSent,
       "22116: the object to update does not exist"},
  };
  const std::string roles = db_.sql(kRoles);
  for (const char* ignore : {"", "false"}) {
    db_.set_property("IgnoreMissingChildObject", ignore);
    for (const missing_case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", IgnoreMissingChildObject=" + ignore);
      db_.set_property("RequestRetrieve", c.request_retrieve);
      const int status = *ignore ? c.status_off : c.status_on;
      json answer = request("Orbisan_Contact", c.verb, c.values, false);
      EXPECT_EQ(answer["status"], status) << logs();
      const json sent = json::parse(c.values)["Orbisan_Contact_Role"]["values"];
      const json& values = answer["object"]["values"];
      if (c.child == kLeftOut)
        EXPECT_FALSE(values.contains("Orbisan_Contact_Role")) << answer.dump();
      else
        EXPECT_EQ(values["Orbisan_Contact_Role"]["values"], sent) << answer.dump();
      const std::vector<std::string> errors = agent_test::log_texts(last_.err, "ERROR");
      if (status == 1)
        EXPECT_EQ(errors, std::vector<std::string>{}) << last_.err;
      else
        EXPECT_TRUE(!errors.empty() && errors[0].rfind(c.error, 0) == 0) << c.error << "\n" << last_.err;
      EXPECT_EQ(db_.sql(kRoles), roles);
    }
  }
  db_.set_property("RequestRetrieve", "");

  // With FailOnUpdate false, the Update's missing child is made anew.
  db_.set_property("FailOnUpdate", "false");
  json answer = request("Orbisan_Contact", "Update",
                        R"({"ObjId": "3", "Orbisan_Contact_Role": {"values": {"ObjId": "77", "RoleName": "New"}}})",
                        false);
  EXPECT_EQ(answer["status"], 1) << logs();
  const std::string role = answer["object"]["values"]["Orbisan_Contact_Role"]["values"].value("ObjId", "");
  EXPECT_NE(role, "77");
  EXPECT_EQ(db_.sql(kRoles), roles + role + "\tNew\t3\n");
}

// A Create's answers and the missing children, in one case on one server.
TEST_F(AgentChildrenDemo, CreatesAndMissingChildrenAnswerAsTheReferenceSays) {
  creates();
  if (HasFatalFailure()) return;
  missing_children();
}

}  // namespace
