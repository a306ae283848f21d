// The holders of objects: for each handle the states whose entries hold it
// (with how many entries each), and for each state the handles it holds, so
// that a state's end lets go of exactly what it held, each object marked
// when the state's relation entries named it by handle. Both are kept in
// open-addressed tables, so that a hold costs the same however many objects
// a state holds.
//
// Each end gets an ordinal as it becomes one, so that the ends keep the
// order the state's relations first named them in. Counted lists of those
// ordinals (of every type and of each type) answer the n-th end that is
// none of the state's entries, and a table by id answers the end of an id,
// without a walk over the ends. Both are kept as ends come and go (never
// made at a first read, which would cost that read the whole state), and
// an end given an id, or having it taken back, is keyed again in the
// states that hold it alone (ost_hold_numbered).
#include "client/ost/ost_hold.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/ost/ost_int.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_rank.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_flat_map.h"
#include "store/dbs_obj.h"

namespace {

// The states whose entries hold each object, the first to take it first:
// the first in one table (an object has one holder as a rule), the others
// in lists beside it.
utl_flat_map<const dbs_ty_lobj*, ost_ty_state*, utl_flat_ptr_hash> g_first;
std::unordered_map<const dbs_ty_lobj*, std::vector<ost_ty_state*>> g_more;

// All or nothing: the end of memory leaves the holders as they were.
void holders_add(const dbs_ty_lobj* handle, ost_ty_state* state) {
  bool added = false;
  ost_ty_state*& first = g_first.get(handle, &added);
  if (added) {
    first = state;
    return;
  }
  std::vector<ost_ty_state*>& others = g_more[handle];
  try {
    others.push_back(state);
  } catch (const std::bad_alloc&) {
    if (others.empty()) g_more.erase(handle);
    throw;
  }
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
  std::uint32_t type : 30 = 0;
  std::uint32_t end : 1 = 0;
  std::uint32_t keyed : 1 = 0;  // in its state's table of ends by id
  std::uint64_t end_ord = 0;    // its place among the ends, while one
  long keyed_type = 0;          // the id it is keyed under, while keyed
  long keyed_num = 0;
};

using handle_holds = utl_flat_map<const dbs_ty_lobj*, hold_count, utl_flat_ptr_hash>;

// An end that is none of the state's entries (nor kept by a save).
bool end_only(const hold_count& one) { return one.end && one.count == 1; }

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

// The ends of a state in their order, counted, and by id (ends without an
// id are not in the table by id).
struct end_index {
  const char* fault = nullptr;  // a counted list refused an end, for good
  ost_rank_list all;                              // the ends that are no entries
  std::unordered_map<long, ost_rank_list> by_type;  // the same by type
  std::unordered_multimap<id_key, const dbs_ty_lobj*, id_hash> by_id;

  // All or nothing: the end of memory leaves the ends as they were.
  void enter(const dbs_ty_lobj* handle, hold_count& one) {
    if (!all.push(one.end_ord, handle) && !fault) fault = "the counted list of its ends refused one";
    try {
      ost_rank_list& of_type = by_type[one.type];
      if (!of_type.push(one.end_ord, handle) && !fault) fault = "a counted list of its ends refused one";
      try {
        key(handle, one);
      } catch (const std::bad_alloc&) {
        of_type.take_back(one.end_ord);
        throw;
      }
    } catch (const std::bad_alloc&) {
      all.take_back(one.end_ord);
      throw;
    }
    show(one);
  }
  void key(const dbs_ty_lobj* handle, hold_count& one) {
    const obj_id id = ost_oid_of(const_cast<dbs_ty_lobj*>(handle));
    one.keyed = ost_oid_has_number(id);
    if (!one.keyed) return;
    one.keyed_type = id.type & DBS_OID_TYPE_MASK;
    one.keyed_num = id.num;
    by_id.emplace(id_key{one.keyed_type, one.keyed_num}, handle);
  }
  // Whether the end is none of the entries may have changed.
  void show(const hold_count& one) {
    all.set(one.end_ord, end_only(one));
    auto t = by_type.find(one.type);
    if (t != by_type.end()) t->second.set(one.end_ord, end_only(one));
  }
  void leave(const dbs_ty_lobj* handle, const hold_count& one) {
    all.drop(one.end_ord);
    auto t = by_type.find(one.type);
    if (t != by_type.end()) t->second.drop(one.end_ord);
    if (one.keyed) forget_id(handle, one);
  }
  // Takes the handle out of the table by id, from under the id it was
  // keyed by.
  void forget_id(const dbs_ty_lobj* handle, const hold_count& one) {
    auto [b, e] = by_id.equal_range(id_key{one.keyed_type, one.keyed_num});
    for (auto it = b; it != e; ++it)
      if (it->second == handle) {
        by_id.erase(it);
        return;
      }
  }
};

// What a state holds: each object, and how many objects of each type.
struct state_holds {
  handle_holds by_handle;
  std::unordered_map<long, long> by_type;
  std::uint64_t next_end = 0;
  end_index ends;
  // The object is held no more: its type's count drops.
  void erase(const dbs_ty_lobj* handle, long type) {
    if (const hold_count* one = by_handle.find(handle); one && one->end) ends.leave(handle, *one);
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

// The state's first hold on the handle, with no count yet: its type
// counted, its holders told. All or nothing.
hold_count& first_hold(ost_ty_state* state, state_holds& holds, const dbs_ty_lobj* handle) {
  long type = 0;
  dbs_obj_type(const_cast<dbs_ty_lobj*>(handle), &type);
  const auto of_type = static_cast<std::uint32_t>(type & DBS_OID_TYPE_MASK);
  const bool counted = holds.by_type.count(of_type) != 0;
  long& count = holds.by_type[of_type];
  try {
    holds.by_handle.reserve(holds.by_handle.size() + 1);
    holders_add(handle, state);
  } catch (const std::bad_alloc&) {
    if (!counted) holds.by_type.erase(of_type);
    throw;
  }
  hold_count& held = holds.by_handle.get(handle);
  held.type = of_type;
  ++count;
  return held;
}

// One more hold of the state on the handle (as an end with `end`, once).
// All or nothing: the end of memory leaves the holds as they were.
void hold_in(ost_ty_state* state, state_holds& holds, const dbs_ty_lobj* handle, bool end) {
  hold_count* found = holds.by_handle.find(handle);
  if (found && end && found->end) return;
  hold_count& held = found ? *found : first_hold(state, holds, handle);
  ++held.count;
  if (!end) {
    if (held.end) holds.ends.show(held);
    return;
  }
  held.end = true;
  held.end_ord = holds.next_end++;
  try {
    holds.ends.enter(handle, held);
  } catch (const std::bad_alloc&) {
    held.end = false;
    --holds.next_end;
    if (--held.count > 0) throw;
    holds.erase(handle, held.type);
    holders_remove(handle, state);
    throw;
  }
}

// The state's last end taken back: out of its lists and table (it was the
// last pushed), its hold let go of.
void end_taken_back(ost_ty_state* state, state_holds& holds, const dbs_ty_lobj* handle, hold_count& held) {
  holds.ends.all.take_back(held.end_ord);
  if (auto t = holds.ends.by_type.find(held.type); t != holds.ends.by_type.end()) t->second.take_back(held.end_ord);
  if (held.keyed) holds.ends.forget_id(handle, held);
  held.keyed = false;
  held.end = false;
  if (held.end_ord + 1 == holds.next_end) --holds.next_end;
  if (--held.count > 0) {
    holds.ends.show(held);
    return;
  }
  holds.erase(handle, held.type);
  holders_remove(handle, state);
}

void hold(ost_ty_state* state, const dbs_ty_lobj* handle, bool end) {
  state_holds& holds = g_held[state];
  try {
    hold_in(state, holds, handle, end);
  } catch (const std::bad_alloc&) {
    if (holds.by_handle.empty()) g_held.erase(state);
    throw;
  }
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
  if (--one->count > 0) {
    if (one->end) held->second.ends.show(*one);
    return;
  }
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
  end_index& ends = g_held[state].ends;
  ends.leave(handle, *one);
  one->keyed = false;
  one->end = false;
  ost_hold_drop(state, handle);
}

void ost_hold_end_undo(ost_ty_state* state, const dbs_ty_lobj* handle) {
  auto held = g_held.find(state);
  if (held == g_held.end()) return;
  hold_count* one = held->second.by_handle.find(handle);
  if (!one || !one->end) return;
  end_taken_back(state, held->second, handle, *one);
  if (held->second.by_handle.empty()) g_held.erase(held);
}

bool ost_hold_is_end(const ost_ty_state* state, const dbs_ty_lobj* handle) {
  const hold_count* one = held_of(state, handle);
  return one && one->end;
}

namespace {

// The state's ends in the order they became ends.
std::vector<dbs_ty_lobj*> ends_in_order(const ost_ty_state* state) {
  std::vector<std::pair<std::uint64_t, dbs_ty_lobj*>> ordered;
  auto held = g_held.find(state);
  if (held != g_held.end())
    held->second.by_handle.for_each([&](const dbs_ty_lobj* handle, const hold_count& one) {
      if (one.end) ordered.emplace_back(one.end_ord, const_cast<dbs_ty_lobj*>(handle));
    });
  std::sort(ordered.begin(), ordered.end());
  std::vector<dbs_ty_lobj*> ends;
  ends.reserve(ordered.size());
  for (const auto& [ord, handle] : ordered) ends.push_back(handle);
  return ends;
}

// The state's end index, or null when it holds nothing.
const end_index* ends_of(const ost_ty_state* state) {
  auto held = g_held.find(state);
  return held == g_held.end() ? nullptr : &held->second.ends;
}

}  // namespace

long ost_hold_end_only_count(const ost_ty_state* state, long type) {
  const end_index* ends = ends_of(state);
  if (!ends) return 0;
  if (type == -1) return ends->all.count();
  auto t = ends->by_type.find(type);
  return t == ends->by_type.end() ? 0 : t->second.count();
}

dbs_ty_lobj* ost_hold_end_only_nth(const ost_ty_state* state, long type, long n) {
  const end_index* ends = ends_of(state);
  if (!ends) return nullptr;
  const ost_rank_list* list = &ends->all;
  if (type != -1) {
    auto t = ends->by_type.find(type);
    if (t == ends->by_type.end()) return nullptr;
    list = &t->second;
  }
  ost_rank_list::key ord = 0;
  const void* handle = nullptr;
  return list->nth(n, &ord, &handle) ? const_cast<dbs_ty_lobj*>(static_cast<const dbs_ty_lobj*>(handle)) : nullptr;
}

dbs_ty_lobj* ost_hold_end_byid_if(const ost_ty_state* state, const obj_id& id,
                                  const std::function<bool(dbs_ty_lobj*)>& accept) {
  if (!ost_oid_has_number(id)) return nullptr;
  const end_index* ends = ends_of(state);
  if (!ends) return nullptr;
  const id_key wanted{id.type & DBS_OID_TYPE_MASK, id.num};
  auto [b, e] = ends->by_id.equal_range(wanted);
  for (auto it = b; it != e; ++it) {
    auto* handle = const_cast<dbs_ty_lobj*>(it->second);
    const obj_id now = ost_oid_of(handle);
    if (ost_oid_has_number(now) && id_key{now.type & DBS_OID_TYPE_MASK, now.num} == wanted && accept(handle))
      return handle;
  }
  return nullptr;
}

dbs_ty_lobj* ost_hold_end_byid(const ost_ty_state* state, const obj_id& id) {
  return ost_hold_end_byid_if(state, id, [&](dbs_ty_lobj* handle) { return ost_oid_same(ost_oid_of(handle), id); });
}

void ost_hold_numbered(const dbs_ty_lobj* handle) {
  // The holders walked where they are kept, with no list made: an object
  // whose id a failed save takes back is keyed anew without memory.
  auto rekey = [handle](ost_ty_state* state) {
    auto held = g_held.find(state);
    if (held == g_held.end()) return;
    hold_count* one = held->second.by_handle.find(handle);
    if (!one || !one->end) return;
    if (one->keyed) held->second.ends.forget_id(handle, *one);
    held->second.ends.key(handle, *one);
  };
  ost_ty_state* const* first = g_first.find(handle);
  if (!first) return;
  rekey(*first);
  auto more = g_more.find(handle);
  if (more != g_more.end())
    for (ost_ty_state* state : more->second) rekey(state);
}

void ost_hold_release_ends(ost_ty_state* state, const char* caller) {
  // A release that frees an end lets go of its hold.
  for (dbs_ty_lobj* handle : ost_hold_ends(state)) ost_hold_release(state, caller, handle);
}

void ost_hold_resync(ost_ty_state* state) {
  const std::vector<dbs_ty_lobj*> ends = ends_in_order(state);
  unhold_all(state);
  for (dbs_ty_lobj* handle : ends) ost_hold_end(state, handle);
  for (long i = 0; i < state->num_objects; ++i)
    if (!(state->object_array[i].flags & OST_OBJ_GONE))  // a slot whose entry left holds nothing
      ost_hold_add(state, state->object_array[i].handle);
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

std::vector<ost_ty_state*> ost_hold_states_of(const dbs_ty_lobj* handle) {
  std::vector<ost_ty_state*> out;
  ost_ty_state* const* first = g_first.find(handle);
  if (!first) return out;
  out.push_back(*first);
  auto more = g_more.find(handle);
  if (more != g_more.end()) out.insert(out.end(), more->second.begin(), more->second.end());
  return out;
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

long ost_hold_fault(const ost_ty_state* state) {
  auto held = g_held.find(state);
  if (held == g_held.end() || !held->second.ends.fault) return 0;
  return ost_alrt("ost_hold", OST_INDEX_FAULT, reinterpret_cast<long>(state), held->second.ends.fault);
}

namespace {

// Whether a counted list of ends answers, number by number, the handles given.
bool ends_agree(const ost_rank_list& list, const std::vector<const dbs_ty_lobj*>& handles) {
  if (list.count() != static_cast<long>(handles.size())) return false;
  for (size_t n = 0; n < handles.size(); ++n) {
    ost_rank_list::key ord = 0;
    const void* handle = nullptr;
    if (!list.nth(static_cast<long>(n), &ord, &handle) || handle != handles[n]) return false;
  }
  return true;
}

// The state's holds against its entries: every entry's object held at least
// once per entry (and once more as an end), the counts by type those of a
// walk, the state among each object's holders.
const char* holds_disagree(const ost_ty_state* state, const state_holds& holds) {
  std::unordered_map<const dbs_ty_lobj*, long> entries;
  for (long i = 0; i < state->num_objects; ++i) {
    const ost_ty_obj_entry& e = state->object_array[i];
    if (!(e.flags & OST_OBJ_GONE) && e.handle) ++entries[e.handle];
  }
  for (const auto& [handle, n] : entries) {
    const hold_count* one = holds.by_handle.find(handle);
    if (!one || one->count < n + (one->end ? 1 : 0)) return "an entry's object not held";
  }
  std::unordered_map<long, long> by_type;
  const char* wrong = nullptr;
  holds.by_handle.for_each([&](const dbs_ty_lobj* handle, const hold_count& one) {
    ++by_type[one.type];
    if (one.count <= 0 && !wrong) wrong = "an object held by no entry";
    std::vector<ost_ty_state*> states = ost_hold_states_of(handle);
    if (std::find(states.begin(), states.end(), state) == states.end() && !wrong)
      wrong = "an object's holders leave the state out";
  });
  if (wrong) return wrong;
  return by_type == holds.by_type ? nullptr : "the counts by type";
}

// The counted lists of ends against a walk of the ends in their order, and
// the table by id against the ends' ids.
const char* ends_disagree(const state_holds& holds) {
  const end_index& ends = holds.ends;
  std::vector<std::pair<std::uint64_t, const dbs_ty_lobj*>> ordered;
  holds.by_handle.for_each([&](const dbs_ty_lobj* handle, const hold_count& one) {
    if (one.end) ordered.emplace_back(one.end_ord, handle);
  });
  std::sort(ordered.begin(), ordered.end());
  std::vector<const dbs_ty_lobj*> all;
  std::unordered_map<long, std::vector<const dbs_ty_lobj*>> by_type;
  size_t keyed = 0;
  for (const auto& [ord, handle] : ordered) {
    const hold_count& one = *holds.by_handle.find(handle);
    const obj_id id = ost_oid_of(const_cast<dbs_ty_lobj*>(handle));
    if (one.keyed != ost_oid_has_number(id) ||
        (one.keyed && (one.keyed_num != id.num || one.keyed_type != (id.type & DBS_OID_TYPE_MASK))))
      return "an end keyed under an id it does not have";
    if (one.keyed) {
      ++keyed;
      auto [b, e] = ends.by_id.equal_range(id_key{one.keyed_type, one.keyed_num});
      bool found = false;
      for (auto it = b; it != e && !found; ++it) found = it->second == handle;
      if (!found) return "the table of ends by id";
    }
    if (!end_only(one)) continue;
    all.push_back(handle);
    by_type[one.type].push_back(handle);
  }
  if (keyed != ends.by_id.size()) return "the table of ends by id holds more than the ends";
  if (!ends_agree(ends.all, all)) return "the counted list of ends";
  for (const auto& [type, list] : ends.by_type) {
    auto walked = by_type.find(type);
    if (!ends_agree(list, walked == by_type.end() ? std::vector<const dbs_ty_lobj*>{} : walked->second))
      return "a counted list of ends of a type";
  }
  for (const auto& [type, handles] : by_type)
    if (!ends.by_type.count(type)) return "a type of ends without its counted list";
  return nullptr;
}

}  // namespace

const char* ost_hold_disagrees(const ost_ty_state* state) {
  if (const char* fault = g_held.count(state) ? g_held.at(state).ends.fault : nullptr) return fault;
  auto held = g_held.find(state);
  if (held == g_held.end()) {
    for (long i = 0; i < state->num_objects; ++i)
      if (!(state->object_array[i].flags & OST_OBJ_GONE) && state->object_array[i].handle)
        return "an entry's object not held";
    return nullptr;
  }
  if (const char* wrong = holds_disagree(state, held->second)) return wrong;
  return ends_disagree(held->second);
}
