// The objects a state holds as the client interface counts them: its
// entries, then the ends its relation entries hold by handle that are not
// among its entries, each object once.
#pragma once

#include "client/ost/ost_ty.h"

// The number of objects the state holds, of a type or of every type (-1),
// without a walk.
long ost_state_held_count(ost_ty_state* state, long type, long* count);
// The state's held object number `index` (from 0) of a type or of every type
// (-1): its entries in their order, then its other ends in the order its
// relations first named them; *found 0 past the last. Costs the same at any
// index and size (no walk).
long ost_state_held_by_index(ost_ty_state* state, long index, long type, dbs_ty_lobj** handle, long* found);
// The object of the id the state holds (an entry first, else an end), or
// null: the state is not left. No walk.
long ost_state_find_held_byid(ost_ty_state* state, const obj_id& id, dbs_ty_lobj** handle);

// The state's end that is none of its entries whose id has the type (low
// 17 bits) and number of `id`, or null; without a walk.
dbs_ty_lobj* ost_state_end_only_byid(ost_ty_state* state, const obj_id& id);

// The object's id changed in a commit of `state` (given, or taken back when
// the commit failed): every other live state whose entries hold it finds it
// by its id from now on, and not by the one it had.
void ost_state_renumbered(ost_ty_state* state, dbs_ty_lobj* handle);

// A row deleted (at once, or by a commit): no live state takes an entry of
// its id as read from the database any more (OST_OBJ_READ), so that a
// commit asks for the row of a relation's end again.
void ost_state_forget_read(const obj_id& id);
