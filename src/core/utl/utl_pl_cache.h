// Released pool blocks kept for reuse (module internal, with a small public
// view for diagnostics).
//
// A query's objects each make a pool and free it together: handing those
// blocks back to the C library after every query lets it shrink the heap,
// and the next query faults the same pages in again. The pool module keeps
// released blocks of the sizes it sees most, on one free list per size,
// bounded in bytes, and takes a new block from the list of its size first.
// Blocks of the checked mode of the memory front end are never kept (their
// headers and counts stay exact): a block's maker asks utl_pl_cache_size
// when it makes it and keeps the answer for its release.
// A kept block's contents are not cleared: every pool record, extent header
// and object written into a block is initialised by its maker, as on a block
// fresh from the heap. Under the address sanitizer a kept block is poisoned
// until it is taken again. While the heap cover's fail-test mode is on, no
// kept block is taken: the allocations it fails are made as before.
//
// Threads: as the live-pool list, process-wide and unguarded (no lock).
#pragma once

#include "orb_api.h"

// Most bytes kept at once, and the largest block kept.
constexpr long UTL_PL_CACHE_BYTES = 4L * 1024 * 1024;
constexpr long UTL_PL_CACHE_MAX_BLOCK = 16L * 1024;

// size when a block of size bytes made now may be kept at its release (not in
// the checked mode; not too small or large), else 0.
long utl_pl_cache_size(long size);
// A kept block of exactly size bytes, taken off its list, or null.
void* utl_pl_cache_take(long size);
// Keeps a released block of size bytes (0: not keepable) when the bound
// allows; else frees it (utl_mem_free). Null does nothing.
void utl_pl_cache_release(const char* owner, void* block, long size);
// Frees every kept block (the module's end).
void utl_pl_cache_clear();

// A new pool block of total bytes from the arena of the library's pieces
// (osl_piece.h), whose pages go back to the system once no block on them
// lives; null when the block is to come from the heap: in the checked mode
// of the memory front end (its blocks have headers), while the heap
// cover's fail-test mode is on (it sees every allocation), or when the
// arena cannot serve it.
void* utl_pl_piece_take(long total);
// Frees a pool block, from the pieces' arena or from the heap.
void utl_pl_block_free(const char* owner, void* block);

// Bytes and blocks kept now.
ORB_API long utl_pl_cache_bytes();
ORB_API long utl_pl_cache_blocks();
