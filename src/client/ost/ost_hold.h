// Which live states hold each object: kept up to date as entries enter and
// leave states' object collections, as relation entries name objects by
// handle and as states end, so that the holder of an object is found
// without a walk over the states or their entries.
#pragma once

#include <functional>
#include <vector>

#include "client/ost/ost_ty.h"

// An entry of the state now holds the handle (a null handle is ignored).
void ost_hold_add(ost_ty_state* state, const dbs_ty_lobj* handle);
// One entry of the state holding the handle is gone.
void ost_hold_drop(ost_ty_state* state, const dbs_ty_lobj* handle);
// The state's entries were replaced wholesale: its holds are read again
// from its object array.
void ost_hold_resync(ost_ty_state* state);
// The state ends: it holds nothing any more.
void ost_hold_forget(ost_ty_state* state);
// A relation entry of the state names the handle as one of its ends: the
// state holds it from now until it ends, beside its entries (a null handle
// is ignored). The commit reads the end's id, so no other owner frees it
// meanwhile: its free is refused naming the state, and a query result's
// free or another state's end leaves it to this state.
void ost_hold_end(ost_ty_state* state, dbs_ty_lobj* handle);
// The state's relation entries naming the handle are gone (the object
// leaves the state): its hold as their end is let go of, the object not
// freed here (a null handle or one not an end of the state is ignored).
void ost_hold_end_drop(ost_ty_state* state, const dbs_ty_lobj* handle);
// Takes back the hold as an end that ost_hold_end just gave the state on
// the handle (its last end), as a call that cannot finish does: allocates
// nothing.
void ost_hold_end_undo(ost_ty_state* state, const dbs_ty_lobj* handle);
// Whether a relation entry of the state holds the handle as its end.
bool ost_hold_is_end(const ost_ty_state* state, const dbs_ty_lobj* handle);
// The state ends: lets go of the objects its relation entries named (each
// as ost_hold_release does).
void ost_hold_release_ends(ost_ty_state* state, const char* caller);
// A live state whose entries hold the handle (the one that took it first),
// or null.
ost_ty_state* ost_hold_state_of(const dbs_ty_lobj* handle);
// How many objects the state holds (its entries' and its relations' ends,
// each once) of a type, or of every type (-1), without a walk.
long ost_hold_count(const ost_ty_state* state, long type);
// The ends the state's relation entries hold by handle, in no particular
// order.
std::vector<dbs_ty_lobj*> ost_hold_ends(const ost_ty_state* state);
// The ends of the state that are none of its entries, of a type or of
// every type (-1), in the order its relation entries first named them
// (an end let go of and named again counts from the second time): how
// many, and number `n` (from 0) or null past the last, without a walk.
long ost_hold_end_only_count(const ost_ty_state* state, long type);
dbs_ty_lobj* ost_hold_end_only_nth(const ost_ty_state* state, long type, long n);
// An end of the state (its entry or not) whose id has the number, type and
// third word of `id`, or null, without a walk.
dbs_ty_lobj* ost_hold_end_byid(const ost_ty_state* state, const obj_id& id);
// The first end of the state whose id has the type (low 17 bits) and number
// of `id` that `accept` takes, or null, without a walk.
dbs_ty_lobj* ost_hold_end_byid_if(const ost_ty_state* state, const obj_id& id,
                                  const std::function<bool(dbs_ty_lobj*)>& accept);
// The object was given an id, or had it taken back: the states holding it
// as an end find it by its id from now on (and by the id it had no more),
// at a cost that does not grow with what they or other states hold.
void ost_hold_numbered(const dbs_ty_lobj* handle);
// The live states that hold the handle (by an entry or as a relation's
// end), the one that took it first first.
std::vector<ost_ty_state*> ost_hold_states_of(const dbs_ty_lobj* handle);
// Whether the state's entries hold the handle.
bool ost_hold_by(const dbs_ty_lobj* handle, const ost_ty_state* state);
// Whether a live state other than `state` holds the handle.
bool ost_hold_elsewhere(const dbs_ty_lobj* handle, const ost_ty_state* state);

// 0, or (an alert pushed) OST_INDEX_FAULT when a counted list of the
// state's ends refused one: the state's calls are refused from then on.
long ost_hold_fault(const ost_ty_state* state);
// What of the state's holds disagrees with a walk of its entries and ends
// (the holds of its entries' objects, the counts by type, the holders of
// each object, the counted lists of ends and the table of ends by id, when
// made), or null when all agree. Reads the state's object array as loaded.
const char* ost_hold_disagrees(const ost_ty_state* state);

// Who else may own an object a state lets go of: the client interface's
// query results made without a state keep their objects. A null keeper
// (the default) keeps nothing.
using ost_hold_keeper = bool (*)(const dbs_ty_lobj* handle);
void ost_hold_set_keeper(ost_hold_keeper keeper);
// A state lets go of an object: freed unless a keeper or a live state other
// than `state` still holds it (that owner frees it in its turn); an object
// freed is held by no state any more. 0 or the free's status.
long ost_hold_release(ost_ty_state* state, const char* caller, dbs_ty_lobj* handle);
