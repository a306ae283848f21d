// Adding a collection of objects to a state (a query's objects): each looked
// up by id, or by handle when it has no id yet, in the state and up its chain
// of ancestors through an index made once for the call, so that the cost
// grows with the objects, not with their product.
#include <unordered_map>
#include <vector>

#include "client/ost/ost_hold.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_state.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "store/dbs_obj.h"

namespace {

struct id_key {
  long type;
  long num;
  bool operator==(const id_key& o) const { return type == o.type && num == o.num; }
};
struct id_hash {
  size_t operator()(const id_key& k) const {
    return static_cast<size_t>(k.num) * 0x9E3779B97F4A7C15ull ^ static_cast<size_t>(k.type);
  }
};

id_key key_of(const obj_id& id) { return {id.type & DBS_OID_TYPE_MASK, id.num}; }

// The first entry of one state for each id and each handle, as
// ost_obj_index_of finds them (entries are only appended meanwhile).
struct state_index {
  ost_ty_state* state;
  std::unordered_map<id_key, long, id_hash> by_id;
  std::unordered_map<const dbs_ty_lobj*, long> by_handle;

  void note(long i) {
    const ost_ty_obj_entry& e = state->object_array[i];
    if (ost_oid_has_number(e.id)) by_id.emplace(key_of(e.id), i);
    if (e.handle) by_handle.emplace(e.handle, i);
  }
  // The index of the entry the probe (id, else handle) matches, or -1.
  long find(const obj_id& id, const dbs_ty_lobj* handle) const {
    if (ost_oid_has_number(id)) {
      auto it = by_id.find(key_of(id));
      return it == by_id.end() ? -1 : it->second;
    }
    auto it = by_handle.find(handle);
    return it == by_handle.end() ? -1 : it->second;
  }
};

// The state and its ancestors, nearest first.
struct chain_index {
  std::vector<state_index> chain;

  explicit chain_index(ost_ty_state* s) {
    for (ost_ty_state* p = s; p; p = p->parent) {
      chain.push_back(state_index{p, {}, {}});
      for (long i = 0; i < p->num_objects; ++i) chain.back().note(i);
    }
  }
  // Notes the entries add_chain appended, from the state up to `stop`.
  void appended(const ost_ty_state* stop) {
    for (state_index& x : chain) {
      if (x.state == stop) break;
      x.note(x.state->num_objects - 1);
    }
  }
};

// ost_obj_add_one through the index. *dup is set (and nothing added) when
// `refuse` and the state holds another object of the same id.
long add_indexed(ost_ty_state* s, chain_index& index, dbs_ty_lobj* handle, long* key, bool refuse, bool* dup) {
  *dup = false;
  if (!handle) return 0;
  const obj_id id = ost_oid_of(handle);
  state_index* found_in = nullptr;
  long at = -1;
  for (state_index& x : index.chain)
    if ((at = x.find(id, handle)) >= 0) {
      found_in = &x;
      break;
    }
  if (found_in && found_in->state == s) {
    const ost_ty_obj_entry& e = s->object_array[at];
    *key = e.key;
    if (e.handle != handle && refuse) *dup = true;
    return 0;
  }
  const long k = found_in ? found_in->state->object_array[at].key : ost_obj_take_key();
  ost_ty_state* stop = found_in ? found_in->state : nullptr;
  if (long st = ost_obj_add_chain(s, stop, k, id, handle, 0)) return st;
  index.appended(stop);
  s->object_array[s->num_objects - 1].flags |= OST_OBJ_MODIFIABLE;
  *key = k;
  return 0;
}

}  // namespace

long ost_obj_add_col(ost_ty_state* s, utl_ty_col* handles, utl_ty_col** keys) {
  return ost_obj_add_col_option(s, handles, keys, 0);
}

// With option 2 an object whose id the state already holds under another
// handle is merged: the state's handle takes its place at this and every
// later place of the collection, and it is freed.
long ost_obj_add_col_option(ost_ty_state* s, utl_ty_col* handles, utl_ty_col** keys, long options) {
  if (long st = ost_state_check(s)) return st;
  if (keys) {
    *keys = nullptr;
    if (long st = utl_col_make("ost_obj_add_col_option", CMN_TYP_LONG, 5, 10, 0, 0, keys)) return st;
  }
  const bool refuse = (options & 2) != 0;
  chain_index index(s);
  std::unordered_map<const dbs_ty_lobj*, dbs_ty_lobj*> merged;  // freed duplicate -> the state's object
  const long n = ost_col_count(handles);
  for (long i = 0; i < n; ++i) {
    void* slot = nullptr;
    utl_col_ith(handles, i, &slot);
    auto** h = static_cast<dbs_ty_lobj**>(slot);
    if (auto m = merged.find(*h); m != merged.end()) *h = m->second;
    long key = -1;
    bool dup = false;
    if (long st = add_indexed(s, index, *h, &key, refuse, &dup)) return st;
    if (dup) {
      const long at = index.chain.front().find(ost_oid_of(*h), *h);
      dbs_ty_lobj* kept = s->object_array[at].handle;
      key = s->object_array[at].key;
      merged[*h] = kept;
      dbs_ty_lobj* freed = *h;
      *h = kept;
      dbs_obj_free_local("ost_obj_add_col_option", freed);
    }
    if (keys)
      if (long st = utl_col_push(*keys, &key, nullptr)) return st;
  }
  return 0;
}
