// OrbisanGlobals: CRM login, the start-up reset of events left in progress
// by an earlier run, and what happens when the connection is lost.
#include <cstdio>
#include <cstring>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "connector/conn_globals.h"
#include "connector/conn_msg.h"
#include "connector/conn_poll.h"
#include "connector/conn_util.h"

namespace {

void conn_alerts_flush() {
  cpi_alert_print(nullptr, 0);
  cpi_alert_clear();
}

// The error log's entry for a failure that lost the connection, without
// log_error's own line for a lost-connection status: its caller says it.
void conn_error_log_unless_lost(OrbisanUtilityFn& utility, long status) {
  if (status != CONN_ALRT_CONNECTION_LOST && status != CONN_ALRT_SQL_FAILED) utility.log_error(status);
}

// What the start reads of its tables, for the line naming one that cannot
// be read: the property that names it, then what could not be done.
constexpr const char* CONN_RESET_WHAT = "EventTableName: its events in progress";
constexpr const char* CONN_ARCHIVE_CHECK_WHAT =
    "ArchiveTableName: no event is taken, as its outcome could not be archived";
// What 22141 says of a server that cannot be reached when "ServerName" is
// not set.
constexpr const char* CONN_SERVER_UNSET = "(ServerName is not set)";
constexpr const char* CONN_SERVER_UNSET_NOTE =
    ": the database driver's default server was tried, which the alerts below name; set ServerName to the "
    "server's socket path or HOST:PORT";

constexpr const char* CONN_EVENT_FIELDS[] = {"objid", "object_name", "object_verb", "object_key",
                                             "event_time"};

}  // namespace

void conn_event_query(conn_ty_event_query& q, const char* table, const char* field1,
                      const std::string& value1, const char* field2, const char* value2,
                      bool ordered) {
  cpi_qry_trav_map_init(CONN_EVENT_MAP_LEVELS, q.levels);
  q.values[0] = value1;
  q.conds[0] = cpi_ty_fcond{CPI_OP_EQUAL, field1, q.values[0].c_str()};
  int n = 1;
  if (field2) {
    q.values[1] = value2;
    q.conds[n++] = cpi_ty_fcond{CPI_OP_EQUAL, field2, q.values[1].c_str()};
  }
  q.levels[0].type_name = table;
  q.levels[0].kind = CPI_KIND_TYPE;
  q.levels[0].flag = 1;
  q.levels[0].cond_count = n;
  q.levels[0].conds = q.conds;
  if (ordered) {
    q.orders[0] = cpi_ty_forder{"event_priority", 1};
    q.orders[1] = cpi_ty_forder{"objid", 1};
    q.levels[0].order_count = 2;
    q.levels[0].orders = q.orders;
  }
}

long conn_event_read(void* row, conn_ty_event& event) {
  // One value word per field: the number, then the texts' pointers; the
  // event time's word is read but not used.
  enum { kObjid, kName, kVerb, kKey, kTime, kFields };
  long words[kFields] = {};
  long status = cpi_obj_get_mult_fields(row, kFields, CONN_EVENT_FIELDS, 0, words, nullptr);
  if (status != 0) return status;
  auto text = [&](int i) { return words[i] ? reinterpret_cast<const char*>(words[i]) : ""; };
  event.objid = words[kObjid];
  event.name = text(kName);
  event.verb = text(kVerb);
  event.key = text(kKey);
  return 0;
}

long OrbisanGlobals::login() {
  if (long st = cpi_sess_login(serverName.c_str(), databaseName.c_str(), applicationUserName.c_str(),
                               applicationPassword.c_str(), 0, &connectionId)) {
    // A server that cannot be reached is named: a broker may wait for it,
    // as for a lost connection, where a refused login is final. The line
    // comes first, so that the alerts stay under the start's own answer.
    if (st == CONN_ALRT_NO_SUCH_SERVER || conn_alerts_hold(CONN_ALRT_NO_SUCH_SERVER)) {
      // Without "ServerName" the driver tried a server of its own choosing:
      // the line says so, and the alerts name that server.
      const bool unset = serverName.empty();
      logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_NO_SERVER, KzMsgFormat::ORB_ERROR, 2,
                 unset ? CONN_SERVER_UNSET : serverName.c_str(), unset ? CONN_SERVER_UNSET_NOTE : "");
    }
    conn_alerts_flush();
    connectionId = 0;
    // The CRM's own name is easily taken for the database's: say which it is.
    if (st == CONN_ALRT_NO_SUCH_DB)
      logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_NOT_CRM_NAME, KzMsgFormat::ORB_ERROR, 1, databaseName.c_str());
    return -1;
  }
  if (hasSqlDump_) {
    cpi_ty_opt_value option{};
    snprintf(option.file_name, sizeof option.file_name, "%s", sqlDump_.c_str());
    cpi_sess_set_option(connectionId, CPI_OPT_SQL_LOG_FILE, &option);
  }
  long result = 0;
  if (pollFrequency != CONN_NO_RESET) {
    long ping_status = connectionId == 0 ? 0 : ping(connectionId);
    if (connectionId == 0 || ping_status != 0) return lostConnection(ping_status);
    result = resetEventsInProgress();
  }
  if (result == 0) result = checkArchiveTable();
  if (result == -1) {
    // A failed reset leaves no session behind.
    cpi_sess_logout(connectionId);
    connectionId = 0;
  }
  return result;
}

long OrbisanGlobals::resetEventsInProgress() {
  long state = 0;
  long status = cpi_state_create(connectionId, 0, &state);
  if (status != 0) return unreadableOrLost(status, eventTableName.c_str(), CONN_RESET_WHAT);
  conn_ty_event_query q;
  conn_event_query(q, eventTableName.c_str(), "event_status", CONN_EVENT_TAKEN, nullptr, nullptr,
                   true);
  cpi_ty_qry_result* result = nullptr;
  status = cpi_qry_traverse_map(connectionId, state, nullptr, CONN_EVENT_RUN_LEVELS, q.levels, 0,
                                &result);
  if (status != 0) {
    cpi_state_rollback(state);
    // A table that cannot be read fails the start; a row that cannot be
    // read as an object (a value beyond what its field holds) stops no
    // start: the rows go back by their keys, and the poll sets that one
    // aside.
    if (connectionLostBy(status) || !conn_row_fault(status))
      return unreadableOrLost(status, eventTableName.c_str(), CONN_RESET_WHAT);
    utility->log_error(status);
    return handedBack(handBackByKeys());
  }
  long count = 0;
  void** objects = nullptr;
  status = cpi_qry_get_result(result, 0, 0, &count, &objects);
  if (status != 0) utility->log_error(status);
  for (long i = 0; status == 0 && i < count; ++i) {
    if ((status = cpi_obj_set_field(objects[i], "event_status", CONN_EVENT_READY, 0)) == 0)
      status = cpi_obj_update(state, objects[i], 0);
  }
  if (status == 0 && count > 0) status = cpi_state_commit(state);
  cpi_qry_free_results(result);
  // Releases the state; after a failure nothing of it is written.
  cpi_state_rollback(state);
  if (status == 0) return 0;
  if (connectionLostBy(status)) return failedOrLost(status);
  // A row the objects cannot write back (an object number 0) stops no
  // start either: each row goes back by its key, and a row that cannot is
  // named and set aside.
  utility->log_error(status);
  return handedBack(handBackByKeys());
}

long OrbisanGlobals::handedBack(long status) {
  if (status == 0) return 0;
  if (connectionLostBy(status)) return failedOrLost(status);
  return unreadableOrLost(status, eventTableName.c_str(), CONN_RESET_WHAT);
}

long OrbisanGlobals::checkArchiveTable() {
  if (archiveTableName.empty()) return 0;
  // The schema held since the login names the CRM's types: the check sends
  // no statement, and a table lost later is the poll's to meet (it hands
  // the event back undelivered).
  long status = conn_type_status(archiveTableName.c_str());
  if (status == 0) return 0;
  return unreadableOrLost(status, archiveTableName.c_str(), CONN_ARCHIVE_CHECK_WHAT);
}

long OrbisanGlobals::failedOrLost(long status) {
  if (status != CONN_ALRT_CONNECTION_LOST && (connectionId == 0 || ping(connectionId) == 0))
    return -1;
  connectionGone(status, CONN_MSG_LOST_CONNECTION, CONN_NAME);
  return -2;
}

bool OrbisanGlobals::connectionLostBy(long status) {
  return status == CONN_ALRT_CONNECTION_LOST || connectionId == 0 || ping(connectionId) != 0;
}

long OrbisanGlobals::unreadableOrLost(long status, const char* table, const std::string& what) {
  if (connectionLostBy(status)) {
    connectionGone(status, CONN_MSG_LOST_CONNECTION, CONN_NAME);
    return -2;
  }
  cpi_alert_print(nullptr, 0);
  utility->get_error_string(nullptr);
  logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_EVENT_LOST, KzMsgFormat::ORB_ERROR, 2, table, what.c_str());
  return -1;
}

int OrbisanGlobals::failedStep(long status, int number, const char* table, const std::string& what) {
  if (connectionLostBy(status)) {
    logMessage(KzMsgFormat::ORB_WARNING, number, KzMsgFormat::ORB_WARNING, 2, table, what.c_str());
    connectionGone(status, CONN_MSG_LOST_CONNECTION, CONN_NAME);
    return -2;
  }
  // Printed first: the agent logs a printed line under the line after it.
  cpi_alert_print(nullptr, 0);
  logMessage(KzMsgFormat::ORB_ERROR, number, KzMsgFormat::ORB_ERROR, 2, table, what.c_str());
  utility->log_error(status);
  return -1;
}

void OrbisanGlobals::connectionGone(long status, int number, const char* table, const char* what) {
  conn_alerts_flush();
  // The error log notes the failure (log_error says the connection is lost
  // for a lost-connection status); where the line below says so itself,
  // it is said once.
  if (number == CONN_MSG_LOST_CONNECTION)
    conn_error_log_unless_lost(*utility, status);
  else
    utility->log_error(status);
  keepLostSession();
  // The step's own message is a warning: the connection, not the step, failed.
  int type = number == CONN_MSG_LOST_CONNECTION ? KzMsgFormat::ORB_FATAL : KzMsgFormat::ORB_WARNING;
  int log_type = number == CONN_MSG_LOST_CONNECTION ? KzMsgFormat::ORB_ERROR : KzMsgFormat::ORB_WARNING;
  if (what)
    logMessage(log_type, number, type, 2, table, what);
  else
    logMessage(log_type, number, type, 1, table);
}

void OrbisanGlobals::keepLostSession() {
  if (connectionId != 0) lostSession_ = connectionId;
  connectionId = 0;
}

void OrbisanGlobals::logoutLostSession() {
  // Whatever a dead server answers, the client forgets the session.
  if (lostSession_ != 0) cpi_sess_logout(lostSession_);
  lostSession_ = 0;
}

long OrbisanGlobals::lostConnection(long ping_status) {
  // Said once, with the alerts under it: an error when a session was lost,
  // else (no session to lose) fatal.
  conn_alerts_flush();
  const bool had_session = connectionId != 0;
  if (had_session) {
    conn_error_log_unless_lost(*utility, ping_status);
    keepLostSession();
  }
  logMessage(had_session ? KzMsgFormat::ORB_ERROR : KzMsgFormat::ORB_FATAL, CONN_MSG_LOST_CONNECTION,
             KzMsgFormat::ORB_FATAL, 1, CONN_NAME);
  return -2;
}
