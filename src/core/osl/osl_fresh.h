// OS layer: blocks whose addresses are never given out again in the
// process. The records a host holds by their address (objects, states,
// query results) live in them: a handle kept past its record's end then
// never names a record made later, and a check of the live records refuses
// it whatever was made since.
//
// The memory comes back: a page none of whose blocks is live any more is
// returned to the system once later blocks are made past it, and the
// address range it covered stays reserved and unused.
//
// Threads: not safe from several threads (as the heap cover of osl_mem).
#pragma once

#include "orb_api.h"

// A block of size bytes (size < 1 gives null) on a 16-byte boundary, its
// bytes zero; null when no address range can be had.
ORB_API void* osl_fresh_alloc(const char* owner, long size);
// Ends a block of osl_fresh_alloc (null is allowed); returns 1.
ORB_API long osl_fresh_free(const char* owner, void* p);
// Bytes of the blocks made and not yet freed.
ORB_API long osl_fresh_live_bytes();
