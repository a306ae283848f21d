// The index of a state's object entries by key, by id and by handle, kept in
// step with the state's object collection, so that finding an entry costs
// the same however many entries the state holds. A look-up answers the
// position in the object array that a walk from the first entry would find
// (the first entry that matches), or -1.
//
// Entries are appended through ost_obj_index_push and taken out through
// ost_obj_index_take; whoever else changes the collection tells the index:
// an entry removed, an entry's key, id or handle written in place, the
// entries replaced wholesale (read again when next asked). An index that
// finds itself out of step with its collection without having been told
// (another collection, another count, a look-up answering an entry that
// does not match) does not mend itself: it keeps a fault, which refuses
// every later call on the state (ost_obj_index_fault) and fails the
// self-check.
#pragma once

#include "client/ost/ost_ty.h"

// The first entry with the key.
long ost_obj_index_find_key(ost_ty_state* state, long key);
// The first entry with an id of the same number and type (low 17 bits); an
// id without a number matches nothing.
long ost_obj_index_find_id(ost_ty_state* state, const obj_id& id);
// The first entry holding the handle (null: the first with no handle).
long ost_obj_index_find_handle(ost_ty_state* state, const dbs_ty_lobj* handle);

// Appends the entry to the state's collection (whose array grows by half
// its size when full, so that filling it costs the same per entry however
// large it grows) and tells the index. 0 or the collection's status.
long ost_obj_index_push(ost_ty_state* state, const ost_ty_obj_entry& entry);
// Takes the last entry out of the state's collection (an entry just pushed
// whose call could not finish) and tells the index; allocates nothing that
// can fail.
void ost_obj_index_pop(ost_ty_state* state);
// Takes the entry at `position` out of the state's collection and tells the
// index. A short collection moves the entries behind it (cheap at that
// size); a long one keeps a slot marked OST_OBJ_GONE in its place, so that
// no entry moves, until the gone slots outnumber the others and the
// collection is compacted: a removal costs the same at any position and
// size. The caller reloads the state's array. 0 or the collection's status.
long ost_obj_index_take(ost_ty_state* state, long position);
// Drops the gone slots of the state's collection (the entries keep their
// order); nothing when there are none. Whoever walks the object array
// calls it first; the caller reloads the state's array.
void ost_obj_index_compact(ost_ty_state* state);
// The number of entries (gone slots left out) of a type, or of every type
// (-1), without a walk.
long ost_obj_index_count(ost_ty_state* state, long type);
// The position of entry number `n` (from 0, gone slots left out) of a type
// or of every type (-1), in the order of the array, or -1 past the last.
long ost_obj_index_nth(ost_ty_state* state, long type, long n);
// The entry at `position` was removed from the state's collection.
void ost_obj_index_removed(ost_ty_state* state, long position);
// The key, id or handle of the entry at `position` was written in place.
void ost_obj_index_changed(ost_ty_state* state, long position);
// The object's id changed (a commit gave it one, or a failed one took it
// back): the state's entries holding the handle take its id now.
void ost_obj_index_renumber(ost_ty_state* state, const dbs_ty_lobj* handle);
// The same for an entry given by its address (one of the state's array, else
// the index is read again when next asked).
void ost_obj_index_changed_entry(ost_ty_state* state, const ost_ty_obj_entry* entry);
// The state's entries were replaced wholesale (another collection, a reset):
// read again when next asked.
void ost_obj_index_replaced(ost_ty_state* state);
// The state ends.
void ost_obj_index_forget(ost_ty_state* state);

// Whether the index answers, for every entry's key, id and handle, and for
// every number of the counted lists (of every type and of each), what a
// walk of the state's object array answers; an index with a fault never
// agrees. The maps not made yet are made from the shadows first.
bool ost_obj_index_agrees(ost_ty_state* state);
// 0, or (an alert pushed) OST_INDEX_FAULT when the index found itself out
// of step with the entries: a counted list refused a position or a move, a
// look-up answered an entry that does not match, or the collection changed
// without the index being told. A fault stays until the state ends.
long ost_obj_index_fault(ost_ty_state* state);
