// The self-check of a state: every structure the state keeps beside its
// entries (see ost_state.h) compared with a walk of the entries.
#pragma once

#include "client/ost/ost_ty.h"

// 0 when every structure the state keeps agrees with a walk of its entries;
// else OST_INDEX_FAULT, an alert naming what disagrees pushed. Costs a walk
// of the state (and of its relations for each relation): for tests.
long ost_state_self_check(ost_ty_state* state);
// Whether the client interface runs the self-check on a state each time it
// counts the state's objects: set by ORBISAN_SELF_CHECK=1 in the process's
// environment (read once), for hosts that test the library.
bool ost_state_self_checking();
