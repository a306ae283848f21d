// Alert stacks: the mark of a failure that is one row's own.
#pragma once

#include "core/cmn/cmn_alrt.h"

// The mark of a value refused where it was read (a cell that holds what its
// field cannot: a number beyond its type, a date outside the CRM's, bytes
// that are no text): the failure is the row's own, not its table's or the
// server's. cmn_alrt_mark marks the stack's newest alert when its code is
// `code` (else nothing); 0 or the failure to find the stack. cmn_alrt_marked
// says whether the stack's newest alert of `code` is so marked: a later
// alert of the same code unmarked (a whole fetch that failed) is no mark.
// Clearing the stack, or popping the marked alert, drops the mark.
ORB_API long cmn_alrt_mark(cmn_ty_alert_stack* stack, long code);
ORB_API bool cmn_alrt_marked(cmn_ty_alert_stack* stack, long code);
