// Object entries: the key counter, the entry compare and print procedures,
// adding objects (one, up the chain of ancestors; a collection is in
// ost_obj_col.cpp), look-ups, removing and freeing, conditions and
// descriptions.
#include "client/ost/ost_obj.h"

#include <cstdio>
#include <new>
#include <vector>

#include "client/ost/ost_hold.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_obj_index.h"
#include "client/ost/ost_rel.h"
#include "client/ost/ost_rel_index.h"
#include "client/ost/ost_state.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "core/osl/osl_print.h"
#include "core/utl/utl_col.h"
#include "schema/typ_sch.h"
#include "store/dbs_obj.h"

namespace {

// Keeps the object entries of the states, an object having one key in a state and its ancestors.
// Adding searches up the chain for a key to reuse, then enters the object in the states below the
// one that had it, with the handle in the starting state alone. Entries come and go through the
// object index with the holds kept in step, and a reload then refreshes object_array and
// num_objects before they are read again. Removing takes the entry and releases the object only on
// request, while freeing also takes the relations naming the handle.
constexpr long k_first_key = 1;
constexpr long k_preserve_id = 32;
long g_next_key = k_first_key;

}  // namespace

// With the counter at 5 this returns 5 and leaves 6, while ost_obj_get_next_key reports 5 and
// takes nothing.
long ost_obj_take_key() { return g_next_key++; }
long ost_obj_get_next_key(long* key) {
  *key = g_next_key;
  return 0;
}
// A value at or below a key in use makes the counter hand that key out again, although look-ups by
// key expect one object per key.
long ost_obj_set_next_key(long key) {
  g_next_key = key;
  return 0;
}

// The first argument is the probe, and its contents choose the test: a key other than -1, else an
// id with a number, else the handle. Only keys give an order (3 against 5 is -1); the other tests
// answer 0 or 1, which serves a search but not a sort.
long ost_obj_entry_cmp(const void* a, const void* b) {
  const auto* p = static_cast<const ost_ty_obj_entry*>(a);
  const auto* e = static_cast<const ost_ty_obj_entry*>(b);
  if (p->key != -1) return p->key < e->key ? -1 : (p->key > e->key ? 1 : 0);
  if (ost_oid_has_number(p->id))
    return p->id.num == e->id.num && (p->id.type & DBS_OID_TYPE_MASK) == (e->id.type & DBS_OID_TYPE_MASK) ? 0 : 1;
  return p->handle == e->handle ? 0 : 1;
}

long ost_obj_entry_print(FILE* f, long indent, const void* element, long, long) {
  const auto* e = static_cast<const ost_ty_obj_entry*>(element);
  const char* type_name = nullptr;
  typ_sch_id_to_name(e->id.type & DBS_OID_TYPE_MASK, -1, &type_name, nullptr);
  if (!f) f = stdout;
  int w = static_cast<int>(indent);
  // Width and precision both take the indent, so the empty string is padded to that many spaces.
  std::fprintf(f, "%*.*sObject key %ld, obj ('%s'/0x%lx), handle %ld\n", w, w, "", e->key,
               type_name ? type_name : "", e->id.num, reinterpret_cast<long>(e->handle));
  // The delete flag shows only on an entry that is also modified.
  const char* what = (e->flags & OST_OBJ_MODIFIED) ? ((e->flags & OST_OBJ_DELETE) ? "WILL DELETE" : "MODIFIED")
                                                   : "NOT MODIFIED";
  std::fprintf(f, "%*.*s %s, %s\n", w, w, "", what, (e->flags & OST_OBJ_REFERENCE) ? "REFERENCE" : "ORIGINAL");
  return 0;
}

// As ost_obj_entry_cmp matches a probe: by key, else by id, else by handle.
long ost_obj_index_of(ost_ty_state* s, long key, const obj_id& id, dbs_ty_lobj* handle) {
  if (key != -1) return ost_obj_index_find_key(s, key);
  if (ost_oid_has_number(id)) return ost_obj_index_find_id(s, id);
  return ost_obj_index_find_handle(s, handle);
}

long ost_obj_index_of_handle(ost_ty_state* s, dbs_ty_lobj* handle) { return ost_obj_index_find_handle(s, handle); }

// Pushes first and takes the hold second; if the hold runs out of memory the push is undone, so no
// entry with a handle stays without its hold. Both paths reload, because callers read the state's
// array straight afterwards.
long ost_obj_enter(ost_ty_state* s, const ost_ty_obj_entry& entry) {
  if (long st = ost_obj_index_push(s, entry)) return st;
  try {
    ost_hold_add(s, entry.handle);
  } catch (const std::bad_alloc&) {
    ost_obj_index_pop(s);
    ost_state_reload(s);
    throw;
  }
  ost_state_reload(s);
  return 0;
}

long ost_obj_entry_count(ost_ty_state* s) { return ost_col_count(s->object_col); }

// Takes entries off the end until `count` remain: with 5 entries and a count of 3, index 4 goes
// and then index 3.
void ost_obj_take_back(ost_ty_state* s, long count) {
  ost_state_reload(s);
  while (s->num_objects > count) {
    const ost_ty_obj_entry& last = s->object_array[s->num_objects - 1];
    // The hold is dropped before the pop because `last` refers to the slot being popped.
    if (!(last.flags & OST_OBJ_GONE)) ost_hold_drop(s, last.handle);
    ost_obj_index_pop(s);
    ost_state_reload(s);
  }
}

// Enters the object in `s` and its ancestors up to but not including `stop`; a null `stop` reaches
// the root. Ancestors get the key and id with a null handle, so only the entry in `s` names the
// object itself.
long ost_obj_add_chain(ost_ty_state* s, ost_ty_state* stop, long key, const obj_id& id, dbs_ty_lobj* handle,
                       long flags) {
  bool first = true;
  for (ost_ty_state* p = s; p && p != stop; p = p->parent) {
    if (long st = ost_obj_enter(p, ost_ty_obj_entry{key, id, first ? handle : nullptr, flags})) return st;
    first = false;
  }
  return 0;
}

long ost_obj_add_one(ost_ty_state* s, dbs_ty_lobj* handle, long* key, long flags, long mode) {
  if (!handle) return 0;
  obj_id id = ost_oid_of(handle);
  ost_ty_state* found_in = nullptr;
  long index = -1;
  // The nearest state that knows the object wins. An object without an id number can be matched by
  // handle only.
  for (ost_ty_state* p = s; p && index < 0; p = p->parent) {
    index = ost_obj_index_of(p, -1, id, handle);
    if (index >= 0) found_in = p;
  }
  long k = 0;
  if (found_in == s) {
    ost_ty_obj_entry& e = s->object_array[index];
    if (key) *key = e.key;
    if (e.handle == handle) return 0;
    if (mode & OST_ADD_REFUSE)
      return ost_alrt("ost_obj_add_one", OST_DUP_OBJECT, static_cast<unsigned>(id.type),
                      static_cast<unsigned>(id.num), reinterpret_cast<long>(s));
    // The state already has this id under another handle and keeps its own. The given object is
    // freed only when both mode bits are set; otherwise it stays with the caller, who has been
    // told the existing entry's key.
    if ((mode & OST_ADD_KEEP_STATE) && (mode & OST_ADD_FREE_GIVEN)) dbs_obj_free_local("ost_obj_add_one", handle);
    return 0;
  }
  // Reusing the ancestor's key ties the entries together. If a grandparent has the object under
  // key 7, the state gets key 7 with the handle, the parent gets key 7 with null, and the
  // grandparent is left as it is.
  k = found_in ? found_in->object_array[index].key : ost_obj_take_key();
  if (long st = ost_obj_add_chain(s, found_in, k, id, handle, 0)) return st;
  // The chain pushed exactly one entry to `s`, now its last; the caller's flags go on that one,
  // and the ancestors' entries keep 0.
  s->object_array[s->num_objects - 1].flags |= flags;
  if (key) *key = k;
  return 0;
}

long ost_obj_create(const char*, ost_ty_state* s, long type_id, dbs_ty_lobj** handle) {
  *handle = nullptr;
  if (long st = ost_state_check(s)) return st;
  dbs_ty_lobj* o = nullptr;
  if (long st = dbs_obj_make(nullptr, type_id, &o)) return st;
  if (long st = ost_obj_add_one(s, o, nullptr, OST_OBJ_MODIFIABLE | OST_OBJ_MODIFIED, OST_ADD_KEEP_GIVEN)) {
    dbs_obj_free_local("ost_obj_create", o);
    return st;
  }
  *handle = o;
  return 0;
}

long ost_obj_add_local(ost_ty_state* s, dbs_ty_lobj* handle, long* key) {
  if (long st = ost_state_check(s)) return st;
  return ost_obj_add_one(s, handle, key, OST_OBJ_MODIFIABLE, OST_ADD_KEEP_GIVEN);
}

long ost_obj_find_byid(ost_ty_state* s, const obj_id* id, long, long* key, dbs_ty_lobj** handle) {
  if (key) *key = -1;
  if (handle) *handle = nullptr;
  if (long st = ost_state_check(s)) return st;
  long i = ost_obj_index_of(s, -1, *id, nullptr);
  // An id without a number turns the look-up into one for the null handle, so its result is
  // ignored and the outputs keep their -1 and null.
  if (i >= 0 && ost_oid_has_number(*id)) {
    if (key) *key = s->object_array[i].key;
    if (handle) *handle = s->object_array[i].handle;
  }
  return 0;
}

ost_ty_state* ost_obj_find_root(ost_ty_state* s) {
  while (s && s->parent) s = s->parent;
  return s;
}

long ost_obj_find_bykey(ost_ty_state* s, long key, long options, obj_id* id, dbs_ty_lobj** handle) {
  if (id) *id = obj_id{};
  if (handle) *handle = nullptr;
  if (long st = ost_state_check(s)) return st;
  // Option bit 1 searches the root alone, not the states between; an entry there may have a null
  // handle, as ost_obj_add_chain leaves in ancestors.
  ost_ty_state* where = (options & 1) ? ost_obj_find_root(s) : s;
  long i = ost_obj_index_of(where, key, obj_id{}, nullptr);
  if (i >= 0) {
    if (id) *id = where->object_array[i].id;
    if (handle) *handle = where->object_array[i].handle;
  }
  return 0;
}

long ost_obj_find_byhandle(ost_ty_state* s, dbs_ty_lobj* handle, long, long* key, obj_id* id) {
  if (key) *key = -1;
  if (id) *id = obj_id{};
  if (long st = ost_state_check(s)) return st;
  long i = ost_obj_index_of_handle(s, handle);
  if (i >= 0 && handle) {
    if (key) *key = s->object_array[i].key;
    if (id) *id = s->object_array[i].id;
  }
  return 0;
}

long ost_obj_remove(ost_ty_state* s, dbs_ty_lobj* handle, long options) {
  if (long st = ost_state_check(s)) return st;
  long i = ost_obj_index_of_handle(s, handle);
  if (i >= 0) {
    // A checkpointed state refuses only when the object is among its entries; for any other handle
    // the call goes on to the release.
    if (s->flags & OST_ST_CHECKPOINTED) return ost_alrt("ost_obj_remove", OST_REMOVE_CKPT);
    if (long st = ost_obj_index_take(s, i)) return st;
    ost_hold_drop(s, handle);
    ost_state_reload(s);
  }
  if (options & 1) return ost_hold_release(s, "ost_obj_remove", handle);
  return 0;
}

// Its entries leave the state, and so do the relations naming it by this
// handle (a side naming its row by id, or by another handle, does not
// depend on this object: it stays, and the commit checks its row); it is
// freed unless another owner (a query result, another live state) holds
// it.
long ost_obj_free(ost_ty_state* s, dbs_ty_lobj* handle) {
  if (long st = ost_state_check(s)) return st;
  for (long i; (i = ost_obj_index_find_handle(s, handle)) >= 0;) {
    // A failed take must end the loop, since the same entry would be found again for ever.
    if (ost_obj_index_take(s, i)) break;
    ost_hold_drop(s, handle);
  }
  // The relations naming it by handle leave with it, at what they cost
  // (however many other relations the state holds pending).
  ost_rel_index_take_naming(s, handle);
  ost_state_reload(s);
  // No relation of the state names it now: it is no end the state holds.
  ost_hold_end_drop(s, handle);
  return ost_hold_release(s, "ost_obj_free", handle);
}

long ost_obj_free_remote(ost_ty_state* s, dbs_ty_lobj* handle) {
  if (long st = ost_state_check(s)) return st;
  obj_id id = ost_oid_of(handle);
  if (ost_oid_has_number(id)) {
    // The stored object goes first: if its delete fails, the local object and its entry are still
    // untouched. An object without an id number skips this step.
    if (long st = dbs_obj_delete(s->db_con, &id)) return st;
  }
  if (ost_obj_index_of_handle(s, handle) >= 0) return ost_obj_free(s, handle);
  return ost_hold_release(s, "ost_obj_free_remote", handle);
}

long ost_obj_cond_add(ost_ty_state* s, dbs_ty_lobj* handle, const ost_ty_cond* condition) {
  if (long st = ost_state_check(s)) return st;
  if (!handle) return 0;
  // The handle is only checked for membership here; what is pushed is the condition alone.
  if (ost_obj_index_of_handle(s, handle) < 0) {
    osl_print_mes("nope - obj_hdl not in state!\n");
    return 1;
  }
  return utl_col_push(s->cond_col, condition, nullptr);
}

long ost_obj_cond_remove(ost_ty_state* s, long identifier) {
  if (long st = ost_state_check(s)) return st;
  if (s->flags & OST_ST_CHECKPOINTED) return ost_alrt("ost_obj_cond_remove", OST_REMOVE_CKPT);
  long n = ost_col_count(s->cond_col);
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    utl_col_ith(s->cond_col, i, &e);
    // The first word of a condition is its identifier. Only the first match goes, and returning at
    // once means the loop never runs on over shifted positions; no match is still 0.
    if (static_cast<ost_ty_cond*>(e)->words[0] == identifier) return utl_col_remove(s->cond_col, nullptr, i);
  }
  return 0;
}

long ost_obj_new_preserve_id(dbs_ty_lobj* handle, long on) {
  return dbs_obj_set_flag(handle, k_preserve_id, on ? 1 : 0);
}

// Hands out the state's own array, not a copy, so the pointer and count hold only until entries
// are next added or taken.
long ost_obj_get_keys(ost_ty_state* s, long* count, ost_ty_obj_entry** entries) {
  if (long st = ost_state_check(s)) return st;
  ost_state_settle(s);
  *count = s->num_objects;
  *entries = s->object_array;
  return 0;
}

long ost_obj_get_desc(ost_ty_state* s, dbs_ty_lobj* handle, const obj_id* id, const char** text) {
  // Shared by all calls: a text built here lasts until the next call that fills the buffer.
  static char buffer[64];
  if (!s) {
    *text = "NO STATE GIVEN";
    return 0;
  }
  obj_id probe_id = handle ? obj_id{} : (id ? *id : obj_id{});
  if (ost_state_check(s)) {
    // The alert of the failed check is popped, because the failure is reported in the text and the
    // status stays 0.
    cmn_alrt_pop(nullptr, nullptr, nullptr);
    *text = "ERROR FINDING OBJ HANDLE IN STATE";
    return 0;
  }
  long i = handle ? ost_obj_index_of_handle(s, handle) : ost_obj_index_of(s, -1, probe_id, nullptr);
  if (!handle && !ost_oid_has_number(probe_id)) i = -1;
  if (i < 0) {
    obj_id oid = handle ? ost_oid_of(handle) : probe_id;
    *text = ost_oid_has_number(oid) ? "PERM OBJECT NOT IN STATE" : "TEMP OBJECT NOT IN STATE";
    return 0;
  }
  const ost_ty_obj_entry& e = s->object_array[i];
  // The object's present id is preferred to the one stored in the entry, which serves when the
  // handle is null. A numbered id on a modified entry gives "PERM OBJ MODIFIED".
  obj_id oid = e.handle ? ost_oid_of(e.handle) : e.id;
  std::snprintf(buffer, sizeof buffer, "%s OBJ %s", ost_oid_has_number(oid) ? "PERM" : "TEMP",
                (e.flags & OST_OBJ_MODIFIED) ? "MODIFIED" : "NOT MODIFIED");
  *text = buffer;
  return 0;
}

long ost_obj_free_handle(const char* caller, dbs_ty_lobj* handle) { return dbs_obj_free_local(caller, handle); }

long ost_obj_init() {
  if (long st = cmn_typ_install(OST_TY_OBJ, -1, -1, nullptr, sizeof(ost_ty_obj_entry), nullptr, ost_obj_entry_cmp,
                                nullptr, ost_obj_entry_print))
    return st;
  return cmn_typ_install(OST_TY_COND, -1, -1, nullptr, sizeof(ost_ty_cond), nullptr, nullptr, nullptr, nullptr);
}
long ost_obj_term() { return 0; }
