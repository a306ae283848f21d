// The refusal of names that would reach DDL or a command unquoted.
#include "adapter/dialects/adp_dbop_name.h"

#include <cstring>

#include "adapter/adp_msg.h"
#include "adapter/adp_sqlf.h"
#include "core/cmn/cmn_alrt.h"

namespace {

// A file path of a database's files may also hold the separators and
// drive marks of either system and "-", beyond a plain name's characters.
bool path_char(char c) { return std::strchr("/\\:-", c) != nullptr; }

bool plain_path(const char* name) {
  if (*name == '\0') return false;
  for (const char* p = name; *p != '\0'; ++p)
    if (!adp_sqlf_is_plain_char(*p) && !path_char(*p)) return false;
  return true;
}

}  // namespace

long adp_dbop_check_name(const char* name, bool path) {
  const bool ok = name != nullptr && (path ? plain_path(name) : adp_sqlf_is_plain_name(name));
  if (ok) return 0;
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_NO_SUCH_DB, 1, name != nullptr ? name : "");
  return rc != 0 ? rc : ADP_NO_SUCH_DB;
}
