// Reading input files whole.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "agent_error.h"

std::string agent_system_reason(int error) {
  return std::string("(") + (error != 0 ? std::strerror(error) : "a read error") + ")";
}

std::string agent_read_file(const std::string& path) {
  // A folder opens as a stream that reads nothing: it is named as a folder,
  // not taken for an empty or malformed file.
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    throw agent_bad_input(path, "cannot be read " + agent_system_reason(EISDIR) + ": it is a folder, not a file");
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw agent_bad_input(path, "cannot be read " + agent_system_reason(errno));
  std::ostringstream text;
  errno = 0;
  text << in.rdbuf();
  if (in.bad()) throw agent_bad_input(path, "cannot be read " + agent_system_reason(errno));
  return text.str();
}
