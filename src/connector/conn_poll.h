// What the login reset and the event poll share: the one-level query over
// the event or archive table, and the event record read from a row.
#pragma once

#include <cstdio>
#include <string>

#include "client/cpi_qry.h"
#include "client/cpi_state.h"
#include "client/cpi_ty.h"
#include "connector/conn_number.h"

// Level count a poll's map is initialised for, and the count it runs with.
constexpr long CONN_EVENT_MAP_LEVELS = 2;
constexpr long CONN_EVENT_RUN_LEVELS = 1;
// cpi_obj_delete's flags for an event row.
constexpr long CONN_EVENT_DELETE_FLAGS = 2;

constexpr const char* CONN_EVENT_READY = "0";
constexpr const char* CONN_EVENT_TAKEN = "1";
// An event row the connector cannot read, set aside where it cannot be
// archived: neither a poll nor a start takes it again.
constexpr const char* CONN_EVENT_SET_ASIDE = "-1";

// The archive status of an event that failed.
constexpr const char* CONN_ARCHIVE_ERROR = "Error";

// One level over a table with up to two equality conditions, optionally
// ordered by "event_priority" then "objid".
struct conn_ty_event_query {
  cpi_ty_trav_map levels[CONN_EVENT_MAP_LEVELS];
  cpi_ty_fcond conds[2];
  cpi_ty_forder orders[2];
  std::string values[2];
};
void conn_event_query(conn_ty_event_query& q, const char* table, const char* field1,
                      const std::string& value1, const char* field2, const char* value2,
                      bool ordered);

// The event number of a key as the database writes it: a whole number the
// CRM's object number holds (32 bits), "7.0" read as 7. Anything else is a
// row the connector cannot read as an event.
conn_num_fault conn_event_number(const std::string& key, long* number);
// Why a key as stored is no event the poll can take ("its objid \"304.5\"
// is not a whole number"), or "" with its number in *number. 0 names no
// object of the CRM: it is no event number either.
std::string conn_event_key_fault(const std::string& key, long* number);

// The fields a poll reads from an event row.
struct conn_ty_event {
  long objid = 0;
  std::string name;
  std::string verb;
  std::string key;
};
// Reads the five fields of an event row; 0 or the failed call's status.
long conn_event_read(void* row, conn_ty_event& event);

// Why event `number`'s archive rows (count of them, as read) cannot take its
// outcome ("two archive rows of table T hold event_id 7 (objids 70, 71)",
// an objid of 0), or "" when they can (none, or one).
std::string conn_archive_rows_fault(const std::string& table, long number, void* const* rows, long count);

// A number as "%ld" writes it (the event number in a query and a message).
inline std::string conn_number_text(long number) { return std::to_string(number); }
// An event as a message names it: "event 7".
inline std::string conn_event_text(long number) { return "event " + conn_number_text(number); }
// The causes of rows set aside by their key: "two event rows hold id 7";
// "its objid \" 7\" does not reach its row as event 7".
inline std::string conn_twins_text(long count, const std::string& id) {
  return (count == 2 ? std::string("two") : conn_number_text(count)) + " event rows hold id " + id;
}
inline std::string conn_unreached_text(const std::string& key, long number) {
  return "its objid \"" + key + "\" does not reach its row as " + conn_event_text(number);
}

// A state and a query result of one step, released on every way out.
struct conn_poll_scope {
  long state = 0;
  bool open = false;
  cpi_ty_qry_result* result = nullptr;
  // Frees the result; a failure is written to standard error and returned.
  long free_result() {
    long st = result ? cpi_qry_free_results(result) : 0;
    if (st != 0) fputs("pollForEvents: Error freeing results_col\n", stderr);
    result = nullptr;
    return st;
  }
  long release() {
    free_result();
    if (!open) return 0;
    open = false;
    return cpi_state_rollback(state);
  }
  ~conn_poll_scope() { release(); }
};
