// Event rows the poll cannot read: set aside (archived Error and deleted, or
// their status set to -1 through their key as stored) with one 22128 line,
// never taken again, and the events around them delivered as usual; a start
// hands rows in progress back even when one of them cannot be read.
#include <string>
#include <vector>

#include "conn_poll_fixture.h"
#include "connector/conn_poll.h"

namespace {

// An alert pushed by the injected failure of a query that reads a row: on
// the row's own value, or for another cause (a column the table lacks).
constexpr long kReadFailed = 0x600004;
constexpr long kTableFailed = 0x600036;

std::string eid(long number) { return "Orbisan_" + std::to_string(number); }

std::vector<std::string> lines_of(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// A key the CRM's object number cannot hold is never taken: the row's status
// goes from ready to -1 through the key, and the events around it go on.
TEST_F(conn_poll_test, a_key_beyond_the_event_number_is_set_aside_through_its_key) {
  struct key_case {
    long key;
    const char* why;
  };
  const key_case cases[] = {{2147483648L, "is out of range"}, {-2147483649L, "is out of range"}};
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(fresh_world({{"ArchiveTableName", "orbisan_archive"}}), 0);
    KlJournal::clear();
    stored_case("C-1", "Leak");
    long before = event("Case:CaseId=C-1", "Update", 1);
    cpi_double::next_id(c.key);
    long bad = event("Case:CaseId=C-1", "Update", 2);
    cpi_double::next_id(2001);
    long after = event("Case:CaseId=C-1", "Update", 3);
    for (long e : {before, bad, after}) archive_row(e);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(delivered_ids(), (std::vector<std::string>{eid(before), eid(after)}));
    EXPECT_EQ(cpi_double::field(bad, "event_status"), CONN_EVENT_SET_ASIDE);
    const std::string key = std::to_string(c.key);
    EXPECT_EQ(lines_of(logs(), "2 "), (std::vector<std::string>{"2 22128: orbisan_events; " + key + "; its objid \"" +
                                                                key + "\" " + c.why + "; event_status -1"}));
    EXPECT_EQ(cpi_double::count_of("cpi_obj_take_field(7,orbisan_events," + key), 0);
    // Not taken again.
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(log->delivered.size(), 2u);
    EXPECT_EQ(lines_of(logs(), "2 22128").size(), 1u);
    EXPECT_EQ(cpi_double::open_states(), 0);
    EXPECT_EQ(cpi_double::open_results(), 0);
  }
}

// A row taken whose query fails while the connection answers (a value its
// field cannot hold) is archived Error and deleted as a failed event is;
// with no archive row to write, its status is set to -1 through its key.
TEST_F(conn_poll_test, a_row_that_cannot_be_read_is_archived_error_or_marked) {
  struct row_case {
    const char* archive_table;
    bool archive_row;
    const char* how;     // the last text of the 22128 line
    bool stays;          // the event row stays, marked -1
    const char* status;  // of its archive row
  };
  const row_case cases[] = {{"orbisan_archive", true, "archived Error", false, "Error"},
                            {"orbisan_archive", false, "event_status -1", true, ""},
                            {"", true, "event_status -1", true, ""}};
  for (const row_case& c : cases) {
    SCOPED_TRACE(std::string(c.archive_table) + (c.archive_row ? " with" : " without") + " an archive row");
    ASSERT_EQ(fresh_world({{"ArchiveTableName", c.archive_table}}), 0);
    KlJournal::clear();
    stored_case("C-1", "Leak");
    long bad = event("Case:CaseId=C-1", "Update", 1);
    long good = event("Case:CaseId=C-1", "Update", 2);
    long a_bad = c.archive_row ? archive_row(bad) : 0;
    long a_good = archive_row(good);
    // The first query of the poll reads the first event's row; a value of it
    // is refused.
    cpi_double::refuse("cpi_qry_traverse_map", kReadFailed, 1);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(delivered_ids(), std::vector<std::string>{eid(good)});
    EXPECT_EQ(cpi_double::exists(bad), c.stays);
    if (c.stays) {
      EXPECT_EQ(cpi_double::field(bad, "event_status"), CONN_EVENT_SET_ASIDE);
    }
    if (a_bad != 0) {
      EXPECT_EQ(cpi_double::field(a_bad, "event_status"), c.status);
    }
    if (*c.archive_table) {
      EXPECT_EQ(cpi_double::field(a_good, "event_status"), "Success");
    }
    const std::vector<std::string> set_aside = lines_of(logs(), "2 22128: orbisan_events; " + std::to_string(bad) + "; ");
    ASSERT_EQ(set_aside.size(), 1u) << testing::PrintToString(logs());
    EXPECT_NE(set_aside[0].find("Injected failure 0x600004 of cpi_qry_traverse_map."), std::string::npos) << set_aside[0];
    EXPECT_EQ(set_aside[0].substr(set_aside[0].size() - std::string(c.how).size()), c.how);
    EXPECT_TRUE(lines_of(logs(), "2 20018").empty()) << testing::PrintToString(logs());
    EXPECT_TRUE(lines_of(logs(), "2 22002").empty()) << testing::PrintToString(logs());
    EXPECT_NE(globals->connectionId, 0);
    EXPECT_TRUE(cpi_double::alerts().empty());
    // Not taken again.
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(log->delivered.size(), 1u);
    EXPECT_EQ(cpi_double::open_states(), 0);
    EXPECT_EQ(cpi_double::open_results(), 0);
  }
}

// The same query failing for a cause that is not the row's own (a column
// renamed or dropped, a privilege revoked, a timeout, an engine error, a
// fetch of the whole result that failed, whatever its code) is a fault of
// the table: nothing is set aside, archived or deleted, the row goes back to
// ready, 22002 names the table and the event, and the poll answers -1; once
// the table is mended the events are delivered.
TEST_F(conn_poll_test, a_table_that_cannot_be_read_sets_nothing_aside) {
  for (long code : {kTableFailed, kReadFailed}) {
    SCOPED_TRACE(code);
    const auto [first, second, a_first, a_second] = two_archived_events();
    KlJournal::clear();
    cpi_double::fail("cpi_qry_traverse_map", code, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(poll(), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(log->delivered.empty());
    for (long e : {first, second}) EXPECT_EQ(cpi_double::field(e, "event_status"), CONN_EVENT_READY);
    for (long a : {a_first, a_second}) EXPECT_EQ(cpi_double::field(a, "event_status"), "");
    EXPECT_EQ(logs(), std::vector<std::string>{"2 22002: orbisan_events; event " + std::to_string(first)});
    EXPECT_NE(globals->connectionId, 0);
    EXPECT_EQ(cpi_double::open_states(), 0);
    EXPECT_EQ(cpi_double::open_results(), 0);
    // Mended.
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(delivered_ids(), (std::vector<std::string>{eid(first), eid(second)}));
    for (long a : {a_first, a_second}) EXPECT_EQ(cpi_double::field(a, "event_status"), "Success");
  }
}

// At start a table that cannot be read fails the start and changes nothing.
TEST_F(conn_poll_test, a_start_on_a_table_that_cannot_be_read_fails) {
  stored_case("C-1", "Leak");
  long e = event("Case:CaseId=C-1", "Update", 1, "1");
  globals->terminate();
  cpi_double::fail("cpi_qry_traverse_map", kTableFailed, 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(globals->init(nullptr), -1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(cpi_double::field(e, "event_status"), CONN_EVENT_TAKEN);
  EXPECT_EQ(cpi_double::count_of("cpi_obj_take_key"), 0);
  EXPECT_EQ(lines_of(logs(), "2 22002: orbisan_events; EventTableName: its events in progress").size(), 1u)
      << testing::PrintToString(logs());
  EXPECT_EQ(globals->connectionId, 0);
}

// The same query failing with the connection gone is a lost connection: the
// row stays in progress for the next start.
TEST_F(conn_poll_test, a_row_query_failing_on_a_lost_connection_sets_nothing_aside) {
  ASSERT_EQ(fresh_world({{"ArchiveTableName", "orbisan_archive"}}), 0);
  stored_case("C-1", "Leak");
  long e = event("Case:CaseId=C-1", "Update", 1);
  long a = archive_row(e);
  cpi_double::refuse("cpi_qry_traverse_map", kReadFailed, 1);
  cpi_double::before("cpi_qry_traverse_map", 1, [] { cpi_double::set_ping(1); });
  EXPECT_EQ(poll(), -2);
  EXPECT_EQ(cpi_double::field(e, "event_status"), CONN_EVENT_TAKEN);
  EXPECT_EQ(cpi_double::field(a, "event_status"), "");
  EXPECT_TRUE(lines_of(logs(), "2 22128").empty());
  EXPECT_EQ(globals->connectionId, 0);
}

// A start whose query of the rows in progress fails while the connection
// answers hands them back by their keys: the start succeeds and the poll
// delivers them.
TEST_F(conn_poll_test, a_start_hands_back_rows_it_cannot_read) {
  stored_case("C-1", "Leak");
  long first = event("Case:CaseId=C-1", "Update", 1, "1");
  long second = event("Case:CaseId=C-1", "Update", 2, "1");
  globals->terminate();
  cpi_double::refuse("cpi_qry_traverse_map", kReadFailed, 1);
  ASSERT_EQ(globals->init(nullptr), 0);
  EXPECT_EQ(cpi_double::calls_of("cpi_obj_take_key"),
            (std::vector<std::string>{
                "cpi_obj_take_key(7,orbisan_events," + std::to_string(first) + ",event_status=1>0)",
                "cpi_obj_take_key(7,orbisan_events," + std::to_string(second) + ",event_status=1>0)"}));
  EXPECT_TRUE(lines_of(logs(), "2 ").empty()) << testing::PrintToString(logs());
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(delivered_ids(), (std::vector<std::string>{eid(first), eid(second)}));
}

// The keys' own readers: a whole number within the CRM's 32 bits (a zero
// fraction is the number) is an event number, anything else is not.
TEST(conn_event_number, reads_a_key_as_the_database_writes_it) {
  struct number_case {
    const char* key;
    conn_num_fault fault;
    long number;
  };
  const number_case cases[] = {{"7", conn_num_fault::none, 7},
                               {"7.0", conn_num_fault::none, 7},
                               {"2147483647", conn_num_fault::none, 2147483647},
                               {"-2147483648", conn_num_fault::none, -2147483648L},
                               {"2147483648", conn_num_fault::out_of_range, 0},
                               {"304.5", conn_num_fault::not_whole, 0},
                               {"", conn_num_fault::not_a_number, 0},
                               {"abc", conn_num_fault::not_a_number, 0}};
  for (const number_case& c : cases) {
    SCOPED_TRACE(c.key);
    long number = -1;
    EXPECT_EQ(conn_event_number(c.key, &number), c.fault);
    if (c.fault == conn_num_fault::none) {
      EXPECT_EQ(number, c.number);
    }
  }
}

// Why a key is no event the poll can take, naming it; "" for an event.
TEST(conn_event_key_fault, names_the_key_and_what_is_wrong_with_it) {
  const std::pair<const char*, const char*> cases[] = {
      {"7", ""},
      {"-7", ""},
      {"0", "its objid \"0\" is 0, which names no object"},
      {"0.0", "its objid \"0.0\" is 0, which names no object"},
      {"", "its objid is empty or NULL"},
      {"  ", "its objid is empty or NULL"},
      {"304.5", "its objid \"304.5\" is not a whole number"},
      {"abc", "its objid \"abc\" is not a number"}};
  for (const auto& [key, cause] : cases) {
    SCOPED_TRACE(key);
    long number = -1;
    EXPECT_EQ(conn_event_key_fault(key, &number), cause);
  }
}

}  // namespace
