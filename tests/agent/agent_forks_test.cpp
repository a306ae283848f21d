// The tests' agent fork server (tests/agent/forks): a run through it
// answers as the agent run as a process of its own, ends as that process
// would, never outlives its client, and a run the server cannot stand for
// is run as a process of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "agent_test_util.h"

namespace {

using agent_test::build_dir;
using agent_test::RunResult;
using agent_test::slurp;
using agent_test::TempDir;
using Clock = std::chrono::steady_clock;

// A hang guard, not a timing: a start or an end that takes this long has
// failed (each takes well under a second here).
constexpr auto kGiveUp = std::chrono::seconds(60);
constexpr auto kStep = std::chrono::milliseconds(20);

pid_t spawn(const std::string& command) {
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

bool wait_until(const std::function<bool()>& done) {
  for (auto end = Clock::now() + kGiveUp; Clock::now() < end; std::this_thread::sleep_for(kStep))
    if (done()) return true;
  return done();
}

// The children of a process (none when it is gone).
std::vector<pid_t> children_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> kids;
  for (pid_t k; in >> k;) kids.push_back(k);
  return kids;
}

std::string program_of(pid_t pid) {
  char path[4096];
  ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// The log without its times.
std::string without_times(const std::string& err) {
  static const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )");
  return std::regex_replace(err, time, "");
}

// A fork server started for the test, with the folder its runs work in: the
// properties name a server socket that is not there.
class AgentForks : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("agent.properties",
               "ServerName=" + dir_.path() + "/no-server.sock\nDatabaseName=crm\nApplicationUserName=orbisan\n"
               "ApplicationPassword=orbisan\nPollFrequency=100\n");
    dir_.write("orbisan.env", "db_driver=oracle\n");
    dir_.write("none.bo.json", R"({"name": "AgF_None", "verbs": {"Create": ""},
      "attributes": [{"name": "ObjId", "type": "String", "flags": ["key"]}]})");
    names_ = dir_.path() + "/forks";
    server_ = spawn("cd '" + dir_.path() + "' && exec " + env_ + " '" + build_dir() + "/orbisan-agent-forks' '" +
                    names_ + "' " + std::to_string(getpid()) + " 2>forks.log");
    ASSERT_TRUE(wait_until([&] { return !slurp(names_).empty(); })) << slurp(dir_.path() + "/forks.log");
  }
  void TearDown() override {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }

  // The agent's command line with these arguments, as a process of its own
  // or through the server; `env` comes before it.
  std::string command(const std::string& env, const std::string& args, bool forked) const {
    std::string line = "cd '" + dir_.path() + "' && exec " + env_ + " " + env + " ";
    if (forked) line += "'" + build_dir() + "/orbisan-agent-forks-client' '" + names_ + "' ";
    return line + "'" + build_dir() + "/orbisan-agent' " + args;
  }
  RunResult run(const std::string& env, const std::string& args, bool forked) const {
    const std::string out = dir_.path() + "/out", err = dir_.path() + "/err";
    int raw = std::system((command(env, args, forked) + " >'" + out + "' 2>'" + err + "'").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), without_times(slurp(err))};
  }
  // A run that waits for the database server, in the background.
  pid_t follow(const std::string& env, const std::string& args, bool forked) const {
    return spawn(command(env, args + " --properties agent.properties --objects . poll --follow", forked) +
                 " >/dev/null 2>&1");
  }
  // The server's child running the agent.
  pid_t run_child() const {
    pid_t child = 0;
    wait_until([&] {
      std::vector<pid_t> kids = children_of(server_);
      child = kids.empty() ? 0 : kids[0];
      return child != 0;
    });
    return child;
  }

  TempDir dir_;
  std::string env_ = "env LD_LIBRARY_PATH='" + build_dir() + "/dataservice'";
  std::string names_;
  pid_t server_ = -1;
};

TEST_F(AgentForks, ARunAnswersAsTheAgentRunAsAProcessOfItsOwn) {
  struct Case {
    const char* env;
    const char* args;
  } cases[] = {
      {"", "--help"},
      {"", "--colour red --properties agent.properties init"},
      // The folder and the environment reach the run: the properties are
      // found from the run's folder, GC_LANG is read (and named) by it.
      {"GC_LANG=xx", "--properties agent.properties --objects . init"},
      {"", "--properties agent.properties --objects . request missing.json"},
  };
  for (const Case& c : cases) {
    RunResult own = run(c.env, c.args, false);
    RunResult forked = run(c.env, c.args, true);
    EXPECT_EQ(forked.status, own.status) << c.args;
    EXPECT_EQ(forked.out, own.out) << c.args;
    EXPECT_EQ(forked.err, own.err) << c.args;
    EXPECT_NE(own.out + own.err, "") << c.args;  // each case says something to compare
  }
  EXPECT_NE(run("GC_LANG=xx", "--properties agent.properties --objects . init", true).err.find("GC_LANG=xx"),
            std::string::npos);
}

TEST_F(AgentForks, ARunEndsWithItsClientAndTheClientEndsAsTheRun) {
  // The client killed: the run it asked for is killed too.
  pid_t client = follow("", "", true);
  pid_t child = run_child();
  ASSERT_NE(child, 0) << "no run started";
  EXPECT_EQ(program_of(child), build_dir() + "/orbisan-agent-forks");
  kill(client, SIGKILL);
  waitpid(client, nullptr, 0);
  EXPECT_TRUE(wait_until([&] { return children_of(server_).empty(); })) << "the run outlived its client";

  // The run killed: the client ends by the same signal.
  client = follow("", "", true);
  child = run_child();
  ASSERT_NE(child, 0) << "no run started";
  kill(child, SIGKILL);
  int raw = 0;
  ASSERT_EQ(waitpid(client, &raw, 0), client);
  EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL) << "client status " << raw;
}

TEST_F(AgentForks, ARunTheServerCannotStandForIsAProcessOfItsOwn) {
  // Settings read at a process's start differ, or another connector would
  // meet the server's loaded library.
  const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  struct Case {
    std::string env, args;
  } cases[] = {
      {"ASAN_OPTIONS='" + asan + (asan.empty() ? "" : ":") + "verbosity=0'", ""},
      {"", "--library '" + build_dir() + "/liborbisan.so'"},
  };
  for (const Case& c : cases) {
    pid_t client = follow(c.env, c.args, true);
    EXPECT_TRUE(wait_until([&] { return program_of(client) == build_dir() + "/orbisan-agent"; }))
        << c.env << c.args << ": " << program_of(client);
    EXPECT_TRUE(children_of(server_).empty()) << c.env << c.args;
    kill(client, SIGKILL);
    waitpid(client, nullptr, 0);
  }
}

}  // namespace
