// OS layer: large zeroed blocks of whole pages straight from the system,
// marked for the system's large pages where it offers them, so that a
// large table costs one page fault per 2 MiB rather than one per 4 KiB
// (a fault that some virtual machines make cost ten microseconds and
// more). A block goes back to the system when it is freed.
//
// Threads: safe (each call is one of the system's).
#pragma once

#include <cstddef>

// Blocks from this size on are worth a mapping of their own.
constexpr size_t OSL_BIG_BYTES = size_t{2} << 20;

// A zeroed block of `bytes` (a multiple of OSL_BIG_BYTES), or null when the
// system has no room.
void* osl_big_alloc(size_t bytes);
// Gives back a block of osl_big_alloc of the same size.
void osl_big_free(void* block, size_t bytes);
