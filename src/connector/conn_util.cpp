// OrbisanUtilityFn: error log, dumps and the one-level query helper; numGen.
#include "connector/conn_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "connector/conn_globals.h"
#include "connector/conn_msg.h"
#include "core/cmn/cmn_alrt.h"

// Turns CRM failures into log entries, texts and status values, and runs one-level queries for the
// connector. The alert stack is shared state: the searches and the text builder do not clear it,
// while an error-log entry and a failed query traversal do, so questions about a failure must be
// asked before those. Messages go out through the handler's veneer; the globals supply trace texts
// and the dump file name.
int conn_step_fail_type(long status) {
  return status == CONN_ALRT_CONNECTION_LOST ? KzMsgFormat::ORB_WARNING : KzMsgFormat::ORB_ERROR;
}

namespace {

// Whether an alert of the current stack answers `wanted` (its code, its text).
template <class Wanted>
bool conn_alerts_any(Wanted wanted) {
  long count = 0;
  cmn_alrt_num(nullptr, &count);
  for (long i = 0; i < count; ++i) {
    long code = 0;
    const char* text = nullptr;
    cmn_alrt_ith(nullptr, i, &code, &text);
    if (wanted(code, text)) return true;
  }
  return false;
}

}  // namespace

bool conn_alerts_hold(long code) {
  return conn_alerts_any([code](long held, const char*) { return held == code; });
}

bool conn_alerts_say(const char* words) {
  // The null test comes first because strstr must not be given a null text. The match is a
  // case-sensitive substring search.
  return conn_alerts_any([words](long, const char* text) { return text && std::strstr(text, words); });
}

// The two connection codes become a fatal message and return without touching the file or the
// alert stack. Other values above 1 go to get_error_string, which clears the stack, so read alerts
// before calling this.
long OrbisanUtilityFn::log_error(long status, const char* /*ignored*/) {
  if (status == CONN_ALRT_CONNECTION_LOST || status == CONN_ALRT_SQL_FAILED) {
    JToCPPVeneer* veneer = JToCPPVeneer::getTheHandlerStuff();
    char* text = veneer->generateKzMsg(CONN_MSG_LOST_CONNECTION, KzMsgFormat::ORB_FATAL, nullptr,
                                       1, CONN_NAME);
    veneer->logMsg(text, KzMsgFormat::ORB_FATAL);
    return status;
  }
  if (status <= 1) return status;
  get_error_string(nullptr);
  return status;
}

long OrbisanUtilityFn::get_error_string(char* buffer, const char* /*ignored*/) {
  if (buffer) buffer[0] = '\0';
  if (FILE* f = fopen(CONN_ERROR_LOG, "a+")) {
    time_t now = time(nullptr);
    char when[64] = {};
    ctime_r(&now, when);
    fprintf(f, "%s:", when);
    fflush(f);
    cpi_alert_print(f, 0);
    fprintf(f, "\n");
    fclose(f);
  }
  // Cleared also when the file cannot be opened, so that the next entry does
  // not repeat these alerts.
  cpi_alert_clear();
  return 0;
}

std::string OrbisanUtilityFn::alert_texts() {
  char* printed = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&printed, &size);
  if (!f) return "";
  cpi_alert_print(f, 0);
  // Closing comes before reading, since open_memstream sets the pointer and size only on a flush
  // or close. The buffer must then be released with free.
  fclose(f);
  // A heading "(N entries):", then a line "#i) text (code)" per alert.
  std::string texts;
  for (const char* line = printed; line && *line;) {
    const char* end = strchr(line, '\n');
    std::string text(line, end ? static_cast<size_t>(end - line) : strlen(line));
    line = end ? end + 1 : nullptr;
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos || text.find("entries):") != std::string::npos) continue;
    text.erase(0, start);
    // Cuts the index off at the first ") ": "#0) Row locked (5)" has its mark at 2, so 4
    // characters go and "Row locked (5)" stays.
    size_t mark = text.find(") ");
    if (text[0] == '#' && mark != std::string::npos) text.erase(0, mark + 2);
    texts += (texts.empty() ? "" : "; ") + text;
  }
  free(printed);
  return texts;
}

namespace {

// Null when there are no globals, no configured name or the open fails; the dumps then do nothing.
// Opened for appending, so earlier dumps are kept, and the caller closes it.
FILE* conn_open_state_dump() {
  OrbisanGlobals* globals = OrbisanGlobals::current();
  const char* name = globals ? globals->stateDumpFileName() : nullptr;
  return name ? fopen(name, "a") : nullptr;
}

}  // namespace

void OrbisanUtilityFn::cpi_obj_dump(void* object) {
  if (FILE* f = conn_open_state_dump()) {
    ::cpi_obj_dump(object, f);
    fclose(f);
  }
}

void OrbisanUtilityFn::cpi_state_dump(long state) {
  if (FILE* f = conn_open_state_dump()) {
    ::cpi_state_dump(state, f);
    fclose(f);
  }
}

// Traverses the map, fetches the hits, reads the first one by mode, then releases the result
// unless keep is 1. The read status is held back until after the release, so a failed read or an
// empty hit list frees the result too.
long OrbisanUtilityFn::run_query(long con_id, long state, cpi_ty_trav_map* map,
                                 cpi_ty_qry_result** result, void*** objects, long* count,
                                 const char* const* field_names, void* const* values,
                                 long field_count, int mode, int keep) {
  JToCPPVeneer* veneer = JToCPPVeneer::getTheHandlerStuff();
  OrbisanGlobals* globals = OrbisanGlobals::current();
  // A step that failed on a lost connection is a warning: the request
  // answers -2 and the broker starts the connector again.
  auto report = [&](int number, long status = -1) {
    if (!globals) return;
    // Only the traversal passes its real status, so only that step can be logged as a warning; the
    // others use the default -1 and are errors.
    int type = conn_step_fail_type(status);
    char* text = globals->generateTraceMsg(number, type, nullptr, 0);
    if (*text) veneer->logMsg(text, type);
  };
  if (globals) {
    char* text = globals->generateTraceMsg(CONN_MSG_RUN_QUERY, KzMsgFormat::ORB_INFO, nullptr, 0);
    if (*text) veneer->traceWrite(Tracing::LEVEL5, text, nullptr);
  }
  if (long st = cpi_qry_traverse_map(con_id, state, nullptr, 1, map, 0, result)) {
    cpi_alert_print(nullptr, 0);
    // After this a caller can no longer ask the stack why the traversal failed; st still holds the
    // code for the report.
    cpi_alert_clear();
    report(CONN_MSG_QRY_TRAVERSE, st);
    return -1;
  }
  if (cpi_qry_get_result(*result, 0, 0, count, objects) != 0) {
    report(CONN_MSG_QRY_RESULT);
    cpi_qry_free_results(*result);
    *result = nullptr;
    return -1;
  }
  long status = 0;
  if (*count < 1) {
    status = CONN_NOT_FOUND;
  } else if (mode == 1) {
    if (cpi_obj_get_mult_fields((*objects)[0], field_count, field_names, 0, static_cast<long*>(values[0]),
                                nullptr)) {
      report(CONN_MSG_QRY_READ);
      status = -1;
    }
  } else if (mode == 2) {
    if (cpi_obj_id((*objects)[0], static_cast<cpi_ty_objid*>(values[0]), nullptr, nullptr,
                   nullptr)) {
      report(CONN_MSG_QRY_READ);
      status = -1;
    }
  } else if (mode == 3) {
    if (cpi_obj_get_field((*objects)[0], field_names[0], 0, values[0], nullptr)) {
      report(CONN_MSG_QRY_READ_FIELD);
      status = -1;
    }
  } else {
    report(CONN_MSG_QRY_MODE);
    status = -1;
  }
  // With keep equal to 1 the caller owns *result and must free it, even after -9999 or a failed
  // read. Otherwise it is freed and nulled here, and a failed release turns even a good read into
  // -1.
  if (keep != 1) {
    if (cpi_qry_free_results(*result) != 0) {
      report(CONN_MSG_QRY_FREE);
      status = -1;
    }
    *result = nullptr;
  }
  return status;
}

numGen::numGen() {
  snprintf(pairs_[0].bo_name, sizeof pairs_[0].bo_name, "%s", "site");
  snprintf(pairs_[0].scheme, sizeof pairs_[0].scheme, "%s", "Site ID");
  count_ = 1;
}

int numGen::isGenerated(const char* bo_name) const {
  return getSchemeName(bo_name) ? 1 : 0;
}

// Exact, case-sensitive match over the first count_ pairs. The returned pointer refers to this
// object's own storage and is valid only while the object lives.
const char* numGen::getSchemeName(const char* bo_name) const {
  if (!bo_name) return nullptr;
  for (int i = 0; i < count_; ++i)
    if (strcmp(pairs_[i].bo_name, bo_name) == 0) return pairs_[i].scheme;
  return nullptr;
}
