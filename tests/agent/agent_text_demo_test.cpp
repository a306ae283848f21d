// Text beyond ASCII through the agent and the real connector on the demo CRM
// database (utf8mb4): what a request sends is stored as its UTF-8 bytes
// (checked with HEX()), found and read back unchanged; rows the CRM wrote
// with plain SQL are delivered unchanged by polling; mark texts stay texts;
// a character a latin1 column cannot hold fails its request, nothing stored.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "agent_demo.h"
#include "testdb/testdb_hex.h"

using agent_test::DemoDatabase;
using agent_test::RunResult;
using nlohmann::json;

namespace {

const std::string kZoe = "Zo\xC3\xAB";                                  // Zoë
const std::string kWeiss = "Wei\xC3\x9F";                               // Weiß
const std::string kGruesse = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93";     // Grüße ✓
const std::string kTokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";                  // 東京
const std::string kEmoji = "\xF0\x9F\x98\x80";

std::vector<json> json_lines(const std::string& out) {
  std::vector<json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(json::parse(line));
  return lines;
}

class AgentTextDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
  }

  json request(const std::string& verb, const json& values, int* exit_status = nullptr) {
    json object = {{"name", "Orbisan_Contact"}, {"verb", verb}, {"values", values}};
    std::string file = db_.write("request.json", object.dump());
    RunResult r = db_.agent("request '" + file + "'");
    if (exit_status) *exit_status = r.status;
    std::vector<json> lines = json_lines(r.out);
    if (lines.empty()) {
      ADD_FAILURE() << object.dump() << " -> no output; stderr:\n" << r.err;
      return json::object();
    }
    last_err_ = r.err;
    return lines.back();
  }

  // The stored bytes of a contact's column, in hexadecimal.
  std::string stored(const std::string& column, const std::string& id) {
    std::string row = db_.sql("select hex(" + column + ") from table_contact where objid = " + id + ";");
    return row.empty() ? row : row.substr(0, row.size() - 1);
  }

  DemoDatabase db_;
  std::string last_err_;
};

TEST_F(AgentTextDemo, SentTextIsStoredAsSentFoundAndReadBack) {
  std::string full;  // thirty accented letters fill first_name
  for (int i = 0; i < 30; ++i) full += "\xC3\xA9";
  struct Case {
    std::string first, last;
  } cases[] = {
      {kZoe, kWeiss}, {kGruesse, kTokyo + " " + kEmoji}, {full, "Long"}, {"KlBlank", "KlIgnore"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " " + c.last);
    int exit_status = -1;
    // With a role at a site, the contact is in the view that content
    // searches read.
    json role = {{"values", {{"SiteObjId", "1"}, {"RoleName", "Buyer"}}}};
    json made = request("Create", {{"FirstName", c.first}, {"LastName", c.last}, {"Orbisan_Contact_Role", role}},
                        &exit_status);
    ASSERT_EQ(made["status"], 1) << last_err_;
    EXPECT_EQ(exit_status, 0);
    std::string id = made["object"]["values"]["ObjId"];
    EXPECT_EQ(stored("first_name", id), testdb::hex(c.first));
    EXPECT_EQ(stored("last_name", id), testdb::hex(c.last));

    json read = request("Retrieve", {{"ObjId", id}});
    EXPECT_EQ(read["object"]["values"]["FirstName"], c.first);
    EXPECT_EQ(read["object"]["values"]["LastName"], c.last);
    json found = request("RetrieveByContent", {{"LastName", c.last}});
    EXPECT_EQ(found["status"], 1) << last_err_;
    EXPECT_EQ(found["object"]["values"]["ObjId"], id);
    EXPECT_EQ(found["object"]["values"]["FirstName"], c.first);
  }
  json updated = request("Update", {{"ObjId", "1"}, {"Phone", "K\xC3\xB6ln " + kEmoji}});
  EXPECT_EQ(updated["status"], 1) << last_err_;
  EXPECT_EQ(stored("phone", "1"), testdb::hex("K\xC3\xB6ln " + kEmoji));
}

TEST_F(AgentTextDemo, ACharacterALatin1ColumnCannotHoldFailsAndStoresNothing) {
  db_.sql("alter table table_contact modify phone varchar(20) character set latin1 null;");
  int exit_status = -1;
  json latin = request("Update", {{"ObjId", "1"}, {"Phone", "K\xC3\xB6ln"}}, &exit_status);
  EXPECT_EQ(latin["status"], 1) << last_err_;
  EXPECT_EQ(db_.sql("select hex(phone) from table_contact where objid = 1;"), "4BF66C6E\n");
  const std::string before = db_.all_tables();
  json refused = request("Update", {{"ObjId", "1"}, {"Phone", "Tokyo " + kTokyo}}, &exit_status);
  EXPECT_EQ(refused["status"], -1);
  EXPECT_EQ(exit_status, 1);
  EXPECT_EQ(db_.all_tables(), before);
  EXPECT_NE(db_.read("orbisan.err").find("Incorrect string value"), std::string::npos) << db_.read("orbisan.err");
}

TEST_F(AgentTextDemo, RowsWrittenBySqlAreDeliveredUnchanged) {
  // The CRM writes UTF-8 text (as hexadecimal, whatever the client's own
  // character set), then an event for each contact.
  db_.sql("update table_contact set first_name = _utf8mb4 X'" + testdb::hex(kZoe) + "', last_name = _utf8mb4 X'" +
          testdb::hex(kWeiss) + "' where objid = 1;");
  db_.sql("update table_contact set first_name = _utf8mb4 X'" + testdb::hex(kGruesse) + "', last_name = _utf8mb4 X'" +
          testdb::hex("Tokyo " + kTokyo + kEmoji) + "' where objid = 2;");
  db_.event(1, 1, "Contact:ObjId=1", "Update", "1");
  db_.event(2, 1, "Contact:ObjId=2", "Update", "2");
  RunResult r = db_.agent("poll");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<json> delivered = json_lines(r.out);
  ASSERT_EQ(delivered.size(), 2u) << r.out << r.err;
  EXPECT_EQ(delivered[0]["values"]["FirstName"], kZoe);
  EXPECT_EQ(delivered[0]["values"]["LastName"], kWeiss);
  EXPECT_EQ(delivered[1]["values"]["FirstName"], kGruesse);
  EXPECT_EQ(delivered[1]["values"]["LastName"], "Tokyo " + kTokyo + kEmoji);
  EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;
  EXPECT_EQ(db_.sql("select count(*) from table_orbisan_archive where event_status = 'Success';"), "2\n");
}

}  // namespace
