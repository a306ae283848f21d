// The broker's side of the connector: loads the library, hands it the
// properties, installs the subscriber and drives init, requests, polls and
// terminate.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

class AgentProperties;
class AgentSpecs;
class AgentSubscriber;
class BusinessObject;
class GenGlobals;

class AgentHost {
 public:
  // The connector library: `path`, or when empty liborbisan.so beside the
  // agent's program, then the loader's search. Loaded with RTLD_NOW |
  // RTLD_GLOBAL; gcInitialize is called by name as the memory manager does.
  // AgentError NO_START (with dlerror's text) when the library or its
  // globals are missing.
  void load(const std::string& path);

  // Properties to the framework, the subscriber installed (the connector's
  // globals delete it), then init; returns init's answer. A failed start
  // is an ERROR, or a WARNING when the agent tries once more: a start again
  // after a lost connection (`again`), a lost connection, or a database
  // server that cannot be reached while the agent waits for it
  // (agent_log_wait_for_server); only giving up is an error.
  int init(const AgentProperties& props, const AgentSpecs& specs, FILE* out, bool again = false);
  int request(BusinessObject& bo);
  int poll();
  int terminate();

  // Whether the last init failed because the database server cannot be
  // reached (the connector said so).
  bool no_server() const { return no_server_; }
  // Whether the last poll's -2 is a restart "RestartCount" asked for, not a
  // lost connection (the connector said so).
  bool restart_asked() const { return restart_asked_; }

  const char* version();
  AgentSubscriber* subscriber() { return subscriber_; }
  bool started() const { return started_; }

 private:
  void* library_ = nullptr;
  GenGlobals* globals_ = nullptr;
  AgentSubscriber* subscriber_ = nullptr;
  bool started_ = false;
  bool no_server_ = false;
  bool restart_asked_ = false;

  // Whether the framework's journal of the last call holds message `number`.
  static bool journal_holds(int number);
};

// The CRM's database driver, the configuration string "db_driver": "oracle"
// (the data service on MariaDB) unless the environment names one; an
// "orbisan.env" in the working folder that names one wins over both.
inline constexpr const char* kAgentDefaultDriver = "oracle";
void agent_default_driver();

// The folder of the running program.
std::string agent_program_dir();
// What the agent needs, relative to its program's folder: beside it, as a
// build folder holds them, else where `cmake --install` puts them (the
// program in bin/): the first of `places` (paths relative to that folder)
// that exists, as a path; empty when none does. An installed tree moved
// whole keeps working.
std::string agent_find_beside(std::initializer_list<const char*> places);
