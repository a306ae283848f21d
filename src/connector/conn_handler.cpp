// GenBOHandler: the request entry, verb dispatch, state commit and release,
// child dispatch and the freeing of maps.
#include "connector/conn_handler.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "client/cpi/cpi_connector.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "connector/conn_globals.h"
#include "connector/conn_map.h"
#include "connector/conn_msg.h"
#include "connector/conn_steps.h"
#include "connector/conn_util.h"

long recordCount = 0;
char bAlreadyInChild = 0;

namespace {

bool conn_verb_given(const char* verb) {
  return verb && *verb && strcmp(verb, "null") != 0;
}

bool conn_verb_in(const char* verb, std::initializer_list<const char*> verbs) {
  if (!verb) return false;
  for (const char* v : verbs)
    if (strcmp(verb, v) == 0) return true;
  return false;
}

// The verbs that ask for a read, and those that write.
bool conn_verb_reads(const char* verb) {
  return conn_verb_in(verb, {"Retrieve", "RetrieveAll", "RetrieveByContent", "Exist"});
}
bool conn_verb_writes(const char* verb) {
  return conn_verb_in(verb, {"Create", "Update", "Delete", "CASE_CLOSED"});
}

// An object's app verb, or null where it does not count: one not set, empty
// or "null", and one that asks for a read in a write (a RetrieveAll hands
// its objects back with the app verb "RetrieveAll", and a broker sends them
// back as an Update unchanged).
const char* conn_app_verb(BusinessObject& bo, bool in_write) {
  const char* given = bo.getAppVerb();
  if (!conn_verb_given(given)) return nullptr;
  return in_write && conn_verb_reads(given) ? nullptr : given;
}

// The verb an object runs: its app verb where that counts, else its verb
// ("" when it has none).
std::string conn_verb_of(BusinessObject& bo, bool in_write) {
  const char* app = conn_app_verb(bo, in_write);
  const char* verb = app ? app : bo.getVerb();
  return verb ? verb : "";
}

// Marks the handler's request as a write or not while it runs; the request
// a read step starts again (RetrieveByContent) hands the mark back.
struct conn_write_mark {
  GenBOHandler& h;
  bool outer;
  conn_write_mark(GenBOHandler& handler, bool writes) : h(handler), outer(handler.writeRequest) {
    h.writeRequest = writes;
  }
  ~conn_write_mark() { h.writeRequest = outer; }
  conn_write_mark(const conn_write_mark&) = delete;
  conn_write_mark& operator=(const conn_write_mark&) = delete;
};

}  // namespace

GenBOHandler::GenBOHandler(OrbisanGlobals* owner)
    : globals(owner ? owner : OrbisanGlobals::current()) {
  if (globals) {
    memoryRefreshInterval = globals->memoryRefreshInterval;
    restartCount = globals->restartCount;
  }
}

GenBOHandler::~GenBOHandler() { freeTravMap(); }

void GenBOHandler::freeTravMap() {
  if (travMap && travMapOwnsConds) delete[] travMap[0].conds;
  delete[] travMap;
  travMap = nullptr;
  travMapOwnsConds = false;
  travTexts.clear();
}

void GenBOHandler::countMemoryUnit() {
  if (memoryRefreshInterval <= 0) return;
  if (++recordCount >= memoryRefreshInterval) {
    gcCollect();
    recordCount = 0;
  }
}

bool conn_type_option(const char* text, const char* option) {
  if (!text || !*text) return false;
  std::string work = text;
  size_t colon = work.find(':');
  std::string parts[2] = {work.substr(0, colon),
                          colon == std::string::npos ? std::string() : work.substr(colon + 1)};
  for (const std::string& part : parts)
    if (strcasecmp(part.c_str(), option) == 0) return true;
  return false;
}

void GenBOHandler::readOptions(BusinessObject& bo) {
  BusObjSpec* spec = bo.getSpecFor();
  const char* text = spec ? spec->getAppText() : nullptr;
  transactional = conn_type_option(text, CONN_OPT_PARTIAL) ? 0 : 1;
  multiKeyRetrieve = conn_type_option(text, CONN_OPT_MULTI_KEY) ? 1 : 0;
}

int GenBOHandler::releaseState() {
  if (!stateOpen) return 0;
  stateOpen = false;
  return static_cast<int>(cpi_state_rollback(state));
}

int GenBOHandler::finish(BusinessObject& bo, const char* verb, int result, bool trace_end) {
  // A state that no verb step released (an unknown verb, a refused object)
  // is released here.
  if (int status = releaseState(); status != 0) globals->utility->log_error(status);
  if (requestCounter == restartCount) globals->restartWanted = true;
  freeTravMap();
  condTexts.clear();
  wideTexts.clear();
  if (trace_end)
    traceMessage(Tracing::LEVEL5, CONN_MSG_REQUEST_END, KzMsgFormat::ORB_INFO, 2, bo.getName(),
                 verb);
  PrivateDeleteMaps(bo);
  return result;
}

namespace {

// Logs the lost connection a request answers, -2 (returned): a warning, as
// the broker starts the connector again, and the lost connection naming the
// connector.
int conn_request_lost(GenBOHandler& handler) {
  JToCPPVeneer::getTheHandlerStuff()->logMsg("Returning BON_APPRESPONSETIMEOUT.", KzMsgFormat::ORB_WARNING);
  handler.logMessage(CONN_MSG_LOST_CONNECTION, KzMsgFormat::ORB_FATAL, 1, CONN_NAME);
  return -2;
}

}  // namespace

int GenBOHandler::doVerbFor(BusinessObject& bo, ReturnStatusDescriptor* /*status*/) {
  // What was printed for an earlier request or event is not printed again,
  // and the key columns' kinds are read afresh (another program may have
  // altered them since).
  cpi_alert_clear();
  cpi_obj_forget_column_kinds();
  std::string verb = conn_verb_of(bo, conn_verb_writes(bo.getVerb()));
  if (globals->connectionId == 0 || globals->ping(globals->connectionId) != 0) return conn_request_lost(*this);
  ++requestCounter;
  long status = cpi_state_create(globals->connectionId, 0, &state);
  if (status != 0) {
    globals->utility->log_error(status);
    return -1;
  }
  stateOpen = true;
  try {
    traceMessage(Tracing::LEVEL5, CONN_MSG_REQUEST_START, KzMsgFormat::ORB_INFO, 2, bo.getName(),
                 verb.c_str());
    readOptions(bo);
    if (verb == "Create" && !bo.initAndValidateAttributes()) {
      std::string missing;
      for (const std::string& name : bo.missingRequired()) missing += (missing.empty() ? "" : ", ") + name;
      logMessage(CONN_MSG_REQUIRED_MISSING, KzMsgFormat::ORB_ERROR, 3, bo.getName(), verb.c_str(), missing.c_str());
      traceMessage(Tracing::LEVEL5, CONN_MSG_REQUEST_END, KzMsgFormat::ORB_INFO, 2, bo.getName(),
                   verb.c_str());
      return finish(bo, verb.c_str(), -1, false);
    }
    // The children of a write take no read from their app verbs either.
    conn_write_mark mark(*this, conn_verb_writes(verb.c_str()));
    int result = dispatch(bo, verb.c_str());
    // A step that failed because the connection went away answers -2, so
    // that the broker (and the poll) take it for a lost connection.
    if (result == -1 && globals->ping(globals->connectionId) != 0) result = conn_request_lost(*this);
    return finish(bo, verb.c_str(), result, true);
  } catch (...) {
    char* text = generateTraceMsg(CONN_MSG_EXCEPTION, KzMsgFormat::ORB_INFO, nullptr, 2,
                                  verb.c_str(), bo.getName());
    if (*text) JToCPPVeneer::getTheHandlerStuff()->logMsg(text, KzMsgFormat::ORB_INFO);
    std::vector<char> dump(100000);
    if (bo.dump(dump.data(), static_cast<int>(dump.size())) > 0) {
      fputs(dump.data(), stdout);
      fputs("\n", stdout);
    }
    return finish(bo, verb.c_str(), -1, true);
  }
}

int GenBOHandler::dispatch(BusinessObject& bo, const char* verb) {
  if (strcmp(verb, "Create") == 0) return doCreate(bo);
  if (strcmp(verb, "Delete") == 0) return doDelete(bo);
  if (strcmp(verb, "Update") == 0) return doUpdate(bo);
  if (strcmp(verb, "Retrieve") == 0 || strcmp(verb, "RetrieveAll") == 0 ||
      strcmp(verb, "Exist") == 0 || strcmp(verb, "RetrieveByContent") == 0)
    return doRetrieve(bo);
  if (strcmp(verb, "CASE_CLOSED") == 0) return doUpdate(bo);
  logMessage(CONN_MSG_BAD_VERB, KzMsgFormat::ORB_ERROR, 1, verb);
  return -1;
}

int GenBOHandler::PrivateSaveTransactionState(BusinessObject& bo, int result) {
  if (result == -1) return -1;
  globals->utility->cpi_state_dump(state);
  // What the stack holds after a commit that went through is the commit's
  // own: an attempt a deadlock made it retry, or what failed after its
  // changes were written.
  cpi_alert_clear();
  long status = cpi_state_commit(state);
  if (status == 0) {
    std::string after = OrbisanUtilityFn::alert_texts();
    if (!after.empty()) {
      cpi_alert_clear();
      warnAfterCommit(bo, after.c_str());
    }
    return 1;
  }
  // The cause goes with the message, the whole stack under it and into
  // the error log.
  std::string cause = OrbisanUtilityFn::alert_texts();
  cpi_alert_print(nullptr, 0);
  globals->utility->log_error(status);
  logMessage(CONN_MSG_COMMIT_FAILED, KzMsgFormat::ORB_ERROR, 2, bo.getName(), cause.c_str());
  return -1;
}

namespace {

// Commits after a writing step and releases the state in every case. A
// failed release is reported; it answers -1 only when nothing was committed:
// a broker retries a -1, and a request whose changes are written must not be
// written twice.
int conn_write_and_release(GenBOHandler& h, BusinessObject& bo,
                           int (*step)(GenBOHandler&, BusinessObject&)) {
  int result = step(h, bo);
  int saved = h.PrivateSaveTransactionState(bo, result);
  if (saved >= 0) h.PrivatePopulateObjids(bo, static_cast<Map*>(bo.getContext()));
  h.stateOpen = false;
  long status = cpi_state_rollback(h.state);
  if (status == 0) return saved;
  std::string cause = OrbisanUtilityFn::alert_texts();
  h.globals->utility->log_error(status);
  if (saved < 0) return -1;
  h.warnAfterCommit(bo, cause.c_str());
  return saved;
}

}  // namespace

int GenBOHandler::doCreate(BusinessObject& bo) {
  return conn_write_and_release(*this, bo, verbSteps.create);
}

int GenBOHandler::doUpdate(BusinessObject& bo) {
  return conn_write_and_release(*this, bo, verbSteps.update);
}

int GenBOHandler::doDelete(BusinessObject& bo) { return doUpdate(bo); }

int GenBOHandler::doRetrieve(BusinessObject& bo) {
  countMemoryUnit();
  std::string verb = conn_verb_of(bo, writeRequest);
  int result;
  if (verb == "RetrieveByContent") {
    result = verbSteps.retrieve_by_content(*this, bo);
  } else if (verb == "RetrieveAll") {
    result = verbSteps.retrieve_all(*this, bo);
  } else if (verb == "Exist") {
    result = verbSteps.retrieve(*this, bo);
  } else if (deepRetrieve) {
    bo.setVerb("RetrieveAll");
    result = verbSteps.retrieve_all(*this, bo);
    bo.setVerb("Retrieve");
  } else {
    // A shallow Retrieve answers without children.
    PrivateRemoveChildren(bo);
    result = verbSteps.retrieve(*this, bo);
  }
  if (int status = releaseState(); status != 0) {
    globals->utility->log_error(status);
    return -1;
  }
  if (verb == "RetrieveByContent") {
    BusObjSpec* spec = bo.getSpecFor();
    const char* text = spec ? spec->getVerbAppText("RetrieveByContent") : nullptr;
    const char* next = nullptr;
    if (text && strcasecmp(text, "SubsequentRetrieve=False") == 0) next = "Retrieve";
    if (text && strcasecmp(text, "SubsequentRetrieve=True") == 0) next = "RetrieveAll";
    // A search that failed has said why; one that found nothing has no
    // object to read again, and says so in place of the read's "no key".
    if (next && result == 1 && !contentMissed.view.empty()) {
      logMessage(CONN_MSG_CONTENT_NONE, KzMsgFormat::ORB_ERROR, 3, bo.getName(), contentMissed.view.c_str(),
                 contentMissed.values.c_str());
      result = -1;
    } else if (next && result == 1) {
      PrivateDeleteMaps(bo);
      bo.setAppVerb(next);
      result = bo.doVerbFor();
    }
  }
  return result;
}

int GenBOHandler::doSubVerbFor(BusinessObject& bo) {
  std::string verb = conn_verb_of(bo, writeRequest);
  if (!conn_verb_given(verb.c_str()) && bo.getParent()) {
    verb = conn_verb_of(*bo.getParent(), writeRequest);
    bo.setAppVerb(verb.c_str());
  }
  traceMessage(Tracing::LEVEL5, CONN_MSG_SUB_REQUEST, KzMsgFormat::ORB_INFO, 2, bo.getName(),
               verb.c_str());
  if (verb == "Create") return verbSteps.create(*this, bo);
  if (verb == "Delete") return 0;
  if (verb == "Update" || verb == "CASE_CLOSED") return verbSteps.update(*this, bo);
  if (verb == "Retrieve") return verbSteps.retrieve(*this, bo);
  if (verb == "RetrieveByContent") return verbSteps.retrieve_by_content(*this, bo);
  if (verb == "RetrieveAll") return verbSteps.retrieve_all(*this, bo);
  logMessage(CONN_MSG_BAD_VERB, KzMsgFormat::ORB_ERROR, 1, verb.c_str());
  return 0;
}

int GenBOHandler::doSubObjects(BusinessObject& bo) {
  int result = 0;
  for (int i = 0; i < bo.getAttrCount() - 1; ++i) {
    BOAttrType* desc = bo.getAttrDesc(i);
    void* value = bo.getAttrValue(i);
    if (!desc || !desc->isObjectType() || !value || BusinessObject::isIgnoreValue(value))
      continue;
    if (desc->isMultipleCard()) {
      auto* container = static_cast<BusObjContainer*>(value);
      for (int k = 0; k < container->getObjectCount(); ++k) {
        result = doSubVerbFor(*container->getObject(k));
        if (result == -1) logChildFailed(bo, i, k, container->getObjectCount());
        if (result < 0) return result;
      }
    } else {
      result = doSubVerbFor(*static_cast<BusinessObject*>(value));
      if (result < 0) break;
    }
  }
  return result;
}

void GenBOHandler::warnAfterCommit(BusinessObject& bo, const char* cause) {
  std::string key = conn_step_key_text(bo);
  if (key.empty()) key = "none";
  // A warning whatever the trace level: the broker must hear of it.
  globals->logWarning(CONN_MSG_AFTER_COMMIT, 4, bo.getName(), bo.getVerb(), key.c_str(), cause);
}

void GenBOHandler::logChildFailed(BusinessObject& bo, int attr, int index, int count) {
  std::string place = std::to_string(index), of = std::to_string(count);
  logMessage(CONN_MSG_CHILD_FAILED, KzMsgFormat::ORB_ERROR, 4, bo.getName(), bo.getAttrName(attr), place.c_str(),
             of.c_str());
}

void GenBOHandler::PrivateDeleteMaps(BusinessObject& bo) {
  if (bo.getContext()) {
    traceMessage(Tracing::LEVEL5, CONN_MSG_DELETE_MAP, KzMsgFormat::ORB_INFO, 1, bo.getName());
    delete static_cast<Map*>(bo.getContext());
    bo.setContext(nullptr);
  }
  for (int i = 0; i < bo.getAttrCount(); ++i) {
    BOAttrType* desc = bo.getAttrDesc(i);
    void* value = bo.getAttrValue(i);
    if (!desc || !desc->isObjectType() || !value || BusinessObject::isIgnoreValue(value))
      continue;
    if (desc->isMultipleCard()) {
      auto* container = static_cast<BusObjContainer*>(value);
      for (int k = 0; k < container->getObjectCount(); ++k)
        PrivateDeleteMaps(*container->getObject(k));
    } else {
      PrivateDeleteMaps(*static_cast<BusinessObject*>(value));
    }
  }
}
