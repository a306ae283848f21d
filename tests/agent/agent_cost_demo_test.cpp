// What a request costs the database server, counted by the server itself:
// its general log holds every command the agent's connection sends. A
// request's cost is what its run sends beyond a run of `init` alone (the
// login, the start and the logout). A Create that makes a contact and its
// role (reserving numbers, or reusing those given back) and an Update of a
// stored contact each stay within a bound of round trips and of SELECTs; no
// run begins and ends a transaction with nothing in it, and none sends a
// SELECT twice with the same text but the connection check that the login
// and each request begin with. A Float key costs no more than a text key:
// the same rows read by a definition keyed on a float field (with Float
// foreign keys over a float and a double field) and by one keyed on a text
// field, a
// Retrieve and a poll of many events each, send no more round trips and no
// more SELECTs by the float than by the text (a query per object read would
// show in the poll once per event); and a Retrieve among 1,000 rows and a
// poll of 1,000 events stay within the counts they had (a query added to
// every read, by any key, shows there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "agent_demo.h"
#include "agent_locale_demo.h"

using nlohmann::json;

namespace {

// The connector's account on the demo server (tools/demo/demo_db.sh).
constexpr const char* kAgentUser = "orbisan";
// The connection check each request begins with (as the login ends with
// it): the one SELECT a run sends twice by design.
constexpr const char* kPing = "select site_id from adp_db_header";

// One command the server logged for the agent's connection.
struct Logged {
  std::string command;  // "Query", "Prepare", "Execute", "Connect", ...
  std::string text;     // the statement, its values in place
};

// Whether the command asks the server for an answer: a statement sent, a
// prepare or an execute (a statement's close, or the connection's, waits for
// none).
bool round_trip(const Logged& l) {
  return l.command == "Query" || l.command == "Prepare" || l.command == "Execute";
}

// The first n characters of a statement, its leading blanks skipped, in
// capitals.
std::string upper_head(const std::string& text, size_t n) {
  const size_t start = text.find_first_not_of(" \t");
  std::string head = start == std::string::npos ? "" : text.substr(start, n);
  for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return head;
}

bool is_select(const Logged& l) {
  return (l.command == "Query" || l.command == "Execute") && upper_head(l.text, 6) == "SELECT";
}

// The run's statements and what they add up to.
struct Cost {
  std::vector<Logged> logged;
  long trips = 0, selects = 0;
};

Cost cost_of(std::vector<Logged> logged) {
  Cost c;
  for (const Logged& l : logged) c.trips += round_trip(l), c.selects += is_select(l);
  c.logged = std::move(logged);
  return c;
}

std::string listing(const std::vector<Logged>& logged) {
  std::string out;
  for (const Logged& l : logged) out += "  " + l.command + " " + l.text + "\n";
  return out;
}

// A transaction begun and committed (or rolled back) with no statement sent
// in it; the statement that began it, or empty.
std::string empty_transaction(const std::vector<Logged>& logged) {
  const Logged* begun = nullptr;
  for (const Logged& l : logged) {
    if (!round_trip(l)) continue;
    const std::string head = upper_head(l.text, 17);
    if (head == "START TRANSACTION") {
      begun = &l;
      continue;
    }
    if (begun && (head.rfind("COMMIT", 0) == 0 || head.rfind("ROLLBACK", 0) == 0)) return begun->text;
    begun = nullptr;
  }
  return "";
}

// The SELECTs sent more than once with the same text (and values), the
// connection check left out.
std::vector<std::string> repeated_selects(const std::vector<Logged>& logged) {
  std::map<std::string, int> seen;
  std::vector<std::string> twice;
  for (const Logged& l : logged)
    if (is_select(l) && l.text != kPing && ++seen[l.text] == 2) twice.push_back(l.text);
  return twice;
}

// A statement's form: its quoted values and its numbers as '?'.
std::string form_of(const std::string& text) {
  std::string form;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      const size_t end = text.find('\'', i + 1);
      form += "'?'";
      i = end == std::string::npos ? text.size() : end;
    } else if (std::isdigit(static_cast<unsigned char>(c)) &&
               (form.empty() || !std::isalnum(static_cast<unsigned char>(form.back())))) {
      while (i + 1 < text.size() && (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '.')) ++i;
      form += '?';
    } else {
      form += c;
    }
  }
  return form;
}

// The statement forms that `more` sends more often than `fewer`, each with
// its two counts: what to look at when a run costs more than another.
std::string sent_more_often(const std::vector<Logged>& more, const std::vector<Logged>& fewer) {
  std::map<std::string, std::pair<long, long>> counts;
  for (const Logged& l : more)
    if (round_trip(l)) ++counts[l.command + " " + form_of(l.text)].first;
  for (const Logged& l : fewer)
    if (round_trip(l)) ++counts[l.command + " " + form_of(l.text)].second;
  std::string out;
  for (const auto& [form, n] : counts)
    if (n.first > n.second)
      out += "  " + std::to_string(n.first) + " against " + std::to_string(n.second) + ": " + form + "\n";
  return out;
}

// The locale demo's fixture, for its folder of definitions and the sites'
// added columns; the agent runs in the test's own locale.
class AgentCostDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentCostDemo() : AgentLocaleDemo("C.UTF-8") {}

  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    // The runs compared all follow a first start.
    ASSERT_EQ(db_.agent("init").status, 0);
  }

  // The agent run with `args` and what its connection sent, as the server's
  // general log holds it.
  Cost run(const std::string& args) {
    db_.sql("set global general_log = 0; set global log_output = 'TABLE'; truncate table mysql.general_log;"
            "set global general_log = 1;");
    last_ = db_.agent(args);
    db_.sql("set global general_log = 0;");
    // One command a line: its kind, a tab, its text with line ends and tabs
    // as blanks.
    const std::string rows = db_.sql(
        "select command_type, replace(replace(replace(convert(argument using utf8mb4), char(13), ' '), "
        "char(10), ' '), char(9), ' ') from mysql.general_log where user_host like '" +
        std::string(kAgentUser) + "%' order by event_time;");
    std::vector<Logged> logged;
    std::istringstream in(rows);
    for (std::string line; std::getline(in, line);) {
      const size_t tab = line.find('\t');
      logged.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
    }
    return cost_of(std::move(logged));
  }

  std::string request_file(const std::string& text) { return db_.write("request.json", text); }
};

// Each request beside a run of init alone: what it adds in round trips and
// SELECTs stays within its bound, and neither run sends an empty
// transaction or a SELECT twice.
TEST_F(AgentCostDemo, ACreateAndAnUpdateSendNoEmptyTransactionNoRepeatedSelectWithinTheirBounds) {
  const Cost init = run("init");
  ASSERT_EQ(last_.status, 0) << last_.err;
  ASSERT_GT(init.trips, 0) << "the general log holds nothing of the agent's connection";
  EXPECT_EQ(empty_transaction(init.logged), "") << listing(init.logged);
  EXPECT_EQ(repeated_selects(init.logged), std::vector<std::string>{}) << listing(init.logged);

  // A contact and its role made: the first Create of the database reserves
  // a block of numbers for each type; the second takes what the first
  // run's logout gave back. Then the contact's phone changed.
  auto create = [](const std::string& last) {
    return R"({"name": "Orbisan_Contact", "verb": "Create", "values": {"FirstName": "Ida", "LastName": ")" + last +
           R"(", "Phone": "555-0101", "Email": "ida@example.com",
               "Orbisan_Contact_Role": {"values": {"SiteObjId": "1", "RoleName": "Buyer"}}}})";
  };
  auto made = [](const std::string& last) {
    return "select count(*) from table_contact c join table_contact_role r on r.contact_role2contact = c.objid "
           "where c.last_name = '" + last + "' and r.role_name = 'Buyer' and r.contact_role2site = 1;";
  };
  struct Case {
    const char* name;
    std::string request;
    std::string made;     // SQL counting what the request left: 1
    long trips, selects;  // the most the request adds to a run of init
  } cases[] = {
      {"Create reserving numbers", create("Cost"), made("Cost"), 25, 6},
      {"Create reusing numbers", create("Reuse"), made("Reuse"), 20, 4},
      {"Update", R"({"name": "Orbisan_Contact", "verb": "Update", "values": {"ObjId": "2", "Phone": "555-0202"}})",
       "select count(*) from table_contact where objid = 2 and phone = '555-0202';", 13, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cost cost = run("request '" + request_file(c.request) + "'");
    ASSERT_EQ(last_.status, 0) << last_.err;
    ASSERT_NE(last_.out.find("\"status\":1"), std::string::npos) << last_.out << last_.err;
    EXPECT_EQ(db_.sql(c.made), "1\n");
    const std::string all = listing(cost.logged);
    EXPECT_LE(cost.trips - init.trips, c.trips) << all;
    EXPECT_LE(cost.selects - init.selects, c.selects) << all;
    EXPECT_EQ(empty_transaction(cost.logged), "") << all;
    EXPECT_EQ(repeated_selects(cost.logged), std::vector<std::string>{}) << all;
    std::printf("%s: %ld round trips, %ld selects beyond init's %ld and %ld\n", c.name, cost.trips - init.trips,
                cost.selects - init.selects, init.trips, init.selects);
  }
}

// A second float field of the sites, beside ratio (add_site_columns).
constexpr const char* kShareColumn =
    "alter table table_site add share number null;\n"
    "insert into adp_sch_info values(52, 'share', 514, 3, 1, -1, -1, 1, -1, 9, null, null);";

// The same sites twice: keyed by their ratio (a float field), their share
// (a float field) and their rating (a double field) Float foreign keys; and
// keyed by their name, the three numbers plain Float attributes.
constexpr const char* kFloatKeyed = R"({"name": "Orbisan_CostFloat", "appText": "",
 "verbs": {"Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "Ratio", "type": "Float", "flags": ["key"], "appText": "site:ratio::2"},
   {"name": "Share", "type": "Float", "flags": ["foreignKey"], "appText": "site:share::2"},
   {"name": "Rating", "type": "Float", "flags": ["foreignKey"], "appText": "site:rating::5"},
   {"name": "Name", "type": "String", "appText": "site:name"},
   {"name": "ObjId", "type": "String", "appText": "site:objid::1"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";

constexpr const char* kTextKeyed = R"({"name": "Orbisan_CostText", "appText": "",
 "verbs": {"Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "Name", "type": "String", "flags": ["key"], "appText": "site:name"},
   {"name": "Ratio", "type": "Float", "appText": "site:ratio::2"},
   {"name": "Share", "type": "Float", "appText": "site:share::2"},
   {"name": "Rating", "type": "Float", "appText": "site:rating::5"},
   {"name": "ObjId", "type": "String", "appText": "site:objid::1"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";

// The sites read, and the events of one poll: enough that a query per
// object read stands far above what a run costs besides.
constexpr int kSiteCount = 100;
constexpr int kFirstSite = 1001;

// Site n (from 0): its objid, its name (the text key) and its ratio (the
// float key, a float exactly).
std::string objid_of(int n) { return std::to_string(kFirstSite + n); }
std::string name_of(int n) { return "Cost-" + std::to_string(n); }
std::string ratio_of(int n) { return std::to_string(n) + ".5"; }

std::string sites_sql(int count = kSiteCount) {
  std::string sql;
  for (int n = 0; n < count; ++n)
    sql += "insert into table_site(objid, site_id, name, rating, ratio, share) values(" + objid_of(n) + ", 'C-" +
           std::to_string(n) + "', '" + name_of(n) + "', " + std::to_string(n) + ".25, " + ratio_of(n) + ", " +
           std::to_string(n) + ".75);\n";
  return sql;
}

// An Update event of each site, by its key `key(n)`, numbered from
// `first`: the rows demo_db_event writes (the event ready, its archive
// row pending), all in one batch.
std::string events_sql(long first, const std::string& type_attr, std::string (*key)(int), int count = kSiteCount) {
  std::string sql;
  for (int n = 0; n < count; ++n) {
    const std::string id = std::to_string(first + n), k = key(n), name = type_attr + "=" + k;
    sql += "insert into table_orbisan_events values(" + id + ", '" + name + "', 'Update', '" + k +
           "', sysdate, '0', 1);\ninsert into table_orbisan_archive values(" + id + ", " + id + ", '" + name +
           "', 'Update', '" + k + "', 'Pending');\n";
  }
  return sql;
}

// The objids of the delivered objects, sorted.
std::vector<std::string> delivered_ids(const std::string& out) {
  std::vector<std::string> ids;
  for (const json& o : agent_test::json_lines(out)) ids.push_back(o["values"].value("ObjId", ""));
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<std::string> all_objids(int count = kSiteCount) {
  std::vector<std::string> ids;
  for (int n = 0; n < count; ++n) ids.push_back(objid_of(n));
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A read by a Float key checks the key from the value read: by the float
// as by the text, a Retrieve and a poll of every site's event send as many
// round trips and SELECTs (a query per Float key or foreign key read would
// add one per object).
TEST_F(AgentCostDemo, AFloatKeyCostsNoMoreThanATextKey) {
  add_site_columns();
  db_.sql(kShareColumn);
  db_.sql(sites_sql());
  add_object("cost_float.bo.json", kFloatKeyed);
  add_object("cost_text.bo.json", kTextKeyed);
  const std::string objects = "--objects '" + objects_ + "' ";
  const int probe = kSiteCount / 2;

  struct By {
    const char* name;
    const char* object;
    const char* attribute;
    std::string (*key_of)(int);  // site n's key
    Cost retrieve, poll;
  } by[] = {{"float key", "Orbisan_CostFloat", "Ratio", ratio_of, {}, {}},
            {"text key", "Orbisan_CostText", "Name", name_of, {}, {}}};
  long first_event = 1;
  for (By& b : by) {
    SCOPED_TRACE(b.name);
    const std::string request =
        json{{"name", b.object}, {"verb", "Retrieve"}, {"values", {{b.attribute, b.key_of(probe)}}}}.dump();
    b.retrieve = run(objects + "request '" + request_file(request) + "'");
    ASSERT_EQ(last_.status, 0) << last_.err;
    const std::vector<json> answer = agent_test::json_lines(last_.out);
    ASSERT_FALSE(answer.empty()) << last_.err;
    EXPECT_EQ(answer.back()["status"], 1) << last_.out << last_.err;
    EXPECT_EQ(answer.back()["object"]["values"].value("ObjId", ""), objid_of(probe)) << last_.out;

    const std::string type_attr = std::string(b.object).substr(8) + ":" + b.attribute;
    db_.sql(events_sql(first_event, type_attr, b.key_of));
    b.poll = run(objects + "poll");
    EXPECT_EQ(last_.status, 0) << last_.err;
    EXPECT_EQ(delivered_ids(last_.out), all_objids()) << last_.err;
    EXPECT_EQ(db_.sql("select event_status, count(*) from table_orbisan_archive where event_id >= " +
                      std::to_string(first_event) + " group by event_status;"),
              "Success\t" + std::to_string(kSiteCount) + "\n");
    first_event += kSiteCount;
    std::printf("By a %s: a Retrieve %ld round trips, %ld selects; a poll of %d events %ld round trips, %ld selects\n",
                b.name, b.retrieve.trips, b.retrieve.selects, kSiteCount, b.poll.trips, b.poll.selects);
  }
  const By& by_float = by[0];
  const By& by_text = by[1];
  const std::string retrieve_more = sent_more_often(by_float.retrieve.logged, by_text.retrieve.logged);
  EXPECT_LE(by_float.retrieve.trips, by_text.retrieve.trips) << retrieve_more;
  EXPECT_LE(by_float.retrieve.selects, by_text.retrieve.selects) << retrieve_more;
  const std::string poll_more = sent_more_often(by_float.poll.logged, by_text.poll.logged);
  EXPECT_LE(by_float.poll.trips, by_text.poll.trips) << poll_more;
  EXPECT_LE(by_float.poll.selects, by_text.poll.selects) << poll_more;
}

// A Retrieve by a Float key (with Float foreign keys over a float and a
// double field) among 1,000 sites, and a poll of an event of each, send no
// more round trips and SELECTs in their whole runs than they did when the
// read's key check was made from the value read (22 round trips and 14
// SELECTs; 8,029 and 4,016): a statement added to every read, or to every
// event, shows here whatever the key's kind.
TEST_F(AgentCostDemo, ARetrieveAndAPollOfAThousandEventsStayWithinTheirCounts) {
  constexpr int kSites = 1000;
  add_site_columns();
  db_.sql(kShareColumn);
  db_.sql(sites_sql(kSites));
  add_object("cost_float.bo.json", kFloatKeyed);
  const std::string objects = "--objects '" + objects_ + "' ";
  const int probe = kSites / 2;
  const std::string request =
      json{{"name", "Orbisan_CostFloat"}, {"verb", "Retrieve"}, {"values", {{"Ratio", ratio_of(probe)}}}}.dump();
  const Cost retrieve = run(objects + "request '" + request_file(request) + "'");
  ASSERT_EQ(last_.status, 0) << last_.err;
  const std::vector<json> answer = agent_test::json_lines(last_.out);
  ASSERT_FALSE(answer.empty()) << last_.err;
  EXPECT_EQ(answer.back()["object"]["values"].value("ObjId", ""), objid_of(probe)) << last_.out;
  EXPECT_LE(retrieve.trips, 22) << listing(retrieve.logged);
  EXPECT_LE(retrieve.selects, 14) << listing(retrieve.logged);

  db_.sql(events_sql(1, "CostFloat:Ratio", ratio_of, kSites));
  const Cost poll = run(objects + "poll");
  EXPECT_EQ(last_.status, 0) << last_.err;
  EXPECT_EQ(delivered_ids(last_.out), all_objids(kSites)) << last_.err;
  EXPECT_EQ(db_.sql("select event_status, count(*) from table_orbisan_archive group by event_status;"),
            "Success\t" + std::to_string(kSites) + "\n");
  EXPECT_LE(poll.trips, 8029) << sent_more_often(poll.logged, {});
  EXPECT_LE(poll.selects, 4016) << sent_more_often(poll.logged, {});
  std::printf("A Retrieve %ld round trips, %ld selects; a poll of %d events %ld round trips, %ld selects\n",
              retrieve.trips, retrieve.selects, kSites, poll.trips, poll.selects);
}

}  // namespace
