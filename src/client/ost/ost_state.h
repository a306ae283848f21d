// Object states: the unit of work of the client library. A state holds the
// objects a caller read, created, changed or marked for deletion, the
// relations made or broken between them, a cache of relations known to be
// stored, save conditions, application data and 19 callback slots. Its save
// writes everything in one batch inside one database transaction, creating
// object ids for new objects first and retrying on deadlock.
//
// Threads: the list of live states, the class and default callbacks, the
// retry count and the id requests are process-wide, for one caller at a time.
//
// What a state keeps. The truth is its entries: the object collection
// (object_col, loaded as object_array/num_objects), the relation collection
// (rel_col, rel_array/num_relations), the cache of stored relations
// (perm_rel_col) and the handles a save let go of (retired_col). Everything
// else is derived from them for speed, and each derived structure is
// changed in one function per kind of change, never by a caller keeping two
// structures in step by hand; ost_state_self_check compares each with a
// walk, and a look-up that finds one out of step does not mend it: the
// state's calls are refused (OST_INDEX_FAULT) from then on.
//
// Beside the object entries (ost_obj_index.cpp), derived from the entries'
// key, id, handle, type and gone mark, through a shadow of each entry:
//   - the maps by key, by id and by handle (position of each entry);
//   - the counted lists of the positions there, of every type and of each.
//   An entry added: ost_obj_index_push. An entry taken out: ost_obj_index_take
//   (a short collection moves its entries up: ost_obj_index_removed; a long
//   one marks the slot gone and compacts in ost_obj_index_compact once the
//   gone slots outnumber the others). An entry's key, id or handle written
//   in place: ost_obj_index_changed (ost_obj_index_renumber,
//   ost_obj_index_changed_entry lead there); it keeps its place in the
//   counted lists unless its type changes. The entries replaced wholesale
//   (a reset, a rollback to a checkpoint): ost_obj_index_replaced, which
//   makes all of them again from the entries at the next call.
// The holds (ost_hold.cpp), derived from the object entries' handles, the
// relation entries' ends by handle and the retired handles:
//   - per state, each object held with its count, type and end mark, and
//     the counts by type; per object, the states that hold it;
//   - the counted lists of the ends that are none of the entries (in the
//     order the relations first named them) and the table of ends by id.
//   An entry holding a handle added or gone: ost_hold_add / ost_hold_drop.
//   A relation naming an end by handle, or none naming it any more:
//   ost_hold_end / ost_hold_end_drop. The entries replaced wholesale:
//   ost_hold_resync. An end's object given an id or having it taken back:
//   ost_hold_numbered, in the states holding it. The state ends:
//   ost_hold_forget.
//
// What a state keeps beside its relation entries. The entries (rel_col,
// loaded into rel_array) are the one truth; each structure below is derived
// from them, changed only by the one function named for each kind of
// change, and compared with a walk by ost_rel_index_agrees (the tests run
// it), which also fails on an index out of step that no change marked to
// be read again. (Unlike the object index, a relation look-up that meets
// such an index still reads it again from the entries rather than refuse
// the state's calls; the self-check is what reports the drift.)
// - The index by pair, the index of relates by the key they move, and the
//   list of entries naming each end by handle (ost_rel_index.cpp, a shadow
//   per entry telling what it was filed under), with the states naming
//   each handle (g_named). An entry put in: ost_rel_index_inserted (from
//   put_entry in ost_rel.cpp, the one way an entry enters); one written
//   over another: ost_rel_index_rewritten; cancelled or taken with its
//   object: ost_rel_index_take and ost_rel_index_take_naming (which mark
//   the slot gone), ost_rel_index_removed (a short collection); the gone
//   slots dropped: ost_rel_index_compact, run when they outnumber the
//   others or before a walk (ost_state_settle), never per call; the
//   entries replaced wholesale (a rollback, a reset): ost_rel_index_replaced;
//   an end's object given an id or having it taken back:
//   ost_rel_index_numbered, in the states naming it alone.
// - The ends the entries hold (ost_hold.cpp): each with its ordinal, the
//   counted lists of those that are none of the state's objects (of every
//   type and by type) and the table of ends by id, kept as ends come and go
//   (ost_hold_end, ost_hold_end_drop, the state's end) and, for an id given
//   or taken back, by ost_hold_numbered in the states holding the object.
// - The cache of relations known to be stored (perm_rel_col, ost_perm.cpp)
//   is no index of the entries: a save fills it, a purge empties it.
#pragma once

#include <cstdio>

#include "client/ost/ost_ty.h"
#include "orb_api.h"

// Save options.
constexpr long OST_SAVE_APPL_TRN = 1;
constexpr long OST_SAVE_FREE = 8;
constexpr long OST_SAVE_CHECKPOINT = 16;
constexpr long OST_SAVE_ALWAYS = 32;
constexpr long OST_SAVE_CACHE_RELS = 64;

// Answer of slot 17 that ends a save at once, without clean-up.
constexpr long OST_SAVE_STOP = 101;

ORB_API long ost_state_create(const char* name, KAdpConnId* db_con, long num_callbacks,
                              const ost_ty_cb_triple* callbacks, const void* app_data, long app_data_size,
                              ost_ty_state** out);
// A null state installs into the class callbacks.
ORB_API long ost_state_install_callback(ost_ty_state* state, long count, const ost_ty_cb_triple* triples);
ORB_API long ost_state_set_default_cbs(long count, const ost_ty_cb_triple* triples);
// 1 when a function is installed in the state's own slot.
ORB_API long ost_state_has_callback(ost_ty_state* state, long slot);
ORB_API long ost_state_do_callback(ost_ty_state* state, long slot, long a1, long a2, long a3, long* answer);
ORB_API long ost_state_get_app_data(ost_ty_state* state, void** data, long* size);
ORB_API long ost_state_set_app_data(ost_ty_state* state, const void* data, long size);

// 0 for a live state whose structures are in step with its entries; else
// OST_BAD_STATE, or OST_INDEX_FAULT for a state whose structures found
// themselves out of step (its calls refused, but its end).
ORB_API long ost_state_check(ost_ty_state* state);
// 0 for a live state, whatever its structures: the calls that end a state.
long ost_state_check_live(ost_ty_state* state);
ORB_API long ost_state_verify(ost_ty_state* state);
ORB_API long ost_state_save(ost_ty_state* state, long options);
ORB_API long ost_state_checkpoint(ost_ty_state* state);
ORB_API long ost_state_commit(ost_ty_state* state, long options);
ORB_API long ost_state_rollback(ost_ty_state* state);
ORB_API long ost_state_close(ost_ty_state* state, long options, long* cancelled);
ORB_API long ost_state_abort(ost_ty_state* state, long options);
ORB_API long ost_state_create_ids(ost_ty_state* state, KAdpConnId* db_con, utl_ty_col* requests);

ORB_API long ost_state_count(ost_ty_state* state, long type, long* count);
ORB_API long ost_state_get_obj_by_index(ost_ty_state* state, long index, long type, dbs_ty_lobj** handle,
                                        long* found);
ORB_API long ost_state_get_db_con(ost_ty_state* state, KAdpConnId** db_con);
ORB_API long ost_state_num_retries();
ORB_API long ost_state_set_num_retries(long n);
// The next n batch runs are told to fail (a test aid of the write batch).
ORB_API long ost_state_db_fail(long n);
ORB_API long ost_state_change_to_exists(dbs_ty_lobj* object);

ORB_API long ost_state_init();
// Frees every live state.
ORB_API long ost_state_term();

// The names of the callback slots, as dumps print them.
extern const char* const ost_state_cb_names[OST_NUM_CALLBACKS];

// The first live state of the module's list (newest first), or null.
ost_ty_state* ost_state_first();
// Links a top-level state under a parent (first child). Nesting is not made
// by any call of the library; this is the one way to make a child state.
long ost_state_link_child(ost_ty_state* parent, ost_ty_state* child);
// Frees a state: its objects, collections, cache and data; unlinks it.
long ost_state_free(ost_ty_state* state);
// Puts one object entry into the pending write batch (or asks for its id).
long ost_state_put_object(ost_ty_state* state, long index);
// Clears the class and default callbacks.
void ost_state_clear_callbacks();
// Reloads the counts and arrays of the object and relation collections.
void ost_state_reload(ost_ty_state* state);
// Drops the slots of entries that left the state (objects removed or
// freed, relations cancelled: marked OST_OBJ_GONE and OST_REL_GONE) from
// its collections, the entries keeping their order, and reloads them. A
// walk over the object or relation array settles the state first, so that
// it meets its entries alone.
void ost_state_settle(ost_ty_state* state);
