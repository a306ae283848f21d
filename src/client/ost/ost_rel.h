// Relations in a state and the permanent-relation cache. Relating and
// unrelating record entries that the save writes; a later change of the
// opposite kind cancels a pending one, and an unrelate (by handle or id) of
// a key that a pending relate moves is written before that relate. Related objects merge what the
// database or the cache says with the state's pending changes.
#pragma once

#include <cstdio>

#include "client/ost/ost_ty.h"
#include "orb_api.h"

constexpr long OST_KIND_RELATE = 1;
constexpr long OST_KIND_UNRELATE = 2;

// Options of the related-objects read.
constexpr long OST_RELS_INTEGRATE = 2;
constexpr long OST_RELS_NO_DB = 4;
constexpr long OST_RELS_PURGE = 8;
constexpr long OST_RELS_CACHE = 16;
constexpr long OST_RELS_CACHE_ONLY = 32;
// As the state knows them, without the database: no end by id is read, and
// a pending pair counts from either end.
constexpr long OST_RELS_STATE_ONLY = 64;

// The cache's user word once it holds no duplicates.
constexpr long OST_PERM_OPTIMIZED = 0x54617261;

// One end of a relation entry: an object by handle, or else by id.
struct ost_rel_end {
  dbs_ty_lobj* handle;
  obj_id id;
};
// The end of a handle, or else of an id (none: a zero id).
ost_rel_end ost_rel_end_of(dbs_ty_lobj* handle, const obj_id* id);

// The client interface's relate or unrelate (kind) of the pair in the
// state: an opposite pending change of the pair cancels out, the same one
// is there already, else the entry is recorded (an unrelate of a key that a
// pending relate moves before that relate). The state holds the objects
// given by handle from now until it ends (ost_hold_end), as its entries
// hold theirs. ost_rel_add_byhndl records the same way for the state
// layer's own callers, who keep the objects they relate.
long ost_rel_add_ends(ost_ty_state* state, const ost_rel_end& from, const ost_rel_end& to, long rel, long kind);
ORB_API long ost_rel_add_byhndl(ost_ty_state* state, dbs_ty_lobj* from_handle, const obj_id* from_id,
                                dbs_ty_lobj* to_handle, const obj_id* to_id, long rel, long kind);
// The kind of the state's pending entry for a pair by a relation
// (OST_KIND_RELATE or OST_KIND_UNRELATE), 0 when it holds none.
long ost_rel_pending_kind(ost_ty_state* state, const ost_rel_end& from, const ost_rel_end& to, long rel, long* kind);
// The client interface's relate of a pair: it meets the state's pending
// entry of the pair named from either end (a relate is there already, an
// unrelate is cancelled), else it is recorded; the state holds the objects
// given by handle either way.
long ost_rel_relate_pair(ost_ty_state* state, const ost_rel_end& from, const ost_rel_end& to, long rel);
// The client interface's unrelate of a pair (relation_name names the
// relation in a refusal): it cancels the state's pending relate of the pair,
// named from either end, or meets its pending unrelate; else it is recorded
// only when the pair is related in the database, and refused naming both
// ends otherwise, so that the commit never clears a link to another object.
long ost_rel_unrelate_pair(ost_ty_state* state, const ost_rel_end& from, const ost_rel_end& to, long rel,
                           const char* relation_name);
ORB_API long ost_obj_relate_byhndl(ost_ty_state* state, dbs_ty_lobj* from, dbs_ty_lobj* to, long rel);
ORB_API long ost_obj_relate_id_byhndl(ost_ty_state* state, dbs_ty_lobj* from, const obj_id* to, long rel);
ORB_API long ost_obj_relate_hndl_byid(ost_ty_state* state, const obj_id* from, dbs_ty_lobj* to, long rel);
ORB_API long ost_obj_unrelate_byhndl(ost_ty_state* state, dbs_ty_lobj* from, dbs_ty_lobj* to, long rel);
ORB_API long ost_obj_unrelate_id_byhndl(ost_ty_state* state, dbs_ty_lobj* from, const obj_id* to, long rel);
ORB_API long ost_obj_unrelate_hndl_byid(ost_ty_state* state, const obj_id* from, dbs_ty_lobj* to, long rel);

ORB_API long ost_rel_add(ost_ty_state* state, long from_key, const obj_id* from_id, long to_key,
                         const obj_id* to_id, long rel, long kind);
ORB_API long ost_obj_relate(ost_ty_state* state, long from_key, long to_key, long rel);
ORB_API long ost_obj_relate_id(ost_ty_state* state, long from_key, const obj_id* to_id, long rel);
ORB_API long ost_obj_relate_id_to_id(ost_ty_state* state, const obj_id* from_id, const obj_id* to_id, long rel);
ORB_API long ost_obj_unrelate(ost_ty_state* state, long from_key, long to_key, long rel);
ORB_API long ost_obj_unrelate_id(ost_ty_state* state, long from_key, const obj_id* to_id, long rel);
ORB_API long ost_obj_unrelate_id_to_id(ost_ty_state* state, const obj_id* from_id, const obj_id* to_id, long rel);

ORB_API long ost_obj_get_related(ost_ty_state* state, long key, long rel, long options, utl_ty_col** out);
ORB_API long ost_obj_get_rel_byhndl(ost_ty_state* state, dbs_ty_lobj* handle, long rel, long options,
                                    utl_ty_col** out);
ORB_API long ost_obj_get_rels(ost_ty_state* state, long key, dbs_ty_lobj* handle, long rel, long options,
                              utl_ty_col** out);
ORB_API long ost_obj_integrate_col(ost_ty_state* state, utl_ty_col* handles, long options);
ORB_API long ost_rel_delta(ost_ty_state* state, const ost_ty_rel_entry* entry, utl_ty_col* handles);
ORB_API long ost_obj_free_related(ost_ty_state* state, utl_ty_col* handles);
ORB_API long ost_rel_promote(ost_ty_state* state, const ost_ty_rel_entry* entry);
ORB_API long ost_rel_reset_all(ost_ty_state* state);

ORB_API long ost_rel_init();
ORB_API long ost_rel_term();
long ost_rel_entry_print(FILE* stream, long indent, const void* entry, long type_id, long number);

// The two ids of an entry's sides (read from the local object for a side by
// handle).
obj_id ost_rel_from_id(const ost_ty_rel_entry& entry);
obj_id ost_rel_to_id(const ost_ty_rel_entry& entry);
// Adds one relation entry to the write batch (entries without a kind are
// skipped).
long ost_rel_put_in_batch(const ost_ty_rel_entry& entry);
// Records a saved entry in the cache (relate) or drops the cached relations
// of its from object by its relation (unrelate).
long ost_rel_cache_saved(ost_ty_state* state, const ost_ty_rel_entry& entry);

// The permanent-relation cache.
ORB_API long ost_rel_perm_check_cache(ost_ty_state* state);
ORB_API long ost_rel_perm_clear_cache(ost_ty_state* state);
ORB_API long ost_rel_perm_cache_one(ost_ty_state* state, const obj_id* from, long rel, const obj_id* to);
ORB_API long ost_rel_perm_cache(ost_ty_state* state, const obj_id* from, dbs_ty_lobj* from_handle, long rel,
                                long count, dbs_ty_lobj* const* handles);
ORB_API long ost_rel_perm_cache_col(ost_ty_state* state, const obj_id* from, dbs_ty_lobj* from_handle, long rel,
                                    utl_ty_col* handles);
ORB_API long ost_rel_perm_optimize(ost_ty_state* state);
ORB_API long ost_rel_perm_match(const obj_id* id, long rel, const ost_ty_perm_rel* cached, long* matched);
ORB_API long ost_rel_perm_get_related(ost_ty_state* state, const obj_id* from, long rel, long options,
                                      utl_ty_col** out);
ORB_API long ost_rel_perm_find(ost_ty_state* state, const obj_id* from, long rel, const obj_id* to, long* found);
ORB_API long ost_rel_perm_related_id_to_id(KAdpConnId* db_con, ost_ty_state* state, const obj_id* from, long rel,
                                           const obj_id* to, long options, long* found);
ORB_API long ost_rel_perm_purge(ost_ty_state* state, const obj_id* from, dbs_ty_lobj* from_handle, long rel,
                                long options);
ORB_API long ost_rel_perm_find_roots(ost_ty_state* state, long options, utl_ty_col** out);
// Not exported: the name carries the OS layer's prefix.
long osl_rel_perm_find_rels(ost_ty_state* state, dbs_ty_lobj* handle, long options, utl_ty_col** out);
long ost_rel_perm_cmp(const void* a, const void* b);
long ost_rel_perm_print(FILE* stream, long indent, const void* entry, long type_id, long number);
