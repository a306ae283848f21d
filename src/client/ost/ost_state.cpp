// Object states: creation, callbacks, application data, checks, freeing and
// the state-wide look-ups.
#include "client/ost/ost_state.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "client/ost/ost_hold.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_obj_index.h"
#include "client/ost/ost_rel.h"
#include "client/ost/ost_rel_index.h"
#include "client/ost/ost_save.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "core/osl/osl_fresh.h"
#include "core/osl/osl_mem.h"
#include "core/utl/utl_col.h"
#include "store/dbs_obj.h"
#include "store/dbs_sql.h"

// Keeps the registry of live states and runs each one's life cycle. A state is built completely
// before it joins the newest-first list and the live set, and it leaves both before its memory is
// freed. Checked entry points ask the live set first, so a stale pointer is refused by its address
// alone. Objects and relations sit in collections whose address and count are copied into the
// record by ost_state_reload, for code that indexes the arrays directly. Callbacks come from a
// class table consulted at call time and from the state's own table, which starts as a copy of the
// defaults.
const char* const ost_state_cb_names[OST_NUM_CALLBACKS] = {
    "CLOSE",          "UPDATE CHILD",       "UPDATE SIBLING",   "SAVE CHILD",
    "SAVE SIBLING",   "SAVE PARENT",        "ABORT CHILD",      "ABORT SIBLING",
    "ABORT PARENT",   "QUIT OBJECTS",       "QUIT RELATIONS",   "MERGE OBJECTS",
    "SAVE STATE",     "SAVE OBJECT",        "SAVE STATE FAILED", "SAVE PRIOR TO COMMIT",
    "SAVE RIGHT AFTER COMMIT", "BEFORE SAVE AFTER CHECKPOINT", "BEFORE SAVE TRANSACTION AFTER OBJECT IDS",
};

namespace {

constexpr long k_col_capacity = 5;
constexpr long k_col_extend = 10;

// A slot's procedure and the argument passed to it share an index; a null procedure marks the slot
// as empty.
struct callback_table {
  ost_ty_callback procs[OST_NUM_CALLBACKS];
  long args[OST_NUM_CALLBACKS];
};

ost_ty_state* g_states = nullptr;  // newest first
// The same states, found without a walk over the list.
std::unordered_set<const ost_ty_state*> g_live;
// Read at each call, so a change here reaches states that already exist.
callback_table g_class{};
// Copied into a state at creation; later changes leave existing states as they are.
callback_table g_default{};

// Installs in order, so the later of two triples for one slot wins, and a null procedure clears
// its slot. A bad slot stops the loop but keeps what went before: with slots 3, -1, 4 only slot 3
// is changed.
long apply_triples(ost_ty_callback* procs, long* args, long count, const ost_ty_cb_triple* triples,
                   const char* proc) {
  for (long i = 0; i < count; ++i) {
    if (triples[i].slot < 0 || triples[i].slot > OST_MAX_SLOT) return ost_alrt(proc, OST_BAD_CALLBACK, triples[i].slot);
    procs[triples[i].slot] = triples[i].proc;
    args[triples[i].slot] = triples[i].arg;
  }
  return 0;
}

// Stops at the first failure and leaves the collections already made in the state, for the caller
// to free through free_record.
long make_cols(ost_ty_state* s) {
  if (long st = utl_col_make("ost_state_create", OST_TY_OBJ, k_col_capacity, k_col_extend, 0, 0, &s->object_col))
    return st;
  if (long st = utl_col_make("ost_state_create", OST_TY_REL, k_col_capacity, k_col_extend, 0, 0, &s->rel_col))
    return st;
  return utl_col_make("ost_state_create", OST_TY_COND, k_col_capacity, k_col_extend, 0, 0, &s->cond_col);
}

// Frees the record's own memory, not the objects its entries name; ost_state_free releases those
// beforehand. The pointers are tested because a creation that failed partway also ends here. The
// state's block goes last, as the other pointers are read from it, and takes the name with it.
void free_record(ost_ty_state* s) {
  if (s->object_col) utl_col_free("ost_state_free", s->object_col);
  if (s->rel_col) utl_col_free("ost_state_free", s->rel_col);
  if (s->cond_col) utl_col_free("ost_state_free", s->cond_col);
  if (s->app_data) osl_mem_free("ost_state_free", s->app_data);
  if (s->retired_col) utl_col_free("ost_state_free", s->retired_col);
  osl_fresh_free("ost_state_free", s);
}

// Compares the address without reading through it, so it may be asked about a state already freed.
bool is_live(const ost_ty_state* s) { return g_live.count(s) != 0; }

// The link is a parameter so that one walk serves both the sibling list and the list of all
// states. p points at the link leading to the current state, so the head needs no special case:
// taking B out of A, B, C writes C into A's link. A state not on the list changes nothing.
void unlink_from(ost_ty_state** head, ost_ty_state* s, ost_ty_state* ost_ty_state::*link) {
  for (ost_ty_state** p = head; *p; p = &((*p)->*link)) {
    if (*p == s) {
      *p = s->*link;
      return;
    }
  }
}

}  // namespace

ost_ty_state* ost_state_first() { return g_states; }

void ost_state_clear_callbacks() {
  g_class = callback_table{};
  g_default = callback_table{};
}

long ost_state_create(const char* name, KAdpConnId* db_con, long num_callbacks, const ost_ty_cb_triple* callbacks,
                      const void* app_data, long app_data_size, ost_ty_state** out) {
  *out = nullptr;
  // The name lives in the same block, right behind the record: "abc" adds 4 bytes with its
  // terminator, and a null name adds none.
  long name_size = name ? static_cast<long>(std::strlen(name)) + 1 : 0;
  // The state's address is the host's handle: a block whose address is given
  // out again only long after, so that a state kept past its end does not
  // name a later one.
  auto* s = static_cast<ost_ty_state*>(osl_fresh_alloc("ost_state_create", sizeof(ost_ty_state) + name_size));
  if (!s) return cmn_alrt_push_no_memory(sizeof(ost_ty_state) + name_size, "ost_state_create");
  // The zeros are needed before any step that can fail: ost_state_set_app_data and free_record
  // free whatever non-null pointer they find.
  std::memset(s, 0, sizeof *s);
  s->db_con = db_con;
  if (name) {
    s->name = reinterpret_cast<char*>(s + 1);
    std::memcpy(s->name, name, name_size);
  }
  // A negative size counts as no data here, while ost_state_set_app_data called directly refuses
  // it.
  long st = ost_state_set_app_data(s, app_data, app_data_size < 0 ? 0 : app_data_size);
  if (st == 0) st = make_cols(s);
  if (st == 0) {
    // Defaults go in first and the caller's triples over them, so a triple with a null procedure
    // switches a default off for this state.
    std::memcpy(s->callbacks, g_default.procs, sizeof s->callbacks);
    std::memcpy(s->callback_args, g_default.args, sizeof s->callback_args);
    st = apply_triples(s->callbacks, s->callback_args, num_callbacks, callbacks, "ost_state_create");
  }
  // The state is not yet in the list or the live set, so freeing the record undoes everything.
  if (st) {
    free_record(s);
    return st;
  }
  ost_state_reload(s);
  s->next = g_states;
  g_states = s;
  g_live.insert(s);
  *out = s;
  return 0;
}

// A null state selects the class table, which serves all states; otherwise only this state's copy
// changes.
long ost_state_install_callback(ost_ty_state* s, long count, const ost_ty_cb_triple* triples) {
  if (!s) return apply_triples(g_class.procs, g_class.args, count, triples, "ost_state_install_callback");
  if (long st = ost_state_check(s)) return st;
  return apply_triples(s->callbacks, s->callback_args, count, triples, "ost_state_install_callback");
}

long ost_state_set_default_cbs(long count, const ost_ty_cb_triple* triples) {
  return apply_triples(g_default.procs, g_default.args, count, triples, "ost_state_set_default_cbs");
}

// Looks at the state's own table only; a procedure in the class table does not count.
long ost_state_has_callback(ost_ty_state* s, long slot) {
  if (!s || slot < 0 || slot > OST_MAX_SLOT) return 0;
  return s->callbacks[slot] ? 1 : 0;
}

// Runs the class procedure, then the state's own, with the same answer pointer. The answer is
// zeroed once before both, so the class procedure's answer stands unless the second overwrites it.
// A nonzero status from the first keeps the second from running. With a null state only the class
// procedure can run.
long ost_state_do_callback(ost_ty_state* s, long slot, long a1, long a2, long a3, long* answer) {
  long local = 0;
  if (!answer) answer = &local;
  if (slot < 0 || slot > OST_MAX_SLOT) return ost_alrt("ost_state_do_callback", OST_BAD_CALLBACK, slot);
  *answer = 0;
  if (g_class.procs[slot]) {
    if (long st = g_class.procs[slot](s, a1, a2, a3, g_class.args[slot], answer)) return st;
  }
  if (s && s->callbacks[slot]) return s->callbacks[slot](s, a1, a2, a3, s->callback_args[slot], answer);
  if (!g_class.procs[slot]) *answer = 0;
  return 0;
}

// Hands out the state's own block, not a copy: it is valid until the data is set again or the
// state is freed.
long ost_state_get_app_data(ost_ty_state* s, void** data, long* size) {
  if (long st = ost_state_check(s)) return st;
  if (data) *data = s->app_data;
  if (size) *size = s->app_data_size;
  return 0;
}

// The old block is freed before the new one is filled, so data must not point into it. Null data
// with a positive size gives a zeroed block.
long ost_state_set_app_data(ost_ty_state* s, const void* data, long size) {
  if (size < 0) return ost_alrt("ost_state_set_app_data", OST_BAD_APP_SIZE, size);
  if (s->app_data) osl_mem_free("ost_state_set_app_data", s->app_data);
  s->app_data = nullptr;
  // Pointer and size are cleared together before the allocation, so a failure leaves the matching
  // empty pair that ost_state_verify expects.
  s->app_data_size = 0;
  if (size == 0) return 0;
  void* block = osl_mem_alloc("ost_state_set_app_data", size);
  if (!block) return cmn_alrt_push_no_memory(size, "ost_state_set_app_data");
  if (data) std::memcpy(block, data, size);
  else std::memset(block, 0, size);
  s->app_data = block;
  s->app_data_size = size;
  return 0;
}

// ost_state_abort uses this check alone, so a state that ost_state_check refuses for a fault can
// still be freed.
long ost_state_check_live(ost_ty_state* s) {
  if (s && is_live(s)) return 0;
  return ost_alrt("ost_state_check", OST_BAD_STATE);
}

long ost_state_check(ost_ty_state* s) {
  if (long st = ost_state_check_live(s)) return st;
  // A state whose structures found themselves out of step is refused.
  if (long st = ost_obj_index_fault(s)) return st;
  return ost_hold_fault(s);
}

namespace {

// Compares the record's copies of count and address with what the collection reports; they differ
// when the collection changed without a reload. The caller supplies the alert code for each test.
long verify_col(ost_ty_state* s, utl_ty_col* col, long num, void* array, long bad_col, long bad_array_read,
                long bad_num, long bad_array) {
  const long id = reinterpret_cast<long>(s);
  if (!col || utl_col_verify(col)) return ost_alrt("ost_state_verify", bad_col, id);
  void* a = nullptr;
  long n = 0;
  if (utl_col_get_array(col, &a, &n)) return ost_alrt("ost_state_verify", bad_array_read, id);
  if (n != num) return ost_alrt("ost_state_verify", bad_num, id);
  if (a != array) return ost_alrt("ost_state_verify", bad_array, id);
  return 0;
}

bool link_ok(const ost_ty_state* link) { return !link || is_live(link); }

}  // namespace

long ost_state_verify(ost_ty_state* s) {
  if (long st = ost_state_check(s)) return st;
  const long id = reinterpret_cast<long>(s);
  if (s->name && s->name != reinterpret_cast<char*>(s + 1)) return ost_alrt("ost_state_verify", OST_BAD_NAME, id);
  if (long st = verify_col(s, s->object_col, s->num_objects, s->object_array, OST_BAD_OBJ_COL, OST_BAD_OBJ_COL,
                           OST_BAD_NUM_OBJS, OST_BAD_OBJ_ARRAY))
    return st;
  if (long st = verify_col(s, s->rel_col, s->num_relations, s->rel_array, OST_BAD_REL_COL, OST_BAD_NUM_RELS,
                           OST_BAD_NUM_RELS, OST_BAD_REL_ARRAY))
    return st;
  // Pointer and size must both be set or both be empty: a null pointer with size 8 is refused, and
  // so is a block with size 0.
  if ((s->app_data == nullptr) != (s->app_data_size == 0) || s->app_data_size < 0)
    return ost_alrt("ost_state_verify", OST_BAD_APP_DATA, id);
  if (!link_ok(s->parent)) return ost_alrt("ost_state_verify", OST_BAD_PARENT, id);
  if (!link_ok(s->child)) return ost_alrt("ost_state_verify", OST_BAD_CHILD, id);
  if (!link_ok(s->sibling)) return ost_alrt("ost_state_verify", OST_BAD_SIBLING, id);
  if (!link_ok(s->next)) return ost_alrt("ost_state_verify", OST_BAD_NEXT, id);
  return 0;
}

void ost_state_reload(ost_ty_state* s) {
  void* a = nullptr;
  long n = 0;
  utl_col_get_array(s->object_col, &a, &n);
  s->object_array = static_cast<ost_ty_obj_entry*>(a);
  s->num_objects = n;
  a = nullptr;
  n = 0;
  utl_col_get_array(s->rel_col, &a, &n);
  s->rel_array = static_cast<ost_ty_rel_entry*>(a);
  s->num_relations = n;
  // Reset so that a state without perm_rel_col gets null and 0 instead of the relation array's
  // values.
  a = nullptr;
  n = 0;
  if (s->perm_rel_col) utl_col_get_array(s->perm_rel_col, &a, &n);
  s->perm_rel_array = static_cast<ost_ty_perm_rel*>(a);
  s->num_perm_rels = n;
}

// Adds at the head: linking A and then B makes B the parent's child and A the sibling of B. The
// child should have no parent yet, since its sibling link is overwritten.
long ost_state_link_child(ost_ty_state* parent, ost_ty_state* child) {
  if (long st = ost_state_check(parent)) return st;
  if (long st = ost_state_check(child)) return st;
  child->parent = parent;
  child->sibling = parent->child;
  parent->child = child;
  return 0;
}

namespace {

void free_saved(ost_ty_state* s) {
  if (s->saved_object_col) {
    // Saved entries whose handles the current collection no longer shares.
    long n = ost_col_count(s->saved_object_col);
    for (long i = 0; i < n; ++i) {
      void* e = nullptr;
      utl_col_ith(s->saved_object_col, i, &e);
      auto* saved = static_cast<ost_ty_obj_entry*>(e);
      bool shared = false;
      // A handle still in a current entry is left for ost_state_free to release with the entries,
      // so it is not released twice. With saved A, B and current B, C, only A is released here.
      for (long j = 0; j < s->num_objects && !shared; ++j) shared = s->object_array[j].handle == saved->handle;
      if (!shared) ost_hold_release(s, "ost_state_free", saved->handle);
    }
    utl_col_free("ost_state_free", s->saved_object_col);
    s->saved_object_col = nullptr;
  }
  if (s->saved_rel_col) utl_col_free("ost_state_free", s->saved_rel_col);
  s->saved_rel_col = nullptr;
}

// The objects a save retired: the state's, let go of with it.
void release_retired(ost_ty_state* s) {
  // A null collection counts as 0, so a state that retired nothing passes straight through.
  const long n = ost_col_count(s->retired_col);
  for (long i = 0; i < n; ++i) ost_hold_release(s, "ost_state_free", static_cast<dbs_ty_lobj*>(ost_ptr_ith(s->retired_col, i)));
}

}  // namespace

// A state lets go of its objects (its entries' and those its relation
// entries named): each is freed unless another owner still holds it (a
// query result made without a state, another live state).
// What it needs (the list of its ends) is taken before anything is freed,
// so that the end of memory frees nothing.
long ost_state_free(ost_ty_state* s) {
  ost_state_settle(s);
  const std::vector<dbs_ty_lobj*> ends = ost_hold_ends(s);
  // Taken now because the record is gone by the time ost_save_give_back needs the number.
  const long entries = s->num_objects + s->num_relations;
  // Must run while the current entries are still in place, as it compares the saved handles with
  // them.
  free_saved(s);
  for (long i = 0; i < s->num_objects; ++i) ost_hold_release(s, "ost_state_free", s->object_array[i].handle);
  release_retired(s);
  // A release that frees an end lets go of its hold; an end that was an
  // entry as well went with the entries.
  for (dbs_ty_lobj* end : ends)
    if (ost_hold_by(end, s)) ost_hold_release(s, "ost_state_free", end);
  ost_rel_perm_clear_cache(s);
  if (s->parent) unlink_from(&s->parent->child, s, &ost_ty_state::sibling);
  // Children are not freed with their parent; they live on with a null parent.
  for (ost_ty_state* c = s->child; c; c = c->sibling) c->parent = nullptr;
  unlink_from(&g_states, s, &ost_ty_state::next);
  // From here ost_state_check refuses the address. The calls below drop what the hold and index
  // modules keep for the state, before its block is freed.
  g_live.erase(s);
  ost_hold_forget(s);
  ost_obj_index_forget(s);
  ost_rel_index_forget(s);
  free_record(s);
  ost_save_give_back(entries);
  return 0;
}

// The reload comes last so that it picks up the addresses and counts the two compactions leave.
// The save and the free call this before they read the counts.
void ost_state_settle(ost_ty_state* s) {
  ost_obj_index_compact(s);
  ost_rel_index_compact(s);
  ost_state_reload(s);
}

long ost_state_count(ost_ty_state* s, long type, long* count) {
  if (long st = ost_state_check(s)) return st;
  *count = ost_obj_index_count(s, type);
  return 0;
}

// The index counts among objects of the given type, not among all entries. An index that names
// none is no error: the status is 0 with found 0 and a null handle.
long ost_state_get_obj_by_index(ost_ty_state* s, long index, long type, dbs_ty_lobj** handle, long* found) {
  if (long st = ost_state_check(s)) return st;
  *found = 0;
  *handle = nullptr;
  const long at = ost_obj_index_nth(s, type, index);
  if (at < 0) return 0;
  *handle = s->object_array[at].handle;
  *found = 1;
  return 0;
}

long ost_state_get_db_con(ost_ty_state* s, KAdpConnId** db_con) {
  if (long st = ost_state_check(s)) return st;
  *db_con = s->db_con;
  return 0;
}

long ost_state_change_to_exists(dbs_ty_lobj* object) { return dbs_obj_make_perm(object, 1); }

// Shared helpers.
void* ost_ptr_ith(utl_ty_col* col, long i) {
  void* e = nullptr;
  if (!col || utl_col_ith(col, i, &e) || !e) return nullptr;
  // The collection yields the address of its entry, and the entry is itself a pointer, hence the
  // second step.
  return *static_cast<void**>(e);
}

// A null collection counts as empty, so callers need not test for one.
long ost_col_count(utl_ty_col* col) {
  long n = 0;
  if (col) utl_col_num(col, &n);
  return n;
}

obj_id ost_oid_of(dbs_ty_lobj* handle) {
  obj_id id{};
  // A failed read is reset to the zero id, so that nothing partly filled reaches the caller.
  if (handle && dbs_obj_oid_get(handle, &id)) id = obj_id{};
  return id;
}

// Type bits outside the mask are ignored; num and sub must match exactly.
bool ost_oid_same(const obj_id& a, const obj_id& b) {
  return (a.type & DBS_OID_TYPE_MASK) == (b.type & DBS_OID_TYPE_MASK) && a.num == b.num && a.sub == b.sub;
}

// Returns printable text even for a null or unnamed state.
const char* ost_state_label(const ost_ty_state* s) { return s && s->name ? s->name : "<null>"; }

void ost_sql_log_con(KAdpConnId* con, const char* text) { dbs_sql_print_out(con, text); }
void ost_sql_log(ost_ty_state* s, const char* text) { ost_sql_log_con(s ? s->db_con : nullptr, text); }
