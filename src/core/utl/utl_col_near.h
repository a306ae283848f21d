// A removal from a collection that moves whichever side of the element is
// shorter: an element near the front costs as little as one near the end,
// so that a collection emptied from its front costs the same per element
// however many it holds.
#pragma once

#include "core/utl/utl_col.h"

// Removes the element at index. The array may start one slot later after
// it (utl_col_get_array answers where; the elements keep their indexes and
// order): the caller reads the array again, and keeps no pointer into it
// across. The slots so left before the array are its own again when it
// grows or is reset, and are freed with it.
long utl_col_remove_near(utl_ty_col* col, long index);
