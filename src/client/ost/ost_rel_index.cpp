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
// An end is keyed by its id when that has a number (so that another handle
// of the object, or its id, finds it), else by its handle. An index with
// ends by handle that had no id when they entered is read again when new
// objects were given ids since, keying them by their ids (a candidate the
// maps give is checked against the entry itself all the same).
//
// An entry of a long collection that leaves (a cancel) keeps its slot,
// marked gone, and its shadow, keyed under nothing, so that nothing moves;
// compacting drops the gone slots and moves the rest up, the maps' positions
// with them.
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
// by handle.
struct shadow {
  std::uint64_t pair = 0;
  std::uint64_t mover = 0;
  const dbs_ty_lobj* from_end = nullptr;
  const dbs_ty_lobj* to_end = nullptr;
  bool has_pair = false;
  bool has_mover = false;
  bool late = false;  // an end by handle without an id when keyed
  bool gone = false;  // a slot whose entry left
};

// A collection this long or shorter moves its entries on a removal.
constexpr long k_short = 64;

struct rel_index {
  const utl_ty_col* col = nullptr;  // null: to be read again
  std::vector<shadow> shadows;  // by position
  key_map by_pair;
  key_map by_mover;
  key_map by_end;            // made at the first need (ends_made)
  bool ends_made = false;
  long late = 0;             // entries keyed with an end by handle without an id
  long gone = 0;             // slots marked gone
  unsigned long epoch = 0;   // the numbering they were keyed at
};

std::unordered_map<const ost_ty_state*, rel_index> g_index;
unsigned long g_epoch = 0;

using entries = ost_col_view<const ost_ty_rel_entry>;

entries entries_of(ost_ty_state* s) { return ost_col_view_of<const ost_ty_rel_entry>(s->rel_col); }

long rel_word(const typ_sch_rrec* rel) { return static_cast<long>(reinterpret_cast<std::uintptr_t>(rel)); }

bool late_end(dbs_ty_lobj* handle, const obj_id& id) { return handle && !ost_oid_has_number(id); }

shadow shadow_of(const ost_ty_rel_entry& e) {
  shadow sh;
  if (e.flags & OST_REL_GONE) {
    sh.gone = true;
    return sh;
  }
  dbs_ty_lobj* fh = (e.flags & OST_REL_FROM_HNDL) ? e.from_handle : nullptr;
  dbs_ty_lobj* th = (e.flags & OST_REL_TO_HNDL) ? e.to_handle : nullptr;
  sh.from_end = fh;
  sh.to_end = th;
  const obj_id from = ost_rel_from_id(e), to = ost_rel_to_id(e);
  sh.late = late_end(fh, from) || late_end(th, to);
  end_key fk{}, tk{};
  sh.has_pair = key_of(fh, from, &fk) && key_of(th, to, &tk);
  if (sh.has_pair) sh.pair = hash_of({e.rel, fk, tk});
  key_side side;
  end_key kk{};
  sh.has_mover = (e.flags & OST_REL_RELATE) && key_side_of(e, &side) && key_of(side.handle, side.id, &kk);
  if (sh.has_mover) sh.mover = hash_of({rel_word(side.rel), kk, end_key{0, 0}});
  return sh;
}

// The key of an end by handle in by_end (one to one: no two handles share
// it).
std::uint64_t end_hash(const dbs_ty_lobj* handle) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle)) * 0x9E3779B97F4A7C15ull;
}

void note_ends(rel_index& x, const shadow& sh, place o) {
  if (sh.from_end) x.by_end.get({end_hash(sh.from_end), o + 1});
  if (sh.to_end) x.by_end.get({end_hash(sh.to_end), o + 1});
}

void note(rel_index& x, const shadow& sh, place o) {
  if (sh.has_pair) x.by_pair.get({sh.pair, o + 1});
  if (sh.has_mover) x.by_mover.get({sh.mover, o + 1});
  if (x.ends_made) note_ends(x, sh, o);
  if (sh.late) ++x.late;
  if (sh.gone) ++x.gone;
}

void unnote(rel_index& x, const shadow& sh, place o) {
  if (sh.has_pair) x.by_pair.erase({sh.pair, o + 1});
  if (sh.has_mover) x.by_mover.erase({sh.mover, o + 1});
  if (x.ends_made && sh.from_end) x.by_end.erase({end_hash(sh.from_end), o + 1});
  if (x.ends_made && sh.to_end) x.by_end.erase({end_hash(sh.to_end), o + 1});
  if (sh.late) --x.late;
  if (sh.gone) --x.gone;
}

void read_again(rel_index& x, ost_ty_state* s) {
  x = rel_index{};
  x.col = s->rel_col;
  x.epoch = g_epoch;
  const entries es = entries_of(s);
  x.shadows.reserve(static_cast<size_t>(es.count));
  for (long i = 0; i < es.count; ++i) {
    x.shadows.push_back(shadow_of(es.at[i]));
    note(x, x.shadows.back(), static_cast<place>(i));
  }
}

// The entries moved: the one at position p is at moved(p) now (moved keeps
// their order; an entry gone is in no map).
template <class F>
void move_positions(rel_index& x, F moved) {
  auto move = [&](keyed& k, utl_flat_none&) { k.at = static_cast<place>(moved(static_cast<long>(k.at - 1))) + 1; };
  x.by_pair.rewrite(move);
  x.by_mover.rewrite(move);
  if (x.ends_made) x.by_end.rewrite(move);
}

bool in_step(const rel_index& x, ost_ty_state* s, long extra) {
  return x.col && x.col == s->rel_col && static_cast<long>(x.shadows.size()) == entries_of(s).count + extra;
}

// The state's index, read again when out of step, and its entries with
// ends by handle keyed again when new objects were given ids since.
rel_index& index_of(ost_ty_state* s) {
  rel_index& x = g_index[s];
  if (!in_step(x, s, 0) || (x.late > 0 && x.epoch != g_epoch)) read_again(x, s);
  x.epoch = g_epoch;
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

long ost_rel_index_find_moving(ost_ty_state* s, const ost_ty_rel_entry& probe) {
  key_side mine;
  end_key kk{};
  if (!key_side_of(probe, &mine) || !key_of(mine.handle, mine.id, &kk)) return -1;
  rel_index& x = index_of(s);
  const std::uint64_t key = hash_of({rel_word(mine.rel), kk, end_key{0, 0}});
  return first_of(s, x, x.by_mover, key, [&](const ost_ty_rel_entry& p) { return moves(p, mine); });
}

void ost_rel_index_naming(ost_ty_state* s, const dbs_ty_lobj* handle, std::vector<long>* positions) {
  positions->clear();
  if (!handle) return;
  rel_index& x = index_of(s);
  if (!x.ends_made) {
    x.ends_made = true;
    x.by_end.reserve(x.shadows.size());
    for (size_t i = 0; i < x.shadows.size(); ++i) note_ends(x, x.shadows[i], i);
  }
  const std::uint64_t hash = end_hash(handle);
  x.by_end.probe(static_cast<size_t>(hash), [&](const keyed& k, utl_flat_none) {
    if (k.hash != hash) return;
    positions->push_back(static_cast<long>(k.at - 1));
  });
  std::sort(positions->begin(), positions->end(), [](long a, long b) { return a > b; });
}

void ost_rel_index_inserted(ost_ty_state* s, long position) {
  rel_index* x = kept_at(s, -1, position, 1);
  if (!x) return;
  // Only an entry put in before others moves them (appending moves none).
  if (position < static_cast<long>(x->shadows.size()))
    move_positions(*x, [position](long p) { return p >= position ? p + 1 : p; });
  x->shadows.insert(x->shadows.begin() + position, shadow_of(entries_of(s).at[position]));
  note(*x, x->shadows[static_cast<size_t>(position)], static_cast<place>(position));
}

void ost_rel_index_removed(ost_ty_state* s, long position) {
  rel_index* x = kept_at(s, 1, position, 0);
  if (!x) return;
  unnote(*x, x->shadows[static_cast<size_t>(position)], static_cast<place>(position));
  x->shadows.erase(x->shadows.begin() + position);
  move_positions(*x, [position](long p) { return p > position ? p - 1 : p; });
}

long ost_rel_index_take(ost_ty_state* s, long position) {
  const entries es = entries_of(s);
  if (position < 0 || position >= es.count) return 0;
  if (es.count <= k_short) {
    if (long st = utl_col_remove_near(s->rel_col, position)) return st;
    ost_rel_index_removed(s, position);
    ost_rel_index_compact(s);  // the gone slots a longer collection left
    return 0;
  }
  rel_index& x = index_of(s);
  shadow& sh = x.shadows[static_cast<size_t>(position)];
  if (sh.gone) return 0;
  const place o = static_cast<place>(position);
  unnote(x, sh, o);
  ost_ty_rel_entry& e = const_cast<ost_ty_rel_entry&>(es.at[position]);
  e = ost_ty_rel_entry{};
  e.flags = OST_REL_GONE;
  sh = shadow_of(e);
  note(x, sh, o);
  if (x.gone * 2 > es.count) ost_rel_index_compact(s);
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

void ost_rel_index_forget(ost_ty_state* s) { g_index.erase(s); }

void ost_rel_index_numbered() { ++g_epoch; }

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

bool ost_rel_index_agrees(ost_ty_state* s) {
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
  return in_step(g_index[s], s, 0);
}
