// OS layer: blocks whose addresses are given out again only long after
// their end. The records a host holds by their address (objects, states,
// query results) live in them: a handle kept past its record's end names
// no record made later until at least 32 MiB of blocks were made since
// (the quarantine), and a check of the live records refuses it.
//
// The range of addresses is bounded (see osl_fresh_arena.h): it grows only
// while the process's address-space limit leaves room. A freed block is
// reused on its own once its quarantine is over, whatever else lives on
// its page; only when the live and waiting blocks fill the range, and it
// can grow no more, do the blocks freed longest ago come back sooner. A
// span of pages none of whose blocks is live is given back to the system.
//
// Threads: not safe from several threads (as the heap cover of osl_mem).
#pragma once

#include "orb_api.h"

// A block of size bytes (size < 1 gives null) on a 16-byte boundary, its
// bytes zero; null when no room can be had (freed blocks make room again).
ORB_API void* osl_fresh_alloc(const char* owner, long size);
// Ends a block of osl_fresh_alloc (null is allowed): 1; 0, and nothing
// changed, when p is no live block (freed already, or not one of these).
ORB_API long osl_fresh_free(const char* owner, void* p);
// Bytes of the blocks made and not yet freed.
ORB_API long osl_fresh_live_bytes();
// Bytes of the blocks made so far (the clock of the quarantine).
ORB_API long long osl_fresh_made_bytes();
// Bytes made after a block's free before its address is given out again,
// at the least, while the range has room.
ORB_API long long osl_fresh_quarantine_bytes();
