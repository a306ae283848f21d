// The index of each state's relation entries. The maps (open-addressed
// tables, so that a look-up touches a slot or two however many entries a
// state holds) give the positions of the entries under each key's hash, so
// that a candidate is read at once, with no search for where it lies; of
// those the check accepts, the one at the least position is the first
// entry. The hashes each entry was put under (its shadow) tell what to take
// out when it leaves. An entry put in before others, or taken out before
// them, moves them, as the collection does: the maps' positions are written
// again in place (a pass over each table; no entry changes its table slot,
// which its key's hash chose).
//
// The ends named by handle have a list each (by_end): the positions of the
// entries naming that end, each once, the shadow keeping its place in the
// list, so that an end named by many relations costs each relate, cancel or
// free what an end named once costs. g_named gives, for each handle, the
// states whose lists have it.
//
// An end is keyed by its id when that has a number (so that another handle
// of the object, or its id, finds it), else by its handle. An object given
// an id, or having it taken back, is keyed again in the entries naming it
// of the states g_named gives (ost_rel_index_numbered), and in no other.
//
// An entry of a long collection that leaves (a cancel) keeps its slot,
// marked gone, and its shadow, keyed under nothing, so that nothing moves;
// compacting drops the gone slots and moves the rest up, the maps'
// positions with them, once the gone slots outnumber the others.
#include "client/ost/ost_rel_index.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "client/ost/ost_col_view.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_rel.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_col_near.h"
#include "core/utl/utl_flat_map.h"
#include "schema/typ_rel.h"
#include "schema/typ_sch.h"
#include "store/dbs_obj.h"

namespace {

using place = std::uint64_t;  // a position, as the maps keep it

// Two sides are the same object when both ids hold a number and agree, or
// else when they are the same handle: new objects have no number yet, and
// two of them of one type are different objects.
bool same_side(dbs_ty_lobj* h1, const obj_id& id1, dbs_ty_lobj* h2, const obj_id& id2) {
  if (ost_oid_has_number(id1) && ost_oid_has_number(id2)) return ost_oid_same(id1, id2);
  return h1 && h1 == h2;
}

bool same_pair(const ost_ty_rel_entry& p, const ost_ty_rel_entry& e) {
  return p.rel == e.rel && same_side(p.from_handle, ost_rel_from_id(p), e.from_handle, ost_rel_from_id(e)) &&
         same_side(p.to_handle, ost_rel_to_id(p), e.to_handle, ost_rel_to_id(e));
}

// The side of an entry whose row holds the relation's key (the column that
// names the other side) and that other side, with the relation's record;
// false for a relation through a link table, or one the schema does not
// know.
struct key_side {
  const typ_sch_rrec* rel = nullptr;
  dbs_ty_lobj* handle = nullptr;
  obj_id id{};
  dbs_ty_lobj* other_handle = nullptr;
  obj_id other_id{};
};

bool key_side_of(const ost_ty_rel_entry& e, key_side* out) {
  const obj_id from = ost_rel_from_id(e);
  long is_mtm = 0, holds_key = 0;
  typ_sch_rrec* rel = nullptr;
  if (typ_sch_get_rel_info(nullptr, from.type & DBS_OID_TYPE_MASK, nullptr, e.rel, nullptr, nullptr, &is_mtm,
                           nullptr, &holds_key, &rel) != 0 ||
      !rel || is_mtm)
    return false;
  if (holds_key) *out = {rel, e.from_handle, from, e.to_handle, ost_rel_to_id(e)};
  else *out = {rel, e.to_handle, ost_rel_to_id(e), e.from_handle, from};
  return true;
}

// p is a pending relate that moves the key of the unrelate whose key side
// is `mine` to another object.
bool moves(const ost_ty_rel_entry& p, const key_side& mine) {
  key_side theirs;
  if (!(p.flags & OST_REL_RELATE) || !key_side_of(p, &theirs) || theirs.rel != mine.rel) return false;
  return same_side(theirs.handle, theirs.id, mine.handle, mine.id) &&
         !same_side(theirs.other_handle, theirs.other_id, mine.other_handle, mine.other_id);
}

// One key of an end: its handle (type -1) or its id's type and number.
struct end_key {
  long type;
  long value;
  bool operator==(const end_key& o) const { return type == o.type && value == o.value; }
};

// The key of an end: its id when that has a number (whatever handle names
// it), else its handle; false for an end that names no object (a new
// object's end without a handle matches nothing).
bool key_of(dbs_ty_lobj* handle, const obj_id& id, end_key* out) {
  if (ost_oid_has_number(id)) {
    *out = {id.type & DBS_OID_TYPE_MASK, id.num};
    return true;
  }
  if (!handle) return false;
  *out = {-1, static_cast<long>(reinterpret_cast<std::uintptr_t>(handle))};
  return true;
}

// A key of the maps: the relation (its id, or the record of a key-side
// relation) and one or two end keys.
struct map_key {
  long rel;
  end_key a;
  end_key b;
};

std::uint64_t hash_of(const map_key& k) {
  std::uint64_t h = static_cast<std::uint64_t>(k.rel) * 0x9E3779B97F4A7C15ull;
  for (long v : {k.a.type, k.a.value, k.b.type, k.b.value}) h = (h ^ static_cast<std::uint64_t>(v)) * 0x100000001B3ull;
  return h ^ (h >> 29);
}

// One entry under one key: the key's hash and the entry's position plus one
// (so that no entry is all zero bytes, the map's empty slot). The maps keep
// these alone; a candidate is checked against the entry itself.
struct keyed {
  std::uint64_t hash = 0;
  place at = 0;
  bool operator==(const keyed& o) const { return hash == o.hash && at == o.at; }
};

struct keyed_hash {
  size_t operator()(const keyed& k) const { return static_cast<size_t>(k.hash); }
};

using key_map = utl_flat_map<keyed, utl_flat_none, keyed_hash>;

// The keys one entry was put under (their hashes): its pair, and for a
// relate its key side (when the relation has one); and the ends it names
// by handle, with its place in each end's list.
struct shadow {
  std::uint64_t pair = 0;
  std::uint64_t mover = 0;
  const dbs_ty_lobj* from_end = nullptr;
  const dbs_ty_lobj* to_end = nullptr;  // null when it is from_end as well
  std::uint32_t from_slot = 0;
  std::uint32_t to_slot = 0;
  bool has_pair = false;
  bool has_mover = false;
  bool gone = false;  // a slot whose entry left
};

// A collection this long or shorter moves its entries on a removal.
constexpr long k_short = 64;

// The positions of the entries naming one end by handle, each once, in no
// order: a list of its own per end, so that an end many relations name
// costs each of them what one costs.
using end_list = std::vector<place>;

struct rel_index {
  const utl_ty_col* col = nullptr;  // null: to be read again
  std::vector<shadow> shadows;  // by position
  key_map by_pair;
  key_map by_mover;
  std::unordered_map<const dbs_ty_lobj*, end_list> by_end;
  long gone = 0;             // slots marked gone
};

std::unordered_map<const ost_ty_state*, rel_index> g_index;
// The states whose relation entries name each handle by handle (those
// whose by_end has it): a numbering of the object re-keys their entries
// naming it, and no other state's.
std::unordered_map<const dbs_ty_lobj*, std::vector<ost_ty_state*>> g_named;

using entries = ost_col_view<const ost_ty_rel_entry>;

entries entries_of(ost_ty_state* s) { return ost_col_view_of<const ost_ty_rel_entry>(s->rel_col); }

long rel_word(const typ_sch_rrec* rel) { return static_cast<long>(reinterpret_cast<std::uintptr_t>(rel)); }

// The keys of the entry by its ends' ids (or handles when they have none).
void key_shadow(const ost_ty_rel_entry& e, shadow* sh) {
  dbs_ty_lobj* fh = (e.flags & OST_REL_FROM_HNDL) ? e.from_handle : nullptr;
  dbs_ty_lobj* th = (e.flags & OST_REL_TO_HNDL) ? e.to_handle : nullptr;
  const obj_id from = ost_rel_from_id(e), to = ost_rel_to_id(e);
  end_key fk{}, tk{};
  sh->has_pair = key_of(fh, from, &fk) && key_of(th, to, &tk);
  sh->pair = sh->has_pair ? hash_of({e.rel, fk, tk}) : 0;
  key_side side;
  end_key kk{};
  sh->has_mover = (e.flags & OST_REL_RELATE) && key_side_of(e, &side) && key_of(side.handle, side.id, &kk);
  sh->mover = sh->has_mover ? hash_of({rel_word(side.rel), kk, end_key{0, 0}}) : 0;
}

shadow shadow_of(const ost_ty_rel_entry& e) {
  shadow sh;
  if (e.flags & OST_REL_GONE) {
    sh.gone = true;
    return sh;
  }
  sh.from_end = (e.flags & OST_REL_FROM_HNDL) ? e.from_handle : nullptr;
  sh.to_end = (e.flags & OST_REL_TO_HNDL) ? e.to_handle : nullptr;
  if (sh.to_end == sh.from_end) sh.to_end = nullptr;
  key_shadow(e, &sh);
  return sh;
}

// The state's entry at `o` names the end: its list holds o, *slot its place.
void end_enter(rel_index& x, ost_ty_state* s, const dbs_ty_lobj* end, place o, std::uint32_t* slot) {
  end_list& list = x.by_end[end];
  if (list.empty()) g_named[end].push_back(s);
  *slot = static_cast<std::uint32_t>(list.size());
  list.push_back(o);
}

// The shadow's slot in the list of `end` (its from or its to side).
std::uint32_t* slot_for(shadow& sh, const dbs_ty_lobj* end) { return sh.from_end == end ? &sh.from_slot : &sh.to_slot; }

void named_leave(const dbs_ty_lobj* end, const ost_ty_state* s) {
  auto it = g_named.find(end);
  if (it == g_named.end()) return;
  std::erase(it->second, s);
  if (it->second.empty()) g_named.erase(it);
}

// The entry leaves the end's list: the last of the list takes its place.
void end_leave(rel_index& x, ost_ty_state* s, const dbs_ty_lobj* end, std::uint32_t slot) {
  auto it = x.by_end.find(end);
  if (it == x.by_end.end() || slot >= it->second.size()) return;
  end_list& list = it->second;
  const place last = list.back();
  list.pop_back();
  if (slot < list.size()) {
    list[slot] = last;
    *slot_for(x.shadows[static_cast<size_t>(last)], end) = slot;
  }
  if (list.empty()) {
    x.by_end.erase(it);
    named_leave(end, s);
  }
}

void note_keys(rel_index& x, const shadow& sh, place o) {
  if (sh.has_pair) x.by_pair.get({sh.pair, o + 1});
  if (sh.has_mover) x.by_mover.get({sh.mover, o + 1});
}

void unnote_keys(rel_index& x, const shadow& sh, place o) {
  if (sh.has_pair) x.by_pair.erase({sh.pair, o + 1});
  if (sh.has_mover) x.by_mover.erase({sh.mover, o + 1});
}

// The shadow at o enters the maps and lists.
void note(rel_index& x, ost_ty_state* s, place o) {
  shadow& sh = x.shadows[static_cast<size_t>(o)];
  note_keys(x, sh, o);
  if (sh.from_end) end_enter(x, s, sh.from_end, o, &sh.from_slot);
  if (sh.to_end) end_enter(x, s, sh.to_end, o, &sh.to_slot);
  if (sh.gone) ++x.gone;
}

// The shadow at o leaves them.
void unnote(rel_index& x, ost_ty_state* s, place o) {
  const shadow sh = x.shadows[static_cast<size_t>(o)];
  unnote_keys(x, sh, o);
  if (sh.from_end) end_leave(x, s, sh.from_end, sh.from_slot);
  if (sh.to_end) end_leave(x, s, sh.to_end, sh.to_slot);
  if (sh.gone) --x.gone;
}

// The index holds nothing (and no state is named in g_named for it).
void empty_index(rel_index& x, const ost_ty_state* s) {
  for (const auto& [end, list] : x.by_end) named_leave(end, s);
  x = rel_index{};
}

void read_again(rel_index& x, ost_ty_state* s) {
  empty_index(x, s);
  x.col = s->rel_col;
  const entries es = entries_of(s);
  x.shadows.reserve(static_cast<size_t>(es.count));
  for (long i = 0; i < es.count; ++i) {
    x.shadows.push_back(shadow_of(es.at[i]));
    note(x, s, static_cast<place>(i));
  }
}

// The entries moved: the one at position p is at moved(p) now (moved keeps
// their order; an entry gone is in no map).
template <class F>
void move_positions(rel_index& x, F moved) {
  auto move = [&](keyed& k, utl_flat_none&) { k.at = static_cast<place>(moved(static_cast<long>(k.at - 1))) + 1; };
  x.by_pair.rewrite(move);
  x.by_mover.rewrite(move);
  for (auto& [end, list] : x.by_end)
    for (place& p : list) p = static_cast<place>(moved(static_cast<long>(p)));
}

bool in_step(const rel_index& x, ost_ty_state* s, long extra) {
  return x.col && x.col == s->rel_col && static_cast<long>(x.shadows.size()) == entries_of(s).count + extra;
}

// The state's index, read again when out of step.
rel_index& index_of(ost_ty_state* s) {
  rel_index& x = g_index[s];
  if (!in_step(x, s, 0)) read_again(x, s);
  return x;
}

// The kept index of the state when it holds `extra` entries more than the
// collection now counts and `position` is one of its places; null (and the
// index set to be read again) otherwise.
rel_index* kept_at(ost_ty_state* s, long extra, long position, long places) {
  auto it = g_index.find(s);
  if (it == g_index.end()) return nullptr;
  rel_index& x = it->second;
  if (in_step(x, s, extra) && position >= 0 && position < static_cast<long>(x.shadows.size()) + places) return &x;
  x.col = nullptr;
  return nullptr;
}

// The first position among the map's entries under the key that the check
// accepts, or -1. The shadow of a candidate is fetched while its entry is
// read: a cancel takes the entry found next.
template <class Accept>
long first_of(ost_ty_state* s, const rel_index& x, const key_map& map, std::uint64_t hash, Accept accept) {
  const entries es = entries_of(s);
  long best = -1;
  map.probe(static_cast<size_t>(hash), [&](const keyed& k, utl_flat_none) {
    if (k.hash != hash) return;
    const long i = static_cast<long>(k.at - 1);
    if (i >= es.count || (best >= 0 && i > best)) return;
    __builtin_prefetch(&x.shadows[static_cast<size_t>(i)]);
    if (accept(es.at[i])) best = i;
  });
  return best;
}

// The entry as a probe of its pair alone (its kind is not keyed).
ost_ty_rel_entry without_kind(const ost_ty_rel_entry& e) {
  ost_ty_rel_entry p = e;
  p.flags &= ~(OST_REL_RELATE | OST_REL_UNRELATE);
  return p;
}

}  // namespace

long ost_rel_index_find_pair(ost_ty_state* s, const ost_ty_rel_entry& probe) {
  rel_index& x = index_of(s);
  const shadow sh = shadow_of(without_kind(probe));
  if (!sh.has_pair) return -1;
  return first_of(s, x, x.by_pair, sh.pair, [&](const ost_ty_rel_entry& p) { return same_pair(p, probe); });
}

long ost_rel_index_find_moving(ost_ty_state* s, const ost_ty_rel_entry& probe, long after) {
  key_side mine;
  end_key kk{};
  if (!key_side_of(probe, &mine) || !key_of(mine.handle, mine.id, &kk)) return -1;
  rel_index& x = index_of(s);
  const std::uint64_t key = hash_of({rel_word(mine.rel), kk, end_key{0, 0}});
  const entries es = entries_of(s);
  return first_of(s, x, x.by_mover, key,
                  [&](const ost_ty_rel_entry& p) { return &p - es.at > after && moves(p, mine); });
}

void ost_rel_index_naming(ost_ty_state* s, const dbs_ty_lobj* handle, std::vector<long>* positions) {
  positions->clear();
  if (!handle) return;
  rel_index& x = index_of(s);
  auto it = x.by_end.find(handle);
  if (it != x.by_end.end()) positions->assign(it->second.begin(), it->second.end());
  std::sort(positions->begin(), positions->end(), [](long a, long b) { return a > b; });
}

void ost_rel_index_inserted(ost_ty_state* s, long position) {
  rel_index* x = kept_at(s, -1, position, 1);
  if (!x) return;
  // Only an entry put in before others moves them (appending moves none).
  if (position < static_cast<long>(x->shadows.size()))
    move_positions(*x, [position](long p) { return p >= position ? p + 1 : p; });
  x->shadows.insert(x->shadows.begin() + position, shadow_of(entries_of(s).at[position]));
  note(*x, s, static_cast<place>(position));
}

void ost_rel_index_rewritten(ost_ty_state* s, long position) {
  rel_index* x = kept_at(s, 0, position, 0);
  if (!x) return;
  const place o = static_cast<place>(position);
  unnote(*x, s, o);
  x->shadows[static_cast<size_t>(position)] = shadow_of(entries_of(s).at[position]);
  note(*x, s, o);
}

void ost_rel_index_removed(ost_ty_state* s, long position) {
  rel_index* x = kept_at(s, 1, position, 0);
  if (!x) return;
  unnote(*x, s, static_cast<place>(position));
  x->shadows.erase(x->shadows.begin() + position);
  move_positions(*x, [position](long p) { return p > position ? p - 1 : p; });
}

namespace {

// Takes the entry at `position` out (see ost_rel_index_take); with
// `may_compact` a long collection is compacted when its gone slots
// outnumber the others, else no entry but those behind a short
// collection's removed one moves.
long take_one(ost_ty_state* s, long position, bool may_compact) {
  const entries es = entries_of(s);
  if (position < 0 || position >= es.count) return 0;
  if (es.count <= k_short) {
    if (long st = utl_col_remove_near(s->rel_col, position)) return st;
    ost_rel_index_removed(s, position);
    if (may_compact) ost_rel_index_compact(s);  // the gone slots a longer collection left
    return 0;
  }
  rel_index& x = index_of(s);
  if (x.shadows[static_cast<size_t>(position)].gone) return 0;
  const place o = static_cast<place>(position);
  unnote(x, s, o);
  ost_ty_rel_entry& e = const_cast<ost_ty_rel_entry&>(es.at[position]);
  e = ost_ty_rel_entry{};
  e.flags = OST_REL_GONE;
  x.shadows[static_cast<size_t>(position)] = shadow_of(e);
  note(x, s, o);
  if (may_compact && x.gone * 2 > es.count) ost_rel_index_compact(s);
  return 0;
}

}  // namespace

long ost_rel_index_take(ost_ty_state* s, long position) { return take_one(s, position, true); }

long ost_rel_index_take_naming(ost_ty_state* s, const dbs_ty_lobj* handle) {
  std::vector<long> naming;
  ost_rel_index_naming(s, handle, &naming);
  // From the last to the first: a short collection's removal moves none of
  // those still to take, and no compaction runs before the last.
  for (const long i : naming)
    if (long st = take_one(s, i, false)) return st;
  const auto it = g_index.find(s);
  const long count = entries_of(s).count;
  if (it != g_index.end() && it->second.gone > 0 && (count <= k_short || it->second.gone * 2 > count))
    ost_rel_index_compact(s);
  return 0;
}

void ost_rel_index_compact(ost_ty_state* s) {
  if (const rel_index* x = kept_at(s, 0, 0, 1); x && x->gone == 0) return;
  const long count = entries_of(s).count;
  rel_index* x = kept_at(s, 0, 0, 1);  // while the lists and the entries are in step
  const long kept_count = ost_col_drop_gone<ost_ty_rel_entry>(s->rel_col, OST_REL_GONE);
  if (!x || kept_count == count) return;
  std::vector<long> moved;
  ost_col_index_drop_gone(x, kept_count, &moved);
  move_positions(*x, [&](long p) { return moved[static_cast<size_t>(p)]; });
}

void ost_rel_index_replaced(ost_ty_state* s) {
  auto it = g_index.find(s);
  if (it != g_index.end()) it->second.col = nullptr;
}

void ost_rel_index_forget(ost_ty_state* s) {
  auto it = g_index.find(s);
  if (it == g_index.end()) return;
  empty_index(it->second, s);
  g_index.erase(it);
}

void ost_rel_index_numbered(const dbs_ty_lobj* handle) {
  auto named = g_named.find(handle);
  if (named == g_named.end()) return;
  const std::vector<ost_ty_state*> states = named->second;
  for (ost_ty_state* s : states) {
    auto xi = g_index.find(s);
    if (xi == g_index.end()) continue;
    rel_index& x = xi->second;
    if (!in_step(x, s, 0)) {
      x.col = nullptr;  // read again, keyed anew, when next asked
      continue;
    }
    auto list = x.by_end.find(handle);
    if (list == x.by_end.end()) continue;
    const entries es = entries_of(s);
    for (const place o : list->second) {
      shadow& sh = x.shadows[static_cast<size_t>(o)];
      unnote_keys(x, sh, o);
      key_shadow(es.at[o], &sh);
      note_keys(x, sh, o);
    }
  }
}

namespace {

// Whether the table of ends answers for the handle what a walk from the
// last entry answers.
bool naming_agrees(ost_ty_state* s, const dbs_ty_lobj* handle) {
  std::vector<long> found, walked;
  ost_rel_index_naming(s, handle, &found);
  const entries es = entries_of(s);
  for (long j = es.count - 1; j >= 0; --j) {
    const ost_ty_rel_entry& r = es.at[j];
    if (((r.flags & OST_REL_FROM_HNDL) && r.from_handle == handle) || ((r.flags & OST_REL_TO_HNDL) && r.to_handle == handle))
      walked.push_back(j);
  }
  return found == walked;
}

}  // namespace

namespace {

// Whether every shadow holds the keys its entry gives now, and the lists of
// ends and the states named by handle hold each entry naming an end by
// handle once, at the place its shadow says.
bool shadows_agree(ost_ty_state* s, const rel_index& x) {
  const entries es = entries_of(s);
  if (static_cast<long>(x.shadows.size()) != es.count) return false;
  long gone = 0;
  size_t listed = 0;
  for (long i = 0; i < es.count; ++i) {
    const shadow& sh = x.shadows[static_cast<size_t>(i)];
    const shadow want = shadow_of(es.at[i]);
    if (sh.gone != want.gone || sh.has_pair != want.has_pair || sh.pair != want.pair ||
        sh.has_mover != want.has_mover || sh.mover != want.mover || sh.from_end != want.from_end ||
        sh.to_end != want.to_end)
      return false;
    gone += sh.gone ? 1 : 0;
    for (const auto& [end, slot] : {std::pair{sh.from_end, sh.from_slot}, std::pair{sh.to_end, sh.to_slot}}) {
      if (!end) continue;
      ++listed;
      auto it = x.by_end.find(end);
      if (it == x.by_end.end() || slot >= it->second.size() || it->second[slot] != static_cast<place>(i)) return false;
    }
  }
  size_t in_lists = 0;
  for (const auto& [end, list] : x.by_end) {
    in_lists += list.size();
    auto named = g_named.find(end);
    if (list.empty() || named == g_named.end() || std::count(named->second.begin(), named->second.end(), s) != 1)
      return false;
  }
  for (const auto& [end, states] : g_named)
    if (std::count(states.begin(), states.end(), s) != 0 && !x.by_end.count(end)) return false;
  return gone == x.gone && in_lists == listed;
}

}  // namespace

bool ost_rel_index_agrees(ost_ty_state* s) {
  // An index out of step that no change marked to be read again (col null)
  // drifted: the look-ups below would read it again and hide it.
  if (auto it = g_index.find(s); it != g_index.end() && it->second.col && !in_step(it->second, s, 0)) return false;
  const entries es = entries_of(s);
  for (long i = 0; i < es.count; ++i) {
    const ost_ty_rel_entry& e = es.at[i];
    if ((e.flags & OST_REL_FROM_HNDL) && !naming_agrees(s, e.from_handle)) return false;
    if ((e.flags & OST_REL_TO_HNDL) && !naming_agrees(s, e.to_handle)) return false;
    long walked = -1;
    for (long j = 0; j < es.count && walked < 0; ++j)
      if (same_pair(es.at[j], e)) walked = j;
    if (ost_rel_index_find_pair(s, e) != walked) return false;
    if (!(e.flags & OST_REL_UNRELATE)) continue;
    key_side mine;
    long moving = -1;
    if (key_side_of(e, &mine))
      for (long j = 0; j < es.count && moving < 0; ++j)
        if (moves(es.at[j], mine)) moving = j;
    if (ost_rel_index_find_moving(s, e) != moving) return false;
  }
  // No entry and no index made (or one to be read again): nothing to compare.
  if (auto it = g_index.find(s); es.count == 0 && (it == g_index.end() || !it->second.col)) return true;
  return in_step(g_index[s], s, 0) && shadows_agree(s, g_index[s]);
}
