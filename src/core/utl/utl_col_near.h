// A collection that grows and shrinks at the same cost per element however
// many it holds: room made by half its size at a time, and a removal that
// moves whichever side of the element is shorter (an element near the
// front costs as little as one near the end).
#pragma once

#include "core/utl/utl_col.h"

// Removes the element at index. The array may start one slot later after
// it (utl_col_get_array answers where; the elements keep their indexes and
// order): the caller reads the array again, and keeps no pointer into it
// across. The slots so left before the array are its own again when it
// grows or is reset, and are freed with it.
long utl_col_remove_near(utl_ty_col* col, long index);

// Room for one more element: a full collection grows by half its size (by
// its extend at the least), so that filling it one element at a time
// copies each element a few times in all, not once per extend.
long utl_col_room_for_one(utl_ty_col* col);
