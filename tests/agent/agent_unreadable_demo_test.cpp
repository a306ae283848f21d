// Rows holding numbers the CRM cannot hold, through the agent and the real
// connector on the demo CRM database, checked with plain SQL: an event row
// the connector cannot read (a key beyond 32 bits or with a fraction, a
// priority beyond 32 bits, a time before 1753 or after 4712, also when a
// stopped run left it in progress) is
// set aside with one ERROR line naming the table, the row and the value,
// while the events around it are delivered once and archived Success, and a
// follower goes on without a lost connection or a restart; a whole-number
// column holding what the CRM's field cannot (beyond 32 bits, a fraction)
// fails the Retrieve of its row naming the table, the field and the value,
// and its other rows read as before.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_demo.h"
#include "agent_values_demo.h"

using agent_test::DemoDatabase;
using agent_test::delivered_events;
using agent_test::LogLine;
using agent_test::RunResult;
using nlohmann::json;

namespace {

// One unreadable event row, between two good events of priorities 1 and 3.
struct bad_row_case {
  const char* what;
  const char* objid;
  const char* priority;
  const char* status;  // as the CRM or a stopped run left it
  // The row's ERROR line: its start, and texts it holds.
  std::string line_start;
  std::vector<std::string> line_holds;
  // Plain SQL afterwards: the event row ("" when deleted) and its archive row.
  const char* event_after;
  const char* archive_after;
  const char* time = "sysdate";  // the event_time, as SQL
};

const std::vector<bad_row_case>& bad_rows() {
  static const std::vector<bad_row_case> cases = {
      {"objid beyond 32 bits", "2147483648", "2", "0",
       "22128: event row 2147483648 of table orbisan_events cannot be read: ",
       {"its objid \"2147483648\" is out of range; it is set aside (event_status -1)"}, "2147483648\t-1\n",
       "2147483648\tPending\n"},
      {"objid with a fraction", "304.5", "2", "0", "22128: event row 304.5 of table orbisan_events cannot be read: ",
       {"its objid \"304.5\" is not a whole number; it is set aside (event_status -1)"}, "304.5\t-1\n",
       "304.5\tPending\n"},
      {"priority beyond 32 bits", "3", "10000000000", "0", "22128: event row 3 of table orbisan_events cannot be read: ",
       {"10000000000", "field event_priority of table_orbisan_events", "it is set aside (archived Error)"}, "",
       "3\tError\n"},
      {"priority beyond 32 bits, left in progress", "3", "10000000000", "1",
       "22128: event row 3 of table orbisan_events cannot be read: ",
       {"10000000000", "field event_priority of table_orbisan_events", "it is set aside (archived Error)"}, "",
       "3\tError\n"},
      {"a time after 4712", "4", "2", "0", "22128: event row 4 of table orbisan_events cannot be read: ",
       {"12/31/9999 00:00:00 (field event_time of table_orbisan_events)", "it is set aside (archived Error)"}, "",
       "4\tError\n", "to_date('9999-12-31', 'YYYY-MM-DD')"},
      {"a time before 1753, left in progress", "4", "2", "1",
       "22128: event row 4 of table orbisan_events cannot be read: ",
       {"01/01/1000 00:00:00 (field event_time of table_orbisan_events)", "it is set aside (archived Error)"}, "",
       "4\tError\n", "to_date('1000-01-01', 'YYYY-MM-DD')"},
  };
  return cases;
}

class AgentUnreadableDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
  }

  // The bad row and its archive row as the CRM writes them.
  void insert(const bad_row_case& c) const {
    db_.sql(std::string("insert into table_orbisan_events values(") + c.objid +
            ", 'Contact:ObjId=1', 'Update', '1', " + c.time + ", '" + c.status + "', " + c.priority + ");\n" +
            "insert into table_orbisan_archive values(" + c.objid + ", " + c.objid +
            ", 'Contact:ObjId=1', 'Update', '1', 'Pending');");
  }
  std::string event_row(const bad_row_case& c) const {
    return db_.sql(std::string("select objid, event_status from table_orbisan_events where objid = ") + c.objid + ";");
  }
  std::string archive_row(const bad_row_case& c) const {
    return db_.sql(std::string("select event_id, event_status from table_orbisan_archive where event_id = ") +
                   c.objid + ";");
  }
  static std::vector<LogLine> at_level(const std::string& err, const std::string& level) {
    std::vector<LogLine> out;
    for (const LogLine& l : agent_test::log_lines(err))
      if (l.level == level) out.push_back(l);
    return out;
  }
  static void expect_line(const LogLine& line, const bad_row_case& c) {
    EXPECT_EQ(line.text.rfind(c.line_start, 0), 0u) << line.text;
    for (const std::string& part : c.line_holds) EXPECT_NE(line.text.find(part), std::string::npos) << line.text;
  }

  DemoDatabase db_;
};

// One poll delivers the events around the bad row once and archives them
// Success, sets the bad row aside with one ERROR line and answers 0; the
// next poll finds nothing to do and logs nothing.
TEST_F(AgentUnreadableDemo, AnEventRowThatCannotBeReadIsSetAsideAndTheOthersAreDelivered) {
  int next = 10;
  for (const bad_row_case& c : bad_rows()) {
    SCOPED_TRACE(c.what);
    const int before = next++, after = next++;
    db_.event(before, 1, "Contact:ObjId=1", "Update", "1");
    insert(c);
    db_.event(after, 3, "Contact:ObjId=2", "Update", "2");
    RunResult r = db_.agent("poll");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(delivered_events(r.out), (std::vector<int>{before, after})) << r.err;
    std::vector<LogLine> errors = at_level(r.err, "ERROR");
    ASSERT_EQ(errors.size(), 1u) << r.err;
    expect_line(errors[0], c);
    EXPECT_TRUE(at_level(r.err, "WARNING").empty()) << r.err;
    EXPECT_EQ(event_row(c), c.event_after);
    EXPECT_EQ(archive_row(c), c.archive_after);
    const std::string good = std::to_string(before) + ", " + std::to_string(after);
    EXPECT_EQ(db_.sql("select event_id, event_status from table_orbisan_archive where event_id in (" + good +
                      ") order by event_id;"),
              std::to_string(before) + "\tSuccess\n" + std::to_string(after) + "\tSuccess\n");
    EXPECT_EQ(db_.sql("select count(*) from table_orbisan_events where objid in (" + good + ");"), "0\n");

    RunResult again = db_.agent("poll");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_TRUE(at_level(again.err, "ERROR").empty()) << again.err;
    EXPECT_EQ(event_row(c), c.event_after);
    EXPECT_EQ(archive_row(c), c.archive_after);
    db_.sql(std::string("delete from table_orbisan_events where objid = ") + c.objid +
            "; delete from table_orbisan_archive where event_id = " + c.objid + ";");
  }
}

// A follower meets every kind of bad row: it sets each aside once, delivers
// every good event once (also one written while it follows) and polls on,
// with no lost connection, no restart and no warning, until it is stopped.
TEST_F(AgentUnreadableDemo, AFollowerSetsBadRowsAsideWithoutALostConnection) {
  db_.set_property("PollFrequency", "200");
  db_.event(1, 1, "Contact:ObjId=1", "Update", "1");
  // The rows a stopped run left in progress are a start's, not a follower's.
  auto in_progress = [](const bad_row_case& c) { return std::string(c.status) == "1"; };
  size_t ready = 0;
  for (const bad_row_case& c : bad_rows()) {
    if (in_progress(c)) continue;
    insert(c);
    ++ready;
  }
  db_.event(5, 3, "Contact:ObjId=2", "Update", "2");
  std::string out;
  const std::string done_sql = "select count(*) from table_orbisan_archive where event_status = 'Success'";
  std::string script =
      "until_true() { for i in $(seq 90); do eval \"$1\" && return 0; sleep 1; done; return 1; }\n"
      "successes() { demo_db_sql \"" + done_sql + "\"; }\n"
      "demo_agent_bg \"$WORK/agent.out\" \"$WORK/agent.err\" poll --follow\n"
      "trap 'kill -KILL $DEMO_AGENT_PID 2>/dev/null' EXIT\n"
      "until_true '[ \"$(successes)\" = 2 ]' || exit 11\n"
      "demo_db_event 6 1 'Contact:ObjId=1' Update 1\n"
      "until_true '[ \"$(successes)\" = 3 ]' || exit 12\n"
      // A few more polls after everything is done.
      "sleep 1\n"
      "kill -0 $DEMO_AGENT_PID || exit 13\n"
      "kill -TERM $DEMO_AGENT_PID\nwait $DEMO_AGENT_PID";
  int status = db_.shell(script, &out);
  std::string err = db_.read("agent.err");
  EXPECT_EQ(status, 0) << out << err;
  EXPECT_EQ(delivered_events(db_.read("agent.out")), (std::vector<int>{1, 5, 6})) << err;
  std::vector<LogLine> errors = at_level(err, "ERROR");
  ASSERT_EQ(errors.size(), ready) << err;
  for (const bad_row_case& c : bad_rows()) {
    if (in_progress(c)) continue;
    SCOPED_TRACE(c.what);
    std::vector<LogLine> named;
    for (const LogLine& l : errors)
      if (l.text.rfind(c.line_start, 0) == 0) named.push_back(l);
    ASSERT_EQ(named.size(), 1u) << err;
    expect_line(named[0], c);
    EXPECT_EQ(event_row(c), c.event_after);
    EXPECT_EQ(archive_row(c), c.archive_after);
  }
  EXPECT_TRUE(at_level(err, "WARNING").empty()) << err;
  EXPECT_TRUE(at_level(err, "FATAL").empty()) << err;
  EXPECT_EQ(err.find("connection"), std::string::npos) << err;
  EXPECT_EQ(db_.sql("select event_id from table_orbisan_archive where event_status = 'Success' order by event_id;"),
            "1\n5\n6\n");
}

// A whole-number field whose column holds a value the field cannot hold (a
// number(19) beyond 32 bits, a number(10,2) with a fraction): the Retrieve
// of that row fails naming the table, the field and the value, never
// delivering a part of it; a whole value, and the type's other rows, read as
// before.
class AgentWideColumnDemo : public agent_test::AgentValuesDemoBase {
 protected:
  AgentWideColumnDemo() : AgentValuesDemoBase("C.UTF-8") {}
};

TEST_F(AgentWideColumnDemo, AWholeNumberTheFieldCannotHoldIsNamedAndTheOtherRowsRead) {
  use_attributes({"Kind", "KindText"});
  struct wide_case {
    const char* column;
    const char* stored;
    const char* refused;  // the value's fault as named; null when read
    const char* delivered;
  };
  const wide_case cases[] = {
      {"number(19)", "2147483648", "does not fit a long", nullptr},
      {"number(19)", "-2147483649", "does not fit a long", nullptr},
      {"number(19)", "10000000000", "does not fit a long", nullptr},
      {"number(19)", "2147483647", nullptr, "2147483647"},
      {"number(19)", "-2147483648", nullptr, "-2147483648"},
      {"number(10,2)", "2.75", "is not a whole number", nullptr},
      {"number(10,2)", "-0.75", "is not a whole number", nullptr},
      {"number(10,2)", "0.01", "is not a whole number", nullptr},
      {"number(10,2)", "3.00", nullptr, "3"},
  };
  for (const wide_case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.stored);
    db_.sql(std::string("alter table table_site modify type ") + c.column + " null;");
    db_.sql(std::string("update table_site set type = ") + c.stored + " where objid = 2;");
    const std::string stored_value = stored("Kind");
    json read = request("Orbisan_Values", "Retrieve", R"({"ObjId": "2"})");
    if (c.refused == nullptr) {
      ASSERT_EQ(read["status"], 1) << logs();
      EXPECT_EQ(read["object"]["values"]["Kind"], c.delivered);
      EXPECT_EQ(read["object"]["values"]["KindText"], c.delivered);
      continue;
    }
    EXPECT_EQ(read["status"], -1) << read.dump();
    EXPECT_EQ(last_.status, 1);
    const std::string named = std::string("value ") + c.refused + ": " + stored_value + " (field type of table_site)";
    bool found = false;
    for (const LogLine& l : agent_test::log_lines(last_.err))
      found = found || (l.level == "ERROR" && l.text.find(named) != std::string::npos);
    EXPECT_TRUE(found) << named << "\n" << last_.err;
    EXPECT_NE(last_.err.find("ERROR 22030: Orbisan_Values could not be retrieved"), std::string::npos) << last_.err;
    // The site's other row reads as before; the stored value is unchanged.
    json other = request("Orbisan_Values", "Retrieve", R"({"ObjId": "1"})");
    ASSERT_EQ(other["status"], 1) << logs();
    EXPECT_EQ(other["object"]["values"]["Kind"], "1");
    EXPECT_EQ(stored("Kind"), stored_value);
  }
}

}  // namespace
