// Adding a collection of objects to a state (a query's objects): each looked
// up by id, or by handle when it has no id yet, in the state and up its chain
// of ancestors, through the states' indexes of their entries (and, merging,
// among the ends its relations hold, in the state's table of them by id), so
// that the cost grows with the objects, not with their product.
#include <new>
#include <unordered_map>

#include "client/ost/ost_hold.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_obj_index.h"
#include "client/ost/ost_state.h"
#include "client/ost/ost_state_held.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "store/dbs_obj.h"

namespace {

// The entry of the state holding another object of the handle's id, or -1.
long other_of_same_id(ost_ty_state* s, dbs_ty_lobj* handle) {
  if (!handle) return -1;
  const long at = ost_obj_index_of(s, -1, ost_oid_of(handle), handle);
  return at >= 0 && s->object_array[at].handle != handle ? at : -1;
}

// The state's objects a merged object gives way to: its entries, else the
// ends its relations hold by handle (found by id in the state's table of
// its ends).
struct merge_target {
  ost_ty_state* s;

  // The state's other object of the handle's id, or null. An object the
  // state holds itself (one of its objects, or an end of its relations) is
  // never given way: it is the state's to free, and stays valid with it.
  dbs_ty_lobj* other_of(dbs_ty_lobj* handle) {
    if (!handle || ost_hold_by(handle, s) || ost_hold_is_end(s, handle)) return nullptr;
    if (const long at = other_of_same_id(s, handle); at >= 0) return s->object_array[at].handle;
    const obj_id id = ost_oid_of(handle);
    if (!ost_oid_has_number(id)) return nullptr;
    dbs_ty_lobj* end = ost_state_end_only_byid(s, id);
    return end == handle ? nullptr : end;
  }
};

long add_each(ost_ty_state* s, utl_ty_col* handles, utl_ty_col** keys, long options);

}  // namespace

long ost_obj_add_col(ost_ty_state* s, utl_ty_col* handles, utl_ty_col** keys) {
  return ost_obj_add_col_option(s, handles, keys, 0);
}

// With option 2 an object whose id the state already holds under another
// handle (an entry's, or an end's of its relations) is merged: the state's
// handle takes its place at this and every later place of the collection,
// and it is freed; an end so found becomes an entry as well. The state's
// own objects are never merged away (a state may hold two handles of one
// row: its own object and an end another owner gave it).
// All or nothing: the entries it made are taken back out when it cannot
// finish (a refusal, the end of memory).
long ost_obj_add_col_option(ost_ty_state* s, utl_ty_col* handles, utl_ty_col** keys, long options) {
  if (long st = ost_state_check(s)) return st;
  return ost_obj_all_or_nothing(s, [&] { return add_each(s, handles, keys, options); });
}

namespace {

long add_each(ost_ty_state* s, utl_ty_col* handles, utl_ty_col** keys, long options) {
  if (keys) {
    *keys = nullptr;
    if (long st = utl_col_make("ost_obj_add_col_option", CMN_TYP_LONG, 5, 10, 0, 0, keys)) return st;
  }
  const bool merge = (options & 2) != 0;
  std::unordered_map<const dbs_ty_lobj*, dbs_ty_lobj*> merged;  // freed duplicate -> the state's object
  merge_target target{s};
  const long n = ost_col_count(handles);
  for (long i = 0; i < n; ++i) {
    void* slot = nullptr;
    utl_col_ith(handles, i, &slot);
    auto** h = static_cast<dbs_ty_lobj**>(slot);
    if (auto m = merged.find(*h); m != merged.end()) *h = m->second;
    long key = -1;
    if (dbs_ty_lobj* kept = merge ? target.other_of(*h) : nullptr) {
      merged[*h] = kept;
      dbs_ty_lobj* freed = *h;
      *h = kept;
      dbs_obj_free_local("ost_obj_add_col_option", freed);
    }
    if (long st = ost_obj_add_one(s, *h, &key, OST_OBJ_MODIFIABLE, OST_ADD_KEEP_GIVEN)) return st;
    if (options & OST_ADD_COL_READ)
      if (const long at = ost_obj_index_find_key(s, key); at >= 0) s->object_array[at].flags |= OST_OBJ_READ;
    if (keys)
      if (long st = utl_col_push(*keys, &key, nullptr)) return st;
  }
  return 0;
}

}  // namespace
