// The index of each state's object entries. The maps by key, id and handle
// (open-addressed tables, so that a look-up touches a slot or two and an
// entry needs no allocation of its own) hold each entry's value with its
// position; of the entries with a value, the one at the least position is
// the first, and it is read at once, with no search for where it lies. A
// copy of each entry's key, id and handle (its shadow) tells what to take
// out of the maps when the entry leaves or changes. The map by handle is
// kept from the index's start (nearly every call on an object of a state
// looks its handle up), so that its cost falls on each entry as it comes,
// and so are the map by id and the counted lists (a first look-up that made
// them would cost that one call the whole state); the map by key is made
// on its first look-up (from the shadows) and kept from then on: a state
// never asked by key never pays for it.
//
// An entry of a long collection that leaves keeps its slot, marked gone
// (its shadow too), so that nothing moves; it leaves the maps. Compacting
// drops the gone slots and moves the rest up: the maps' positions are
// written again in place (a pass over each table; no entry changes its
// table slot, which its value's hash chose). The counted lists hold the
// positions of the entries there, of every type and of each type, and
// answer the n-th of them without a walk.
#include "client/ost/ost_obj_index.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/ost/ost_col_view.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_rank.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_col_near.h"
#include "core/utl/utl_flat_map.h"
#include "store/dbs_obj.h"

namespace {

using place = std::uint64_t;  // a position, as the maps and counted lists keep it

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

// One entry under its value in a map: the value and the entry's position
// plus one (so that no entry is all zero bytes, the map's empty slot).
template <class V>
struct tagged {
  V value{};
  place tag = 0;
  bool operator==(const tagged& o) const { return value == o.value && tag == o.tag; }
};

// The hash of a tagged entry is its value's alone, so that the entries of a
// value lie on the probe run of the value's hash.
template <class V, class H>
struct tagged_hash {
  size_t operator()(const tagged<V>& t) const { return H{}(t.value); }
};

struct key_hash {
  size_t operator()(long key) const { return static_cast<size_t>(key); }
};

template <class V, class H>
using value_map = utl_flat_map<tagged<V>, utl_flat_none, tagged_hash<V, H>>;
using key_map = value_map<long, key_hash>;
using id_map = value_map<id_key, id_hash>;
using handle_map = value_map<const dbs_ty_lobj*, utl_flat_ptr_hash>;

template <class Map, class V>
void list(Map& map, const V& v, place o) {
  map.get({v, o + 1});
}

template <class Map, class V>
void unlist(Map& map, const V& v, place o) {
  map.erase({v, o + 1});
}

struct shadow {
  long key;
  obj_id id;
  const dbs_ty_lobj* handle;
  bool gone;
};

shadow shadow_of(const ost_ty_obj_entry& e) { return {e.key, e.id, e.handle, (e.flags & OST_OBJ_GONE) != 0}; }

long type_of(const shadow& sh) { return sh.id.type & DBS_OID_TYPE_MASK; }

// A collection this long or shorter moves its entries on a removal.
constexpr long k_short = 64;

// The maps of an index.
constexpr unsigned k_keys = 1;
constexpr unsigned k_ids = 2;
constexpr unsigned k_handles = 4;
constexpr unsigned k_ranks = 8;

struct obj_index {
  const utl_ty_col* col = nullptr;  // null: to be read again
  bool renew = false;               // told to read its collection again
  const char* fault = nullptr;      // what put it out of step, for good
  unsigned maps = 0;                // those made
  std::vector<shadow> shadows;  // by position
  long gone = 0;                // slots marked gone
  key_map by_key;
  id_map by_id;
  handle_map by_handle;
  ost_rank_list ranks;                                  // the entries there
  std::unordered_map<long, ost_rank_list> type_ranks;  // the same by type
};

std::unordered_map<const ost_ty_state*, obj_index> g_index;

using entries = ost_col_view<const ost_ty_obj_entry>;

entries entries_of(ost_ty_state* s) { return ost_col_view_of<const ost_ty_obj_entry>(s->object_col); }

// The index is out of step with its entries: every later call on the
// state is refused (the first fault is kept).
void fail(obj_index& x, const char* what) {
  if (!x.fault) x.fault = what;
}

// The entry at position o enters the maps `maps` (the counted lists at its
// place: appended, or put among them).
void note(obj_index& x, unsigned maps, const shadow& sh, place o) {
  if (sh.gone) return;
  if (maps & k_keys) list(x.by_key, sh.key, o);
  if ((maps & k_ids) && ost_oid_has_number(sh.id)) list(x.by_id, key_of(sh.id), o);
  if (maps & k_handles) list(x.by_handle, sh.handle, o);
  if (maps & k_ranks) {
    if (!x.ranks.insert(o)) fail(x, "a counted list refused a position");
    if (!x.type_ranks[type_of(sh)].insert(o)) fail(x, "a counted list of a type refused a position");
  }
}

void unnote(obj_index& x, unsigned maps, const shadow& sh, place o) {
  if (sh.gone) return;
  if (maps & k_keys) unlist(x.by_key, sh.key, o);
  if ((maps & k_ids) && ost_oid_has_number(sh.id)) unlist(x.by_id, key_of(sh.id), o);
  if (maps & k_handles) unlist(x.by_handle, sh.handle, o);
  if (maps & k_ranks) {
    x.ranks.drop(o);
    auto t = x.type_ranks.find(type_of(sh));
    if (t != x.type_ranks.end()) {
      t->second.drop(o);
      if (t->second.empty()) x.type_ranks.erase(t);
    }
  }
}

// Makes the maps asked for that are not made yet.
obj_index& with_maps(obj_index& x, unsigned maps) {
  const unsigned missing = maps & ~x.maps;
  if (!missing) return x;
  if (missing & k_keys) x.by_key.reserve(x.shadows.size());
  if (missing & k_ids) x.by_id.reserve(x.shadows.size());
  if (missing & k_handles) x.by_handle.reserve(x.shadows.size());
  for (size_t i = 0; i < x.shadows.size(); ++i) note(x, missing, x.shadows[i], i);
  x.maps |= missing;
  return x;
}

template <class Map, class F>
void move_in(Map& map, F moved) {
  map.rewrite([&](auto& t, utl_flat_none&) { t.tag = static_cast<place>(moved(static_cast<long>(t.tag - 1))) + 1; });
}

// The entries moved: the one at position p is at moved(p) now (moved keeps
// their order; an entry gone is in no map or list).
template <class F>
void move_positions(obj_index& x, F moved) {
  if (x.maps & k_keys) move_in(x.by_key, moved);
  if (x.maps & k_ids) move_in(x.by_id, moved);
  if (x.maps & k_handles) move_in(x.by_handle, moved);
  if (!(x.maps & k_ranks)) return;
  auto rekey = [&](place o) { return static_cast<place>(moved(static_cast<long>(o))); };
  if (!x.ranks.rekey(rekey)) fail(x, "a move of the counted list lost its order");
  for (auto& [type, list] : x.type_ranks)
    if (!list.rekey(rekey)) fail(x, "a move of a counted list of a type lost its order");
}

void append(obj_index& x, const ost_ty_obj_entry& e) {
  const place o = x.shadows.size();
  x.shadows.push_back(shadow_of(e));
  if (x.shadows.back().gone) ++x.gone;
  note(x, x.maps, x.shadows.back(), o);
}

// Made whole aside and then put in place, so that a read cut short by the
// end of memory leaves the index as it was (to be read again).
void read_again(obj_index& x, ost_ty_state* s) {
  obj_index fresh;
  fresh.fault = x.fault;
  fresh.col = s->object_col;
  // Kept from the start, so that no call pays for the state's whole
  // collection: the map by handle, the map by id (a delete at once, a find
  // by id after another state's commit) and the counted lists (the first
  // read by index).
  fresh.maps = k_handles | k_ids | k_ranks;
  const entries es = entries_of(s);
  fresh.shadows.reserve(static_cast<size_t>(es.count));
  fresh.by_handle.reserve(static_cast<size_t>(es.count));
  fresh.by_id.reserve(static_cast<size_t>(es.count));
  for (long i = 0; i < es.count; ++i) append(fresh, es.at[i]);
  x = std::move(fresh);
}

// The index is derived from the entries: a change of it cut short by the
// end of memory leaves it to be read again from them at the next look-up
// (never a fault), the entries as the caller changed them.
template <class F>
void or_read_again(ost_ty_state* s, F change) {
  try {
    change();
  } catch (const std::bad_alloc&) {
    auto it = g_index.find(s);
    if (it == g_index.end()) return;
    it->second.col = nullptr;
    it->second.renew = true;
  }
}

// Whether the index was kept for the state's collection as it now counts
// `count + extra` entries.
bool in_step(const obj_index& x, ost_ty_state* s, long extra) {
  return x.col && x.col == s->object_col && static_cast<long>(x.shadows.size()) == entries_of(s).count + extra;
}

// An index made, told to read its collection again, or out of step with
// it without being told (a fault: the collection changed behind its back).
void settle(obj_index& x, ost_ty_state* s, long extra) {
  if (in_step(x, s, extra)) return;
  if (x.col && !x.renew) fail(x, "its collection changed without a word");
  read_again(x, s);
}

obj_index& index_of(ost_ty_state* s) {
  auto it = g_index.find(s);
  if (it == g_index.end()) {
    obj_index& x = g_index[s];
    x.renew = true;  // a first read cut short is read again
    read_again(x, s);
    return x;
  }
  settle(it->second, s, 0);
  return it->second;
}

// The kept index of the state when it holds `extra` entries more than the
// collection now counts; null when none was made or it is to be read again
// (from the collection as it will be). One out of step without being told
// is a fault.
obj_index* kept(ost_ty_state* s, long extra) {
  auto it = g_index.find(s);
  if (it == g_index.end()) return nullptr;
  obj_index& x = it->second;
  if (in_step(x, s, extra)) return &x;
  if (x.col && !x.renew) fail(x, "its collection changed without a word");
  x.col = nullptr;
  x.renew = true;
  return nullptr;
}

// The same, when `position` names one of its entries.
obj_index* kept_at(ost_ty_state* s, long extra, long position) {
  obj_index* x = kept(s, extra);
  if (x && (position < 0 || position >= static_cast<long>(x->shadows.size()))) {
    fail(*x, "a change named a position past its entries");
    return nullptr;
  }
  return x;
}

// The least position of the map's entries with the value, or -1.
template <class V, class H>
long first_of(const value_map<V, H>& map, const V& v) {
  long best = -1;
  map.probe(H{}(v), [&](const tagged<V>& t, utl_flat_none) {
    if (!(t.value == v)) return;
    const long i = static_cast<long>(t.tag - 1);
    if (best < 0 || i < best) best = i;
  });
  return best;
}

bool same_id(const obj_id& a, const obj_id& b) { return key_of(a) == key_of(b); }

// The walk the index stands for (gone slots match nothing).
template <class Matches>
long walk(const entries& es, Matches matches) {
  for (long i = 0; i < es.count; ++i)
    if (!(es.at[i].flags & OST_OBJ_GONE) && matches(es.at[i])) return i;
  return -1;
}

// The look-up through the index (its map `maps`); the entry found is
// checked against the probe. An index that answers an entry that does not
// match is out of step: a fault (every later call on the state refused),
// and this one answers what the walk finds. Its shadow is fetched while the
// entry is read: a removal takes the entry found next.
template <class Lookup, class Matches>
long find(ost_ty_state* s, unsigned maps, Lookup lookup, Matches matches) {
  obj_index& x = index_of(s);
  const long i = lookup(with_maps(x, maps));
  const entries es = entries_of(s);
  if (i >= 0 && i < es.count) __builtin_prefetch(&x.shadows[static_cast<size_t>(i)]);
  if (i < 0 || (i < es.count && matches(es.at[i]))) return i;
  fail(x, "a look-up answered an entry that does not match");
  return walk(es, matches);
}

}  // namespace

long ost_obj_index_find_key(ost_ty_state* s, long key) {
  return find(
      s, k_keys, [&](const obj_index& x) { return first_of(x.by_key, key); },
      [&](const ost_ty_obj_entry& e) { return e.key == key; });
}

long ost_obj_index_find_id(ost_ty_state* s, const obj_id& id) {
  if (!ost_oid_has_number(id)) return -1;
  return find(
      s, k_ids, [&](const obj_index& x) { return first_of(x.by_id, key_of(id)); },
      [&](const ost_ty_obj_entry& e) { return same_id(e.id, id); });
}

long ost_obj_index_find_handle(ost_ty_state* s, const dbs_ty_lobj* handle) {
  return find(
      s, k_handles, [&](const obj_index& x) { return first_of<const dbs_ty_lobj*>(x.by_handle, handle); },
      [&](const ost_ty_obj_entry& e) { return e.handle == handle; });
}

long ost_obj_index_push(ost_ty_state* s, const ost_ty_obj_entry& entry) {
  if (long st = utl_col_room_for_one(s->object_col)) return st;
  if (long st = utl_col_push(s->object_col, &entry, nullptr)) return st;
  or_read_again(s, [&] {
    if (obj_index* x = kept(s, -1)) append(*x, entries_of(s).at[x->shadows.size()]);
  });
  return 0;
}

void ost_obj_index_pop(ost_ty_state* s) {
  const long last = entries_of(s).count - 1;
  if (last < 0 || utl_col_remove_near(s->object_col, last)) return;
  ost_obj_index_removed(s, last);
}

void ost_obj_index_removed(ost_ty_state* s, long position) {
  or_read_again(s, [&] {
    obj_index* x = kept_at(s, 1, position);
    if (!x) return;
    unnote(*x, x->maps, x->shadows[static_cast<size_t>(position)], static_cast<place>(position));
    if (x->shadows[static_cast<size_t>(position)].gone) --x->gone;
    x->shadows.erase(x->shadows.begin() + position);
    move_positions(*x, [position](long p) { return p > position ? p - 1 : p; });
  });
}

long ost_obj_index_take(ost_ty_state* s, long position) {
  const entries es = entries_of(s);
  if (position < 0 || position >= es.count) return 0;
  if (es.count <= k_short) {
    if (long st = utl_col_remove_near(s->object_col, position)) return st;
    ost_obj_index_removed(s, position);
    ost_obj_index_compact(s);  // the gone slots a longer collection left
    return 0;
  }
  obj_index& x = index_of(s);
  shadow& sh = x.shadows[static_cast<size_t>(position)];
  if (sh.gone) return 0;
  const_cast<ost_ty_obj_entry&>(es.at[position]) = ost_ty_obj_entry{0, obj_id{}, nullptr, OST_OBJ_GONE};
  or_read_again(s, [&] {
    unnote(x, x.maps, sh, static_cast<place>(position));
    sh = shadow{0, obj_id{}, nullptr, true};
    ++x.gone;
  });
  if (const obj_index* now = kept(s, 0); now && now->gone * 2 > es.count) ost_obj_index_compact(s);
  return 0;
}

void ost_obj_index_compact(ost_ty_state* s) {
  if (const obj_index* x = kept(s, 0); x && x->gone == 0) return;
  const long count = entries_of(s).count;
  obj_index* x = kept(s, 0);  // while the lists and the entries are in step
  const long kept_count = ost_col_drop_gone<ost_ty_obj_entry>(s->object_col, OST_OBJ_GONE);
  if (!x || kept_count == count) return;
  or_read_again(s, [&] {
    std::vector<long> moved;
    ost_col_index_drop_gone(x, kept_count, &moved);
    move_positions(*x, [&](long p) { return moved[static_cast<size_t>(p)]; });
  });
}

long ost_obj_index_count(ost_ty_state* s, long type) {
  obj_index& x = with_maps(index_of(s), k_ranks);
  if (type == -1) return x.ranks.count();
  auto t = x.type_ranks.find(type);
  return t == x.type_ranks.end() ? 0 : t->second.count();
}

long ost_obj_index_nth(ost_ty_state* s, long type, long n) {
  obj_index& x = index_of(s);
  if (type == -1 && x.gone == 0) return n >= 0 && n < static_cast<long>(x.shadows.size()) ? n : -1;
  with_maps(x, k_ranks);
  const ost_rank_list* list = &x.ranks;
  if (type != -1) {
    auto t = x.type_ranks.find(type);
    if (t == x.type_ranks.end()) return -1;
    list = &t->second;
  }
  ost_rank_list::key o = 0;
  return list->nth(n, &o) ? static_cast<long>(o) : -1;
}

namespace {

void changed_at(ost_ty_state* s, long position) {
  obj_index* x = kept_at(s, 0, position);
  if (!x) return;
  shadow& sh = x->shadows[static_cast<size_t>(position)];
  const shadow now = shadow_of(entries_of(s).at[position]);
  // The entry keeps its place in the counted lists unless it changes its
  // type or leaves (a new key, id or handle moves nothing there).
  unsigned maps = x->maps;
  if (type_of(now) == type_of(sh) && now.gone == sh.gone) maps &= ~k_ranks;
  const place o = static_cast<place>(position);
  unnote(*x, maps, sh, o);
  if (sh.gone) --x->gone;
  sh = now;
  if (sh.gone) ++x->gone;
  note(*x, maps, sh, o);
}

void renumbered(ost_ty_state* s, const dbs_ty_lobj* handle) {
  obj_index& x = with_maps(index_of(s), k_handles);
  std::vector<long> at;
  x.by_handle.probe(utl_flat_ptr_hash{}(handle), [&](const tagged<const dbs_ty_lobj*>& t, utl_flat_none) {
    if (t.value == handle) at.push_back(static_cast<long>(t.tag - 1));
  });
  const obj_id id = ost_oid_of(const_cast<dbs_ty_lobj*>(handle));
  const entries es = entries_of(s);
  for (long i : at) {
    if (i < 0 || i >= es.count || es.at[i].handle != handle) continue;
    const_cast<ost_ty_obj_entry&>(es.at[i]).id = id;
    changed_at(s, i);
  }
}

}  // namespace

void ost_obj_index_changed(ost_ty_state* s, long position) {
  or_read_again(s, [&] { changed_at(s, position); });
}

// The entries take the id whatever the index can do: by a walk when it
// cannot be read for want of memory.
void ost_obj_index_renumber(ost_ty_state* s, const dbs_ty_lobj* handle) {
  try {
    renumbered(s, handle);
  } catch (const std::bad_alloc&) {
    const obj_id id = ost_oid_of(const_cast<dbs_ty_lobj*>(handle));
    const entries es = entries_of(s);
    for (long i = 0; i < es.count; ++i)
      if (es.at[i].handle == handle) const_cast<ost_ty_obj_entry&>(es.at[i]).id = id;
    ost_obj_index_replaced(s);
  }
}

void ost_obj_index_changed_entry(ost_ty_state* s, const ost_ty_obj_entry* entry) {
  const entries es = entries_of(s);
  const auto first = reinterpret_cast<std::uintptr_t>(es.at);
  const auto at = reinterpret_cast<std::uintptr_t>(entry);
  if (es.at && at >= first && at < first + es.count * sizeof(ost_ty_obj_entry))
    ost_obj_index_changed(s, static_cast<long>((at - first) / sizeof(ost_ty_obj_entry)));
  else
    ost_obj_index_replaced(s);
}

void ost_obj_index_replaced(ost_ty_state* s) {
  auto it = g_index.find(s);
  if (it == g_index.end()) return;
  it->second.col = nullptr;
  it->second.renew = true;
}

long ost_obj_index_fault(ost_ty_state* s) {
  auto it = g_index.find(s);
  if (it == g_index.end() || !it->second.fault) return 0;
  return ost_alrt("ost_obj_index", OST_INDEX_FAULT, reinterpret_cast<long>(s), it->second.fault);
}

void ost_obj_index_forget(ost_ty_state* s) { g_index.erase(s); }

namespace {

// Whether the counted list answers, number by number, the positions given.
bool list_agrees(const ost_rank_list& list, const std::vector<place>& positions) {
  if (list.count() != static_cast<long>(positions.size())) return false;
  for (size_t n = 0; n < positions.size(); ++n) {
    ost_rank_list::key o = 0;
    if (!list.nth(static_cast<long>(n), &o) || o != positions[n]) return false;
  }
  ost_rank_list::key o = 0;
  return !list.nth(static_cast<long>(positions.size()), &o);
}

// Whether the counted lists (when made) answer the entries there, of every
// type and of each, in the order of the array.
bool ranks_agree(const obj_index& x, const entries& es) {
  if (!(x.maps & k_ranks)) return x.ranks.empty() && x.type_ranks.empty();
  std::vector<place> all;
  std::unordered_map<long, std::vector<place>> by_type;
  for (long i = 0; i < es.count; ++i) {
    if (es.at[i].flags & OST_OBJ_GONE) continue;
    all.push_back(static_cast<place>(i));
    by_type[es.at[i].id.type & DBS_OID_TYPE_MASK].push_back(static_cast<place>(i));
  }
  if (!list_agrees(x.ranks, all)) return false;
  for (const auto& [type, list] : x.type_ranks)
    if (!list.empty() && !by_type.count(type)) return false;
  for (const auto& [type, positions] : by_type) {
    auto t = x.type_ranks.find(type);
    if (t == x.type_ranks.end() || !list_agrees(t->second, positions)) return false;
  }
  return true;
}

}  // namespace

bool ost_obj_index_agrees(ost_ty_state* s) {
  auto it = g_index.find(s);
  if (it == g_index.end()) return true;  // nothing kept beside the entries
  obj_index* x = &it->second;
  if (x->fault || !in_step(*x, s, 0)) return x->renew && !x->fault && !x->col;
  with_maps(*x, k_keys | k_ids | k_handles);
  const entries es = entries_of(s);
  long there = 0, numbered = 0;
  for (long i = 0; i < es.count; ++i) {
    const ost_ty_obj_entry& e = es.at[i];
    const shadow& sh = x->shadows[static_cast<size_t>(i)];
    if (sh.gone != ((e.flags & OST_OBJ_GONE) != 0)) return false;
    if (sh.gone) continue;
    ++there;
    if (ost_oid_has_number(e.id)) ++numbered;
    if (sh.key != e.key || !same_id(sh.id, e.id) || sh.id.num != e.id.num || sh.handle != e.handle) return false;
    if (first_of(x->by_key, e.key) != walk(es, [&](const ost_ty_obj_entry& o) { return o.key == e.key; }))
      return false;
    if (first_of<const dbs_ty_lobj*>(x->by_handle, e.handle) != walk(es, [&](const ost_ty_obj_entry& o) { return o.handle == e.handle; }))
      return false;
    if (ost_oid_has_number(e.id) &&
        first_of(x->by_id, key_of(e.id)) != walk(es, [&](const ost_ty_obj_entry& o) { return same_id(o.id, e.id); }))
      return false;
  }
  return there + x->gone == es.count && x->by_key.size() == static_cast<size_t>(there) &&
         x->by_handle.size() == static_cast<size_t>(there) && x->by_id.size() == static_cast<size_t>(numbered) &&
         ranks_agree(*x, es);
}
