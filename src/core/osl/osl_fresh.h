// OS layer: blocks whose addresses are given out again only long after
// their end. The records a host holds by their address (objects, states,
// query results) live in them: a handle kept past its record's end then
// names no record made later until at least quarantine bytes of blocks
// (half the address range held: 32 MiB to 512 MiB) were made since, and a
// check of the live records refuses it.
//
// The range of addresses is bounded (see osl_fresh_arena.h): it grows only
// while the process's address-space limit leaves room, and once it can
// grow no more the pages freed longest ago are cut from again. A page none
// of whose blocks is live is given back to the system once later blocks
// are made past it.
//
// Threads: not safe from several threads (as the heap cover of osl_mem).
#pragma once

#include "orb_api.h"

// A block of size bytes (size < 1 gives null) on a 16-byte boundary, its
// bytes zero; null when no room can be had (freed blocks make room again).
ORB_API void* osl_fresh_alloc(const char* owner, long size);
// Ends a block of osl_fresh_alloc (null is allowed); returns 1.
ORB_API long osl_fresh_free(const char* owner, void* p);
// Bytes of the blocks made and not yet freed.
ORB_API long osl_fresh_live_bytes();
