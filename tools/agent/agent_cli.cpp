// The agent's command line and its commands.
#include "agent_cli.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "agent_capture.h"
#include "agent_error.h"
#include "agent_host.h"
#include "agent_log.h"
#include "agent_messages.h"
#include "agent_objects.h"
#include "agent_poll.h"
#include "agent_props.h"
#include "agent_specs.h"
#include "agent_text.h"
#include "kl_bo.h"

// Takes one agent command from its arguments to an exit status. agent_main has the arguments
// parsed and passed to run, which checks the properties, the definitions and a request's object
// before it loads the connector, so input refused there never reaches it. From capture.start() on,
// descriptor 1 belongs to the capture, and JSON lines must go to the stream it returned. Errors
// travel as exceptions to agent_main_run, which logs them and picks the status; agent_main then
// ends the capture, whichever way the command went.
const char* const kAgentUsage =
    "usage: orbisan-agent --properties FILE [--objects DIR] [--library PATH] COMMAND\n"
    "  COMMAND: init | request FILE | poll [--follow]\n";

// The exit statuses listed here repeat AgentExit and the choices made in run_init and run_request,
// so they have to change together.
const char* const kAgentHelp =
    "\n"
    "Loads the connector (liborbisan.so), hands it the connector properties and\n"
    "the business-object definitions, and runs one command:\n"
    "  init               log in and out; prints {\"init\":R,\"version\":V}\n"
    "  request FILE       sends the object in FILE (JSON) to the connector;\n"
    "                     prints {\"status\":R,\"object\":O}\n"
    "  poll               delivers the waiting events, one JSON line each\n"
    "  poll --follow      then polls every PollFrequency milliseconds until\n"
    "                     SIGINT or SIGTERM\n"
    "Options:\n"
    "  --properties FILE  connector properties, one name=value a line\n"
    "  --objects DIR      the definitions (*.bo.json); default: FILE's folder\n"
    "  --library PATH     the connector; default: liborbisan.so beside the program,\n"
    "                     else ../lib/liborbisan.so from its folder (installed)\n"
    "  --help             this text\n"
    "Standard output carries only JSON lines; standard error is the log.\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  a request answered -1, -2 or an alert code, or a poll answered -1\n"
    "     (without --follow)\n"
    "  2  usage or input: command line, properties, a definition or an object;\n"
    "     a poll with no definition loaded (it takes no event)\n"
    "  3  the connector could not start, or the agent itself failed\n"
    "Every property, the definitions' application texts, the answers, the\n"
    "event rows and the date forms: tools/agent/reference.md; the command\n"
    "line, the JSON forms and the log: tools/agent/README.md (in the sources).\n";

namespace {

// Request answers: 1 done, 0 nothing to do.
constexpr int kRequestDone = 1;
constexpr int kRequestNothing = 0;

// Also a marker: agent_main_run prints the usage when an error's text starts with these words, as
// in "command line: a command is required".
constexpr const char* kCommandLine = "command line";

AgentError usage(const std::string& why) { return agent_bad_input(kCommandLine, why); }

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Standard output is kept for the agent's JSON lines; what the library
// prints goes to the log.
AgentCapture capture;

// Flushed line by line, because a stream on a pipe or file is otherwise fully buffered and a
// reader would wait.
void print_json(FILE* out, const AgentObjects::json& j) {
  std::string line = AgentObjects::line(j);
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

void load_messages() {
  AgentMessages messages;
  std::string path = agent_find_beside({AgentMessages::kFileName, AgentMessages::kInstalledFileName});
  if (path.empty() || access(path.c_str(), R_OK) != 0) {
    agent_log("WARNING", "no message file " + agent_program_dir() + "/" + AgentMessages::kFileName +
                             " (or " + AgentMessages::kInstalledFileName + " from there): messages print as numbers");
    return;
  }
  messages.load(path);
}

int run_init(AgentHost& host, const AgentProperties& props, const AgentSpecs& specs, FILE* out) {
  int r = agent_start(host, props, specs, out, false);
  print_json(out, {{"init", r}, {"version", host.version()}});
  if (r != 0) return static_cast<int>(AgentExit::NO_START);
  host.terminate();
  return static_cast<int>(AgentExit::DONE);
}

// A failed start prints no status line here. Otherwise bo is written out after the call, with
// whatever the connector changed in it, and before terminate(). Answers 1 and 0 exit with 0, the
// rest with 1.
int run_request(AgentHost& host, BusinessObject& bo, const std::string& file, const AgentProperties& props,
                const AgentSpecs& specs, FILE* out) {
  if (agent_start(host, props, specs, out, false) != 0) return static_cast<int>(AgentExit::NO_START);
  int r = host.request(bo);
  print_json(out, {{"status", r}, {"object", AgentObjects::writeFor(bo, "request " + file)}});
  host.terminate();
  return r == kRequestDone || r == kRequestNothing ? static_cast<int>(AgentExit::DONE)
                                                   : static_cast<int>(AgentExit::REQUEST_FAILED);
}

int run(const AgentArgs& args) {
  AgentProperties props;
  props.load(args.properties);
  agent_log_journal(static_cast<int>(props.number("AgentTraceLevel", 0)));
  for (const std::string& name : props.unknown())
    agent_log("WARNING", args.properties + ": unknown property \"" + name +
                             "\" (neither the connector nor the agent reads it)");
  // The default of -1 makes a missing frequency fail the same test as zero or a negative one, but
  // only with --follow; a single poll ignores the value and passes 0 to agent_poll.
  long frequency = props.number("PollFrequency", -1);
  if (args.follow && frequency <= 0)
    throw agent_bad_input(args.properties, "poll --follow needs a positive \"PollFrequency\" in milliseconds");
  load_messages();
  AgentSpecs specs;
  specs.loadDir(args.objects.empty() ? folder_of(args.properties) : args.objects);
  // Without a definition every event a poll takes would be archived
  // Skipped, delivered to no one: such a poll takes none.
  if (args.command == "poll" && specs.size() == 0)
    throw agent_bad_input("poll", specs.unknownTypeNote() +
                                      "; without them no event could be delivered, so none is taken");
  std::unique_ptr<BusinessObject> bo;
  if (args.command == "request") {
    bo = AgentObjects::readFile(args.file, specs.unknownTypeNote());
    if (bo->getVerb()[0] == '\0') throw agent_bad_input(args.file + ".verb", "a request needs a verb");
  }
  // Started before host.load, so that what the connector prints while it loads already goes to the
  // log and not among the JSON lines.
  FILE* out = capture.start();
  agent_use_utf8_locale();
  agent_default_driver();
  // Declared last and so destroyed first, while the properties, the definitions, the request's
  // object and the capture still exist.
  AgentHost host;
  host.load(args.library);
  if (args.command == "init") return run_init(host, props, specs, out);
  if (args.command == "request") return run_request(host, *bo, args.file, props, specs, out);
  return agent_poll(host, props, specs, out, args.follow ? frequency : 0);
}

}  // namespace

// Expects the options first, then the command, then its own operand. An option after the command
// is refused as unexpected, except --follow after poll. --help returns at once, before the check
// for --properties, but a bad option ahead of it still throws.
AgentArgs agent_parse_args(int argc, const char* const* argv) {
  AgentArgs a;
  int i = 1;
  // Moves i onto the value, and the loop's own step then passes it: with the flag at 1 and its
  // value at 2, parsing goes on at 3. A value may itself begin with "--".
  auto value = [&](const char* flag) {
    if (i + 1 >= argc) throw usage(std::string(flag) + " needs a value");
    return std::string(argv[++i]);
  };
  // The first argument without a leading "--" ends the options, so "-x" is taken for the command
  // and refused as unknown. An empty argument fails at its first character, and the second is not
  // read.
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    std::string flag = argv[i];
    if (flag == "--help") {
      a.help = true;
      return a;
    }
    if (flag == "--properties") a.properties = value("--properties");
    else if (flag == "--objects") a.objects = value("--objects");
    else if (flag == "--library") a.library = value("--library");
    else throw usage("unknown option " + flag);
  }
  if (a.properties.empty()) throw usage("--properties FILE is required");
  if (i >= argc) throw usage("a command is required");
  a.command = argv[i++];
  if (a.command == "request") {
    if (i >= argc) throw usage("request needs an instance FILE");
    a.file = argv[i++];
  } else if (a.command == "poll") {
    if (i < argc && std::string(argv[i]) == "--follow") {
      a.follow = true;
      ++i;
    }
  } else if (a.command != "init") {
    throw usage("unknown command " + a.command);
  }
  if (i < argc) throw usage(std::string("unexpected ") + argv[i]);
  return a;
}

namespace {

int agent_main_run(int argc, const char* const* argv) {
  try {
    AgentArgs args = agent_parse_args(argc, argv);
    if (args.help) {
      std::fputs(kAgentUsage, stdout);
      std::fputs(kAgentHelp, stdout);
      return static_cast<int>(AgentExit::DONE);
    }
    return run(args);
  } catch (const AgentError& e) {
    // FAILED has the same value as NO_START, so an error carrying either is logged as FATAL.
    agent_log(e.code() == AgentExit::NO_START ? "FATAL" : "ERROR", e.what());
    if (std::string(e.what()).rfind(kCommandLine, 0) == 0) std::fputs(kAgentUsage, stderr);
    return static_cast<int>(e.code());
  } catch (const std::exception& e) {
    agent_log("FATAL", std::string("the agent failed: ") + e.what());
  } catch (...) {
    agent_log("FATAL", "the agent failed on an unknown exception");
  }
  return static_cast<int>(AgentExit::FAILED);
}

}  // namespace

int agent_main(int argc, const char* const* argv) {
  // By default a write to a closed pipe would kill the process; ignored, the signal leaves the
  // write to fail and the connector can still be terminated.
  std::signal(SIGPIPE, SIG_IGN);
  int status = agent_main_run(argc, argv);
  // agent_main_run lets no exception out, so this is reached after failures too, and the last
  // captured lines are logged before the process ends.
  capture.stop();
  return status;
}
