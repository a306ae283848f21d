// The objects a state holds, its entries and its relations' other ends.
#include "client/ost/ost_state_held.h"

#include "client/ost/ost_hold.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_obj_index.h"
#include "client/ost/ost_state.h"
#include "store/dbs_obj.h"

namespace {

// An end that is not one of the state's entries.
bool end_only(ost_ty_state* s, dbs_ty_lobj* handle) { return ost_obj_index_find_handle(s, handle) < 0; }

}  // namespace

// A state that fails the check leaves *count unwritten.
long ost_state_held_count(ost_ty_state* s, long type, long* count) {
  if (long st = ost_state_check(s)) return st;
  *count = ost_hold_count(s, type);
  return 0;
}

// Indexes run through the entries first and go on into the ends: with 3 entries of the type, index
// 4 is end number 1. A negative index finds nothing and must not reach the subtraction.
long ost_state_held_by_index(ost_ty_state* s, long index, long type, dbs_ty_lobj** handle, long* found) {
  if (long st = ost_state_get_obj_by_index(s, index, type, handle, found)) return st;
  if (*found || index < 0) return 0;
  long entries = 0;
  if (long st = ost_state_count(s, type, &entries)) return st;
  if (dbs_ty_lobj* end = ost_hold_end_only_nth(s, type, index - entries)) {
    *handle = end;
    *found = 1;
  }
  return 0;
}

long ost_state_find_held_byid(ost_ty_state* s, const obj_id& id, dbs_ty_lobj** handle) {
  *handle = nullptr;
  obj_id wanted = id;
  if (long st = ost_obj_find_byid(s, &wanted, 0, nullptr, handle)) return st;
  // An id without a number does not tell one new object from another, so the ends are not searched
  // for it.
  if (*handle || !ost_oid_has_number(id)) return 0;
  *handle = ost_hold_end_byid(s, id);
  return 0;
}

// Ends that are also entries are filtered out by handle, not by id.
dbs_ty_lobj* ost_state_end_only_byid(ost_ty_state* s, const obj_id& id) {
  return ost_hold_end_byid_if(s, id, [s](dbs_ty_lobj* end) { return end_only(s, end); });
}

// The other states' object indexes still file the entry under its former id, so each has to be
// told.
void ost_state_renumbered(ost_ty_state* s, dbs_ty_lobj* handle) {
  if (!ost_hold_elsewhere(handle, s)) return;  // the common case, without a list
  for (ost_ty_state* other : ost_hold_states_of(handle))
    if (other != s) ost_obj_index_renumber(other, handle);
}

void ost_state_forget_read(const obj_id& id) {
  if (!ost_oid_has_number(id)) return;
  // The index does not depend on the read flag, so clearing it in place needs no index call.
  for (ost_ty_state* s = ost_state_first(); s; s = s->next)
    if (const long at = ost_obj_index_find_id(s, id); at >= 0) s->object_array[at].flags &= ~OST_OBJ_READ;
}
