// Relation entries: recording by handle and by key (one place puts an
// entry into a state and holds the objects it names by handle),
// cancelling, the save of an entry, the cache update after a save,
// promotion and the print procedure of type 608.
#include "client/ost/ost_rel.h"

#include <new>

#include <cstdio>

#include "client/ost/ost_hold.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_main.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_rel_index.h"
#include "client/ost/ost_state.h"
#include "core/cmn/cmn_typ.h"
#include "core/osl/osl_print.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_col_near.h"
#include "schema/typ_rel.h"
#include "schema/typ_sch.h"
#include "store/dbs_obj.h"
#include "store/dbs_rel.h"

namespace {

obj_id side_id(dbs_ty_lobj* handle, const obj_id& id, bool by_handle) {
  return by_handle ? ost_oid_of(handle) : id;
}

ost_ty_rel_entry make_entry(const ost_rel_end& from, const ost_rel_end& to, long rel, long kind) {
  ost_ty_rel_entry e{};
  if (from.handle) {
    e.from_handle = from.handle;
    e.flags |= OST_REL_FROM_HNDL;
  } else {
    e.from_id = from.id;
    e.flags |= OST_REL_FROM_ID;
  }
  if (to.handle) {
    e.to_handle = to.handle;
    e.flags |= OST_REL_TO_HNDL;
  } else {
    e.to_id = to.id;
    e.flags |= OST_REL_TO_ID;
  }
  e.rel = rel;
  e.flags |= kind == OST_KIND_RELATE ? OST_REL_RELATE : OST_REL_UNRELATE;
  return e;
}

// The state holds the objects the entry names by handle from now on
// (ost_hold_end): its save reads their ids, whoever else let go of them
// meanwhile.
void hold_ends(ost_ty_state* s, const ost_ty_rel_entry& e) {
  if (e.flags & OST_REL_FROM_HNDL) ost_hold_end(s, e.from_handle);
  if (e.flags & OST_REL_TO_HNDL) ost_hold_end(s, e.to_handle);
}

// The one way an entry enters a state's relations: at `before`, or after
// every entry (-1), told to the index. With `hold` the objects it names by
// handle are the state's from now on: the client interface's relations hold
// their ends; the state layer's own callers keep the objects they relate.
long put_entry(ost_ty_state* s, const ost_ty_rel_entry& e, long before, bool hold) {
  if (long st = utl_col_room_for_one(s->rel_col)) return st;
  const long st = before < 0 ? utl_col_push(s->rel_col, &e, nullptr)
                             : utl_col_insert_expand(s->rel_col, &e, before, nullptr);
  if (st) return st;
  ost_state_reload(s);
  try {
    ost_rel_index_inserted(s, before < 0 ? s->num_relations - 1 : before);
  } catch (const std::bad_alloc&) {
    ost_rel_index_replaced(s);  // derived: read again from the entries
  }
  if (hold) hold_ends(s, e);
  return 0;
}

long append(ost_ty_state* s, const ost_ty_rel_entry& e, bool hold) { return put_entry(s, e, -1, hold); }

// An unrelate of a key that the pending relate at `moving` moves, when no
// later relate moves that key too: the unrelate takes the relate's place
// and the relate goes after every pending entry, so that the unrelate is
// written first and nothing else moves. (No other entry after the relate
// concerns that key: the relate's order against the others does not count.)
long swap_in(ost_ty_state* s, const ost_ty_rel_entry& e, long moving, bool hold) {
  if (long st = utl_col_room_for_one(s->rel_col)) return st;
  ost_state_reload(s);  // the room may have moved the entries
  const ost_ty_rel_entry relate = s->rel_array[moving];
  s->rel_array[moving] = e;
  ost_rel_index_rewritten(s, moving);
  if (long st = utl_col_push(s->rel_col, &relate, nullptr)) {
    s->rel_array[moving] = relate;  // as it was
    ost_rel_index_rewritten(s, moving);
    return st;
  }
  ost_state_reload(s);
  ost_rel_index_inserted(s, s->num_relations - 1);
  if (hold) hold_ends(s, e);
  return 0;
}

// A new entry by handle or id: an unrelate of a key that a pending relate
// moves goes before it, anything else after every pending entry. (The
// entries by key are appended as they come.)
long record(ost_ty_state* s, const ost_ty_rel_entry& e, bool hold) {
  if (!(e.flags & OST_REL_UNRELATE)) return put_entry(s, e, -1, hold);
  const long moving = ost_rel_index_find_moving(s, e);
  if (moving < 0) return put_entry(s, e, -1, hold);
  if (ost_rel_index_find_moving(s, e, moving) < 0) return swap_in(s, e, moving, hold);
  return put_entry(s, e, moving, hold);
}

// Records e unless a pending entry of its pair meets it: an opposite one
// cancels out, the same one is there already. Either way the objects e
// names by handle are held as the state's (with `hold`), as the entry kept
// holds its own: the caller gave them as ends and may let go of them now.
long place_entry(ost_ty_state* s, const ost_ty_rel_entry& e) {
  const long i = ost_rel_index_find_pair(s, e);
  if (i < 0) return record(s, e, false);
  const long pending = s->rel_array[i].flags & (OST_REL_RELATE | OST_REL_UNRELATE);
  const long now = e.flags & (OST_REL_RELATE | OST_REL_UNRELATE);
  if (pending != now) {
    if (long st = ost_rel_index_take(s, i)) return st;
    ost_state_reload(s);
  }
  return 0;
}

// The ends the entry names by handle that are no ends of the state yet:
// held first, and let go of again when the entry cannot be placed.
struct ends_taken {
  ost_ty_state* s;
  dbs_ty_lobj* taken[2] = {nullptr, nullptr};
  int count = 0;

  void take(dbs_ty_lobj* handle) {
    if (ost_hold_is_end(s, handle)) return;
    ost_hold_end(s, handle);
    taken[count++] = handle;
  }
  void give_back() {
    while (count > 0) ost_hold_end_undo(s, taken[--count]);
  }
};

long add_entry(ost_ty_state* s, const ost_ty_rel_entry& e, bool hold) {
  if (long st = ost_state_check(s)) return st;
  if (!hold) return place_entry(s, e);
  ends_taken ends{s};
  long st = 0;
  try {
    if (e.flags & OST_REL_FROM_HNDL) ends.take(e.from_handle);
    if (e.flags & OST_REL_TO_HNDL) ends.take(e.to_handle);
    st = place_entry(s, e);
  } catch (const std::bad_alloc&) {
    ends.give_back();
    throw;
  }
  if (st) ends.give_back();
  return st;
}

}  // namespace

obj_id ost_rel_from_id(const ost_ty_rel_entry& e) {
  return side_id(e.from_handle, e.from_id, e.flags & OST_REL_FROM_HNDL);
}
obj_id ost_rel_to_id(const ost_ty_rel_entry& e) { return side_id(e.to_handle, e.to_id, e.flags & OST_REL_TO_HNDL); }

ost_rel_end ost_rel_end_of(dbs_ty_lobj* handle, const obj_id* id) {
  return {handle, handle || !id ? obj_id{} : *id};
}

long ost_rel_add_ends(ost_ty_state* s, const ost_rel_end& from, const ost_rel_end& to, long rel, long kind) {
  return add_entry(s, make_entry(from, to, rel, kind), true);
}

long ost_rel_add_byhndl(ost_ty_state* s, dbs_ty_lobj* from_handle, const obj_id* from_id, dbs_ty_lobj* to_handle,
                        const obj_id* to_id, long rel, long kind) {
  const ost_rel_end from = ost_rel_end_of(from_handle, from_id), to = ost_rel_end_of(to_handle, to_id);
  return add_entry(s, make_entry(from, to, rel, kind), false);
}

long ost_rel_pending_kind(ost_ty_state* s, const ost_rel_end& from, const ost_rel_end& to, long rel, long* kind) {
  *kind = 0;
  if (long st = ost_state_check(s)) return st;
  const long i = ost_rel_index_find_pair(s, make_entry(from, to, rel, OST_KIND_RELATE));
  if (i >= 0) *kind = (s->rel_array[i].flags & OST_REL_RELATE) ? OST_KIND_RELATE : OST_KIND_UNRELATE;
  return 0;
}

long ost_obj_relate_byhndl(ost_ty_state* s, dbs_ty_lobj* from, dbs_ty_lobj* to, long rel) {
  return ost_rel_add_byhndl(s, from, nullptr, to, nullptr, rel, OST_KIND_RELATE);
}
long ost_obj_relate_id_byhndl(ost_ty_state* s, dbs_ty_lobj* from, const obj_id* to, long rel) {
  return ost_rel_add_byhndl(s, from, nullptr, nullptr, to, rel, OST_KIND_RELATE);
}
long ost_obj_relate_hndl_byid(ost_ty_state* s, const obj_id* from, dbs_ty_lobj* to, long rel) {
  return ost_rel_add_byhndl(s, nullptr, from, to, nullptr, rel, OST_KIND_RELATE);
}
long ost_obj_unrelate_byhndl(ost_ty_state* s, dbs_ty_lobj* from, dbs_ty_lobj* to, long rel) {
  return ost_rel_add_byhndl(s, from, nullptr, to, nullptr, rel, OST_KIND_UNRELATE);
}
long ost_obj_unrelate_id_byhndl(ost_ty_state* s, dbs_ty_lobj* from, const obj_id* to, long rel) {
  return ost_rel_add_byhndl(s, from, nullptr, nullptr, to, rel, OST_KIND_UNRELATE);
}
long ost_obj_unrelate_hndl_byid(ost_ty_state* s, const obj_id* from, dbs_ty_lobj* to, long rel) {
  return ost_rel_add_byhndl(s, nullptr, from, to, nullptr, rel, OST_KIND_UNRELATE);
}

namespace {

long key_handle(ost_ty_state* s, long key, const char* side, dbs_ty_lobj** handle) {
  *handle = nullptr;
  if (long st = ost_obj_find_bykey(s, key, 0, nullptr, handle)) return st;
  if (ost_obj_index_of(s, key, obj_id{}, nullptr) >= 0) return 0;
  osl_print_mes("%s: cannot relate %s key %ld (doesn't exist in state '%s')\n", "ost_rel_add", side, key,
                ost_state_label(s));
  return 1;
}

}  // namespace

long ost_rel_add(ost_ty_state* s, long from_key, const obj_id* from_id, long to_key, const obj_id* to_id, long rel,
                 long kind) {
  if (long st = ost_state_check(s)) return st;
  dbs_ty_lobj* fh = nullptr;
  dbs_ty_lobj* th = nullptr;
  if (from_key != -1) {
    if (long st = key_handle(s, from_key, "FROM", &fh)) return st;
  }
  if (to_key != -1) {
    if (long st = key_handle(s, to_key, "TO", &th)) return st;
  }
  ost_ty_rel_entry e = make_entry(ost_rel_end_of(from_key != -1 ? fh : nullptr, from_id),
                                  ost_rel_end_of(to_key != -1 ? th : nullptr, to_id), rel, kind);
  if (from_key != -1 && !fh) e.flags = (e.flags & ~OST_REL_FROM_ID) | OST_REL_FROM_HNDL;
  if (to_key != -1 && !th) e.flags = (e.flags & ~OST_REL_TO_ID) | OST_REL_TO_HNDL;
  return append(s, e, false);
}

long ost_obj_relate(ost_ty_state* s, long from_key, long to_key, long rel) {
  return ost_rel_add(s, from_key, nullptr, to_key, nullptr, rel, OST_KIND_RELATE);
}
long ost_obj_relate_id(ost_ty_state* s, long from_key, const obj_id* to_id, long rel) {
  return ost_rel_add(s, from_key, nullptr, -1, to_id, rel, OST_KIND_RELATE);
}
long ost_obj_relate_id_to_id(ost_ty_state* s, const obj_id* from_id, const obj_id* to_id, long rel) {
  return ost_rel_add(s, -1, from_id, -1, to_id, rel, OST_KIND_RELATE);
}
long ost_obj_unrelate(ost_ty_state* s, long from_key, long to_key, long rel) {
  return ost_rel_add(s, from_key, nullptr, to_key, nullptr, rel, OST_KIND_UNRELATE);
}
long ost_obj_unrelate_id(ost_ty_state* s, long from_key, const obj_id* to_id, long rel) {
  return ost_rel_add(s, from_key, nullptr, -1, to_id, rel, OST_KIND_UNRELATE);
}
long ost_obj_unrelate_id_to_id(ost_ty_state* s, const obj_id* from_id, const obj_id* to_id, long rel) {
  return ost_rel_add(s, -1, from_id, -1, to_id, rel, OST_KIND_UNRELATE);
}

long ost_rel_put_in_batch(const ost_ty_rel_entry& e) {
  if (!(e.flags & (OST_REL_RELATE | OST_REL_UNRELATE))) return 0;
  obj_id from = ost_rel_from_id(e), to = ost_rel_to_id(e), row = e.row_id;
  return dbs_rel_add_to_batch(&from, &to, &row, e.rel, (e.flags & OST_REL_RELATE) ? 1 : 0);
}

long ost_rel_cache_saved(ost_ty_state* s, const ost_ty_rel_entry& e) {
  obj_id from = ost_rel_from_id(e), to = ost_rel_to_id(e);
  if (e.flags & OST_REL_RELATE) return ost_rel_perm_cache_one(s, &from, e.rel, &to);
  if (e.flags & OST_REL_UNRELATE) return ost_rel_perm_purge(s, &from, nullptr, e.rel, 0);
  return 0;
}

long ost_rel_promote(ost_ty_state* s, const ost_ty_rel_entry* e) {
  if (long st = ost_state_check(s)) return st;
  if (!s->parent) return 0;
  if (long st = append(s->parent, *e, false)) return st;
  // The parent holds what the child's entry held.
  if ((e->flags & OST_REL_FROM_HNDL) && ost_hold_is_end(s, e->from_handle)) ost_hold_end(s->parent, e->from_handle);
  if ((e->flags & OST_REL_TO_HNDL) && ost_hold_is_end(s, e->to_handle)) ost_hold_end(s->parent, e->to_handle);
  return 0;
}

long ost_rel_reset_all(ost_ty_state* s) {
  if (long st = ost_state_check(s)) return st;
  if (long st = utl_col_reset(s->rel_col)) return st;
  ost_state_reload(s);
  ost_rel_index_replaced(s);
  return 0;
}

namespace {

const char* desc_of(dbs_ty_lobj* handle, const obj_id* id) {
  const char* text = nullptr;
  if (ost_obj_get_desc(ost_state_get_dump(), handle, id, &text) || !text) return "ERROR GETTING OBJ DESC";
  return text;
}

void print_handle_side(FILE* f, int w, const char* label, dbs_ty_lobj* handle) {
  char what[160];
  obj_id id{};
  if (handle && dbs_obj_oid_get(handle, &id) == 0) {
    const char* type_name = nullptr;
    typ_sch_id_to_name(id.type & DBS_OID_TYPE_MASK, -1, &type_name, nullptr);
    std::snprintf(what, sizeof what, "%ld=(%s/%ld)", reinterpret_cast<long>(handle), type_name ? type_name : "",
                  id.num);
  } else {
    std::snprintf(what, sizeof what, "%ld", reinterpret_cast<long>(handle));
  }
  std::fprintf(f, "%*.*s %s %s %s\n", w, w, "", label, what, desc_of(handle, nullptr));
}

}  // namespace

long ost_rel_entry_print(FILE* f, long indent, const void* element, long, long) {
  const auto* e = static_cast<const ost_ty_rel_entry*>(element);
  if (!f) f = stdout;
  const int w = static_cast<int>(indent);
  obj_id from = ost_rel_from_id(*e);
  std::fprintf(f, "%*.*s%s by relation (%ld='%s')\n", w, w, "", (e->flags & OST_REL_RELATE) ? "RELATE" : "UNRELATE",
               e->rel, typ_sch_get_rel_name(from.type & DBS_OID_TYPE_MASK, nullptr, e->rel));
  if (e->flags & OST_REL_FROM_HNDL)
    print_handle_side(f, w, "FROM handle", e->from_handle);
  else if (e->flags & OST_REL_FROM_ID)
    std::fprintf(f, "%*.*s FROM ID (0x%lx/0x%lx) %s\n", w, w, "", e->from_id.type, e->from_id.num,
                 desc_of(nullptr, &e->from_id));
  if (e->flags & OST_REL_TO_HNDL)
    print_handle_side(f, w, "TO HANDLE", e->to_handle);
  else if (e->flags & OST_REL_TO_ID)
    std::fprintf(f, "%*.*s TO ID (0x%lx/0x%lx) %s\n", w, w, "", e->to_id.type, e->to_id.num,
                 desc_of(nullptr, &e->to_id));
  else
    std::fprintf(f, "%*.*sUNKNOWN VALUE (ERROR IN FLAGS!)\n", w, w, "");
  return 0;
}
