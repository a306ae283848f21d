// OrbisanGlobals: event rows the poll cannot read. Such a row (a key that is
// no event number or that its number does not reach, a key two rows share,
// a field holding a value beyond what the CRM holds) stops nothing: it is
// set aside so that no poll or start takes it again, one ERROR line names
// it, and the events around it go on as usual. A fault of the table itself
// sets nothing aside.
#include <cstdint>
#include <string>
#include <vector>

#include "client/cpi/cpi_connector.h"
#include "client/cpi_obj.h"
#include "client/cpi_obj_take.h"
#include "connector/conn_globals.h"
#include "connector/conn_msg.h"
#include "connector/conn_poll.h"
#include "connector/conn_util.h"
#include "core/cmn/cmn_fkind.h"

namespace {

// The in-progress rows a start hands back by their keys at a time.
constexpr long CONN_HAND_BACK_BATCH = 1000;

constexpr const char* CONN_SET_ASIDE_ARCHIVED = "archived Error";
constexpr const char* CONN_SET_ASIDE_MARKED = "event_status -1";

}  // namespace

conn_num_fault conn_event_number(const std::string& key, long* number) {
  *number = 0;
  // An empty key (a NULL, or one too long to be given) is no number: the
  // whole-number reader would take it for 0.
  if (key.find_first_not_of(' ') == std::string::npos) return conn_num_fault::not_a_number;
  // The CRM's object number is a whole number of its own kind.
  return conn_num_read_whole(key.c_str(), CMN_FKIND_LONG_MIN, CMN_FKIND_LONG_MAX, number);
}

std::string conn_event_key_fault(const std::string& key, long* number) {
  const std::string named = "its objid \"" + key + "\" ";
  if (key.find_first_not_of(' ') == std::string::npos) return "its objid is empty or NULL";
  conn_num_fault fault = conn_event_number(key, number);
  if (fault != conn_num_fault::none) return named + conn_num_fault_text(fault);
  if (*number == 0) return named + "is 0, which names no object";
  return "";
}

bool OrbisanGlobals::markFailed(long status, const std::string& key, int* result, int* answer) {
  logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_TAKE_UPDATE, KzMsgFormat::ORB_ERROR, 2, eventTableName.c_str(),
             key.c_str());
  if (failedOrLost(status) == -2) {
    *answer = -2;
    return false;
  }
  utility->log_error(status);
  *result = -1;
  return true;
}

std::string conn_archive_rows_fault(const std::string& table, long number, void* const* rows, long count) {
  std::string ids;
  long zero = 0;
  for (long i = 0; i < count; ++i) {
    cpi_ty_objid id{};
    long saved = 0, number_out = 0;
    const char* type = nullptr;
    const long id_number = cpi_obj_id(rows[i], &id, &saved, &type, &number_out) == 0 ? id.id_number : 0;
    zero += id_number == 0 ? 1 : 0;
    ids += (i == 0 ? "" : ", ") + conn_number_text(id_number);
  }
  const std::string where = " of table " + table;
  if (count > 1)
    return (count == 2 ? std::string("two") : conn_number_text(count)) + " archive rows" + where +
           " hold event_id " + conn_number_text(number) + " (objids " + ids + ")";
  if (zero != 0) return "its archive row" + where + " has objid 0, which names no object";
  return "";
}

bool OrbisanGlobals::setAsideKey(const std::string& key, const std::string& cause, const char* from, int* result,
                                 int* answer, int message) {
  long marked = 0;
  if (long st = cpi_obj_take_key(connectionId, eventTableName.c_str(), key.c_str(), "event_status", from,
                                 CONN_EVENT_SET_ASIDE, &marked))
    return markFailed(st, key, result, answer);
  // Not marked: gone, or changed by another connector since it was read.
  if (marked == 0) return true;
  logMessage(KzMsgFormat::ORB_ERROR, message, KzMsgFormat::ORB_ERROR, 4, eventTableName.c_str(), key.c_str(),
             cause.c_str(), CONN_SET_ASIDE_MARKED);
  return true;
}

bool OrbisanGlobals::unreadStep(int fault, long status, long number, const std::string& key, int* result,
                                int* answer) {
  // A row taken that cannot be read (a value beyond what its field holds)
  // is set aside; the poll goes on with the next event.
  if (fault == CONN_STEP_ROW_FAULT) return setAsideRow(number, key, status, result, answer);
  // The table cannot be read: the row goes back to ready, and waits until
  // the table is mended; the poll ends with its failure.
  *answer = fault == CONN_STEP_TABLE_FAULT ? handBack(number, -1) : -2;
  return false;
}

int OrbisanGlobals::handBack(long number, int answer) {
  long back = 0;
  if (long st = cpi_obj_take_field(connectionId, eventTableName.c_str(), number, "event_status", CONN_EVENT_TAKEN,
                                   CONN_EVENT_READY, &back)) {
    if (failedStep(st, CONN_MSG_RESET_UPDATE, eventTableName.c_str(), conn_number_text(number)) == -2) return -2;
  }
  return answer;
}

bool OrbisanGlobals::setAsideRow(long number, const std::string& key, long status, int* result, int* answer) {
  // The query's alerts name the value; the error log keeps them whole.
  std::string cause = OrbisanUtilityFn::alert_texts();
  utility->log_error(status);
  int archived = archiveTableName.empty() ? -1 : archiveAlone(number, CONN_ARCHIVE_ERROR);
  if (archived == -2) {
    *answer = -2;
    return false;
  }
  // Archived: the row goes as a failed event's does. Else it stays, marked.
  long done = 0;
  long st = archived == 0
                ? cpi_obj_drop_key(connectionId, eventTableName.c_str(), key.c_str(), "event_status",
                                   CONN_EVENT_TAKEN, &done)
                : cpi_obj_take_key(connectionId, eventTableName.c_str(), key.c_str(), "event_status",
                                   CONN_EVENT_TAKEN, CONN_EVENT_SET_ASIDE, &done);
  if (st != 0) return markFailed(st, key, result, answer);
  if (done == 0) return true;
  logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_EVENT_SET_ASIDE, KzMsgFormat::ORB_ERROR, 4, eventTableName.c_str(),
             key.c_str(), cause.c_str(), archived == 0 ? CONN_SET_ASIDE_ARCHIVED : CONN_SET_ASIDE_MARKED);
  return true;
}

int OrbisanGlobals::archiveAlone(long number, const char* status) {
  conn_poll_scope scope;
  if (long st = cpi_state_create(connectionId, 0, &scope.state))
    return static_cast<int>(unreadableOrLost(st, archiveTableName.c_str(), conn_event_text(number)));
  scope.open = true;
  int archived = archiveInState(number, status, scope.state, &scope.result);
  if (archived != 0) return archived;
  if (long st = cpi_state_commit(scope.state)) {
    return failedStep(st, archiveCommitMessage(), archiveTableName.c_str(), conn_number_text(number));
  }
  return 0;
}

long OrbisanGlobals::handBackByKeys() {
  std::vector<std::string> keys;
  for (;;) {
    if (long st = cpi_obj_first_keys(connectionId, eventTableName.c_str(), "event_status", CONN_EVENT_TAKEN, 0,
                                     nullptr, CONN_HAND_BACK_BATCH, &keys))
      return st;
    const long count = static_cast<long>(keys.size());
    long handed = 0;
    for (const std::string& key : keys) {
      long back = 0;
      if (long st = handBackKey(key, &back)) return st;
      handed += back;
    }
    // Done when the last read held no more than it asked for, or handed
    // nothing back (the rows left are changed by others meanwhile).
    if (count < CONN_HAND_BACK_BATCH || handed == 0) return 0;
  }
}

long OrbisanGlobals::handBackKey(const std::string& key, long* back) {
  long number = 0;
  std::string cause = conn_event_key_fault(key, &number);
  // A row no poll can take is set aside at once.
  const char* to = cause.empty() ? CONN_EVENT_READY : CONN_EVENT_SET_ASIDE;
  long st = cpi_obj_take_key(connectionId, eventTableName.c_str(), key.c_str(), "event_status", CONN_EVENT_TAKEN,
                             to, back);
  if (st != 0) {
    if (connectionLostBy(st)) return st;
    // The row that cannot be handed back is named and set aside; the start
    // goes on with the others.
    cause = "it cannot be handed back from in progress: " + OrbisanUtilityFn::alert_texts();
    logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_RESET_UPDATE, KzMsgFormat::ORB_ERROR, 2, eventTableName.c_str(),
               key.c_str());
    utility->log_error(st);
    if (long again = cpi_obj_take_key(connectionId, eventTableName.c_str(), key.c_str(), "event_status",
                                      CONN_EVENT_TAKEN, CONN_EVENT_SET_ASIDE, back)) {
      if (connectionLostBy(again)) return again;
      failedStep(again, CONN_MSG_TAKE_UPDATE, eventTableName.c_str(), key);
    }
  }
  if (*back != 0 && !cause.empty())
    logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_EVENT_SET_ASIDE, KzMsgFormat::ORB_ERROR, 4, eventTableName.c_str(),
               key.c_str(), cause.c_str(), CONN_SET_ASIDE_MARKED);
  return 0;
}
