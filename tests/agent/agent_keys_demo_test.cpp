// Keys and conditions through the agent and the real connector on the demo
// CRM database, under a locale with a '.' and one with a ',' as its decimal
// point: a key names its number as the broker writes it, so it finds its own
// row (never the row of the number the region would read in it), a Retrieve
// or an Exist answers with that row, an Update or a Delete changes that row
// alone (checked with plain SQL), and a key its field cannot hold fails the
// request with a message naming the attribute and the value, changing
// nothing; so does a Double or Float key beyond the client's range. A
// by-content search that matches nothing leaves the object as it came.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_demo.h"
#include "agent_locale_demo.h"

using agent_test::RunResult;
using nlohmann::json;

namespace {

// Sites keyed by their double rating, by their decimal amount and by their
// whole-number id.
constexpr const char* kRatingKey = R"({"name": "Orbisan_RatingKey", "appText": "",
 "verbs": {"Create": "", "Update": "", "Delete": "", "Retrieve": "", "Exist": ""},
 "attributes": [
   {"name": "Rating", "type": "Double", "flags": ["key"], "appText": "site:rating::5"},
   {"name": "Name", "type": "String", "appText": "site:name"},
   {"name": "ObjId", "type": "String", "appText": "site:objid::1"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";

constexpr const char* kAmountKey = R"({"name": "Orbisan_AmountKey", "appText": "",
 "verbs": {"Update": "", "Delete": "", "Retrieve": "", "Exist": ""},
 "attributes": [
   {"name": "Amount", "type": "String", "flags": ["key"], "appText": "site:amount"},
   {"name": "Name", "type": "String", "appText": "site:name"},
   {"name": "ObjId", "type": "String", "appText": "site:objid::1"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";

constexpr const char* kIdKey = R"({"name": "Orbisan_IdKey", "appText": "",
 "verbs": {"Update": "", "Delete": "", "Retrieve": "", "Exist": ""},
 "attributes": [
   {"name": "ObjId", "type": "Integer", "flags": ["key"], "appText": "site:objid::1"},
   {"name": "Name", "type": "String", "appText": "site:name"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";

// Pairs of rows whose keys the region's number form would mistake for each
// other ("2.5" read as 25 where '.' groups digits, "2,5" where ',' does), and
// a contact 20 beside the demo's contact 2 in the contacts' view.
constexpr const char* kRows =
    "insert into table_site(objid, site_id, name, rating) values(901, 'S-0901', 'Twenty-five', 25);\n"
    "insert into table_site(objid, site_id, name, rating) values(902, 'S-0902', 'Two and a half', 2.5);\n"
    "insert into table_site(objid, site_id, name, rating) values(903, 'S-0903', 'Twelve thousand', 12345);\n"
    "insert into table_site(objid, site_id, name, rating) values(904, 'S-0904', 'Twelve hundred', 1234.5);\n"
    "insert into table_site(objid, site_id, name, amount) values(911, 'S-0911', 'Amount 125', 125);\n"
    "insert into table_site(objid, site_id, name, amount) values(912, 'S-0912', 'Amount 12.5', 12.5);\n"
    "insert into table_site(objid, site_id, name) values(900240, 'S-900240', 'Far away');\n"
    "insert into table_contact values(20, 'Tom', 'Twenty', '555-2000', 'tom@example.com', 1, null);\n"
    "insert into table_contact_role values(20, 'Buyer', 1, 20, 1);";

class AgentKeysDemo : public agent_test::AgentLocaleDemo, public ::testing::WithParamInterface<const char*> {
 protected:
  AgentKeysDemo() : AgentLocaleDemo(GetParam()) {}

  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    add_site_columns();
    db_.sql(kRows);
    add_object("rating_key.bo.json", kRatingKey);
    add_object("amount_key.bo.json", kAmountKey);
    add_object("id_key.bo.json", kIdKey);
  }

  std::string sites() const { return db_.sql("select * from table_site order by objid;"); }
  // The sites, the contacts and their roles.
  std::string rows() const {
    return sites() + db_.sql("select * from table_contact order by objid;") +
           db_.sql("select * from table_contact_role order by objid;");
  }

  // The last request failed, and its run logged the key's refusal once:
  // the value is converted once however many steps would look it up.
  void expect_refused_once(const json& answer, const char* object, const char* attribute, const char* key) {
    EXPECT_EQ(answer["status"], -1) << answer.dump();
    EXPECT_EQ(last_.status, 1);
    const std::string line = std::string("attribute ") + attribute + " of " + object + ": the value \"" + key + "\"";
    size_t count = 0;
    for (size_t at = last_.err.find(line); at != std::string::npos; at = last_.err.find(line, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << line << "\n" << logs();
  }
  std::string names_of(const std::string& like) const {
    return db_.sql("select objid from table_site where name like '" + like + "' order by objid;");
  }
};

std::string key_values(const char* attribute, const char* key) {
  return json{{attribute, key}}.dump();
}

TEST_P(AgentKeysDemo, AKeyFindsItsOwnRow) {
  const struct {
    const char* object;
    const char* verb;
    const char* attribute;
    const char* key;
    const char* id;  // the row found
    const char* name;
  } cases[] = {
      {"Orbisan_RatingKey", "Retrieve", "Rating", "2.5", "902", "Two and a half"},
      {"Orbisan_RatingKey", "Retrieve", "Rating", "25", "901", "Twenty-five"},
      {"Orbisan_RatingKey", "Retrieve", "Rating", "1234.5", "904", "Twelve hundred"},
      {"Orbisan_RatingKey", "Retrieve", "Rating", "12345", "903", "Twelve thousand"},
      {"Orbisan_RatingKey", "Exist", "Rating", "2.5", "902", "Two and a half"},
      {"Orbisan_AmountKey", "Retrieve", "Amount", "12.5", "912", "Amount 12.5"},
      {"Orbisan_AmountKey", "Retrieve", "Amount", "125", "911", "Amount 125"},
      {"Orbisan_AmountKey", "Exist", "Amount", "12.50", "912", "Amount 12.5"},
      {"Orbisan_IdKey", "Retrieve", "ObjId", "900240", "900240", "Far away"},
      {"Orbisan_IdKey", "Exist", "ObjId", "9.0024e5", "900240", "Far away"},
      {"Orbisan_IdKey", "Retrieve", "ObjId", "900240.000", "900240", "Far away"},
      {"Orbisan_IdKey", "Exist", "ObjId", "90024000e-2", "900240", "Far away"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.verb + " " + c.key);
    json found = request(c.object, c.verb, key_values(c.attribute, c.key));
    ASSERT_EQ(found["status"], 1) << logs();
    EXPECT_EQ(found["object"]["values"]["ObjId"], c.id);
    EXPECT_EQ(found["object"]["values"]["Name"], c.name);
  }
}

TEST_P(AgentKeysDemo, AnUpdateOrADeleteChangesItsOwnRowAlone) {
  const struct {
    const char* object;
    const char* verb;
    const char* attribute;
    const char* key;
    const char* id;  // the row changed
  } cases[] = {
      {"Orbisan_RatingKey", "Update", "Rating", "2.5", "902"},
      {"Orbisan_RatingKey", "Delete", "Rating", "1234.5", "904"},
      {"Orbisan_AmountKey", "Update", "Amount", "12.5", "912"},
      {"Orbisan_IdKey", "Update", "ObjId", "900240", "900240"},
  };
  std::string changed_ids;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.verb + " " + c.key);
    const std::string name = std::string("Changed ") + c.id;
    json changed = request(c.object, c.verb, json{{c.attribute, c.key}, {"Name", name}}.dump());
    EXPECT_EQ(changed["status"], 1) << logs();
    changed_ids += std::string(c.id) + "\n";
    EXPECT_EQ(names_of("Changed%"), changed_ids);
    EXPECT_EQ(db_.sql(std::string("select name from table_site where objid = ") + c.id + ";"), name + "\n");
    json read = request(c.object, "Retrieve", key_values(c.attribute, c.key));
    ASSERT_EQ(read["status"], 1) << logs();
    EXPECT_EQ(read["object"]["values"]["ObjId"], c.id);
    EXPECT_EQ(read["object"]["values"]["Name"], name);
  }
  // The keys themselves stay as they were.
  EXPECT_EQ(db_.sql("select objid, rating from table_site where objid in (901, 902, 903, 904) order by objid;"),
            "901\t25\n902\t2.5\n903\t12345\n904\t1234.5\n");
  EXPECT_EQ(db_.sql("select objid, amount from table_site where objid in (911, 912) order by objid;"),
            "911\t125.0000\n912\t12.5000\n");
}

// A key its field cannot hold is no key of any row: the request fails,
// naming the attribute and the value once, and no row changes. A whole number
// with a group mark or a fraction is refused in every locale, however far
// past the point its fraction's digit stands.
TEST_P(AgentKeysDemo, AKeyItsFieldCannotHoldIsRefused) {
  const struct {
    const char* object;
    const char* verb;
    const char* attribute;
    const char* key;
  } cases[] = {
      {"Orbisan_IdKey", "Retrieve", "ObjId", "900,240"},
      {"Orbisan_IdKey", "Retrieve", "ObjId", "900.240"},
      {"Orbisan_IdKey", "Retrieve", "ObjId", "900240.5"},
      {"Orbisan_IdKey", "Update", "ObjId", "900,240"},
      {"Orbisan_IdKey", "Exist", "ObjId", "900.240"},
      {"Orbisan_IdKey", "Delete", "ObjId", "900240.5"},
      // Past the digits a double holds: still a fraction, never 900240.
      {"Orbisan_IdKey", "Retrieve", "ObjId", "900239.99999999999999999"},
      {"Orbisan_IdKey", "Retrieve", "ObjId", "900240.0000000000000001"},
      {"Orbisan_IdKey", "Exist", "ObjId", "900239.99999999999999999"},
      {"Orbisan_IdKey", "Update", "ObjId", "900240.0000000000000001"},
      {"Orbisan_IdKey", "Delete", "ObjId", "900239.99999999999999999"},
      {"Orbisan_RatingKey", "Retrieve", "Rating", "2,5"},
      {"Orbisan_RatingKey", "Update", "Rating", "2,5"},
      {"Orbisan_RatingKey", "Retrieve", "Rating", "1.234,5"},
      {"Orbisan_AmountKey", "Retrieve", "Amount", "12,5"},
      {"Orbisan_AmountKey", "Delete", "Amount", "(125)"},
  };
  const std::string before = rows();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.verb + " " + c.key);
    json refused = request(c.object, c.verb, json{{c.attribute, c.key}, {"Name", "Changed"}}.dump());
    expect_refused_once(refused, c.object, c.attribute, c.key);
    EXPECT_EQ(rows(), before);
  }
  // A contact, whose Update first reads its stored children by the key:
  // the key is refused there, and the request ends with that one refusal.
  for (const char* key : {"1.5", "2,5"}) {
    SCOPED_TRACE(std::string("Orbisan_Contact Update ") + key);
    json refused = request("Orbisan_Contact", "Update", json{{"ObjId", key}, {"FirstName", "Changed"}}.dump(), false);
    expect_refused_once(refused, "Orbisan_Contact", "ObjId", key);
    EXPECT_EQ(rows(), before);
  }
}

// A by-content search through the contacts' view: the key "2.0" is the
// contact 2, never the contact 20.
TEST_P(AgentKeysDemo, RetrieveByContentFindsItsOwnRow) {
  const struct {
    const char* key;
    int status;
    const char* first_name;  // null: refused
  } cases[] = {
      {"2.0", 1, "Dan"},
      {"20", 1, "Tom"},
      {"2,0", -1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    json found = request("Orbisan_Contact", "RetrieveByContent", key_values("ObjId", c.key), false);
    ASSERT_EQ(found["status"], c.status) << logs();
    if (c.first_name) {
      EXPECT_EQ(found["object"]["values"]["FirstName"], c.first_name);
    } else {
      const std::string said = logs();
      EXPECT_NE(said.find(std::string("attribute ObjId of Orbisan_Contact: the value \"") + c.key + "\""),
                std::string::npos)
          << said;
    }
  }
}

// An event's key is the broker's number too: the event of the rating 2.5
// delivers the row holding 2.5.
TEST_P(AgentKeysDemo, AnEventKeyFindsItsOwnRow) {
  db_.event(1, 1, "RatingKey:Rating=2.5", "Update", "2.5");
  RunResult polled = poll();
  EXPECT_EQ(polled.status, 0) << polled.err;
  std::vector<json> delivered = agent_test::json_lines(polled.out);
  ASSERT_EQ(delivered.size(), 1u) << polled.out << polled.err;
  EXPECT_EQ(delivered[0]["values"]["ObjId"], "902");
  EXPECT_EQ(delivered[0]["values"]["Name"], "Two and a half");
}

// A by-content search that matches nothing answers 1 with the object as it
// came; a definition that asks for a subsequent read answers -1 with one
// ERROR line naming the view and the values searched (no object to read
// again), never a "no key" line. A search with nothing to search by names
// what it lacks in one line. A value that has no RBC= pair of the view (the
// phone) is named in a WARNING as not used.
TEST_P(AgentKeysDemo, RetrieveByContentMatchingNothing) {
  using strings = std::vector<std::string>;
  const std::string unused =
      "22156: RetrieveByContent of Orbisan_ByContent searched view contact_site for LastName \"Nobody\" alone: it "
      "did not use Phone \"555\" (no RBC=contact_site:FIELD pair)";
  const std::string none =
      "22155: RetrieveByContent of Orbisan_ByContent found no row of view contact_site for LastName \"Nobody\": "
      "there is no object to read again";
  const struct {
    const char* verb_text;
    int status;
    strings errors;
  } cases[] = {
      {"", 1, {}},
      {"SubsequentRetrieve=False", -1, {none}},
      {"SubsequentRetrieve=True", -1, {none}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb_text);
    add_object("by_content.bo.json", std::string(R"({"name": "Orbisan_ByContent", "appText": "",
 "verbs": {"RetrieveByContent": ")") + c.verb_text + R"("},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "RBC=contact_site:objid|contact:objid::1"},
   {"name": "LastName", "type": "String", "appText": "RBC=contact_site:last_name|contact:last_name"},
   {"name": "Phone", "type": "String", "appText": "contact:phone"},
   {"name": "Comment", "type": "String", "appText": ""}]})");
    json answer = request("Orbisan_ByContent", "RetrieveByContent", R"({"LastName": "Nobody", "Phone": "555"})");
    EXPECT_EQ(answer["status"], c.status) << logs();
    EXPECT_EQ(answer["object"]["values"], (json{{"LastName", "Nobody"}, {"Phone", "555"}}));
    EXPECT_EQ(agent_test::log_texts(last_.err, "WARNING"), strings{unused}) << last_.err;
    EXPECT_EQ(agent_test::log_texts(last_.err, "ERROR"), c.errors) << last_.err;
  }
  json answer = request("Orbisan_ByContent", "RetrieveByContent", R"({"Phone": "555"})");
  EXPECT_EQ(answer["status"], -1) << logs();
  EXPECT_EQ(agent_test::log_texts(last_.err, "ERROR"),
            strings{"20024: no key value to find the object by (RetrieveByContent): attribute Phone holds a value but "
                    "has no RBC=contact_site:FIELD pair"})
      << last_.err;
}

// A Double or Float key beyond +-9,999,999.99 is no value a search takes:
// a Create keyed on it, a lookup by it and an event keyed on it are refused
// naming the attribute and the value, nothing is written, and the event is
// archived "Error".
TEST_P(AgentKeysDemo, AKeyBeyondTheReadersRangeIsRefused) {
  add_object("ratio_key.bo.json", R"({"name": "Orbisan_RatioKey", "appText": "", "verbs": {"Create": ""},
 "attributes": [
   {"name": "Ratio", "type": "Float", "flags": ["key"], "appText": "site:ratio::2"},
   {"name": "Name", "type": "String", "appText": "site:name"}]})");
  const struct {
    const char* object;
    const char* attribute;
    const char* key;
  } cases[] = {
      {"Orbisan_RatingKey", "Rating", "12345678.5"}, {"Orbisan_RatingKey", "Rating", "-12345678.5"},
      {"Orbisan_RatioKey", "Ratio", "10000000"},     {"Orbisan_RatioKey", "Ratio", "-10000000"},
  };
  const auto refused = [](const std::string& log, const std::string& object, const std::string& attribute,
                          const std::string& key) {
    return log.find("ERROR 22036: attribute " + attribute + " of " + object + ": the value \"" + key +
                    "\" is beyond +-9,999,999.99") != std::string::npos;
  };
  const std::string before = sites();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.key);
    json created = request(c.object, "Create", json{{c.attribute, c.key}, {"Name", "Far"}}.dump());
    EXPECT_EQ(created["status"], -1);
    EXPECT_TRUE(refused(logs(), c.object, c.attribute, c.key)) << logs();
    EXPECT_EQ(sites(), before);
  }
  // A lookup by such a value finds nothing to fill the key with.
  add_object("rating_lookup.bo.json", R"({"name": "Orbisan_RatingLookup", "appText": "", "verbs": {"Retrieve": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "PP=site:objid:Rating:rating|site:objid::1"},
   {"name": "Rating", "type": "Double", "appText": "site:rating::5"},
   {"name": "Name", "type": "String", "appText": "site:name"}]})");
  json looked = request("Orbisan_RatingLookup", "Retrieve", R"({"ObjId": "", "Rating": "12345678.5"})");
  EXPECT_EQ(looked["status"], -1);
  EXPECT_TRUE(refused(last_.err, "Orbisan_RatingLookup", "Rating", "12345678.5")) << last_.err;
  db_.event(1, 1, "RatingKey:Rating=12345678.5", "Create", "12345678.5");
  RunResult polled = poll();
  EXPECT_TRUE(agent_test::json_lines(polled.out).empty()) << polled.out;
  EXPECT_TRUE(refused(polled.err, "Orbisan_RatingKey", "Rating", "12345678.5")) << polled.err;
  EXPECT_EQ(db_.sql("select event_id, event_status from table_orbisan_archive;"), "1\tError\n");
  EXPECT_EQ(sites(), before);
}

INSTANTIATE_TEST_SUITE_P(Locales, AgentKeysDemo, ::testing::Values("C.UTF-8", "de_DE.UTF-8"),
                         agent_test::locale_test_name);

}  // namespace
