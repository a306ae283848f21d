// The index of a state's relation entries by their pair, kept in step with
// the state's relation collection, so that a relate or unrelate finds the
// entry of its pair (and an unrelate the relate that moves its key) at the
// same cost however many relations the state holds pending. A look-up
// answers the position a walk from the first entry would find (the first
// entry that matches), or -1. Beside it, the entries naming each end by
// handle, a list per end.
//
// An end whose object has an id is found by it, however it was named:
// another handle of the object, or its id, names the same end; an end by
// handle of an object given an id since is found by it too. Whoever
// changes the collection tells the index, in one function per kind of
// change: an entry put in at a position (ost_rel_index_inserted), another
// written over one (ost_rel_index_rewritten), taken
// out (ost_rel_index_take, ost_rel_index_take_naming, ost_rel_index_removed),
// the gone slots dropped (ost_rel_index_compact), the entries replaced
// wholesale (ost_rel_index_replaced), an end's object numbered
// (ost_rel_index_numbered). An index out of step with its collection
// (another collection, another count) is read again from it.
#pragma once

#include <vector>

#include "client/ost/ost_ty.h"

// The first entry of the pair of `probe` by its relation (either kind), or -1.
long ost_rel_index_find_pair(ost_ty_state* state, const ost_ty_rel_entry& probe);
// The first pending relate after position `after` that gives the key side
// of the unrelate `probe` a link to another object by the same relation
// (named from either end), or -1 (also for a relation through a link
// table).
long ost_rel_index_find_moving(ost_ty_state* state, const ost_ty_rel_entry& probe, long after = -1);
// The positions of the entries that name the handle by handle (either
// end), from the last to the first, in *positions; a table made at the
// first call and kept from then on, no walk.
void ost_rel_index_naming(ost_ty_state* state, const dbs_ty_lobj* handle, std::vector<long>* positions);

// An entry was put into the collection at `position`.
void ost_rel_index_inserted(ost_ty_state* state, long position);
// The entry at `position` was overwritten by another (nothing moved).
void ost_rel_index_rewritten(ost_ty_state* state, long position);
// Takes the entry at `position` out of the state's relations and tells the
// index: a short collection moves the entries behind it, a long one keeps
// a slot marked OST_REL_GONE in its place until the gone slots outnumber
// the others and the collection is compacted, so that a cancel costs the
// same at any position and size. The caller reloads the state's array. 0
// or the collection's status.
long ost_rel_index_take(ost_ty_state* state, long position);
// Takes out every entry naming the handle by handle (either end), as
// ost_rel_index_take does, at a cost that follows those entries alone: the
// collection is compacted at the end, and only when its gone slots then
// outnumber the others. 0 or the collection's status.
long ost_rel_index_take_naming(ost_ty_state* state, const dbs_ty_lobj* handle);
// Drops the gone slots of the state's relations (the entries keep their
// order); nothing when there are none. Whoever walks the relation array
// calls it first; the caller reloads the state's array.
void ost_rel_index_compact(ost_ty_state* state);
// The entry at `position` was removed from the collection.
void ost_rel_index_removed(ost_ty_state* state, long position);
// The entries were replaced wholesale: read again when next asked.
void ost_rel_index_replaced(ost_ty_state* state);
// The state ends.
void ost_rel_index_forget(ost_ty_state* state);
// The object was given an id, or had it taken back: the entries of every
// state naming it by handle are keyed by what names it now (its id, else
// its handle). Costs what the entries naming it cost, whatever else the
// states hold.
void ost_rel_index_numbered(const dbs_ty_lobj* handle);

// Whether the index answers, for every entry, what a walk of the state's
// relation array answers (for the tests).
bool ost_rel_index_agrees(ost_ty_state* state);
