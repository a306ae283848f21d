// The holders of objects: for each handle the states whose entries hold it
// (with how many entries each), and for each state the handles it holds, so
// that a state's end lets go of exactly what it held, each object marked
// when the state's relation entries named it by handle. Both are kept in
// open-addressed tables, so that a hold costs the same however many objects
// a state holds.
#include "client/ost/ost_hold.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/utl/utl_col.h"
#include "core/utl/utl_flat_map.h"
#include "store/dbs_obj.h"

namespace {

// The states whose entries hold each object, the first to take it first:
// the first in one table (an object has one holder as a rule), the others
// in lists beside it.
utl_flat_map<const dbs_ty_lobj*, ost_ty_state*, utl_flat_ptr_hash> g_first;
std::unordered_map<const dbs_ty_lobj*, std::vector<ost_ty_state*>> g_more;

void holders_add(const dbs_ty_lobj* handle, ost_ty_state* state) {
  bool added = false;
  ost_ty_state*& first = g_first.get(handle, &added);
  if (added) first = state;
  else g_more[handle].push_back(state);
}

// The state holds the object no more; the others keep their order.
void holders_remove(const dbs_ty_lobj* handle, const ost_ty_state* state) {
  ost_ty_state** first = g_first.find(handle);
  if (!first) return;
  auto more = g_more.find(handle);
  std::vector<ost_ty_state*>* others = more == g_more.end() ? nullptr : &more->second;
  if (*first == state) {
    if (!others) {
      g_first.erase(handle);
      return;
    }
    *first = others->front();
    others->erase(others->begin());
  } else if (others) {
    others->erase(std::remove(others->begin(), others->end(), state), others->end());
  }
  if (others && others->empty()) g_more.erase(more);
}

// One object a state holds: how many of its entries (and its ends, once)
// hold it, its type, and whether a relation entry holds it as an end.
struct hold_count {
  std::int32_t count = 0;
  std::uint32_t type : 31 = 0;
  std::uint32_t end : 1 = 0;
};

using handle_holds = utl_flat_map<const dbs_ty_lobj*, hold_count, utl_flat_ptr_hash>;

// What a state holds: each object, and how many objects of each type.
struct state_holds {
  handle_holds by_handle;
  std::unordered_map<long, long> by_type;
  // The object is held no more: its type's count drops.
  void erase(const dbs_ty_lobj* handle, long type) {
    auto t = by_type.find(type);
    if (t != by_type.end() && --t->second == 0) by_type.erase(t);
    by_handle.erase(handle);
  }
};

std::unordered_map<const ost_ty_state*, state_holds> g_held;
ost_hold_keeper g_keeper = nullptr;

hold_count* held_of(const ost_ty_state* state, const dbs_ty_lobj* handle) {
  auto held = g_held.find(state);
  return held == g_held.end() ? nullptr : held->second.by_handle.find(handle);
}

// Every hold of the state on the handle is gone.
void unhold(ost_ty_state* state, const dbs_ty_lobj* handle) {
  auto held = g_held.find(state);
  if (held != g_held.end()) {
    if (const hold_count* one = held->second.by_handle.find(handle)) held->second.erase(handle, one->type);
    if (held->second.by_handle.empty()) g_held.erase(held);
  }
  holders_remove(handle, state);
}

// The holds of the state's entries and ends are gone.
void unhold_all(ost_ty_state* state) {
  auto held = g_held.find(state);
  if (held == g_held.end()) return;
  held->second.by_handle.for_each([&](const dbs_ty_lobj* handle, const hold_count&) { holders_remove(handle, state); });
  g_held.erase(held);
}

// One more hold of the state on the handle (as an end with `end`, once).
void hold(ost_ty_state* state, const dbs_ty_lobj* handle, bool end) {
  state_holds& holds = g_held[state];
  bool added = false;
  hold_count& held = holds.by_handle.get(handle, &added);
  if (end && held.end) return;
  held.end = held.end || end;
  ++held.count;
  if (!added) return;
  long type = 0;
  dbs_obj_type(const_cast<dbs_ty_lobj*>(handle), &type);
  held.type = static_cast<std::uint32_t>(type & DBS_OID_TYPE_MASK);
  ++holds.by_type[held.type];
  holders_add(handle, state);
}

}  // namespace

void ost_hold_add(ost_ty_state* state, const dbs_ty_lobj* handle) {
  if (state && handle) hold(state, handle, false);
}

void ost_hold_drop(ost_ty_state* state, const dbs_ty_lobj* handle) {
  if (!state || !handle) return;
  auto held = g_held.find(state);
  if (held == g_held.end()) return;
  hold_count* one = held->second.by_handle.find(handle);
  if (!one) return;
  if (--one->count > 0) return;
  held->second.erase(handle, one->type);
  if (held->second.by_handle.empty()) g_held.erase(held);
  holders_remove(handle, state);
}

void ost_hold_forget(ost_ty_state* state) { unhold_all(state); }

void ost_hold_end(ost_ty_state* state, dbs_ty_lobj* handle) {
  if (state && handle) hold(state, handle, true);
}

void ost_hold_end_drop(ost_ty_state* state, const dbs_ty_lobj* handle) {
  hold_count* one = handle ? held_of(state, handle) : nullptr;
  if (!one || !one->end) return;
  one->end = false;
  ost_hold_drop(state, handle);
}

bool ost_hold_is_end(const ost_ty_state* state, const dbs_ty_lobj* handle) {
  const hold_count* one = held_of(state, handle);
  return one && one->end;
}

void ost_hold_release_ends(ost_ty_state* state, const char* caller) {
  // A release that frees an end lets go of its hold.
  for (dbs_ty_lobj* handle : ost_hold_ends(state)) ost_hold_release(state, caller, handle);
}

void ost_hold_resync(ost_ty_state* state) {
  const std::vector<dbs_ty_lobj*> ends = ost_hold_ends(state);
  unhold_all(state);
  for (dbs_ty_lobj* handle : ends) ost_hold_end(state, handle);
  for (long i = 0; i < state->num_objects; ++i) ost_hold_add(state, state->object_array[i].handle);
  // Objects a save retired are still the state's (freed with it).
  long n = 0;
  if (state->retired_col) utl_col_num(state->retired_col, &n);
  for (long i = 0; i < n; ++i) {
    void* slot = nullptr;
    if (utl_col_ith(state->retired_col, i, &slot) == 0 && slot) ost_hold_add(state, *static_cast<dbs_ty_lobj**>(slot));
  }
}

ost_ty_state* ost_hold_state_of(const dbs_ty_lobj* handle) {
  ost_ty_state* const* first = g_first.find(handle);
  return first ? *first : nullptr;
}

bool ost_hold_by(const dbs_ty_lobj* handle, const ost_ty_state* state) { return held_of(state, handle) != nullptr; }

bool ost_hold_elsewhere(const dbs_ty_lobj* handle, const ost_ty_state* state) {
  ost_ty_state* const* first = g_first.find(handle);
  if (!first) return false;
  // The first holder is never among the others, nor a state twice.
  return *first != state || g_more.count(handle) != 0;
}

long ost_hold_count(const ost_ty_state* state, long type) {
  auto held = g_held.find(state);
  if (held == g_held.end()) return 0;
  if (type == -1) return static_cast<long>(held->second.by_handle.size());
  auto t = held->second.by_type.find(type);
  return t == held->second.by_type.end() ? 0 : t->second;
}

std::vector<dbs_ty_lobj*> ost_hold_ends(const ost_ty_state* state) {
  std::vector<dbs_ty_lobj*> ends;
  auto held = g_held.find(state);
  if (held != g_held.end())
    held->second.by_handle.for_each([&](const dbs_ty_lobj* handle, const hold_count& one) {
      if (one.end) ends.push_back(const_cast<dbs_ty_lobj*>(handle));
    });
  return ends;
}

void ost_hold_set_keeper(ost_hold_keeper keeper) { g_keeper = keeper; }

long ost_hold_release(ost_ty_state* state, const char* caller, dbs_ty_lobj* handle) {
  if (!handle) return 0;
  if ((g_keeper && g_keeper(handle)) || ost_hold_elsewhere(handle, state)) return 0;
  unhold(state, handle);
  return dbs_obj_free_local(caller, handle);
}
