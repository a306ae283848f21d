// The index of each state's object entries. Each entry gets an ordinal when
// it enters the index; ordinals grow with the position (entries are only
// appended, and a removal keeps the order of the rest), so the ordinals of
// the entries, in array order, form a sorted list in which an ordinal's
// place is the entry's position. The maps by key, id and handle give the
// ordinals of the entries with each value; the smallest is the first entry.
// A copy of each entry's key, id and handle (its shadow) tells what to take
// out of the maps when the entry leaves or changes. Each map is made on its
// first look-up (from the shadows) and kept from then on: a state filled by
// handle only never pays for the others.
//
// An entry of a long collection that leaves keeps its slot, marked gone
// (its shadow too), so that nothing moves; its ordinal leaves the maps.
// Compacting drops the gone slots and their ordinals alike, and the rest
// keep theirs. The counted lists (made on the first count or look-up by
// number) hold the ordinals of the entries there, of every type and of
// each type, and answer the n-th of them without a walk.
#include "client/ost/ost_obj_index.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "client/ost/ost_col_view.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_rank.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_col_near.h"
#include "store/dbs_obj.h"

namespace {

using ordinal = unsigned long;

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
  unsigned maps = 0;                // those made
  // Per position; a removal moves the nearer end (as the collection's does).
  std::deque<ordinal> ords;
  std::deque<shadow> shadows;
  ordinal next = 0;
  long gone = 0;  // slots marked gone
  std::unordered_multimap<long, ordinal> by_key;
  std::unordered_multimap<id_key, ordinal, id_hash> by_id;
  std::unordered_multimap<const dbs_ty_lobj*, ordinal> by_handle;
  ost_rank_list ranks;                                  // the entries there
  std::unordered_map<long, ost_rank_list> type_ranks;  // the same by type
};

std::unordered_map<const ost_ty_state*, obj_index> g_index;

using entries = ost_col_view<const ost_ty_obj_entry>;

entries entries_of(ost_ty_state* s) { return ost_col_view_of<const ost_ty_obj_entry>(s->object_col); }

template <class Map, class K>
void unlist(Map& map, const K& k, ordinal o) {
  auto [b, e] = map.equal_range(k);
  for (auto it = b; it != e; ++it)
    if (it->second == o) {
      map.erase(it);
      return;
    }
}

void note(obj_index& x, unsigned maps, const shadow& sh, ordinal o) {
  if (sh.gone) return;
  if (maps & k_keys) x.by_key.emplace(sh.key, o);
  if ((maps & k_ids) && ost_oid_has_number(sh.id)) x.by_id.emplace(key_of(sh.id), o);
  if (maps & k_handles) x.by_handle.emplace(sh.handle, o);
  if (maps & k_ranks) {
    x.ranks.push(o);
    x.type_ranks[type_of(sh)].push(o);
  }
}

void unnote(obj_index& x, const shadow& sh, ordinal o) {
  if (sh.gone) return;
  if (x.maps & k_keys) unlist(x.by_key, sh.key, o);
  if ((x.maps & k_ids) && ost_oid_has_number(sh.id)) unlist(x.by_id, key_of(sh.id), o);
  if (x.maps & k_handles) unlist(x.by_handle, sh.handle, o);
  if (x.maps & k_ranks) {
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
  for (size_t i = 0; i < x.ords.size(); ++i) note(x, missing, x.shadows[i], x.ords[i]);
  x.maps |= missing;
  return x;
}

void append(obj_index& x, const ost_ty_obj_entry& e) {
  const ordinal o = x.next++;
  x.ords.push_back(o);
  x.shadows.push_back(shadow_of(e));
  if (x.shadows.back().gone) ++x.gone;
  note(x, x.maps, x.shadows.back(), o);
}

void read_again(obj_index& x, ost_ty_state* s) {
  x = obj_index{};
  x.col = s->object_col;
  const entries es = entries_of(s);
  for (long i = 0; i < es.count; ++i) append(x, es.at[i]);
}

// Whether the index was kept for the state's collection as it now counts
// `count + extra` entries.
bool in_step(const obj_index& x, ost_ty_state* s, long extra) {
  return x.col && x.col == s->object_col && static_cast<long>(x.ords.size()) == entries_of(s).count + extra;
}

obj_index& index_of(ost_ty_state* s) {
  obj_index& x = g_index[s];
  if (!in_step(x, s, 0)) read_again(x, s);
  return x;
}

// The kept index of the state when it holds `extra` entries more than the
// collection now counts; null (and the index set to be read again) when it
// is out of step, or none was made.
obj_index* kept(ost_ty_state* s, long extra) {
  auto it = g_index.find(s);
  if (it == g_index.end()) return nullptr;
  if (in_step(it->second, s, extra)) return &it->second;
  it->second.col = nullptr;
  return nullptr;
}

// The same, when `position` names one of its entries.
obj_index* kept_at(ost_ty_state* s, long extra, long position) {
  obj_index* x = kept(s, extra);
  if (x && (position < 0 || position >= static_cast<long>(x->ords.size()))) {
    x->col = nullptr;
    return nullptr;
  }
  return x;
}

long position_of(const obj_index& x, ordinal o) {
  auto it = std::lower_bound(x.ords.begin(), x.ords.end(), o);
  return it != x.ords.end() && *it == o ? static_cast<long>(it - x.ords.begin()) : -1;
}

template <class Map, class K>
long first_of(const obj_index& x, const Map& map, const K& k) {
  auto [b, e] = map.equal_range(k);
  if (b == e) return -1;
  ordinal least = b->second;
  for (auto it = b; it != e; ++it) least = std::min(least, it->second);
  return position_of(x, least);
}

// The look-up through the index (its map `maps`); the entry found is
// checked against the probe, and an index that answers wrongly is read again
// and asked again.
template <class Lookup, class Matches>
long find(ost_ty_state* s, unsigned maps, Lookup lookup, Matches matches) {
  obj_index& x = index_of(s);
  long i = lookup(with_maps(x, maps));
  if (i < 0 || matches(entries_of(s).at[i])) return i;
  read_again(x, s);
  return lookup(with_maps(x, maps));
}

bool same_id(const obj_id& a, const obj_id& b) { return key_of(a) == key_of(b); }

// The walk the index stands for (gone slots match nothing).
template <class Matches>
long walk(const entries& es, Matches matches) {
  for (long i = 0; i < es.count; ++i)
    if (!(es.at[i].flags & OST_OBJ_GONE) && matches(es.at[i])) return i;
  return -1;
}

}  // namespace

long ost_obj_index_find_key(ost_ty_state* s, long key) {
  return find(
      s, k_keys, [&](const obj_index& x) { return first_of(x, x.by_key, key); },
      [&](const ost_ty_obj_entry& e) { return e.key == key; });
}

long ost_obj_index_find_id(ost_ty_state* s, const obj_id& id) {
  if (!ost_oid_has_number(id)) return -1;
  return find(
      s, k_ids, [&](const obj_index& x) { return first_of(x, x.by_id, key_of(id)); },
      [&](const ost_ty_obj_entry& e) { return same_id(e.id, id); });
}

long ost_obj_index_find_handle(ost_ty_state* s, const dbs_ty_lobj* handle) {
  return find(
      s, k_handles, [&](const obj_index& x) { return first_of(x, x.by_handle, handle); },
      [&](const ost_ty_obj_entry& e) { return e.handle == handle; });
}

long ost_obj_index_push(ost_ty_state* s, const ost_ty_obj_entry& entry) {
  if (long st = utl_col_room_for_one(s->object_col)) return st;
  if (long st = utl_col_push(s->object_col, &entry, nullptr)) return st;
  if (obj_index* x = kept(s, -1)) append(*x, entries_of(s).at[x->ords.size()]);
  return 0;
}

void ost_obj_index_removed(ost_ty_state* s, long position) {
  obj_index* x = kept_at(s, 1, position);
  if (!x) return;
  unnote(*x, x->shadows[position], x->ords[position]);
  if (x->shadows[position].gone) --x->gone;
  x->ords.erase(x->ords.begin() + position);
  x->shadows.erase(x->shadows.begin() + position);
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
  unnote(x, sh, x.ords[static_cast<size_t>(position)]);
  sh = shadow{0, obj_id{}, nullptr, true};
  ++x.gone;
  const_cast<ost_ty_obj_entry&>(es.at[position]) = ost_ty_obj_entry{0, obj_id{}, nullptr, OST_OBJ_GONE};
  if (x.gone * 2 > es.count) ost_obj_index_compact(s);
  return 0;
}

void ost_obj_index_compact(ost_ty_state* s) {
  if (const obj_index* x = kept(s, 0); x && x->gone == 0) return;
  const long count = entries_of(s).count;
  obj_index* x = kept(s, 0);  // while the lists and the entries are in step
  const long kept_count = ost_col_drop_gone<ost_ty_obj_entry>(s->object_col, OST_OBJ_GONE);
  if (x && kept_count != count) ost_col_index_drop_gone(x, kept_count);
}

long ost_obj_index_count(ost_ty_state* s, long type) {
  obj_index& x = with_maps(index_of(s), k_ranks);
  if (type == -1) return x.ranks.count();
  auto t = x.type_ranks.find(type);
  return t == x.type_ranks.end() ? 0 : t->second.count();
}

long ost_obj_index_nth(ost_ty_state* s, long type, long n) {
  obj_index& x = index_of(s);
  if (type == -1 && x.gone == 0) return n >= 0 && n < static_cast<long>(x.ords.size()) ? n : -1;
  with_maps(x, k_ranks);
  const ost_rank_list* list = &x.ranks;
  if (type != -1) {
    auto t = x.type_ranks.find(type);
    if (t == x.type_ranks.end()) return -1;
    list = &t->second;
  }
  ost_rank_list::key o = 0;
  return list->nth(n, &o) ? position_of(x, o) : -1;
}

void ost_obj_index_changed(ost_ty_state* s, long position) {
  obj_index* x = kept_at(s, 0, position);
  if (!x) return;
  shadow& sh = x->shadows[position];
  const shadow now = shadow_of(entries_of(s).at[position]);
  // A changed type would put an ordinal out of order in a counted list:
  // they are made again when next asked.
  if ((x->maps & k_ranks) && (type_of(now) != type_of(sh) || now.gone != sh.gone)) {
    x->maps &= ~k_ranks;
    x->ranks.clear();
    x->type_ranks.clear();
  }
  unnote(*x, sh, x->ords[position]);
  if (sh.gone) --x->gone;
  sh = now;
  if (sh.gone) ++x->gone;
  note(*x, x->maps, sh, x->ords[position]);
}

void ost_obj_index_renumber(ost_ty_state* s, const dbs_ty_lobj* handle) {
  obj_index& x = with_maps(index_of(s), k_handles);
  std::vector<long> at;
  auto [b, e] = x.by_handle.equal_range(handle);
  for (auto it = b; it != e; ++it) at.push_back(position_of(x, it->second));
  const obj_id id = ost_oid_of(const_cast<dbs_ty_lobj*>(handle));
  const entries es = entries_of(s);
  for (long i : at) {
    if (i < 0 || i >= es.count || es.at[i].handle != handle) continue;
    const_cast<ost_ty_obj_entry&>(es.at[i]).id = id;
    ost_obj_index_changed(s, i);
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
  if (it != g_index.end()) it->second.col = nullptr;
}

void ost_obj_index_forget(ost_ty_state* s) { g_index.erase(s); }

bool ost_obj_index_agrees(ost_ty_state* s) {
  obj_index* x = kept(s, 0);
  if (!x) return false;
  with_maps(*x, k_keys | k_ids | k_handles);
  const entries es = entries_of(s);
  long there = 0;
  for (long i = 0; i < es.count; ++i) {
    const ost_ty_obj_entry& e = es.at[i];
    const shadow& sh = x->shadows[i];
    if (sh.gone != ((e.flags & OST_OBJ_GONE) != 0)) return false;
    if (sh.gone) continue;
    ++there;
    if (sh.key != e.key || !same_id(sh.id, e.id) || sh.id.num != e.id.num || sh.handle != e.handle) return false;
    if (first_of(*x, x->by_key, e.key) != walk(es, [&](const ost_ty_obj_entry& o) { return o.key == e.key; }))
      return false;
    if (first_of(*x, x->by_handle, e.handle) != walk(es, [&](const ost_ty_obj_entry& o) { return o.handle == e.handle; }))
      return false;
    if (ost_oid_has_number(e.id) &&
        first_of(*x, x->by_id, key_of(e.id)) != walk(es, [&](const ost_ty_obj_entry& o) { return same_id(o.id, e.id); }))
      return false;
  }
  return there + x->gone == es.count && x->by_key.size() == static_cast<size_t>(there) &&
         x->by_handle.size() == static_cast<size_t>(there);
}
