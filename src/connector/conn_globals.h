// OrbisanGlobals: the connector's one process-wide object. The broker finds
// it through JToCPPVeneer::theAppGlobPtr and drives the connector through its
// virtual operations: properties and CRM login (init), the one business-object
// handler, event polling, logout (terminate) and the version.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "connector/conn_msg.h"
#include "connector/conn_number.h"
#include "kl_connector.h"
#include "orb_api.h"

class GenBOHandler;
class OrbisanUtilityFn;

constexpr const char* CONN_VERSION = "4.8.3";
constexpr const char* CONN_DEFAULT_EVENT_TABLE = "orbisan_events";
constexpr const char* CONN_NAME = "OrbisanConnector";
// The "PollFrequency" that switches off the start's hand-back of events left
// in progress.
constexpr const char* CONN_NO_RESET = "no";
// What opening an event step's query gives: the rows are there; the row is
// at fault (a value of its own that its field cannot hold: it is set
// aside); the table is at fault or no state could be made (the poll's
// failure result, nothing set aside); the connection is lost.
constexpr int CONN_STEP_OPEN = 0;
constexpr int CONN_STEP_ROW_FAULT = 1;
constexpr int CONN_STEP_TABLE_FAULT = -1;
constexpr int CONN_STEP_LOST = -2;

class ORB_API OrbisanGlobals : public GenGlobals {
 public:
  OrbisanGlobals();
  ~OrbisanGlobals() override;

  BOHandlerCPP* getBOHandlerforBO(char* name) override;
  // The handler made so far; null before the first request.
  GenBOHandler* handler() const { return handler_; }
  int init(KzVersion* version) override;
  int pollForEvents() override;
  int terminate() override;
  char* getVersion() override;

  // The globals object the broker knows (JToCPPVeneer::theAppGlobPtr).
  static OrbisanGlobals* current();

  // 0 on success, -1 when the login or the state creation failed, -2 when
  // the connection is lost.
  long login();
  // Nonzero: the connection is lost. The argument is not read.
  long ping(long con_id);
  long logout(long con_id);

  // Builds broker message `number` with `count` text arguments; the empty
  // text when "AgentTraceLevel" is 0 and the type is neither error nor fatal.
  char* generateTraceMsg(int number, int type, const char* info, int count, ...);
  char* vgenerateTraceMsg(int number, int type, const char* info, int count, va_list args);
  void dbgMsg(const char* text, int level);

  // Builds a message and logs it with log_type; an empty message is not
  // written.
  void logMessage(int log_type, int number, int type, int count, ...);
  // Builds a message and logs it whatever the trace level: as a warning
  // (logWarning) or as an information (logInfo).
  void logWarning(int number, int count, ...);
  void logInfo(int number, int count, ...);

  // Members, all zero or empty until init.
  int traceLevel = 0;
  int memoryRefreshInterval = 0;
  int restartCount = -1;
  // Set by the handler once it counted "RestartCount" requests: polls answer
  // -2 until the broker starts the connector again (init clears it).
  bool restartWanted = false;
  char msgBuf[2048] = {};
  long connectionId = 0;
  OrbisanUtilityFn* utility = nullptr;
  std::string eventTableName;
  std::string archiveTableName;
  std::string applicationUserName;
  std::string applicationPassword;
  std::string serverName;
  std::string databaseName;
  const char* stateDumpFileName() const { return hasStateDump_ ? stateDump_.c_str() : nullptr; }
  const char* sqlDumpFileName() const { return hasSqlDump_ ? sqlDump_.c_str() : nullptr; }
  // The number of the event a poll fills and delivers, for its lines.
  std::string eventInHand;
  int floatPrecision = 6;
  int doublePrecision = 15;
  std::string pollFrequency;

  // The event filling rules: 0, or -1 when an attribute refuses its value.
  int HandleObjectSpecific(const char* object_name, const char* object_key, BusinessObject* bo,
                           const char* verb);
  int HandleSiteSpecific(const char* object_name, const char* object_key, BusinessObject* bo);
  int HandleContactSpecific(const char* object_name, BusinessObject* bo, const char* verb);
  int HandleGenericObject(const char* object_name, BusinessObject* bo);
  // An event's business-object type, "Orbisan_" and its object name up to
  // the first ':'; empty when the name cannot be read (that text holds the
  // item delimiter or an '=': items before the type's ':'), with an ERROR
  // line naming event `number` and how a name is written.
  std::string eventObjectType(const std::string& object_name, const std::string& number);
  // The delimiter "PollAttributeDelimiter" gives (conn_poll_delimiter_of).
  char pollDelimiter();

  // The connection is gone: its session id is kept until terminate or the
  // next init logs it out, and polls and requests answer -2 meanwhile.
  void keepLostSession();
  long lostSessionId() const { return lostSession_; }

 private:
  void readProperties();
  // A numeric property: its number when it is one from `low` up; `otherwise`
  // when it is empty or of another form, which at the first start gets a
  // WARNING (22139) saying what it must be (`must`) and what is taken
  // (`taken`).
  int numberProp(const char* name, int size, int low, int otherwise, const char* must, const std::string& taken);
  // At the first start, a WARNING (22139) for a "PollAttributeDelimiter"
  // that cannot part an event's items, naming the ':' taken instead.
  void checkPollDelimiter();
  // At the first start, a WARNING (22139) for a "PollFrequency" that is
  // neither a number of milliseconds above 0 nor "no".
  void checkPollFrequency();
  // The poll's batch size (CONN_DEFAULT_BATCH unless the property gives one).
  int batchSize();
  // Builds a message whatever the trace level and logs it as `type`.
  void vlogBuilt(int type, int number, int count, va_list args);
  // Builds a message whatever the trace level.
  char* vbuildMsg(int number, int type, const char* info, int count, va_list args);
  // Clears the restart flag and starts the handler's request count afresh.
  void beginRequestCount();
  std::string readProp(const char* name, int size);
  // Puts events left in progress back to ready: 0, -1 (the table cannot be
  // read: nothing changed), -2 (the connection is lost).
  long resetEventsInProgress();
  // Whether the archive table ("ArchiveTableName", when set) can be read:
  // 0; -1 when it cannot (22002 names it and the property; no event could
  // be archived, so the start fails); -2 when the connection is lost.
  long checkArchiveTable();
  // The reset's answer after handBackByKeys' status.
  long handedBack(long status);
  long lostConnection(long ping_status);
  // A query or commit failed on the CRM: -2 after the lost-connection
  // steps when the connection is gone, else -1.
  long failedOrLost(long status);
  // The lost-connection steps, with message `number` naming `table` (and
  // `what`, when given).
  void connectionGone(long status, int number, const char* table, const char* what = nullptr);
  void logoutLostSession();
  // The keys of the first `batch` ready events as the database writes
  // them: 0, -1 or -2.
  int readyKeys(long batch, std::vector<std::string>& keys);
  // After a failed query of `table` for `what` (the event, or the rows
  // asked for): -2 with the lost-connection steps when the connection is
  // gone; else the table cannot be read as asked (it or a field of it does
  // not exist, a privilege is missing, the server refused): its alerts
  // printed and written to the error log, message 22002 names the table and
  // `what`, -1.
  long unreadableOrLost(long status, const char* table, const std::string& what);
  // A failed step of the poll on the CRM: ERROR message `number` naming
  // `table` and `what`, with the failure's alerts under it (and in the
  // error log); -1, or -2 after the lost-connection steps when the
  // connection is gone.
  int failedStep(long status, int number, const char* table, const std::string& what);
  // A failed read of event `number`'s row (`status`) as one of the
  // CONN_STEP_ faults: the connection lost (logged), a cause in the row (a
  // value its field cannot hold; its alerts left on the stack), or a fault
  // of the table (logged, 22002).
  int readFault(long status, long number);
  // After such a fault of a taken row (`status` the read's): a row fault
  // sets the row aside and the poll goes on (true); a table fault hands the
  // row back to ready and ends the poll (false, *answer -1); a lost
  // connection ends it with -2.
  bool unreadStep(int fault, long status, long number, const std::string& key, int* result, int* answer);
  // Whether a failed call's status means the connection is gone (its own
  // code, or the server no longer answers).
  bool connectionLostBy(long status);
  // A new state and the one-level query of event `number`'s row: one of
  // the CONN_STEP_ results (readFault's for a failed query, whose status is
  // left in *row_fault); the state is released unless the step is open.
  int openEventStep(struct conn_ty_event_query& q, long number, long* state,
                    struct cpi_ty_qry_result** result, long* row_fault);
  // One event of a poll (its number and its key as stored): true to go on;
  // false ends the poll with *answer. *result is the poll's result R.
  bool pollEvent(long number, const std::string& key, int* result, int* answer);
  // An event row the poll cannot read, set aside so that it is not taken
  // again, with one 22128 line naming the table, the row and the cause;
  // *result stays. setAsideKey sets the status of the rows of the key as
  // stored from `from` to -1 (a key that is no event number, a key two rows
  // share, a row its number does not reach); setAsideRow archives a row
  // taken whose query failed on its own value (`status`) Error and deletes
  // it, or, where no archive row can be written, sets its status aside. The
  // same answers as pollEvent; a lost connection ends the poll with -2.
  // `message`: the line's number (22133 for an event whose archive row
  // cannot be written back, with the same arguments).
  bool setAsideKey(const std::string& key, const std::string& cause, const char* from, int* result, int* answer,
                   int message = CONN_MSG_EVENT_SET_ASIDE);
  bool setAsideRow(long number, const std::string& key, long status, int* result, int* answer);
  // A failed change of the status of the event row of `key`: logged (22121
  // naming it); false with *answer -2 when the connection is lost, else
  // true with the poll's *result -1.
  bool markFailed(long status, const std::string& key, int* result, int* answer);
  // Event `number`, taken, handed back to ready (a failure is logged):
  // `answer`, or -2 when the connection is lost.
  int handBack(long number, int answer);
  // The event's archive row set to `status` in a state of its own: 0, -1
  // (logged) or -2.
  int archiveAlone(long number, const char* status);
  // Events in progress handed back by their keys as stored, one statement
  // each: the reset's way when the rows cannot be read or written as
  // objects. A row no poll can take (its key) or that cannot be handed back
  // is named and set aside, and the others go on. 0, or the status of a
  // read of the keys that failed or of a lost connection.
  long handBackByKeys();
  long handBackKey(const std::string& key, long* back);
  // Fills, retrieves and delivers an event's object. *status receives the
  // archive status, or null when the row must stay (the poll then ends with
  // the answer returned); *set_result says whether the answer becomes R.
  int deliverEvent(long number, struct conn_ty_event& event, const char** status,
                   bool* set_result);
  // Reads event `number`'s archive row in `state` (its query result in
  // *result) before the event is delivered: CONN_STEP_OPEN with the row in
  // *row (null when there is none); CONN_STEP_ROW_FAULT when the outcome
  // could not be written back to it (a value of the row its field cannot
  // hold, an objid of 0, two rows for the event), *cause naming the rows
  // and the value; CONN_STEP_TABLE_FAULT (logged, 22002) or CONN_STEP_LOST.
  int archiveRowFor(long number, long state, struct cpi_ty_qry_result** result, void** row, std::string* cause);
  // Records `status` in the archive row read by archiveRowFor, committed
  // with the event row's deletion: 0 recorded; -1 not (logged: no row, a
  // refused field or update); -2 the connection is lost.
  int archiveWrite(long number, const char* status, long state, void* row);
  // Both in one: 0, -1 or -2 as archiveWrite (-1 also for a row or table
  // archiveRowFor refuses).
  int archiveInState(long number, const char* status, long state,
                     struct cpi_ty_qry_result** result);
  // The line for a commit that held an archive status and failed: the
  // archive row could not be written (22005) when the server refused the
  // archive table's statement, else the status could not be committed
  // (22006).
  int archiveCommitMessage() const;

  std::string stateDump_;
  bool hasStateDump_ = false;
  std::string sqlDump_;
  bool hasSqlDump_ = false;
  GenBOHandler* handler_ = nullptr;
  long lostSession_ = 0;
  // Whether the first start's checks were made: the log and dump files, the
  // numeric properties and the definitions' keys.
  bool logsChecked_ = false;
  // Whether the definitions' CRM types were checked (at the first login).
  bool typesChecked_ = false;
};

// The globals object made when the library is loaded.
extern ORB_API OrbisanGlobals* global_handle;
extern ORB_API OrbisanGlobals* theGlob;

extern "C" ORB_API void gcInitialize(int enable);

// Warns in the connector's log about a date or time form of the
// environment that the region does not use (it fell back to its default).
void conn_forms_warn(OrbisanGlobals& globals);
// At every start: a WARNING (22150) for each locale the environment
// (LC_ALL, LC_<category>, LANG) asks for that is not installed, naming the
// locale the connector runs in instead.
void conn_locale_warn(OrbisanGlobals& globals);
// The delimiter of an event's items that "PollAttributeDelimiter" gives:
// its one character; ':' when it is empty, or is not one character other
// than a blank or '=' (which could not part items of the form NAME=VALUE).
char conn_poll_delimiter_of(const std::string& text);
// Warns in the connector's log about each of its log files (the error log
// "orbisan.err", the client's server log) and dump files ("StateDumpFileName",
// "SQLDumpFileName") that cannot be written, naming it and the system's
// reason.
void conn_logs_warn(OrbisanGlobals& globals);
// Warns in the connector's log about each attribute of a definition read
// from a file (BusObjSpec::getSource) whose text names a CRM type (the type
// read, or its RBC= view) that the CRM's schema does not have, naming the
// definition, its file and the attribute.
void conn_types_warn(OrbisanGlobals& globals);
// 0 when the CRM's schema (held since the login, so no statement is sent)
// has `type`, else the refusal's status with its alert on the stack.
long conn_type_status(const char* type);
// Warns in the connector's log about each definition whose key flag stands
// on a later attribute than the first, which alone finds its objects
// (unless its text sets MultiKeyRetrieve=True).
void conn_keys_warn(OrbisanGlobals& globals);

// A whole-number property's text: true with *out when it is one whole
// number (digits, a leading '-' allowed) from `low` up to the largest int,
// nothing around it; false for any other text.
bool conn_prop_whole(const std::string& text, int low, int* out);
// The batch size of a poll: "PollQuantity", else "MaxEvents" when that is
// empty, when it is a whole number above 0; else 1000.
constexpr int CONN_DEFAULT_BATCH = 1000;
// The longest PollAttributeDelimiter read (one mark is used).
constexpr int CONN_DELIMITER_SIZE = 10;
