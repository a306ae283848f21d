// What a request costs the database server, counted by the server itself:
// its general log holds every command the agent's connection sends. A
// request's cost is what its run sends beyond a run of `init` alone (the
// login, the start and the logout). A Create that makes a contact and its
// role (reserving numbers, or reusing those given back) and an Update of a
// stored contact each stay within a bound of round trips and of SELECTs; no
// run begins and ends a transaction with nothing in it, and none sends a
// SELECT twice with the same text but the connection check that the login
// and each request begin with.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "agent_demo.h"

using agent_test::DemoDatabase;
using agent_test::RunResult;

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

class AgentCostDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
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

  std::string request_file(const std::string& json) { return db_.write("request.json", json); }

  DemoDatabase db_;
  RunResult last_;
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

}  // namespace
