// The agent's command line and its commands, run as a program against a
// scripted connector library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "agent_cli.h"
#include "agent_demo.h"
#include "agent_error.h"
#include "agent_test_util.h"

namespace {

using json = nlohmann::ordered_json;
using agent_test::run_agent;

// One loop serves both outcomes of a row: an accepted command line goes on through the comparisons
// in the try block, a refused one lands in the catch block. There a null command is the expected
// result, and the error must carry BAD_INPUT.
TEST(AgentArgs, CommandLineForms) {
  struct Case {
    // The leading "a" stands in the program name's place, as argv[0] does in main. Unlike main's
    // argv, the vector has no null pointer after its last entry, so the parser has to stop by the
    // count it is given.
    std::vector<const char*> argv;
    const char* command;  // null: refused
    const char* file;
    bool follow;
  } cases[] = {
      {{"a", "--properties", "p", "init"}, "init", "", false},
      {{"a", "--properties", "p", "--objects", "d", "--library", "l", "request", "f.json"}, "request", "f.json",
       false},
      {{"a", "--properties", "p", "poll"}, "poll", "", false},
      {{"a", "--properties", "p", "poll", "--follow"}, "poll", "", true},
      {{"a", "init"}, nullptr, "", false},
      {{"a", "--properties"}, nullptr, "", false},
      {{"a", "--properties", "p"}, nullptr, "", false},
      {{"a", "--properties", "p", "request"}, nullptr, "", false},
      {{"a", "--properties", "p", "poll", "--fast"}, nullptr, "", false},
      {{"a", "--properties", "p", "init", "extra"}, nullptr, "", false},
      {{"a", "--colour", "red", "--properties", "p", "init"}, nullptr, "", false},
      {{"a", "--properties", "p", "delete"}, nullptr, "", false},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.argv) line += std::string(a) + " ";
    try {
      AgentArgs a = agent_parse_args(static_cast<int>(c.argv.size()), c.argv.data());
      // This is fatal because the next line compares a std::string with c.command, which must not
      // be null. A row accepted by mistake therefore ends the test here, while a row refused by
      // mistake is reported and the loop goes on.
      ASSERT_NE(c.command, nullptr) << "accepted: " << line;
      EXPECT_EQ(a.command, c.command) << line;
      EXPECT_EQ(a.file, c.file) << line;
      EXPECT_EQ(a.follow, c.follow) << line;
    } catch (const AgentError& e) {
      EXPECT_EQ(c.command, nullptr) << "refused: " << line << ": " << e.what();
      EXPECT_EQ(e.code(), AgentExit::BAD_INPUT);
    }
  }
}

// A properties file and one definition in a temporary folder.
class AgentRun : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so the definition and the trace path are set
  // anew every time. The definition subscribes to Create alone, and the tests that send Update
  // events depend on that. The trace file is only named here, not created.
  void SetUp() override {
    dir_.write("event.bo.json", R"({"name": "AgF_Event", "verbs": {"Create": ""},
      "attributes": [{"name": "ObjId", "type": "String", "flags": ["key"]}, {"name": "Note", "type": "String"}]})");
    trace_ = dir_.path() + "/trace";
  }
  // Each call writes to the same file name, so the settings of one run take the place of those of
  // the run before. FakeTrace is in every such file, which the count of unknown properties has to
  // allow for. Several properties in `extra` need a newline between them.
  std::string props(const std::string& extra) {
    return dir_.write("agent.properties", "FakeTrace=" + trace_ + "\n" + extra);
  }
  // The command comes last, so `command` may carry its own arguments, as in "request FILE" or
  // "poll --follow". No --objects is given, and the definitions then come from the folder of the
  // properties file, where SetUp wrote one.
  std::string agent(const std::string& extra, const std::string& command) {
    return "--properties " + props(extra) + " --library " + agent_test::fake_connector() + " " + command;
  }
  // A trace file that does not exist reads as the empty string, which is how the tests tell that
  // the connector was not called. Runs within one test share the file, so a test that compares the
  // calls of a second run removes it first.
  std::string calls() {
    std::ifstream in(trace_);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // json::parse throws on a line that is not JSON, an empty one included. A test that calls this
  // thus also checks that nothing but JSON lines reached standard output.
  static std::vector<json> lines(const std::string& out) {
    std::vector<json> result;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) result.push_back(json::parse(line));
    return result;
  }
  agent_test::TempDir dir_;
  std::string trace_;
};

TEST_F(AgentRun, InitPrintsItsAnswerAndVersionAndKeepsLibraryPrintsOffStandardOutput) {
  auto r = run_agent(agent("", "init"));
  EXPECT_EQ(r.status, 0) << r.err;
  // The comparison is exact, so a single stray character from the library on standard output would
  // fail it. The noise must turn up on standard error instead, as the next check asks.
  EXPECT_EQ(r.out, "{\"init\":0,\"version\":\"fake-1\"}\n");
  EXPECT_NE(r.err.find("library noise on standard output"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" INFO connector version fake-1"), std::string::npos) << r.err;
  EXPECT_EQ(calls(), "init 0\nterminate\n");

  // A connector that refuses to start still gets its answer and version printed; the exit status
  // alone changes, from 0 to 3. The trace was compared before this run because both runs write to
  // it.
  auto failed = run_agent(agent("FakeInit=-1\n", "init"));
  EXPECT_EQ(failed.status, 3);
  EXPECT_EQ(failed.out, "{\"init\":-1,\"version\":\"fake-1\"}\n");
}

TEST_F(AgentRun, RequestPrintsStatusAndTheObjectAsTheConnectorLeftIt) {
  std::string req = dir_.write("req.json", R"({"name": "AgF_Event", "verb": "Create", "values": {"Note": "hi"}})");
  auto r = run_agent(agent("", "request " + req));
  EXPECT_EQ(r.status, 0) << r.err;
  auto out = lines(r.out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["status"], 1);
  // The request sends no ObjId, so "99" can only have been filled in by the connector. It shows
  // that the object is printed after the call and not echoed from the request file.
  EXPECT_EQ(out[0]["object"]["values"]["ObjId"], "99");
  EXPECT_EQ(out[0]["object"]["values"]["Note"], "hi");
  EXPECT_EQ(calls(), "init 0\nrequest AgF_Event Create\nterminate\n");

  // An answer other than 1 gives exit status 1, the positive 2 as well as the negative ones, and
  // is still printed as it came. The at(0) below throws when no line was printed, which fails the
  // test cleanly.
  for (const char* answer : {"-1", "-2", "2"}) {
    auto failed = run_agent(agent(std::string("FakeRequest=") + answer + "\n", "request " + req));
    EXPECT_EQ(failed.status, 1) << answer;
    EXPECT_EQ(lines(failed.out).at(0)["status"], std::atoi(answer));
  }
}

TEST_F(AgentRun, BadInputIsRefusedBeforeTheConnectorIsCalled) {
  // An unknown type's line says where the definitions were looked for, and
  // when none were loaded (--objects naming a folder without any), so.
  agent_test::TempDir empty;
  struct Case {
    std::string instance;
    // The text expected on standard error: the file's name, then the path of the key within the
    // JSON, then the reason. In "req.json.values.Colour", for example, the key is Colour inside
    // values.
    std::string place;
    std::string objects;  // --objects, when given
  } cases[] = {
      {"{\"name\": ", "req.json: malformed JSON", ""},
      {R"({"name": "AgF_Nobody", "verb": "Create"})",
       "req.json.name: unknown business-object type \"AgF_Nobody\": no definition in the folder \"" +
           dir_.path() + "\" names it",
       ""},
      {R"({"name": "AgF_Event", "verb": "Create"})",
       "req.json.name: unknown business-object type \"AgF_Event\": no definitions were loaded: the folder \"" +
           empty.path() + "\" holds no *.bo.json file (--objects DIR names their folder)",
       empty.path()},
      {R"({"name": "AgF_Event", "verb": "Create", "values": {"Colour": "x"}})", "req.json.values.Colour: no attribute",
       ""},
      {R"({"name": "AgF_Event"})", "req.json.verb: a request needs a verb", ""},
  };
  for (const Case& c : cases) {
    std::string req = dir_.write("req.json", c.instance);
    // --objects goes in front because the string from agent() ends with the command and its file.
    // When it is left out, the message must name dir_, the folder of the properties file.
    const std::string objects = c.objects.empty() ? "" : "--objects " + c.objects + " ";
    auto r = run_agent(objects + agent("", "request " + req));
    EXPECT_EQ(r.status, 2) << c.instance;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.place), std::string::npos) << r.err;
    // The trace is not removed between rows, so it stays empty only if no row so far has reached
    // the connector, not even for its init.
    EXPECT_EQ(calls(), "") << "the connector was called for " << c.instance;
  }
  // This file is written only after the loop, because from here on a run that loads the
  // definitions of this folder fails on it. Even init, which sends no object, is refused.
  dir_.write("broken.bo.json", "{");
  auto r = run_agent(agent("", "init"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("broken.bo.json: malformed JSON"), std::string::npos) << r.err;
  // broken.bo.json is still in the folder, yet the message expected is about the properties file,
  // so that file is checked before the definitions. The second line of "A=1\nA=2\n" is the one
  // named, hence ":2:".
  auto twice = run_agent("--properties " + dir_.write("twice.properties", "A=1\nA=2\n") + " init");
  EXPECT_EQ(twice.status, 2);
  EXPECT_NE(twice.err.find("twice.properties:2: property \"A\" is given twice"), std::string::npos) << twice.err;
}

// A definition that cannot work is refused at start with exit status 2,
// naming the file and the key; so is a request giving a key twice. The
// connector is not called.
TEST_F(AgentRun, DefinitionsAndRequestsThatCannotWorkAreRefused) {
  struct Case {
    const char* definition;
    const char* said;  // after the file's name
  } cases[] = {
      {R"({"name": "", "attributes": [{"name": "ObjId", "type": "String"}]})", ": \"name\" is empty"},
      {R"({"name": "AgF_Other", "attributes": [{"name": "", "type": "String"}]})",
       ": attributes[0]: \"name\" is empty"},
      {R"({"name": "AgF_Other", "attributes": [{"name": "A", "type": "String", "type": "Integer"}]})",
       ": key \"type\" is given twice in /attributes/0"},
  };
  for (const Case& c : cases) {
    // Each row gets a folder of its own, so the faulty file of one row cannot cause the refusal of
    // the next. The valid definition beside it shows that one bad file is enough to stop the
    // start.
    agent_test::TempDir objects;
    objects.write("event.bo.json", R"({"name": "AgF_Event", "attributes": [{"name": "ObjId", "type": "String"}]})");
    std::string file = objects.write("other.bo.json", c.definition);
    auto r = run_agent("--properties " + props("") + " --objects " + objects.path() + " --library " +
                       agent_test::fake_connector() + " init");
    EXPECT_EQ(r.status, 2) << c.definition;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(" ERROR " + file + c.said), std::string::npos) << r.err;
    EXPECT_EQ(calls(), "") << "the connector was called for " << c.definition;
  }
  // The two values of Note differ, so accepting the request would mean silently dropping one of
  // them.
  std::string req = dir_.write("req.json", R"({"name": "AgF_Event", "verb": "Create",
    "values": {"ObjId": "1", "Note": "first", "Note": "second"}})");
  auto r = run_agent(agent("", "request " + req));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(req + ": key \"Note\" is given twice in /values"), std::string::npos) << r.err;
  EXPECT_EQ(calls(), "");
}

// --help: the usage, then each command, the exit statuses and where the
// reference of the properties is, a file that exists.
TEST_F(AgentRun, HelpNamesTheCommandsTheExitStatusesAndTheReference) {
  auto help = run_agent("--help");
  ASSERT_EQ(help.status, 0) << help.err;
  for (const char* said : {"  init ", "  request FILE ", "  poll ", "  poll --follow ", "  --properties FILE ",
                           "  --objects DIR ", "  --library PATH ", "Exit status:\n  0  done\n  1  a request",
                           "\n  2  usage or input", "\n  3  the connector could not start"})
    EXPECT_NE(help.out.find(said), std::string::npos) << said << "\n" << help.out;
  for (const char* document : {"tools/agent/reference.md", "tools/agent/README.md"}) {
    EXPECT_NE(help.out.find(document), std::string::npos) << help.out;
    EXPECT_TRUE(std::ifstream(agent_test::source_dir() + "/" + document).good()) << document;
  }
  // The reference named holds every property.
  std::string reference = agent_test::slurp(agent_test::source_dir() + "/tools/agent/reference.md");
  // The name is looked for as the first cell of a table row, "| `ServerName`" for example, so a
  // mention in running text does not count.
  for (const char* property : {"ServerName", "PollFrequency", "AgentTraceLevel"})
    EXPECT_NE(reference.find(std::string("| `") + property + "`"), std::string::npos) << property;
}

TEST_F(AgentRun, UsageAndMissingLibraryOrGlobals) {
  // A wrong command line puts the usage on standard error, leaves standard output empty and exits
  // with 2. Asked for with --help, the same usage goes to standard output with status 0.
  auto usage = run_agent("--properties");
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage: orbisan-agent --properties FILE"), std::string::npos) << usage.err;
  EXPECT_EQ(usage.out, "");

  // --help anywhere among the options: the usage on standard output, exit 0,
  // nothing else read (the properties file named does not exist).
  for (const char* args : {"--help", "--properties /nowhere/p --help", "--help init",
                           "--objects /nowhere --help poll --follow"}) {
    auto help = run_agent(args);
    EXPECT_EQ(help.status, 0) << args << ": " << help.err;
    // With a start position of 0, rfind can match only at the very beginning, so this checks that
    // the output starts with the usage.
    EXPECT_EQ(help.out.rfind("usage: orbisan-agent --properties FILE", 0), 0u) << args << ": " << help.out;
    EXPECT_EQ(help.err, "") << args;
  }

  // The command line and the properties are valid here, so the status is 3, for a connector that
  // could not start, and not 2. The second library below does load, but fails the same way for
  // want of its globals object.
  auto missing = run_agent("--properties " + props("") + " --library " + dir_.path() + "/nothing.so init");
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("FATAL cannot load the connector: "), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("nothing.so"), std::string::npos) << missing.err;

  auto no_globals = run_agent("--properties " + props("") + " --library " + agent_test::no_globals_library() + " init");
  EXPECT_EQ(no_globals.status, 3);
  EXPECT_NE(no_globals.err.find("the connector left no globals object"), std::string::npos) << no_globals.err;
}

// Property names neither the connector nor the agent reads are named in a
// WARNING line each (the run goes on); the ones they read are not.
TEST_F(AgentRun, UnknownPropertiesAreWarnedAbout) {
  auto count = [](const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  // The first row misspells a known name and the second changes only its case: "failonupdate" is
  // unknown while "FailOnUpdate" in the last row is known, so names are compared with their case.
  const struct {
    const char* extra;
    const char* warned;  // null: every property but the test's own Fake* ones is known
  } cases[] = {
      {"PollFrequncy=500\n", "agent.properties: unknown property \"PollFrequncy\""},
      {"failonupdate=false\n", "agent.properties: unknown property \"failonupdate\""},
      {"PollFrequency=500\nFailOnUpdate=false\nDatabaseName=crm\nAgentTraceLevel=0\nPollQuantity=5\n"
       "RequestRetrieve=deep\nUseOrbisanID=false\nIgnoreMissingChildObject=false\nFloatPrecision=4\n",
       nullptr},
  };
  for (const auto& c : cases) {
    auto r = run_agent(agent(c.extra, "init"));
    EXPECT_EQ(r.status, 0) << c.extra << r.err;
    // props() puts FakeTrace in every run, which gives one warning of its own. The total must then
    // be 2 for a row with an unknown name and 1 for the row of known ones, so an extra warning
    // fails the test too.
    const size_t fake = count(r.err, "unknown property \"Fake");
    EXPECT_EQ(fake, 1u) << r.err;  // FakeTrace
    EXPECT_EQ(count(r.err, "unknown property \""), fake + (c.warned ? 1 : 0)) << c.extra << r.err;
    if (c.warned) {
      EXPECT_NE(r.err.find(c.warned), std::string::npos) << r.err;
    }
  }
}

// The driver is "oracle" unless the environment names one.
TEST_F(AgentRun, DriverDefaultsToOracle) {
  const char* before = std::getenv("db_driver");
  // The value is copied because the setenv and unsetenv calls below may invalidate the pointer
  // from getenv. Afterwards `before` serves only to tell whether the variable was set at all.
  const std::string saved = before ? before : "";
  const struct {
    const char* env;  // null: unset
    const char* seen;
  } cases[] = {{nullptr, "db_driver oracle"}, {"oledb", "db_driver oledb"}};
  for (const auto& c : cases) {
    // The agent runs as a child process and inherits this environment, so the variable has to be
    // set or removed before run_agent.
    if (c.env) {
      setenv("db_driver", c.env, 1);
    } else {
      unsetenv("db_driver");
    }
    // The whole trace is compared below, so the calls of the row before must not be in it.
    std::remove(trace_.c_str());
    auto r = run_agent(agent("FakeDriver=1\n", "init"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(calls(), std::string(c.seen) + "\ninit 0\nterminate\n");
  }
  // The environment belongs to the whole test process, so the state found at the start is put back
  // for the tests that run later. A variable that was unset is unset again, not left empty.
  if (before) {
    setenv("db_driver", saved.c_str(), 1);
  } else {
    unsetenv("db_driver");
  }
}

// An event the definitions do not subscribe to is traced at level 1 (the
// connector archives it "Skipped"), not at level 0.
TEST_F(AgentRun, UnsubscribedEventsAreTraced) {
  const std::string line = "TRACE1 no subscription to \"AgF_Event\" Update: the event is archived \"Skipped\"";
  const struct {
    const char* level;
    size_t lines;
  } cases[] = {{"0", 0}, {"1", 2}, {"3", 2}};
  for (const auto& c : cases) {
    auto r = run_agent(agent(std::string("FakeEvents=2\nFakeVerb=Update\nAgentTraceLevel=") + c.level + "\n", "poll"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    size_t n = 0;
    for (size_t at = r.err.find(line); at != std::string::npos; at = r.err.find(line, at + 1)) ++n;
    EXPECT_EQ(n, c.lines) << "trace level " << c.level << ": " << r.err;
  }
}

TEST_F(AgentRun, PollDrainsUntilAPollAsksNothing) {
  auto r = run_agent(agent("FakeEvents=3\n", "poll"));
  EXPECT_EQ(r.status, 0) << r.err;
  auto out = lines(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i]["name"], "AgF_Event");
    EXPECT_EQ(out[i]["verb"], "Create");
    EXPECT_EQ(out[i]["values"]["ObjId"], std::to_string(i + 1));
  }
  // Three events take four polls: each of the first three delivers one, and the fourth finds
  // nothing to ask about, which ends the drain.
  EXPECT_EQ(calls(), "init 0\npoll 0\npoll 0\npoll 0\npoll 0\nterminate\n");

  // Events of a verb not subscribed are asked about, not delivered.
  auto skipped = run_agent(agent("FakeEvents=2\nFakeVerb=Update\n", "poll"));
  EXPECT_EQ(skipped.status, 0);
  EXPECT_EQ(skipped.out, "");
}

TEST_F(AgentRun, PollFailureStopsTheDrainAndALostConnectionRestarts) {
  // FakePoll lists the answers of successive polls. The first poll answers 0 and delivers an
  // event, the second answers -1 and ends the run with status 1, leaving the other events of the
  // five undelivered.
  auto failed = run_agent(agent("FakeEvents=5\nFakePoll=0,-1\n", "poll"));
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(lines(failed.out).size(), 1u);
  EXPECT_EQ(calls(), "init 0\npoll 0\npoll -1\nterminate\n");

  std::remove(trace_.c_str());
  // The answer -2 means a lost connection: the connector is terminated and started again. The
  // first event came before the loss, the second comes from the first poll after the restart, and
  // the last poll finds nothing. Having recovered, the run ends with 0.
  auto lost = run_agent(agent("FakeEvents=2\nFakePoll=0,-2\n", "poll"));
  EXPECT_EQ(lost.status, 0) << lost.err;
  EXPECT_EQ(lines(lost.out).size(), 2u);
  EXPECT_EQ(calls(), "init 0\npoll 0\npoll -2\nterminate\ninit 0\npoll 0\npoll 0\nterminate\n");
  EXPECT_NE(lost.err.find("WARNING connection lost; starting the connector again in 1 s (try 1)"),
            std::string::npos)
      << lost.err;
}

// A follower logs a failed poll, waits and polls on: the events after it are
// delivered and SIGTERM still ends it with status 0.
TEST_F(AgentRun, FollowerPollsOnAfterAFailedPoll) {
  // Checked against the trace while the agent runs. The two polls after the failed one bring the
  // second and third events, so stopping any earlier could cut off the output counted below.
  const auto two_delivered = [this] {
    const std::string c = calls();
    return c.find("poll -1\npoll 0\npoll 0\n") != std::string::npos;
  };
  auto r = agent_test::run_agent_until(agent("PollFrequency=100\nFakeEvents=3\nFakePoll=0,-1\n", "poll --follow"),
                                       two_delivered);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r.out).size(), 3u) << r.out;
  // Only the beginning is compared, because the number of later polls depends on when the signal
  // arrives.
  EXPECT_EQ(calls().rfind("init 0\npoll 0\npoll -1\npoll 0\n", 0), 0u) << calls();
  EXPECT_NE(r.err.find("WARNING a poll failed; polling again in 100 ms"), std::string::npos) << r.err;
}

TEST_F(AgentRun, FollowNeedsAPollFrequencyAndStopsOnSigterm) {
  auto bad = run_agent(agent("PollFrequency=soon\n", "poll --follow"));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("positive \"PollFrequency\""), std::string::npos) << bad.err;

  // Stopped once it has polled again after a wait: the event's poll, the
  // poll that asks nothing, then at least one more while following.
  const auto polled_after_a_wait = [this] {
    const std::string c = calls();
    long polls = 0;
    for (size_t at = c.find("poll "); at != std::string::npos; at = c.find("poll ", at + 1)) ++polls;
    return polls >= 3;
  };
  auto r = agent_test::run_agent_until(agent("PollFrequency=100\nFakeEvents=1\n", "poll --follow"),
                                       polled_after_a_wait);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r.out).size(), 1u);
  std::string c = calls();
  // "terminate\n" is ten characters long, so this checks that the connector's shutdown is the last
  // call recorded, even when the agent is ended by a signal.
  EXPECT_EQ(c.substr(c.size() - 10), "terminate\n") << c;
  // A plain poll of one event would leave four lines: init, two polls and terminate. More than
  // four means that polling went on after the events had run out.
  EXPECT_GT(std::count(c.begin(), c.end(), '\n'), 4) << "no further polls while following: " << c;
}

// Bytes that are no UTF-8 text, as a database may hand them over: the
// agent prints valid JSON with U+FFFD in their place and a warning naming
// the request or event, the object and the attribute, and goes on to the
// next event.
TEST_F(AgentRun, InvalidBytesAreRepairedWarnedAndTheNextEventDelivered) {
  // Each of the two bad bytes, FC and DF, becomes one U+FFFD, which is EF BF BD in UTF-8. The
  // literal is split before "e" because e is a hexadecimal digit and would otherwise be read as
  // part of the \xBD escape.
  const std::string repaired = "Gr\xEF\xBF\xBD\xEF\xBF\xBD" "e";
  std::string req = dir_.write("req.json", R"({"name": "AgF_Event", "verb": "Create"})");
  auto r = run_agent(agent("FakeNote=Gr\\xFC\\xDFe\n", "request " + req));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r.out).at(0)["object"]["values"]["Note"], repaired);
  EXPECT_NE(r.err.find("WARNING request " + req + ": \"AgF_Event\" attribute Note: a text that is not valid UTF-8"),
            std::string::npos)
      << r.err;

  auto polled = run_agent(agent("FakeEvents=3\nFakeNote=Gr\\xFC\\xDFe\n", "poll"));
  EXPECT_EQ(polled.status, 0) << polled.err;
  auto out = lines(polled.out);
  ASSERT_EQ(out.size(), 3u) << polled.out << polled.err;
  EXPECT_EQ(out[0]["values"]["Note"], repaired);
  // The second event carries no Note, so an event with nothing to repair is seen to come through
  // between two repaired ones.
  EXPECT_FALSE(out[1]["values"].contains("Note"));
  EXPECT_EQ(out[2]["values"]["Note"], repaired);
  EXPECT_NE(polled.err.find("WARNING event of \"AgF_Event\" Create: \"AgF_Event\" attribute Note:"),
            std::string::npos)
      << polled.err;
}

// An exception out of the library ends the agent with its documented
// status and a FATAL line, not with an abort.
TEST_F(AgentRun, AnExceptionFromTheLibraryEndsInAnExitStatus) {
  std::string req = dir_.write("req.json", R"({"name": "AgF_Event", "verb": "Create"})");
  auto r = run_agent(agent("FakeThrow=1\n", "request " + req));
  // Status 3 sets this apart from a request the connector answered with a failure, which exits
  // with 1. The request itself is well formed, and the text after "the agent failed:" is the
  // exception's own.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("FATAL the agent failed: fake failure"), std::string::npos) << r.err;
}

}  // namespace
