// OrbisanGlobals: creation at load, properties, the handler, terminate.
#include "connector/conn_globals.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "client/cpi_sess.h"
#include "connector/conn_handler.h"
#include "connector/conn_util.h"

// Loading the library constructs the one connector object and publishes it through three pointers,
// which the destructor clears again. A start runs through init, which reads the properties, makes
// the first-start checks, logs out a lost session, restarts the request count and logs in. The
// request handler is made on first demand and kept, so later starts only refresh its counters.
// terminate ends both the live session and one kept after a lost connection.
OrbisanGlobals* global_handle = nullptr;
OrbisanGlobals* theGlob = nullptr;

namespace {

// Loading the library makes the one globals object and publishes it.
struct conn_globals_loader {
  conn_globals_loader() {
    global_handle = new OrbisanGlobals();
    theGlob = global_handle;
    JToCPPVeneer::theAppGlobPtr = global_handle;
  }
};
conn_globals_loader conn_loader;

}  // namespace

OrbisanGlobals::OrbisanGlobals() : utility(new OrbisanUtilityFn()) {}

OrbisanGlobals::~OrbisanGlobals() {
  delete handler_;
  delete JToCPPVeneer::getTheHandlerStuff()->getTheSubHandler();
  delete utility;
  // Each pointer is cleared only while it still names this object, so destroying a second instance
  // leaves the published one reachable.
  if (JToCPPVeneer::theAppGlobPtr == this) JToCPPVeneer::theAppGlobPtr = nullptr;
  if (global_handle == this) global_handle = nullptr;
  if (theGlob == this) theGlob = nullptr;
}

OrbisanGlobals* OrbisanGlobals::current() {
  return static_cast<OrbisanGlobals*>(JToCPPVeneer::theAppGlobPtr);
}

std::string OrbisanGlobals::readProp(const char* name, int size) {
  // The zero fill makes a property that writes nothing into the buffer read as the empty string.
  std::vector<char> buf(static_cast<size_t>(size), '\0');
  getConfigProp(name, buf.data(), size);
  return std::string(buf.data());
}

void OrbisanGlobals::readProperties() {
  constexpr const char* above_0 = "a whole number above 0";
  // The current value is the fallback: with 8 read at one start and an empty property at the next,
  // 8 stays, not the initial 6.
  floatPrecision = numberProp("FloatPrecision", 40, 1, floatPrecision, above_0, std::to_string(floatPrecision));
  doublePrecision = numberProp("DoublePrecision", 40, 1, doublePrecision, above_0, std::to_string(doublePrecision));
  serverName = readProp("ServerName", 512);
  pollFrequency = readProp("PollFrequency", 512);
  applicationUserName = readProp("ApplicationUserName", 512);
  applicationPassword = readProp("ApplicationPassword", 512);
  databaseName = readProp("DatabaseName", 512);
  eventTableName = readProp("EventTableName", 512);
  if (eventTableName.empty()) eventTableName = CONN_DEFAULT_EVENT_TABLE;
  archiveTableName = readProp("ArchiveTableName", 512);
  stateDump_ = readProp("StateDumpFileName", 512);
  hasStateDump_ = !stateDump_.empty();
  memoryRefreshInterval = numberProp("MemoryRefreshInterval", 25, 0, 0, "a whole number, 0 or more", "0 (off)");
  // A restart count of 0 (any other form included) never comes: requests
  // are counted from 1.
  restartCount = readProp("RestartCount", 25).empty()
                     ? -1
                     : numberProp("RestartCount", 25, 1, 0, above_0, "never (no restart)");
  // The number is dropped here; the call serves to warn about a malformed value.
  numberProp("AgentTraceLevel", 24, 0, 0, "a whole number, 0 or more", "0");
  checkPollDelimiter();
  checkPollFrequency();
  batchSize();
  sqlDump_ = readProp("SQLDumpFileName", 512);
  hasSqlDump_ = !sqlDump_.empty();
}

int OrbisanGlobals::init(KzVersion* /*version*/) {
  readProperties();
  if (hasStateDump_) {
    // Append mode keeps earlier runs' dumps; a file that cannot be opened is skipped and the start
    // goes on.
    if (FILE* f = fopen(stateDump_.c_str(), "a")) {
      time_t now = time(nullptr);
      char when[64] = {};
      ctime_r(&now, when);
      fprintf(f, "\n\n\n%s\n", std::string(42, '*').c_str());
      fprintf(f, "Started at: %s\n", when);
      fclose(f);
    }
  }
  if (!logsChecked_) {
    conn_logs_warn(*this);
    conn_keys_warn(*this);
  }
  // Set only after readProperties, whose first-start warnings depend on this flag still being
  // false.
  logsChecked_ = true;
  // A session lost earlier is logged out before the new login.
  logoutLostSession();
  beginRequestCount();
  long r = login();
  // Has its own flag because the first start's login may fail; the check then waits for the first
  // login that succeeds.
  if (r == 0 && !typesChecked_) {
    conn_types_warn(*this);
    typesChecked_ = true;
  }
  if (r == 0) conn_forms_warn(*this);
  if (r == 0) conn_locale_warn(*this);
  return static_cast<int>(r);
}

BOHandlerCPP* OrbisanGlobals::getBOHandlerforBO(char* /*name*/) {
  if (handler_) return handler_;
  handler_ = new GenBOHandler(this);
  // Only "false", in any letter case, switches a flag off: "FALSE" gives 0, while an empty value
  // or "no" gives 1.
  auto flag_off = [this](const char* name) {
    return strcasecmp(readProp(name, 512).c_str(), "false") == 0;
  };
  handler_->idGeneration = flag_off("UseOrbisanID") ? 0 : 1;
  handler_->ignoreMissingChild = flag_off("IgnoreMissingChildObject") ? 0 : 1;
  handler_->failOnUpdate = flag_off("FailOnUpdate") ? 0 : 1;
  handler_->deepRetrieve = strcasecmp(readProp("RequestRetrieve", 512).c_str(), "deep") == 0;
  return handler_;
}

// The restart the handler asked for is this start: polls go on, and the
// next restart comes after another "RestartCount" requests.
void OrbisanGlobals::beginRequestCount() {
  restartWanted = false;
  // At the first start no request has made the handler yet, so there is no count to reset.
  if (!handler_) return;
  handler_->requestCounter = 0;
  handler_->restartCount = restartCount;
}

int OrbisanGlobals::terminate() {
  // A lost connection has already moved its id to lostSession_ and zeroed this one, so each
  // session is logged out once.
  if (connectionId != 0) cpi_sess_logout(connectionId);
  connectionId = 0;
  logoutLostSession();
  return 0;
}

char* OrbisanGlobals::getVersion() {
  // Static storage keeps the returned pointer valid after the call; callers share this buffer and
  // must not free it.
  static std::string version = CONN_VERSION;
  return version.data();
}

long OrbisanGlobals::ping(long /*con_id*/) { return cpi_sess_ping(connectionId); }

long OrbisanGlobals::logout(long /*con_id*/) { return cpi_sess_logout(connectionId); }

extern "C" void gcInitialize(int enable) { gcFixPrematureFrees(enable); }
