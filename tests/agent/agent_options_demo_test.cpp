// The connector's options through the agent on the demo CRM database (a
// private MariaDB server per test), checked by plain SQL: the restart count
// with the batch size of a poll, retrieval by two keys, partial transactions,
// and the properties that change what a request or a poll does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_demo.h"

using agent_test::DemoDatabase;
using agent_test::delivered_events;
using agent_test::json_lines;
using agent_test::RunResult;
using nlohmann::json;

namespace {

constexpr int kFailed = 1;
// How long an agent run that should end on its own may take.
constexpr int kRunSeconds = 90;

// How often a text occurs in another.
int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class AgentOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
  }

  // One request: the {"status","object"} line; the agent's exit status
  // must agree with the status.
  json request(const json& object) {
    std::string file = db_.write("request.json", object.dump());
    RunResult r = db_.agent_within("request '" + file + "'", kRunSeconds);
    std::vector<json> lines = json_lines(r.out);
    if (lines.empty()) {
      ADD_FAILURE() << object.dump() << " -> no output; stderr:\n" << r.err;
      return json::object();
    }
    EXPECT_EQ(r.status, lines.back()["status"] == 1 ? 0 : kFailed) << object.dump() << "\n" << r.err;
    last_err_ = r.err;
    return lines.back();
  }

  static json object(const char* name, const char* verb, const json& values) {
    return {{"name", name}, {"verb", verb}, {"values", values}};
  }

  DemoDatabase db_;
  std::string last_err_;  // standard error of the last request
};

// "RestartCount" asks the broker for a restart once that many requests ran
// since the start; the agent starts the connector again and polling goes on
// until every event is delivered. Each poll takes "PollQuantity" events, or
// "MaxEvents" when that is empty, or 1000 when the text gives no number above
// 0; the restart comes between two polls, so the batch size decides how
// many restarts three events need.
TEST_F(AgentOptions, TheRestartCountRestartsTheConnectorAndPollingGoesOn) {
  struct Case {
    const char* restart_count;
    const char* poll_quantity;
    const char* max_events;
    int restarts;
  };
  const Case cases[] = {
      {"1", "1", "", 3}, {"1", "2", "", 2}, {"1", "", "2", 2}, {"1", "-3", "2", 1},
      {"2", "1", "", 1}, {"", "1", "", 0},  {"4", "1", "", 0},
  };
  long id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("RestartCount=") + c.restart_count + " PollQuantity=" + c.poll_quantity +
                 " MaxEvents=" + c.max_events);
    db_.set_property("RestartCount", c.restart_count);
    db_.set_property("PollQuantity", c.poll_quantity);
    db_.set_property("MaxEvents", c.max_events);
    std::vector<int> ids;
    for (int k = 0; k < 3; ++k) {
      ids.push_back(static_cast<int>(++id));
      db_.event(id, 1, "Contact:ObjId=" + std::to_string(id % 2 + 1), "Update", "1");
    }
    RunResult r = db_.agent_within("poll", kRunSeconds);
    // A connector that keeps asking for restarts never lets the poll end.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(delivered_events(r.out), ids) << r.err;
    EXPECT_EQ(occurrences(r.err, "starting the connector again"), c.restarts) << r.err;
    EXPECT_EQ(db_.sql("select count(*) from table_orbisan_events;"), "0\n");
    EXPECT_EQ(db_.sql("select count(*) from table_orbisan_archive where event_status = 'Success' and event_id > " +
                      std::to_string(id - 3) + ";"),
              "3\n");
  }
}

// "MultiKeyRetrieve=True" on the address place: every key attribute that
// has a value (city and zip code) is a condition; a key without value and
// an attribute that is no key are not. Attribute 0 (the city) must have a
// value on a top-level object.
TEST_F(AgentOptions, RetrieveByTwoKeys) {
  struct Case {
    const char* verb;
    json values;
    int status;
    const char* object_id;  // of the address read, when found
    const char* street;
  };
  const Case cases[] = {
      {"Retrieve", {{"City", "Springfield"}, {"Zip", "62705"}}, 1, "2", "PO Box 77"},
      {"Retrieve", {{"City", "Springfield"}, {"Zip", "62701"}}, 1, "1", "1 Main St"},
      // The city alone would find two addresses; with the zip code none.
      {"Retrieve", {{"City", "Springfield"}, {"Zip", "40065"}}, -1, nullptr, nullptr},
      {"Exist", {{"City", "Shelbyville"}, {"Zip", "40065"}}, 1, "3", "9 Side Rd"},
      // Partial keys: only the city.
      {"Retrieve", {{"City", "Shelbyville"}}, 1, "3", "9 Side Rd"},
      {"Retrieve", {{"City", "Shelbyville"}, {"Zip", nullptr}}, 1, "3", "9 Side Rd"},
      // The street is no key: it is read, not searched.
      {"Retrieve", {{"City", "Springfield"}, {"Zip", "62705"}, {"Street", "Elsewhere"}}, 1, "2", "PO Box 77"},
      // No city: a top-level object without its first key finds nothing.
      {"Retrieve", {{"Zip", "62705"}}, -1, nullptr, nullptr},
      {"Exist", {{"City", "Ogdenville"}, {"Zip", "62705"}}, -1, nullptr, nullptr},
  };
  const std::string before = db_.all_tables();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verb) + " " + c.values.dump());
    json answer = request(object("Orbisan_Address_Place", c.verb, c.values));
    EXPECT_EQ(answer["status"], c.status) << answer.dump();
    if (c.object_id != nullptr) {
      EXPECT_EQ(answer["object"]["values"]["ObjId"], c.object_id) << answer.dump();
      EXPECT_EQ(answer["object"]["values"]["Street"], c.street) << answer.dump();
    }
  }
  EXPECT_EQ(db_.all_tables(), before);
}

// An Update by two keys writes the one address both select; a pair that
// selects none fails and writes nothing.
TEST_F(AgentOptions, UpdateByTwoKeysWritesTheAddressBothSelect) {
  json answer = request(object("Orbisan_Address_Place", "Update",
                               {{"City", "Springfield"}, {"Zip", "62705"}, {"Street", "PO Box 78"}}));
  EXPECT_EQ(answer["status"], 1) << answer.dump() << last_err_;
  answer = request(object("Orbisan_Address_Place", "Update",
                          {{"City", "Springfield"}, {"Zip", "40065"}, {"Street", "Nowhere 1"}}));
  EXPECT_EQ(answer["status"], -1) << answer.dump();
  EXPECT_EQ(db_.sql("select objid, address, city, zipcode from table_address order by objid;"),
            "1\t1 Main St\tSpringfield\t62701\n2\tPO Box 78\tSpringfield\t62705\n"
            "3\t9 Side Rd\tShelbyville\t40065\n");
}

// An Update first removes the relations of the stored contact's roles, so
// that the roles the request carries replace them. With the contact card's
// "transactionality=partial" that removal is committed before the contact
// is written: a write that then fails (a first name longer than the column)
// leaves the removal behind. The contact itself keeps its fields either way;
// a good Update writes them and ends without the relation.
TEST_F(AgentOptions, PartialTransactionsCommitTheRemovedRelationsFirst) {
  const std::string too_long(31, 'x');  // first_name holds 30 characters
  struct Case {
    const char* definition;
    const char* contact;
    const char* first_name;
    int status;
    const char* contact_row;  // first name and phone afterwards
    const char* role_row;     // the contact's stored role: its contact
  };
  const Case cases[] = {
      {"Orbisan_Contact", "1", too_long.c_str(), -1, "Carol\t555-0200\n", "1\n"},
      {"Orbisan_Contact_Card", "2", too_long.c_str(), -1, "Dan\t555-0300\n", "NULL\n"},
      {"Orbisan_Contact_Card", "1", "Caroline", 1, "Caroline\t555-0101\n", "NULL\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.definition) + " " + c.contact + " " + c.first_name);
    json answer =
        request(object(c.definition, "Update", {{"ObjId", c.contact}, {"FirstName", c.first_name}, {"Phone", "555-0101"}}));
    EXPECT_EQ(answer["status"], c.status) << answer.dump() << last_err_;
    EXPECT_EQ(db_.sql(std::string("select first_name, phone from table_contact where objid = ") + c.contact + ";"),
              c.contact_row);
    EXPECT_EQ(db_.sql(std::string("select contact_role2contact from table_contact_role where objid = ") + c.contact +
                      ";"),
              c.role_row);
  }
}


// The handler's properties: "RequestRetrieve" "deep" (any letter case) makes
// a Retrieve fill the children as RetrieveAll does; "IgnoreMissingChildObject"
// "false" fails a request whose child has no key ("KzMissingId").
TEST_F(AgentOptions, HandlerPropertiesChangeWhatARequestReads) {
  const json role_child = {{"values", json::object()}};
  const json missing_role = {{"appVerb", "Retrieve"}, {"values", {{"ObjId", "KzMissingId"}}}};
  struct Case {
    const char* property;
    const char* value;
    const char* verb;
    json child;
    int status;
    json role;  // the role in the answer
  };
  const Case cases[] = {
      {"RequestRetrieve", "", "Retrieve", role_child, 1, nullptr},
      {"RequestRetrieve", "DEEP", "Retrieve", role_child, 1, "Owner"},
      {"IgnoreMissingChildObject", "", "Exist", missing_role, 1, nullptr},
      {"IgnoreMissingChildObject", "False", "Exist", missing_role, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + "=" + c.value + " " + c.verb);
    db_.set_property("RequestRetrieve", "");
    db_.set_property("IgnoreMissingChildObject", "");
    db_.set_property(c.property, c.value);
    json answer = request(object("Orbisan_Contact", c.verb, {{"ObjId", "2"}, {"Orbisan_Contact_Role", c.child}}));
    EXPECT_EQ(answer["status"], c.status) << answer.dump() << last_err_;
    EXPECT_EQ(answer["object"]["values"]["LastName"], "Dealer") << answer.dump();
    if (c.role.is_null())
      EXPECT_FALSE(answer["object"]["values"]["Orbisan_Contact_Role"].contains("values") &&
                   answer["object"]["values"]["Orbisan_Contact_Role"]["values"].contains("RoleName"))
          << answer.dump();
    else
      EXPECT_EQ(answer["object"]["values"]["Orbisan_Contact_Role"]["values"]["RoleName"], c.role) << answer.dump();
  }
}

// "UseOrbisanID" "false" (any letter case): a Create generates no number for
// an attribute that names a numbering scheme.
TEST_F(AgentOptions, UseOrbisanIdSwitchesNumberGenerationOff) {
  struct Case {
    const char* use_id;
    const char* name;
    const char* site_id;  // stored
  };
  const Case cases[] = {{"", "Annex", "S-0003\n"}, {"FALSE", "Depot", "NULL\n"}, {"true", "Yard", "S-0004\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("UseOrbisanID=") + c.use_id);
    db_.set_property("UseOrbisanID", c.use_id);
    json answer = request(object("Orbisan_Site", "Create", {{"Name", c.name}}));
    EXPECT_EQ(answer["status"], 1) << answer.dump() << last_err_;
    EXPECT_EQ(db_.sql(std::string("select site_id from table_site where name = '") + c.name + "';"), c.site_id);
  }
}

// A double field read with type code 2 (float) keeps "FloatPrecision"
// significant digits, with 5 (double) "DoublePrecision"; a text whose
// number is not above 0 keeps the default (6 and 15).
TEST_F(AgentOptions, FloatAndDoublePrecision) {
  struct Case {
    const char* float_precision;
    const char* double_precision;
    const char* site;
    const char* rating;
    const char* exact;
  };
  const Case cases[] = {
      {"", "", "S-0001", "3.14159", "3.14159265358979"},
      {"3", "4", "S-0001", "3.14", "3.142"},
      {"0", "abc", "S-0001", "3.14159", "3.14159265358979"},
      {"", "", "S-0002", "12", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("FloatPrecision=") + c.float_precision + " DoublePrecision=" + c.double_precision +
                 " " + c.site);
    db_.set_property("FloatPrecision", c.float_precision);
    db_.set_property("DoublePrecision", c.double_precision);
    json answer = request(object("Orbisan_Site", "Retrieve", {{"SiteID", c.site}}));
    EXPECT_EQ(answer["status"], 1) << answer.dump() << last_err_;
    EXPECT_EQ(answer["object"]["values"]["Rating"], c.rating) << answer.dump();
    EXPECT_EQ(answer["object"]["values"]["RatingExact"], c.exact) << answer.dump();
  }
}

// "AgentTraceLevel" 0 builds no information message; 5 traces the request's
// steps and its end. (The handler goes by the level the globals read last,
// so the very first message of a start, the request's start, is not traced.)
TEST_F(AgentOptions, TheTraceLevelDecidesWhichMessagesAreWritten) {
  struct Case {
    const char* level;
    int traces;  // "request Orbisan_Contact Retrieve finished"
  };
  const Case cases[] = {{"0", 0}, {"5", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("AgentTraceLevel=") + c.level);
    db_.set_property("AgentTraceLevel", c.level);
    json answer = request(object("Orbisan_Contact", "Retrieve", {{"ObjId", "1"}}));
    EXPECT_EQ(answer["status"], 1) << answer.dump();
    EXPECT_EQ(occurrences(last_err_, "request Orbisan_Contact Retrieve finished"), c.traces) << last_err_;
    if (c.traces == 0)
      EXPECT_EQ(occurrences(last_err_, "TRACE"), 0) << last_err_;
    else
      EXPECT_GT(occurrences(last_err_, "TRACE5"), 1) << last_err_;
  }
}

// "StateDumpFileName": each start writes a banner and each written request
// its state; "SQLDumpFileName": the session's SQL goes to that file.
TEST_F(AgentOptions, DumpFilesReceiveTheStateAndTheSql) {
  db_.set_property("StateDumpFileName", db_.folder() + "/state.dump");
  db_.set_property("SQLDumpFileName", db_.folder() + "/sql.dump");
  json answer = request(object("Orbisan_Contact", "Update", {{"ObjId", "1"}, {"Phone", "555-4242"}}));
  EXPECT_EQ(answer["status"], 1) << answer.dump() << last_err_;
  EXPECT_EQ(db_.sql("select phone from table_contact where objid = 1;"), "555-4242\n");
  std::string state = db_.read("state.dump");
  EXPECT_EQ(state.rfind("\n\n\n" + std::string(42, '*') + "\nStarted at: ", 0), 0u) << state;
  EXPECT_NE(state.find("contact"), std::string::npos) << state;
  std::string sql = db_.read("sql.dump");
  EXPECT_NE(sql.find("555-4242"), std::string::npos) << sql;
  EXPECT_NE(sql.find("table_contact"), std::string::npos) << sql;

  // A second start appends its banner.
  request(object("Orbisan_Contact", "Retrieve", {{"ObjId", "1"}}));
  EXPECT_EQ(occurrences(db_.read("state.dump"), "Started at: "), 2);
}

// "PollFrequency" "no": the start leaves events in progress as they are;
// otherwise it puts them back to ready.
TEST_F(AgentOptions, PollFrequencyNoKeepsEventsInProgress) {
  struct Case {
    const char* frequency;
    const char* status;
  };
  const Case cases[] = {{"no", "1\n"}, {"500", "0\n"}};
  db_.event(1, 1, "Contact:ObjId=1", "Update", "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("PollFrequency=") + c.frequency);
    db_.sql("update table_orbisan_events set event_status = '1';");
    db_.set_property("PollFrequency", c.frequency);
    RunResult r = db_.agent_within("init", kRunSeconds);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(db_.sql("select event_status from table_orbisan_events;"), c.status);
  }
}

// An empty "EventTableName" is "orbisan_events"; an empty "ArchiveTableName"
// archives nothing. "PollAttributeDelimiter" separates the attribute items
// of an event's object name (':' when empty); an item list the delimiter
// does not cut leaves the contact without key, and the event fails.
TEST_F(AgentOptions, EventTableArchiveAndDelimiterProperties) {
  struct Case {
    const char* event_table;
    const char* archive_table;
    const char* delimiter;
    const char* object_name;
    int exit_status;
    const char* archived;
  };
  const Case cases[] = {
      {"", "orbisan_archive", "", "Contact:ObjId=1", 0, "Success"},
      {"orbisan_events", "", "", "Contact:ObjId=1", 0, "Pending"},
      {"orbisan_events", "orbisan_archive", "#", "Contact:#ObjId=1#Phone=1", 0, "Success"},
      {"orbisan_events", "orbisan_archive", "#", "Contact:ObjId=1", kFailed, "Error"},
  };
  long id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object_name) + " EventTableName=" + c.event_table + " ArchiveTableName=" +
                 c.archive_table + " PollAttributeDelimiter=" + c.delimiter);
    db_.set_property("EventTableName", c.event_table);
    db_.set_property("ArchiveTableName", c.archive_table);
    db_.set_property("PollAttributeDelimiter", c.delimiter);
    db_.event(++id, 1, c.object_name, "Update", "1");
    RunResult r = db_.agent_within("poll", kRunSeconds);
    EXPECT_EQ(r.status, c.exit_status) << r.err;
    if (c.exit_status == 0) {
      EXPECT_EQ(delivered_events(r.out), std::vector<int>{static_cast<int>(id)}) << r.err;
      EXPECT_EQ(json_lines(r.out).at(0)["values"]["FirstName"], "Carol") << r.out;
    }
    EXPECT_EQ(db_.sql("select count(*) from table_orbisan_events;"), "0\n");
    EXPECT_EQ(db_.sql("select event_status from table_orbisan_archive where event_id = " + std::to_string(id) + ";"),
              std::string(c.archived) + "\n");
  }
}

}  // namespace
