// The self-check of a state: its object index (maps and counted lists),
// its holds (and the counted lists and table by id of its ends) and its
// relation index, each against a walk.
#include "client/ost/ost_state_self.h"

#include <cstdlib>
#include <cstring>

#include "client/ost/ost_hold.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_obj_index.h"
#include "client/ost/ost_rel_index.h"
#include "client/ost/ost_state.h"

namespace {

long disagrees(ost_ty_state* s, const char* what) {
  return ost_alrt("ost_state_self_check", OST_INDEX_FAULT, reinterpret_cast<long>(s), what);
}

}  // namespace

long ost_state_self_check(ost_ty_state* s) {
  if (long st = ost_state_check(s)) return st;
  if (!ost_obj_index_agrees(s)) return disagrees(s, "its object index against a walk of its objects");
  if (const char* what = ost_hold_disagrees(s)) return disagrees(s, what);
  if (!ost_rel_index_agrees(s)) return disagrees(s, "its relation index against a walk of its relations");
  return 0;
}

bool ost_state_self_checking() {
  static const bool on = [] {
    const char* text = std::getenv("ORBISAN_SELF_CHECK");
    return text != nullptr && std::strcmp(text, "1") == 0;
  }();
  return on;
}
