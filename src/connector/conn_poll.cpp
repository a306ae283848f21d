// OrbisanGlobals: event polling. A poll reads a batch of ready rows of the
// event table; each event in turn is taken (its row set in progress and
// committed), turned into a business object, retrieved through the handler,
// delivered, then deleted and archived in one transaction. Nothing is lost:
// a row is deleted only after its delivery or a decision not to deliver it,
// its archive status is committed with its deletion, and a lost connection
// stops the poll before it touches another event.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/cpi/cpi_connector.h"
#include "client/cpi_obj.h"
#include "client/cpi_obj_take.h"
#include "client/cpi_qry.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "connector/conn_globals.h"
#include "connector/conn_msg.h"
#include "connector/conn_poll.h"
#include "connector/conn_util.h"
#include "core/cmn/cmn_cnum.h"

namespace {

// The first read of ready rows asks for no more than this many; a full
// answer is asked again for eight times as many, up to the batch size.
constexpr long CONN_FIRST_READ = 1000;
constexpr long CONN_READ_GROWTH = 8;
constexpr const char* CONN_PHYSICAL_DELETE = "Physical Delete";
constexpr const char* CONN_SUCCESS = "Success";
constexpr const char* CONN_SKIPPED = "Skipped";

}  // namespace

int OrbisanGlobals::pollForEvents() {
  if (restartWanted) {
    // The broker takes -2 for a lost connection; the line says it is none.
    logInfo(CONN_MSG_RESTART_ASKED, 2, CONN_NAME, std::to_string(restartCount).c_str());
    return -2;
  }
  long ping_status = connectionId == 0 ? 0 : ping(connectionId);
  if (connectionId == 0 || ping_status != 0) return static_cast<int>(lostConnection(ping_status));
  int batch = batchSize();

  std::vector<std::string> keys;
  if (int r = readyKeys(batch, keys)) return r;
  int result = 0;
  // Rows sharing a key are never taken: no one of them can be told apart.
  std::unordered_map<std::string, long> copies;
  for (const std::string& key : keys) ++copies[key];
  for (const std::string& key : keys) {
    // What was printed for the event before is not printed again.
    cpi_alert_clear();
    int answer = 0;
    long number = 0;
    // A row whose key is no event number is never taken: it is set aside.
    std::string cause = conn_event_key_fault(key, &number);
    if (cause.empty() && copies[key] > 1) cause = conn_twins_text(copies[key], key);
    bool go_on = cause.empty() ? pollEvent(number, key, &result, &answer)
                               : setAsideKey(key, cause, CONN_EVENT_READY, &result, &answer);
    if (!go_on) return answer;
  }
  return result;
}

// The keys of the first `batch` ready rows as the database writes them, by
// priority then number: a query reads no more rows than it asks for, and the
// slots asked for follow the rows found, not the batch size (a batch of
// millions on a short backlog costs what the backlog costs). 0, or -1 / -2
// as unreadableOrLost says.
int OrbisanGlobals::readyKeys(long batch, std::vector<std::string>& keys) {
  const char* const orders[] = {"event_priority", "objid"};
  for (long asked = std::min(batch, CONN_FIRST_READ);; asked = std::min(batch, asked * CONN_READ_GROWTH)) {
    if (long st = cpi_obj_first_keys(connectionId, eventTableName.c_str(), "event_status", CONN_EVENT_READY, 2,
                                     orders, asked, &keys)) {
      keys.clear();
      return static_cast<int>(unreadableOrLost(st, eventTableName.c_str(), "its ready events"));
    }
    const long count = static_cast<long>(keys.size());
    if (count < asked || asked == batch) return 0;
  }
}

int OrbisanGlobals::openEventStep(conn_ty_event_query& q, long number, long* state,
                                  cpi_ty_qry_result** result, long* row_fault) {
  if (long st = cpi_state_create(connectionId, 0, state)) {
    const std::string what = conn_event_text(number);
    return unreadableOrLost(st, eventTableName.c_str(), what) == -2 ? CONN_STEP_LOST : CONN_STEP_TABLE_FAULT;
  }
  long st = cpi_qry_traverse_map(connectionId, *state, nullptr, CONN_EVENT_RUN_LEVELS, q.levels, 0, result);
  if (st == 0) return CONN_STEP_OPEN;
  cpi_state_rollback(*state);
  *row_fault = st;
  return readFault(st, number);
}

int OrbisanGlobals::readFault(long status, long number) {
  const std::string what = conn_event_text(number);
  if (connectionLostBy(status)) {
    connectionGone(status, CONN_MSG_EVENT_LOST, eventTableName.c_str(), what.c_str());
    return CONN_STEP_LOST;
  }
  if (conn_row_fault(status)) return CONN_STEP_ROW_FAULT;
  return unreadableOrLost(status, eventTableName.c_str(), what) == -2 ? CONN_STEP_LOST : CONN_STEP_TABLE_FAULT;
}

bool OrbisanGlobals::pollEvent(long number, const std::string& key, int* result, int* answer) {
  auto stop = [answer](int value) {
    *answer = value;
    return false;
  };
  // Taken: the row goes from ready to in progress, written and committed at
  // once, for this connector alone. Connectors sharing the table may all
  // have read it as ready; only one of them changes it. A row gone or taken
  // by another since the batch was read is passed over.
  long taken = 0;
  const std::string number_text = conn_number_text(number);
  // The key columns' kinds are read afresh for each event: another program
  // may have altered them since the last.
  cpi_obj_forget_column_kinds();
  if (long st = cpi_obj_take_field(connectionId, eventTableName.c_str(), number, "event_status",
                                   CONN_EVENT_READY, CONN_EVENT_TAKEN, &taken)) {
    if (failedStep(st, CONN_MSG_TAKE_COMMIT, eventTableName.c_str(), number_text) == -2) return stop(-2);
    *result = -1;
    return true;
  }
  // Not taken: gone, or taken by another connector. A key spelled other
  // than its number (" 20" in a text column) may be a row the number does
  // not reach: still ready under its key, it is set aside.
  if (taken == 0)
    return key == number_text || setAsideKey(key, conn_unreached_text(key, number), CONN_EVENT_READY, result, answer);
  conn_ty_event_query q;
  conn_event_query(q, eventTableName.c_str(), "objid", number_text, nullptr, nullptr, false);
  conn_poll_scope scope;
  long row_fault = 0;
  int opened = openEventStep(q, number, &scope.state, &scope.result, &row_fault);
  if (opened != CONN_STEP_OPEN) return unreadStep(opened, row_fault, number, key, result, answer);
  scope.open = true;
  long count = 0;
  void** rows = nullptr;
  if (long st = cpi_qry_get_result(scope.result, 0, 0, &count, &rows)) {
    scope.release();
    return unreadStep(readFault(st, number), st, number, key, result, answer);
  }
  // Taken but not found by its number, or found twice: the rows of its key
  // are set aside, none of them deleted.
  if (count != 1) {
    scope.release();
    std::string cause = count < 1 ? conn_unreached_text(key, number) : conn_twins_text(count, number_text);
    return setAsideKey(key, cause, CONN_EVENT_TAKEN, result, answer);
  }
  void* row = rows[0];
  conn_ty_event event;
  if (long st = conn_event_read(row, event)) {
    scope.release();
    return unreadStep(readFault(st, number), st, number, key, result, answer);
  }
  // The archive row is read and checked before the delivery, in the same
  // state: an outcome that could not be written back is never delivered.
  conn_poll_scope archive;  // the archive row's query result, in the same state
  const bool archiving = !archiveTableName.empty();
  void* archive_row = nullptr;
  int archive_read = CONN_STEP_OPEN;
  if (archiving) {
    std::string cause;
    archive_read = archiveRowFor(number, scope.state, &archive.result, &archive_row, &cause);
    if (archive_read == CONN_STEP_LOST) return stop(-2);
    if (archive_read == CONN_STEP_ROW_FAULT) {
      archive.free_result();
      scope.release();
      return setAsideKey(key, cause, CONN_EVENT_TAKEN, result, answer, CONN_MSG_ARCHIVE_SET_ASIDE);
    }
    // An archive table that cannot be read (logged, 22002) would lose the
    // outcome: the event goes back to ready, undelivered, and waits until
    // the table is mended; the poll ends with its failure.
    if (archive_read == CONN_STEP_TABLE_FAULT) {
      scope.release();
      return stop(handBack(number, -1));
    }
  }
  long st = 0;
  const char* status = nullptr;
  bool set_result = false;
  int delivered = deliverEvent(number, event, &status, &set_result);
  if (status == nullptr) return stop(delivered);  // not to be deleted: the poll ends
  // The row goes (delivered, skipped or failed for good) and its archive
  // row takes the status in the same transaction: a stop in between leaves
  // both or neither. A failed archive step (logged) leaves the deletion
  // alone.
  int archived = 0;
  if (archiving) archived = archiveWrite(number, status, scope.state, archive_row);
  if (archived == -2) return stop(-2);
  // A row that cannot be deleted stays in progress: delivered once, it
  // waits for the next start rather than going out again at each poll.
  if ((st = cpi_obj_delete(scope.state, row, CONN_EVENT_DELETE_FLAGS)) != 0) {
    archive.free_result();
    scope.release();
    return stop(failedStep(st, CONN_MSG_EVENT_DELETE, eventTableName.c_str(), number_text));
  }
  if ((st = cpi_state_commit(scope.state)) != 0) {
    // The line names the write the server refused: the deletion when its
    // statement was the one (a right the login lacks on the event table),
    // else the archive status written with it.
    const bool archive_named =
        archiving && archived == 0 && cpi_alert_refused_type(eventTableName.c_str()) == 0;
    archive.free_result();
    scope.release();
    return stop(failedStep(st, archive_named ? archiveCommitMessage() : CONN_MSG_EVENT_DELETE,
                           archive_named ? archiveTableName.c_str() : eventTableName.c_str(), number_text));
  }
  archive.free_result();
  if ((st = scope.release()) != 0) {
    return stop(failedStep(st, CONN_MSG_QRY_FREE, eventTableName.c_str(), number_text));
  }
  if (set_result) *result = delivered;
  if (archived != 0) *result = -1;
  return true;
}

int OrbisanGlobals::deliverEvent(long number, conn_ty_event& event, const char** status,
                                 bool* set_result) {
  const bool physical = event.verb == CONN_PHYSICAL_DELETE;
  const std::string number_text = conn_number_text(number);
  // A name that cannot be read fails its event, named, rather than being
  // skipped as a type no one subscribes to.
  const std::string bo_name = eventObjectType(event.name, number_text);
  if (bo_name.empty()) {
    *status = CONN_ARCHIVE_ERROR;
    return 0;
  }
  SubscriptionHandlerCPP* sub = JToCPPVeneer::getTheHandlerStuff()->getTheSubHandler();
  if (sub->checkSubscription(bo_name.c_str(), physical ? "Delete" : event.verb.c_str()) != 1) {
    *status = CONN_SKIPPED;
    return 0;
  }
  auto bo = std::make_unique<BusinessObject>(bo_name.c_str());
  std::string event_id = "Orbisan_" + number_text;
  eventInHand = number_text;
  int filled = HandleObjectSpecific(event.name.c_str(), event.key.c_str(), bo.get(),
                                    event.verb.c_str());
  bo->setAttrValue("ObjectEventId", event_id.data(), bo->getAttrType("ObjectEventId"));
  if (filled == -1) {
    logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_EVENT_RETRIEVE, KzMsgFormat::ORB_ERROR, 3,
               event.name.c_str(), event.key.c_str(), number_text.c_str());
    *status = CONN_ARCHIVE_ERROR;
    return 0;
  }
  if (!physical) {
    bo->setVerb("Retrieve");
    BusObjSpec* spec = bo->getSpecFor();
    const char* text = spec ? spec->getVerbAppText("Retrieve") : nullptr;
    bo->setAppVerb(text && strcasecmp(text, "RetrieveAll=False") == 0 ? "Retrieve" : "RetrieveAll");
    int r = bo->doVerbFor();
    if (r == -2) {
      // Cut short by a lost connection: neither delivered nor deleted.
      keepLostSession();
      *status = nullptr;
      return -2;
    }
    if (r != 1) {
      logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_EVENT_RETRIEVE, KzMsgFormat::ORB_ERROR, 3,
                 event.name.c_str(), event.key.c_str(), number_text.c_str());
      *status = CONN_ARCHIVE_ERROR;
      *set_result = true;
      return -1;
    }
  }
  const char* verb = physical ? "Delete" : event.verb.c_str();
  bo->setVerb(verb);
  if (physical) bo->setAppVerb("Delete");
  if (sub->checkSubscription(bo_name.c_str(), verb) != 1) {
    *status = CONN_SKIPPED;
    return 0;
  }
  int code = sub->deliverEvent(bo.get());
  if (code != 0) {
    logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_DELIVERY_FAILED, KzMsgFormat::ORB_ERROR, 4,
               event.name.c_str(), event.key.c_str(), verb, number_text.c_str());
    *status = nullptr;
    return code;
  }
  char* msg = generateTraceMsg(CONN_MSG_DELIVERED, KzMsgFormat::ORB_INFO, nullptr, 4,
                               event.name.c_str(), event.key.c_str(), verb, number_text.c_str());
  if (*msg) traceWrite(Tracing::LEVEL5, msg, nullptr);
  *status = CONN_SUCCESS;
  *set_result = true;
  return 0;
}

int OrbisanGlobals::archiveRowFor(long number, long state, cpi_ty_qry_result** result, void** row,
                                  std::string* cause) {
  *row = nullptr;
  conn_ty_event_query q;
  const std::string number_text = conn_number_text(number);
  conn_event_query(q, archiveTableName.c_str(), "event_id", number_text, nullptr, nullptr, false);
  if (long st = cpi_qry_traverse_map(connectionId, state, nullptr, CONN_EVENT_RUN_LEVELS, q.levels,
                                     0, result)) {
    *result = nullptr;
    // A value of the archive row its field cannot hold: the row's own.
    if (!connectionLostBy(st) && conn_row_fault(st)) {
      *cause = "its archive row in table " + archiveTableName + " cannot be read: " + OrbisanUtilityFn::alert_texts();
      utility->log_error(st);
      return CONN_STEP_ROW_FAULT;
    }
    // An archive table that cannot be read on a live connection, or a lost
    // connection.
    return unreadableOrLost(st, archiveTableName.c_str(), conn_event_text(number)) == -2 ? CONN_STEP_LOST
                                                                                          : CONN_STEP_TABLE_FAULT;
  }
  long count = 0;
  void** rows = nullptr;
  if (long st = cpi_qry_get_result(*result, 0, 0, &count, &rows))
    return failedStep(st, CONN_MSG_EVENT_LOST, archiveTableName.c_str(), conn_event_text(number)) == -2
               ? CONN_STEP_LOST
               : CONN_STEP_TABLE_FAULT;
  *cause = conn_archive_rows_fault(archiveTableName, number, rows, count);
  if (!cause->empty()) return CONN_STEP_ROW_FAULT;
  if (count == 1) *row = rows[0];
  return CONN_STEP_OPEN;
}

int OrbisanGlobals::archiveCommitMessage() const {
  return cpi_alert_refused_type(archiveTableName.c_str()) != 0 ? CONN_MSG_ARCHIVE_UPDATE : CONN_MSG_ARCHIVE_COMMIT;
}

int OrbisanGlobals::archiveWrite(long number, const char* status, long state, void* row) {
  const std::string number_text = conn_number_text(number);
  if (row == nullptr) {
    logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_NO_ARCHIVE_ROW, KzMsgFormat::ORB_ERROR, 2, archiveTableName.c_str(),
               number_text.c_str());
    return -1;
  }
  if (long st = cpi_obj_set_field(row, "event_status", status, 0))
    return failedStep(st, CONN_MSG_ARCHIVE_FIELD, archiveTableName.c_str(), number_text);
  if (long st = cpi_obj_update(state, row, 0))
    return failedStep(st, CONN_MSG_ARCHIVE_UPDATE, archiveTableName.c_str(), number_text);
  return 0;
}

int OrbisanGlobals::archiveInState(long number, const char* status, long state,
                                   cpi_ty_qry_result** result) {
  void* row = nullptr;
  std::string cause;
  int read = archiveRowFor(number, state, result, &row, &cause);
  if (read == CONN_STEP_LOST) return -2;
  if (read != CONN_STEP_OPEN) return -1;
  return archiveWrite(number, status, state, row);
}
