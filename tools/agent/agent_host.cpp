// Loading and driving the connector.
#include "agent_host.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "agent_error.h"
#include "agent_log.h"
#include "agent_props.h"
#include "agent_subscriber.h"
#include "kl_bo.h"
#include "kl_globals.h"
#include "kl_veneer.h"

namespace {

constexpr const char* kLibrary = "liborbisan.so";
constexpr const char* kInstalledLibrary = "../lib/liborbisan.so";
constexpr int kFixPrematureFrees = 1;
// As init's answer it counts as a lost connection; as poll's, only when the journal does not say
// that a restart was asked for.
constexpr int kLostConnection = -2;

}  // namespace

std::string agent_program_dir() {
  char path[PATH_MAX];
  // readlink writes no terminating NUL and returns the length, so the string below is built from
  // n. A link to /opt/x/bin/agent gives /opt/x/bin.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<size_t>(n));
  return p.substr(0, p.find_last_of('/'));
}

std::string agent_find_beside(std::initializer_list<const char*> places) {
  const std::string dir = agent_program_dir();
  for (const char* place : places) {
    std::string path = dir + "/" + place;
    if (access(path.c_str(), F_OK) == 0) return path;
  }
  return std::string();
}

// The last argument 0 keeps a db_driver that the environment already holds.
void agent_default_driver() { setenv("db_driver", kAgentDefaultDriver, 0); }

void AgentHost::load(const std::string& path) {
  std::string name = path;
  if (name.empty()) {
    name = agent_find_beside({kLibrary, kInstalledLibrary});
    // A name without a slash makes dlopen search the loader's own places instead of one folder.
    if (name.empty()) name = kLibrary;
  }
  agent_log("INFO", "loading " + name);
  // RTLD_NOW resolves every function here, so a missing one fails with dlerror's text and not in a
  // later call. RTLD_GLOBAL offers the library's symbols to libraries loaded after it.
  library_ = dlopen(name.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!library_) throw AgentError(AgentExit::NO_START, std::string("cannot load the connector: ") + dlerror());
  using gc_init = void (*)(int);
  auto init = reinterpret_cast<gc_init>(dlsym(library_, "gcInitialize"));
  if (!init) throw AgentError(AgentExit::NO_START, std::string("the connector has no gcInitialize: ") + dlerror());
  init(kFixPrematureFrees);
  // The library's messages go to its message stream, standard error unless
  // set: here they go to the captured standard output, into the log (a
  // connector without the client interface prints where it prints).
  using set_stream = long (*)(FILE*);
  if (auto stream = reinterpret_cast<set_stream>(dlsym(library_, "cpi_utl_set_stdout"))) stream(stdout);
  // Read once the library is loaded and gcInitialize has run. init() and poll() use the pointer
  // unchecked, so load() must have succeeded before them.
  globals_ = JToCPPVeneer::theAppGlobPtr;
  if (!globals_) throw AgentError(AgentExit::NO_START, "the connector left no globals object");
  agent_log("INFO", std::string("connector version ") + version());
}

const char* AgentHost::version() {
  const char* v = globals_ ? globals_->getVersion() : nullptr;
  return v ? v : "";
}

int AgentHost::init(const AgentProperties& props, const AgentSpecs& specs, FILE* out, bool again) {
  props.apply();
  // Installed at the first init only: a start again keeps the same subscriber, with the specs and
  // output it was first given.
  if (!subscriber_) {
    subscriber_ = new AgentSubscriber(specs, out);
    JToCPPVeneer::getTheHandlerStuff()->setTheSubHandler(subscriber_);
  }
  KzVersion version;
  int r = globals_->init(&version);
  started_ = r == 0;
  // The reason for a failure stands only in the journal, so it is looked up before the journal is
  // cleared below.
  no_server_ = r != 0 && journal_holds(kAgentMsgNoServer);
  bool tried_again = again || r == kLostConnection || (no_server_ && agent_log_waits_for_server());
  agent_log(r == 0 ? "INFO" : tried_again ? "WARNING" : "ERROR", "init returned " + std::to_string(r));
  KlJournal::clear();
  return r;
}

// Only LOG entries count; a trace line that begins with the same number does not.
bool AgentHost::journal_holds(int number) {
  for (const KlJournalEntry& e : KlJournal::entries())
    if (e.kind == KlJournalEntry::LOG && agent_log_is_message(e.text, number)) return true;
  return false;
}

int AgentHost::request(BusinessObject& bo) {
  agent_log("INFO", std::string("request ") + bo.getName() + " " + bo.getVerb());
  int r = bo.doVerbFor();
  agent_log("INFO", "request returned " + std::to_string(r));
  // Cleared after each call, so that the next one does not find this request's messages and take
  // them for its own.
  KlJournal::clear();
  return r;
}

int AgentHost::poll() {
  int r = globals_->pollForEvents();
  // Both cases answer -2; only message 22142 in the journal tells a restart asked for from a lost
  // connection.
  restart_asked_ = r == kLostConnection && journal_holds(kAgentMsgRestartAsked);
  // A lost connection is a WARNING, -1 an ERROR, and other answers, a restart asked for included,
  // are INFO. Zero is not logged, so quiet polls leave no line.
  const char* level = r == kLostConnection && !restart_asked_ ? "WARNING" : r == -1 ? "ERROR" : "INFO";
  if (r != 0) agent_log(level, "poll returned " + std::to_string(r));
  KlJournal::clear();
  return r;
}

int AgentHost::terminate() {
  // Without a loaded library there is nothing to end, and the answer is 0.
  int r = globals_ ? globals_->terminate() : 0;
  started_ = false;
  agent_log("INFO", "terminate returned " + std::to_string(r));
  KlJournal::clear();
  return r;
}
