// The check a client interface commit makes first: every relation it would
// write links rows that exist once it is written.
#pragma once

#include "client/ost/ost_ty.h"

// 0 when each end of each pending relate of the state has a row (stored, or
// inserted or updated by this commit; not deleted by it); else refused with
// OST_END_NO_ROW naming the first relation and end that has none, and
// nothing changed: the same commit writes the relation once the end's row
// exists. The ends with a number that the state does not save are looked up
// in the database, a statement for each type and chunk of numbers.
long ost_save_check_ends(ost_ty_state* state);
