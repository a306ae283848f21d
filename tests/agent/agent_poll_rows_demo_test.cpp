// Event rows that hold what a poll cannot take, through the agent and the
// real connector on the demo CRM database (one server for every case),
// checked with plain SQL: an id of 0, two rows of one id, ids in a text
// column, keys and names at their columns' full width; a fault of the event
// table itself; the log of many failed events. Each bad row is set aside
// (event_status -1, nothing else changed) and named, the good events around
// it are delivered once and archived Success, and a fault of the table sets
// nothing aside and deletes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "agent_demo.h"

using agent_test::DemoDatabase;
using agent_test::delivered_events;
using agent_test::LogLine;
using agent_test::RunResult;

namespace {

constexpr int kNoStart = 3;
constexpr const char* kFace = "\xF0\x9F\x98\x80";  // U+1F600, four bytes

std::string faces(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += kFace;
  return s;
}

// The SQL text of a UTF-8 string (the client's own character set may not
// carry four-byte characters).
std::string utf8_sql(const std::string& text) {
  static const char* const digits = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : text) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return "convert(X'" + hex + "' using utf8mb4)";
}

std::vector<LogLine> at_level(const std::string& err, const std::string& level) {
  std::vector<LogLine> out;
  for (const LogLine& l : agent_test::log_lines(err))
    if (l.level == level) out.push_back(l);
  return out;
}

std::vector<std::string> texts_with(const std::string& err, const std::string& level, const std::string& part) {
  std::vector<std::string> out;
  for (const LogLine& l : at_level(err, level))
    if (l.text.find(part) != std::string::npos) out.push_back(l.text);
  return out;
}

class AgentPollRowsDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<DemoDatabase>();
    std::string why;
    started_ = db_->start(&why);
    why_ = why;
  }
  static void TearDownTestSuite() { db_.reset(); }

  // Each case on empty event and archive tables of the demo's shape, less
  // the unique index on objid (whose absence is a case of its own).
  void SetUp() override {
    ASSERT_TRUE(started_) << why_;
    db_->sql("drop index if exists idx_orbisan_events_objid on table_orbisan_events;\n"
             "delete from table_orbisan_events; delete from table_orbisan_archive;\n"
             "alter table table_orbisan_events modify objid number not null, modify object_name varchar(255) null,\n"
             "  modify object_verb varchar(40) null, modify object_key varchar(255) null, modify event_time date null;\n"
             "update adp_sch_info set cmn_type = 609, db_type = 9 where type_id = 4010 and field_name = 'event_time';");
    db_->set_property("PollFrequency", "200");
    db_->set_property("AgentTraceLevel", "0");
  }

  // An event row and its archive row, the values given as SQL.
  static void row(const std::string& objid, const std::string& priority, const std::string& name = "'Contact:ObjId=1'",
                  const std::string& key = "'1'", const std::string& status = "'0'", const std::string& archive_id = "") {
    const std::string id = archive_id.empty() ? objid : archive_id;
    db_->sql("insert into table_orbisan_events values(" + objid + ", " + name + ", 'Update', " + key + ", sysdate, " +
             status + ", " + priority + ");\ninsert into table_orbisan_archive values(" + id + ", " + id + ", " + name +
             ", 'Update', " + key + ", 'Pending');");
  }
  static std::string events() {
    return db_->sql("select objid, object_name, object_verb, object_key, event_status, event_priority "
                    "from table_orbisan_events order by event_priority, objid;");
  }
  static std::string archive() {
    return db_->sql("select event_id, event_status from table_orbisan_archive order by event_id;");
  }
  // The login's `right` revoked on `table` alone, every other table of the
  // CRM keeping it; checked, and the statements that give it back returned.
  static std::string revoke_on_one(const std::string& right, const std::string& table) {
    std::string grants, revokes;
    const std::string tables = db_->sql("select table_name from information_schema.tables where table_schema = 'sa' "
                                        "and table_name <> '" + table + "';");
    for (size_t at = 0, end; (end = tables.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string other = "sa.`" + tables.substr(at, end - at) + "`";
      grants += "grant " + right + " on " + other + " to 'orbisan'@'localhost';";
      revokes += "revoke " + right + " on " + other + " from 'orbisan'@'localhost';";
    }
    db_->sql("revoke " + right + " on sa.* from 'orbisan'@'localhost';" + grants);
    const std::string other = table == "table_orbisan_archive" ? "table_orbisan_events" : "table_orbisan_archive";
    EXPECT_EQ(db_->sql("select table_name from information_schema.table_privileges where grantee = "
                       "'''orbisan''@''localhost''' and privilege_type = '" + right + "' "
                       "and table_name in ('table_orbisan_archive', 'table_orbisan_events');"),
              other + "\n");
    return revokes + "grant " + right + " on sa.* to 'orbisan'@'localhost';";
  }
  // The good events 10 (first) and 11 (last) delivered once and archived
  // Success, their rows gone.
  static void expect_good_done(const RunResult& r) {
    EXPECT_EQ(delivered_events(r.out), (std::vector<int>{10, 11})) << r.err;
    EXPECT_EQ(db_->sql("select event_id, event_status from table_orbisan_archive where event_id in (10, 11) "
                       "order by event_id;"),
              "10\tSuccess\n11\tSuccess\n");
    EXPECT_EQ(db_->sql("select count(*) from table_orbisan_events where objid in (10, 11);"), "0\n");
  }

  static std::unique_ptr<DemoDatabase> db_;
  static bool started_;
  static std::string why_;
};

std::unique_ptr<DemoDatabase> AgentPollRowsDemo::db_;
bool AgentPollRowsDemo::started_ = false;
std::string AgentPollRowsDemo::why_;

// One bad row between the good events 10 and 11 of a number column.
struct bad_row_case {
  const char* what;
  const char* objid;
  const char* status;
  int copies;  // rows holding that id
  std::string line;
};

// Each bad row is set aside with one ERROR line naming it and nothing else
// of it changed; a start after it (it left in progress) succeeds; the next
// poll finds nothing to do.
TEST_F(AgentPollRowsDemo, IdsAPollCannotTakeAreSetAsideAndNamed) {
  const std::string t = "22128: event row ";
  const std::vector<bad_row_case> cases = {
      {"id 0", "0", "'0'", 1,
       t + "0 of table orbisan_events cannot be read: its objid \"0\" is 0, which names no object; it is set aside "
           "(event_status -1)"},
      {"id 0 left in progress", "0", "'1'", 1,
       t + "0 of table orbisan_events cannot be read: its objid \"0\" is 0, which names no object; it is set aside "
           "(event_status -1)"},
      {"two rows of one id", "7", "'0'", 2,
       t + "7 of table orbisan_events cannot be read: two event rows hold id 7; it is set aside (event_status -1)"},
  };
  for (const bad_row_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    row("10", "1");
    for (int i = 0; i < c.copies; ++i) row(c.objid, "2", "'Contact:ObjId=" + std::to_string(i + 1) + "'", "'1'",
                                           c.status, std::to_string(20 + i));
    row("11", "3", "'Contact:ObjId=2'", "'2'");
    const std::string bad_before =
        db_->sql(std::string("select object_name, object_key, event_priority from table_orbisan_events where objid = ") +
                 c.objid + " order by object_name;");
    RunResult r = db_->agent("poll");
    EXPECT_EQ(r.status, 0) << r.err;
    expect_good_done(r);
    std::vector<LogLine> errors = at_level(r.err, "ERROR");
    ASSERT_EQ(errors.size(), 1u) << r.err;
    EXPECT_EQ(errors[0].text, c.line);
    EXPECT_EQ(db_->sql(std::string("select event_status from table_orbisan_events where objid = ") + c.objid + ";"),
              std::string(c.copies == 2 ? "-1\n-1\n" : "-1\n"));
    EXPECT_EQ(db_->sql(std::string("select object_name, object_key, event_priority from table_orbisan_events ") +
                       "where objid = " + c.objid + " order by object_name;"),
              bad_before);
    EXPECT_EQ(db_->sql("select count(*) from table_orbisan_archive where event_status = 'Pending';"),
              std::to_string(c.copies) + "\n");
    RunResult again = db_->agent("poll");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_TRUE(at_level(again.err, "ERROR").empty()) << again.err;
  }
}

// One event row with a value its field's reader refuses, of every reader
// (a whole number beyond 32 bits or with a fraction, a date the CRM cannot
// hold, bytes that are no text, a double, a float and a decimal that are no
// number of theirs), through the event row's columns: the row is set
// aside (archived Error, its row deleted) with one 22128 line naming the
// value and its field, and every good event after it is delivered once and
// archived Success; the poll answers 0. The field types the connector does
// not read (the event's time) are set per poll to each reader's.
TEST_F(AgentPollRowsDemo, AValueAnyReaderRefusesSetsItsRowAsideAndTheNextEventIsDelivered) {
  struct bad_value {
    std::string column;
    std::string value;  // SQL
    std::vector<std::string> named;  // texts the row's line holds
  };
  struct poll_case {
    const char* what;
    std::string setup;  // SQL: the columns' and fields' types
    std::vector<bad_value> rows;
  };
  const std::string time_field = "update adp_sch_info set cmn_type = ";
  const std::string of_time = " where type_id = 4010 and field_name = 'event_time';";
  const std::vector<poll_case> polls = {
      {"dates, whole numbers and texts",
       "alter table table_orbisan_events modify object_name varbinary(255) null,"
       " modify object_verb varbinary(40) null, modify object_key varbinary(255) null;",
       {{"event_time", "to_date('9999-12-31', 'YYYY-MM-DD')", {"12/31/9999", "field event_time of table_orbisan_events"}},
        {"event_time", "to_date('1000-01-01', 'YYYY-MM-DD')", {"01/01/1000", "field event_time of table_orbisan_events"}},
        {"event_priority", "25.5", {"25.5", "field event_priority of table_orbisan_events"}},
        {"event_priority", "-10000000000", {"-10000000000", "field event_priority of table_orbisan_events"}},
        {"object_name", "X'436F6E7461637400'", {"436F6E7461637400", "field object_name of table_orbisan_events"}},
        {"object_verb", "X'55706461746500'", {"55706461746500", "field object_verb of table_orbisan_events"}},
        {"object_key", "X'3100'", {"3100", "field object_key of table_orbisan_events"}}}},
      {"a double", (time_field + "613, db_type = 4" + of_time +
                    "alter table table_orbisan_events modify event_time varchar(120) null;"),
       {{"event_time", "'1.5x'", {"value is no number a double holds: 1.5x", "field event_time of table_orbisan_events"}},
        {"event_time", "'1e999'", {"1e999", "field event_time"}}}},
      {"a float", (time_field + "514, db_type = 3" + of_time +
                   "alter table table_orbisan_events modify event_time double null;"),
       {{"event_time", "1e300", {"value does not fit a float: 1e300", "field event_time of table_orbisan_events"}}}},
      {"a decimal", (time_field + "766, db_type = 11" + of_time +
                     "alter table table_orbisan_events modify event_time varchar(120) null;"),
       {{"event_time", "'" + std::string(60, '9') + "'",
         {"value does not fit a decimal of 47 characters: " + std::string(60, '9'), "field event_time"}}}},
  };
  for (const poll_case& p : polls) {
    SCOPED_TRACE(p.what);
    SetUp();
    db_->sql(p.setup);
    // Good events 10 (first), 40 + i after each bad row 20 + i, 11 (last).
    auto insert = [](int id, int priority, const std::string& column, const std::string& value) {
      std::string values[] = {"'Contact:ObjId=1'", "'Update'", "'1'", "null", std::to_string(priority)};
      const char* names[] = {"object_name", "object_verb", "object_key", "event_time", "event_priority"};
      for (int k = 0; k < 5; ++k)
        if (column == names[k]) values[k] = value;
      const std::string ids = std::to_string(id);
      db_->sql("insert into table_orbisan_events values(" + ids + ", " + values[0] + ", " + values[1] + ", " +
               values[2] + ", " + values[3] + ", '0', " + values[4] + ");\ninsert into table_orbisan_archive values(" + ids + ", " +
               ids + ", 'Contact:ObjId=1', 'Update', '1', 'Pending');");
    };
    insert(10, 1, "", "");
    for (size_t i = 0; i < p.rows.size(); ++i) {
      const int bad = 20 + static_cast<int>(i), after = 40 + static_cast<int>(i);
      insert(bad, 10 * bad, p.rows[i].column, p.rows[i].value);
      insert(after, 10 * bad + 1, "", "");
    }
    insert(11, 100000, "", "");
    RunResult r = db_->agent("poll");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<int> delivered = delivered_events(r.out);
    std::sort(delivered.begin(), delivered.end());
    std::vector<int> expected = {10, 11};
    for (size_t i = 0; i < p.rows.size(); ++i) expected.push_back(40 + static_cast<int>(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(delivered, expected) << r.err;
    std::vector<LogLine> errors = at_level(r.err, "ERROR");
    ASSERT_EQ(errors.size(), p.rows.size()) << r.err;
    for (size_t i = 0; i < p.rows.size(); ++i) {
      const std::string id = std::to_string(20 + i);
      SCOPED_TRACE(p.rows[i].column + " " + p.rows[i].value);
      std::vector<std::string> lines = texts_with(r.err, "ERROR", "22128: event row " + id + " of table orbisan_events");
      ASSERT_EQ(lines.size(), 1u) << r.err;
      EXPECT_EQ(lines[0].rfind("22128: event row " + id + " of table orbisan_events cannot be read: ", 0), 0u) << lines[0];
      for (const std::string& part : p.rows[i].named) EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find("; it is set aside (archived Error)"), std::string::npos) << lines[0];
      EXPECT_EQ(db_->sql("select event_status from table_orbisan_archive where event_id = " + id + ";"), "Error\n");
    }
    EXPECT_EQ(db_->sql("select count(*) from table_orbisan_events;"), "0\n");
    EXPECT_EQ(db_->sql("select count(*) from table_orbisan_archive where event_status = 'Success';"),
              std::to_string(expected.size()) + "\n");
  }
}

// An event whose archive row cannot take its outcome (its own objid beyond
// 32 bits, with a fraction, or 0; two archive rows for the event) is not
// delivered: it is set aside (event_status -1) with one 22133 line naming
// the archive rows and the value, its archive rows are left as they are,
// and the good events around it are delivered and archived Success. An
// archive row whose event_id is no whole number belongs to no event.
TEST_F(AgentPollRowsDemo, AnEventWhoseArchiveRowCannotTakeItsOutcomeIsSetAsideBeforeItsDelivery) {
  struct archive_case {
    std::string rows;  // the archive rows' objid and event_id, as SQL
    std::vector<std::string> named;
  };
  const std::vector<archive_case> cases = {
      {"(304.5, 20)", {"304.5", "field objid of table_orbisan_archive"}},
      {"(2147483648, 21)", {"2147483648", "field objid of table_orbisan_archive"}},
      {"(0, 22)", {"its archive row of table orbisan_archive has objid 0, which names no object"}},
      {"(230, 23), (231, 23)", {"two archive rows of table orbisan_archive hold event_id 23 (objids 230, 231)"}},
  };
  row("10", "1");
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string bad = std::to_string(20 + i), after = std::to_string(40 + i);
    db_->sql("insert into table_orbisan_events values(" + bad + ", 'Contact:ObjId=1', 'Update', '1', sysdate, '0', " +
             bad + ");");
    std::string rows = cases[i].rows;
    const std::string rest = ", 'Contact:ObjId=1', 'Update', '1', 'Pending'";
    for (size_t at = 0; (at = rows.find(')', at)) != std::string::npos; at += rest.size() + 1) rows.insert(at, rest);
    db_->sql("insert into table_orbisan_archive values" + rows + ";");
    row(after, bad + "1");
  }
  // Event 50's archive row holds event_id 50.5: no archive row of event 50.
  db_->sql("insert into table_orbisan_events values(50, 'Contact:ObjId=1', 'Update', '1', sysdate, '0', 500);\n"
           "insert into table_orbisan_archive values(500, 50.5, 'Contact:ObjId=1', 'Update', '1', 'Pending');");
  row("11", "9999", "'Contact:ObjId=2'", "'2'");
  const std::string archive_before = db_->sql("select * from table_orbisan_archive where event_id between 20 and 39 "
                                              "or event_id = 50.5 order by objid;");
  RunResult r = db_->agent("poll");
  // Event 50 has no archive row (22003); the later event 11 makes the answer.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(delivered_events(r.out), (std::vector<int>{10, 40, 41, 42, 43, 50, 11})) << r.err;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string bad = std::to_string(20 + i);
    SCOPED_TRACE(cases[i].rows);
    std::vector<std::string> lines = texts_with(r.err, "ERROR", "22133: ");
    std::string line;
    for (const std::string& l : lines)
      if (l.rfind("22133: event row " + bad + " of table orbisan_events is not delivered: ", 0) == 0) line = l;
    ASSERT_FALSE(line.empty()) << r.err;
    for (const std::string& part : cases[i].named) EXPECT_NE(line.find(part), std::string::npos) << line;
    EXPECT_NE(line.find("; it is set aside (event_status -1)"), std::string::npos) << line;
    EXPECT_EQ(db_->sql("select event_status from table_orbisan_events where objid = " + bad + ";"), "-1\n");
  }
  EXPECT_EQ(texts_with(r.err, "ERROR", "22133: ").size(), cases.size()) << r.err;
  EXPECT_EQ(texts_with(r.err, "ERROR", "22003: ").size(), 1u) << r.err;
  EXPECT_EQ(db_->sql("select * from table_orbisan_archive where event_id between 20 and 39 or event_id = 50.5 "
                     "order by objid;"),
            archive_before);
  EXPECT_EQ(db_->sql("select event_id, event_status from table_orbisan_archive where event_id in (10, 11, 40, 41, "
                     "42, 43) order by event_id;"),
            "10\tSuccess\n11\tSuccess\n40\tSuccess\n41\tSuccess\n42\tSuccess\n43\tSuccess\n");
  EXPECT_EQ(db_->sql("select count(*) from table_orbisan_events where event_status <> '-1';"), "0\n");
}

// Ids in a text column: each is read as the number it spells where that
// reaches its row, else set aside and named; none waits for ever.
TEST_F(AgentPollRowsDemo, IdsInATextColumnAreSetAsideAndNamed) {
  db_->sql("alter table table_orbisan_events modify objid varchar(255) null;");
  struct text_case {
    const char* objid;
    std::string line;
  };
  const std::string t = "22128: event row ";
  const std::string end = "; it is set aside (event_status -1)";
  const std::string c = " of table orbisan_events cannot be read: its objid ";
  const text_case cases[] = {
      {"' 20'", t + " 20" + c + "\" 20\" does not reach its row as event 20" + end},
      {"'+21'", t + "+21" + c + "\"+21\" does not reach its row as event 21" + end},
      {"'022'", t + "022" + c + "\"022\" does not reach its row as event 22" + end},
      {"'2e1'", t + "2e1" + c + "\"2e1\" does not reach its row as event 20" + end},
      {"'23.000'", t + "23.000" + c + "\"23.000\" does not reach its row as event 23" + end},
      {"'abc'", t + "abc" + c + "\"abc\" is not a number" + end},
  };
  row("10", "1");
  int priority = 2;
  for (const text_case& k : cases) {
    row(k.objid, std::to_string(priority), "'Contact:ObjId=1'", "'1'", "'0'", std::to_string(30 + priority));
    ++priority;
  }
  row("''", "50", "'Contact:ObjId=1'", "'1'", "'0'", "60");
  row("null", "51", "'Contact:ObjId=1'", "'1'", "'0'", "61");
  row("11", "99", "'Contact:ObjId=2'", "'2'");
  RunResult r = db_->agent("poll");
  EXPECT_EQ(r.status, 0) << r.err;
  expect_good_done(r);
  std::vector<std::string> lines;
  for (const LogLine& l : at_level(r.err, "ERROR")) lines.push_back(l.text);
  std::vector<std::string> expected;
  for (const text_case& k : cases) expected.push_back(k.line);
  // The empty and the NULL id are reached together.
  expected.push_back(t + " of table orbisan_events cannot be read: its objid is empty or NULL" + end);
  EXPECT_EQ(lines, expected) << r.err;
  EXPECT_EQ(db_->sql("select event_status, count(*) from table_orbisan_events group by event_status;"), "-1\t8\n");
  EXPECT_EQ(db_->sql("select count(*) from table_orbisan_archive where event_status = 'Pending';"), "8\n");
  RunResult again = db_->agent("poll");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err.find("ERROR"), std::string::npos) << again.err;
}

// A fault of the event table (a column renamed, a column dropped) is no
// fault of its rows: the start fails, or with no reset at start the poll
// answers -1, naming the table and what was read; nothing is set aside,
// archived or deleted. Once the table is mended the events are delivered.
TEST_F(AgentPollRowsDemo, AFaultOfTheEventTableDeletesNothing) {
  struct table_case {
    const char* what;
    const char* harm;
    const char* mend;
  };
  const table_case cases[] = {
      {"a column renamed", "alter table table_orbisan_events rename column object_key to key_text;",
       "alter table table_orbisan_events rename column key_text to object_key;"},
      {"a column dropped", "alter table table_orbisan_events drop column event_time;",
       "alter table table_orbisan_events add event_time date null after object_key;"},
  };
  for (const table_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    row("10", "1");
    row("11", "3", "'Contact:ObjId=2'", "'2'", "'1'");  // left in progress
    db_->sql(c.harm);
    const std::string before = db_->all_tables();
    RunResult start = db_->agent("poll");
    EXPECT_EQ(start.status, kNoStart) << start.err;
    EXPECT_EQ(texts_with(start.err, "ERROR", "22002: ").at(0),
              "22002: table orbisan_events cannot be read (EventTableName: its events in progress)")
        << start.err;
    EXPECT_EQ(db_->all_tables(), before);
    db_->set_property("PollFrequency", "no");
    RunResult poll = db_->agent("poll");
    EXPECT_EQ(poll.status, 1) << poll.err;
    EXPECT_EQ(poll.out, "");
    EXPECT_EQ(texts_with(poll.err, "ERROR", "22002: ").at(0),
              "22002: table orbisan_events cannot be read (event 10)")
        << poll.err;
    EXPECT_EQ(db_->all_tables(), before);
    db_->sql(c.mend);
    db_->set_property("PollFrequency", "200");
    RunResult mended = db_->agent("poll");
    EXPECT_EQ(mended.status, 0) << mended.err;
    expect_good_done(mended);
  }
}

// A delivered event whose row the login may not delete (the right revoked
// on the event table alone, every other table keeping it) is named with
// the statement refused and its table, the server's refusal under the
// line, though its archive status was written in the same unit of work;
// the poll answers -1 and the row stays in progress, so that it is not
// delivered again at every poll. Once the privilege is back, the next
// start hands it back and it is delivered and archived with the others;
// nothing else changed on the way. The same whatever language the server's
// messages are in.
TEST_F(AgentPollRowsDemo, AnEventRowThatCannotBeDeletedIsNamedWithItsCause) {
  const struct {
    const char* messages;  // the server's lc_messages
    const char* refusal;   // how its refusal starts
  } languages[] = {{"en_US", "DELETE command denied"}, {"de_DE", "DELETE Befehl nicht erlaubt"}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.messages);
    SetUp();
    row("10", "1");
    row("11", "2", "'Contact:ObjId=2'", "'2'");
    const std::string crm_before = db_->sql("checksum table table_contact, table_contact_role;");
    db_->sql(std::string("set global lc_messages = '") + language.messages + "';");
    const std::string give_back = revoke_on_one("DELETE", "table_orbisan_events");
    RunResult r = db_->agent("poll");
    db_->sql(give_back + "set global lc_messages = 'en_US';");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(delivered_events(r.out), (std::vector<int>{10})) << r.err;
    std::vector<LogLine> errors = at_level(r.err, "ERROR");
    ASSERT_GE(errors.size(), 3u) << r.err;
    EXPECT_EQ(errors[0].text,
              "22129: event 10 could not be deleted from table orbisan_events; it stays in progress until the next "
              "start")
        << r.err;
    EXPECT_NE(r.err.find(language.refusal), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("table_orbisan_events"), std::string::npos) << r.err;
    EXPECT_EQ(db_->sql("select objid, event_status from table_orbisan_events order by objid;"), "10\t1\n11\t0\n");
    EXPECT_EQ(archive(), "10\tPending\n11\tPending\n");
    RunResult again = db_->agent("poll");
    EXPECT_EQ(again.status, 0) << again.err;
    expect_good_done(again);
    EXPECT_EQ(db_->sql("checksum table table_contact, table_contact_role;"), crm_before);
  }
}

// A delivered event whose archive row the login may not update (the right
// revoked on the archive table alone) is named with its archive row that
// could not be written, the server's refusal under the line; the deletion
// of its row, committed with it, is not made: the row stays in progress and
// its archive row Pending, and the poll answers -1. Once the privilege is
// back, the next start hands it back and it is delivered and archived.
TEST_F(AgentPollRowsDemo, AnArchiveRowThatCannotBeUpdatedIsNamedAsNotWritten) {
  row("10", "1");
  row("11", "2", "'Contact:ObjId=2'", "'2'");
  const std::string give_back = revoke_on_one("UPDATE", "table_orbisan_archive");
  RunResult r = db_->agent("poll");
  db_->sql(give_back);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(delivered_events(r.out), (std::vector<int>{10})) << r.err;
  std::vector<LogLine> errors = at_level(r.err, "ERROR");
  ASSERT_GE(errors.size(), 2u) << r.err;
  EXPECT_EQ(errors[0].text, "22005: the archive row of event 10 could not be written to table orbisan_archive")
      << r.err;
  EXPECT_NE(r.err.find("UPDATE command denied"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("table_orbisan_archive"), std::string::npos) << r.err;
  EXPECT_EQ(db_->sql("select objid, event_status from table_orbisan_events order by objid;"), "10\t1\n11\t0\n");
  EXPECT_EQ(archive(), "10\tPending\n11\tPending\n");
  RunResult again = db_->agent("poll");
  EXPECT_EQ(again.status, 0) << again.err;
  expect_good_done(again);
}

// Keys and names at their columns' full width in four-byte characters, in
// a plain poll and in a follower: nothing is cut on the way, no argument of
// a line is left out (a long one is cut and marked), and the good events
// around them are delivered once.
TEST_F(AgentPollRowsDemo, KeysAndNamesAtFullWidthInFourByteCharacters) {
  const std::string key = faces(255);
  const std::string bogus = "Contact:" + faces(247);  // 255 characters
  auto write_rows = [&] {
    SetUp();
    row("10", "1");
    row("12", "2", "'Contact:ObjId=1'", utf8_sql(key));
    row("13", "3", "'Site:cust_primaddr2address'", utf8_sql(key));
    row("14", "4", utf8_sql(bogus), utf8_sql(key));
    row("11", "9", "'Contact:ObjId=2'", "'2'");
  };
  auto check = [&](const std::string& err, const std::string& out) {
    EXPECT_EQ(delivered_events(out), (std::vector<int>{10, 12, 11})) << err;
    EXPECT_EQ(archive(), "10\tSuccess\n11\tSuccess\n12\tSuccess\n13\tError\n14\tError\n");
    EXPECT_EQ(db_->sql("select count(*) from table_orbisan_events;"), "0\n");
    EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << err;
    std::vector<std::string> retrieved = texts_with(err, "ERROR", "22115: ");
    ASSERT_EQ(retrieved.size(), 2u) << err;
    // A key of 1,020 bytes and a name of 996 bytes: cut, marked, never left out.
    EXPECT_EQ(retrieved[0].rfind("22115: event 13: event object Site:cust_primaddr2address (key " + faces(20), 0), 0u)
        << retrieved[0];
    EXPECT_NE(retrieved[0].find("...) could not be retrieved"), std::string::npos) << retrieved[0];
    EXPECT_EQ(retrieved[1].rfind("22115: event 14: event object Contact:" + faces(20), 0), 0u) << retrieved[1];
    std::vector<std::string> named = texts_with(err, "ERROR", "22123: ");
    ASSERT_EQ(named.size(), 1u) << err;
    EXPECT_EQ(named[0].rfind("22123: event 14: event object Contact:" + faces(20), 0), 0u) << named[0];
    EXPECT_NE(named[0].find("...\" is not an attribute of Orbisan_Contact"), std::string::npos) << named[0];
  };
  write_rows();
  RunResult r = db_->agent("poll");
  EXPECT_EQ(r.status, 0) << r.err;
  check(r.err, r.out);

  write_rows();
  std::string out;
  const std::string script =
      "until_true() { for i in $(seq 90); do eval \"$1\" && return 0; sleep 1; done; return 1; }\n"
      "demo_agent_bg \"$WORK/agent.out\" \"$WORK/agent.err\" poll --follow\n"
      "trap 'kill -KILL $DEMO_AGENT_PID 2>/dev/null' EXIT\n"
      "until_true '[ \"$(demo_db_sql \"select count(*) from table_orbisan_events\")\" = 0 ]' || exit 11\n"
      "sleep 1\n"
      "kill -0 $DEMO_AGENT_PID || exit 13\n"
      "kill -TERM $DEMO_AGENT_PID\nwait $DEMO_AGENT_PID";
  EXPECT_EQ(db_->shell(script, &out), 0) << out << db_->read("agent.err");
  check(db_->read("agent.err"), db_->read("agent.out"));
}

// Every failed event prints what it printed alone: the log of N failures
// (each a read that the CRM refuses, with its alerts) grows with N, and no
// failure's alerts come back under a later line.
TEST_F(AgentPollRowsDemo, TheLogOfManyFailedEventsGrowsWithTheirNumber) {
  const std::string status = db_->sql("select status from table_contact where objid = 1;");
  db_->sql("update table_contact set status = 10000000000 where objid = 1;");
  auto lines_for = [&](int failures) {
    SetUp();
    for (int i = 0; i < failures; ++i) row(std::to_string(100 + i), std::to_string(i));
    RunResult r = db_->agent("poll");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(texts_with(r.err, "ERROR", "22115: ").size(), static_cast<size_t>(failures)) << r.err;
    return at_level(r.err, "ERROR").size();
  };
  const size_t one = lines_for(1);
  const size_t three = lines_for(3);
  const size_t nine = lines_for(9);
  // The same lines for each event: growth by 6 events is three times the
  // growth by 2.
  EXPECT_EQ(nine - three, 3 * (three - one)) << one << ", " << three << ", " << nine << " lines";
  db_->sql("update table_contact set status = " + status.substr(0, status.find('\n')) + " where objid = 1;");
}

}  // namespace
