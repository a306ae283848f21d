// The store's queries take the number of orderings as the word itself, in
// the place of a pointer, followed by the orderings.
#pragma once

#include <cstdint>

inline void* oab_order_count(long count) { return reinterpret_cast<void*>(static_cast<intptr_t>(count)); }
