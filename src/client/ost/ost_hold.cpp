// The holders of objects: for each handle the states whose entries hold it
// (with how many entries each), and for each state the handles it holds, so
// that a state's end lets go of exactly what it held; beside them, the
// objects each state's relation entries named by handle.
#include "client/ost/ost_hold.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/utl/utl_col.h"
#include "store/dbs_obj.h"

namespace {

using holder_list = std::vector<std::pair<ost_ty_state*, long>>;  // state, entries

// One object a state holds: how many of its entries (and its ends, once)
// hold it, and its type.
struct hold_count {
  long count = 0;
  long type = 0;
};
// What a state holds: each object, and how many objects of each type.
struct state_holds {
  std::unordered_map<const dbs_ty_lobj*, hold_count> by_handle;
  std::unordered_map<long, long> by_type;
  // One object fewer: its type's count drops.
  void erase(std::unordered_map<const dbs_ty_lobj*, hold_count>::iterator it) {
    auto t = by_type.find(it->second.type);
    if (t != by_type.end() && --t->second == 0) by_type.erase(t);
    by_handle.erase(it);
  }
};

std::unordered_map<const dbs_ty_lobj*, holder_list> g_holders;
std::unordered_map<const ost_ty_state*, state_holds> g_held;
ost_hold_keeper g_keeper = nullptr;
// The ends a state's relation entries named by handle, each counted once
// in g_held (an entry of the state may hold the same handle as well).
std::unordered_map<const ost_ty_state*, std::unordered_set<dbs_ty_lobj*>> g_ends;

void unlist(const dbs_ty_lobj* handle, const ost_ty_state* state) {
  auto it = g_holders.find(handle);
  if (it == g_holders.end()) return;
  holder_list& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& h) { return h.first == state; }), list.end());
  if (list.empty()) g_holders.erase(it);
}

// Every hold of the state on the handle is gone.
void unhold(ost_ty_state* state, const dbs_ty_lobj* handle) {
  auto held = g_held.find(state);
  if (held != g_held.end()) {
    auto one = held->second.by_handle.find(handle);
    if (one != held->second.by_handle.end()) held->second.erase(one);
    if (held->second.by_handle.empty()) g_held.erase(held);
  }
  unlist(handle, state);
  auto ends = g_ends.find(state);
  if (ends != g_ends.end()) ends->second.erase(const_cast<dbs_ty_lobj*>(handle));
}

// The holds of the state's entries and ends are gone (its ends stay known).
void unhold_all(ost_ty_state* state) {
  auto held = g_held.find(state);
  if (held == g_held.end()) return;
  for (const auto& [handle, count] : held->second.by_handle) unlist(handle, state);
  g_held.erase(held);
}

}  // namespace

void ost_hold_add(ost_ty_state* state, const dbs_ty_lobj* handle) {
  if (!state || !handle) return;
  state_holds& holds = g_held[state];
  hold_count& held = holds.by_handle[handle];
  if (held.count++ == 0) {
    dbs_obj_type(const_cast<dbs_ty_lobj*>(handle), &held.type);
    ++holds.by_type[held.type];
  }
  holder_list& list = g_holders[handle];
  for (auto& h : list)
    if (h.first == state) {
      ++h.second;
      return;
    }
  list.emplace_back(state, 1);
}

void ost_hold_drop(ost_ty_state* state, const dbs_ty_lobj* handle) {
  if (!state || !handle) return;
  auto held = g_held.find(state);
  if (held == g_held.end()) return;
  auto one = held->second.by_handle.find(handle);
  if (one == held->second.by_handle.end()) return;
  if (--one->second.count > 0) {
    for (auto& h : g_holders[handle])
      if (h.first == state) --h.second;
    return;
  }
  held->second.erase(one);
  if (held->second.by_handle.empty()) g_held.erase(held);
  unlist(handle, state);
}

void ost_hold_forget(ost_ty_state* state) {
  unhold_all(state);
  g_ends.erase(state);
}

void ost_hold_end(ost_ty_state* state, dbs_ty_lobj* handle) {
  if (!state || !handle) return;
  if (g_ends[state].insert(handle).second) ost_hold_add(state, handle);
}

void ost_hold_end_drop(ost_ty_state* state, const dbs_ty_lobj* handle) {
  auto ends = g_ends.find(state);
  if (!handle || ends == g_ends.end() || ends->second.erase(const_cast<dbs_ty_lobj*>(handle)) == 0) return;
  ost_hold_drop(state, handle);
}

bool ost_hold_is_end(const ost_ty_state* state, const dbs_ty_lobj* handle) {
  auto ends = g_ends.find(state);
  return ends != g_ends.end() && ends->second.count(const_cast<dbs_ty_lobj*>(handle)) != 0;
}

void ost_hold_release_ends(ost_ty_state* state, const char* caller) {
  auto ends = g_ends.find(state);
  if (ends == g_ends.end()) return;
  // A release that frees an end takes it out of the set.
  const std::vector<dbs_ty_lobj*> handles(ends->second.begin(), ends->second.end());
  for (dbs_ty_lobj* handle : handles) ost_hold_release(state, caller, handle);
  g_ends.erase(state);
}

void ost_hold_resync(ost_ty_state* state) {
  unhold_all(state);
  if (auto ends = g_ends.find(state); ends != g_ends.end())
    for (dbs_ty_lobj* handle : ends->second) ost_hold_add(state, handle);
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
  auto it = g_holders.find(handle);
  return it == g_holders.end() || it->second.empty() ? nullptr : it->second.front().first;
}

bool ost_hold_by(const dbs_ty_lobj* handle, const ost_ty_state* state) {
  auto it = g_holders.find(handle);
  if (it == g_holders.end()) return false;
  for (const auto& h : it->second)
    if (h.first == state) return true;
  return false;
}

bool ost_hold_elsewhere(const dbs_ty_lobj* handle, const ost_ty_state* state) {
  auto it = g_holders.find(handle);
  if (it == g_holders.end()) return false;
  for (const auto& h : it->second)
    if (h.first != state) return true;
  return false;
}

long ost_hold_count(const ost_ty_state* state, long type) {
  auto held = g_held.find(state);
  if (held == g_held.end()) return 0;
  if (type == -1) return static_cast<long>(held->second.by_handle.size());
  auto t = held->second.by_type.find(type);
  return t == held->second.by_type.end() ? 0 : t->second;
}

const std::unordered_set<dbs_ty_lobj*>* ost_hold_ends(const ost_ty_state* state) {
  auto ends = g_ends.find(state);
  return ends == g_ends.end() || ends->second.empty() ? nullptr : &ends->second;
}

void ost_hold_set_keeper(ost_hold_keeper keeper) { g_keeper = keeper; }

long ost_hold_release(ost_ty_state* state, const char* caller, dbs_ty_lobj* handle) {
  if (!handle) return 0;
  if ((g_keeper && g_keeper(handle)) || ost_hold_elsewhere(handle, state)) return 0;
  unhold(state, handle);
  return dbs_obj_free_local(caller, handle);
}
