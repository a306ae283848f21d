// The index of each state's relation entries. Each entry gets an ordinal
// when it enters the index, and ordinals grow with the position: an entry
// appended takes one well past the last, one put in before another takes
// one between its neighbours (with no room left between them the index is
// read again, spacing them anew). The ordinals in array order so form a
// sorted list in which an ordinal's place is the entry's position. The maps
// (open-addressed tables, so that a look-up touches a slot or two however
// many entries a state holds) give the ordinals of the entries under each
// key's hash; the smallest verified is the first entry. The hashes each
// entry was put under (its shadow) tell what to take out when it leaves.
//
// An end is keyed by its id when that has a number (so that another handle
// of the object, or its id, finds it), else by its handle. An index with
// ends by handle that had no id when they entered is read again when new
// objects were given ids since, keying them by their ids (a candidate the
// maps give is checked against the entry itself all the same).
//
// An entry of a long collection that leaves (a cancel) keeps its slot,
// marked gone, and its shadow, keyed under nothing, so that nothing moves;
// compacting drops the gone slots and their ordinals alike.
#include "client/ost/ost_rel_index.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>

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

using ordinal = std::uint64_t;
constexpr ordinal k_spacing = ordinal{1} << 32;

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

// One entry under one key: the key's hash and the entry's ordinal. The
// maps keep these alone; a candidate is checked against the entry itself.
struct keyed {
  std::uint64_t hash = 0;
  ordinal ord = 0;
  bool operator==(const keyed& o) const { return hash == o.hash && ord == o.ord; }
};

struct keyed_hash {
  size_t operator()(const keyed& k) const { return static_cast<size_t>(k.hash); }
};

using key_map = utl_flat_map<keyed, utl_flat_none, keyed_hash>;

// The keys one entry was put under (their hashes): its pair, and for a
// relate its key side (when the relation has one).
struct shadow {
  std::uint64_t pair = 0;
  std::uint64_t mover = 0;
  bool has_pair = false;
  bool has_mover = false;
  bool late = false;  // an end by handle without an id when keyed
  bool gone = false;  // a slot whose entry left
};

// A collection this long or shorter moves its entries on a removal.
constexpr long k_short = 64;

struct rel_index {
  const utl_ty_col* col = nullptr;  // null: to be read again
  // Per position; a removal moves the nearer end (as the collection's does).
  std::deque<ordinal> ords;
  std::deque<shadow> shadows;
  key_map by_pair;
  key_map by_mover;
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

void note(rel_index& x, const shadow& sh, ordinal o) {
  if (sh.has_pair) x.by_pair.get({sh.pair, o});
  if (sh.has_mover) x.by_mover.get({sh.mover, o});
  if (sh.late) ++x.late;
  if (sh.gone) ++x.gone;
}

void unnote(rel_index& x, const shadow& sh, ordinal o) {
  if (sh.has_pair) x.by_pair.erase({sh.pair, o});
  if (sh.has_mover) x.by_mover.erase({sh.mover, o});
  if (sh.late) --x.late;
  if (sh.gone) --x.gone;
}

void read_again(rel_index& x, ost_ty_state* s) {
  x = rel_index{};
  x.col = s->rel_col;
  x.epoch = g_epoch;
  const entries es = entries_of(s);
  for (long i = 0; i < es.count; ++i) {
    x.ords.push_back(static_cast<ordinal>(i + 1) * k_spacing);
    x.shadows.push_back(shadow_of(es.at[i]));
    note(x, x.shadows.back(), x.ords.back());
  }
}

bool in_step(const rel_index& x, ost_ty_state* s, long extra) {
  return x.col && x.col == s->rel_col && static_cast<long>(x.ords.size()) == entries_of(s).count + extra;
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
  if (in_step(x, s, extra) && position >= 0 && position < static_cast<long>(x.ords.size()) + places) return &x;
  x.col = nullptr;
  return nullptr;
}

long position_of(const rel_index& x, ordinal o) {
  auto it = std::lower_bound(x.ords.begin(), x.ords.end(), o);
  return it != x.ords.end() && *it == o ? static_cast<long>(it - x.ords.begin()) : -1;
}

// The first position among the map's entries under the key that the check
// accepts, or -1.
template <class Accept>
long first_of(ost_ty_state* s, const rel_index& x, const key_map& map, std::uint64_t hash, Accept accept) {
  const entries es = entries_of(s);
  long best = -1;
  map.probe(static_cast<size_t>(hash), [&](const keyed& k, utl_flat_none) {
    if (k.hash != hash) return;
    const long i = position_of(x, k.ord);
    if (i >= 0 && (best < 0 || i < best) && accept(es.at[i])) best = i;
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

void ost_rel_index_inserted(ost_ty_state* s, long position) {
  rel_index* x = kept_at(s, -1, position, 1);
  if (!x) return;
  const ordinal low = position > 0 ? x->ords[position - 1] : 0;
  ordinal o = low + k_spacing;
  if (position < static_cast<long>(x->ords.size())) {
    const ordinal high = x->ords[position];
    if (high - low < 2) {
      x->col = nullptr;  // no room between them
      return;
    }
    o = low + (high - low) / 2;
  }
  x->ords.insert(x->ords.begin() + position, o);
  x->shadows.insert(x->shadows.begin() + position, shadow_of(entries_of(s).at[position]));
  note(*x, x->shadows[position], o);
}

void ost_rel_index_removed(ost_ty_state* s, long position) {
  rel_index* x = kept_at(s, 1, position, 0);
  if (!x) return;
  unnote(*x, x->shadows[position], x->ords[position]);
  x->ords.erase(x->ords.begin() + position);
  x->shadows.erase(x->shadows.begin() + position);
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
  const ordinal o = x.ords[static_cast<size_t>(position)];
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
  if (x && kept_count != count) ost_col_index_drop_gone(x, kept_count);
}

void ost_rel_index_replaced(ost_ty_state* s) {
  auto it = g_index.find(s);
  if (it != g_index.end()) it->second.col = nullptr;
}

void ost_rel_index_forget(ost_ty_state* s) { g_index.erase(s); }

void ost_rel_index_numbered() { ++g_epoch; }

bool ost_rel_index_agrees(ost_ty_state* s) {
  const entries es = entries_of(s);
  for (long i = 0; i < es.count; ++i) {
    const ost_ty_rel_entry& e = es.at[i];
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
