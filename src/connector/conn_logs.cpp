// The connector's log and dump files: one that cannot be written is named
// once, at the first start, with the system's reason; the work goes on
// without it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "connector/conn_globals.h"
#include "connector/conn_msg.h"
#include "connector/conn_util.h"
#include "core/osl/osl_sys_cfg.h"

namespace {

// The client's server log, in the folder the configuration string "dbcache"
// names (the working folder when it is not set).
constexpr const char* CONN_SERVER_LOG = "server.log";

// Why `path` cannot be appended to, in the system's words; empty when it
// can. A file not there yet needs a folder it can be made in.
std::string conn_log_fault(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    // A folder of that name passes the access check (for root, whatever its
    // mode), but no file can be opened there.
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    return access(path.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
  }
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  return access(folder.c_str(), W_OK | X_OK) == 0 ? "" : std::strerror(errno);
}

// A relative path as the working folder makes it.
std::string conn_log_path(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char here[4096];
  return getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

}  // namespace

void conn_logs_warn(OrbisanGlobals& globals) {
  char* dbcache = nullptr;
  osl_sys_get_config_string("dbcache", &dbcache);
  const std::string logs[] = {CONN_ERROR_LOG, std::string(dbcache ? dbcache : "") + CONN_SERVER_LOG};
  for (const std::string& log : logs) {
    std::string fault = conn_log_fault(log);
    if (!fault.empty()) globals.logWarning(CONN_MSG_LOG_UNWRITABLE, 2, conn_log_path(log).c_str(), fault.c_str());
  }
  const std::pair<const char*, const char*> dumps[] = {{"StateDumpFileName", globals.stateDumpFileName()},
                                                       {"SQLDumpFileName", globals.sqlDumpFileName()}};
  for (const auto& [property, dump] : dumps) {
    std::string fault = dump ? conn_log_fault(dump) : "";
    if (!fault.empty())
      globals.logWarning(CONN_MSG_DUMP_UNWRITABLE, 3, conn_log_path(dump).c_str(), property, fault.c_str());
  }
}
