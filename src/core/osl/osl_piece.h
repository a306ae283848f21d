// OS layer: blocks for the pieces the library keeps beside its records (a
// local object's pool and values, the tables of its live-record sets),
// from an arena of their own: a freed block is reused at once, and the
// pages none of whose blocks lives go back to the system in batches, so
// that the memory these pieces hold follows those alive. The C library's
// heap keeps what is freed below a live block and gives it back only
// page by page, a call and a flush of every processor's page cache each.
//
// A block is zeroed, on a 16-byte boundary. When the arena has no room
// (its range is bounded, see osl_fresh_arena.h) the caller takes its
// block from the heap instead; osl_piece_free tells the two apart.
//
// Threads: not safe from several threads (as the heap cover of osl_mem).
#pragma once

#include "orb_api.h"

// A zeroed block of size bytes (blocks beyond 32 KiB are runs of whole
// pages), or null when size < 1 or no room can be had.
ORB_API void* osl_piece_alloc(long size);
// Ends a block of osl_piece_alloc: true; false, and nothing changed, when
// p is no live block of it (null, a heap block, or freed already).
ORB_API bool osl_piece_free(void* p);
// Bytes of the blocks live (heads and rounding included).
ORB_API long osl_piece_live_bytes();
