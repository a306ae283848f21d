// OS layer: what the arena's files share (see osl_fresh_arena.h): a
// region's pages and the calls that tell the memory checkers about blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/osl/osl_fresh_arena.h"

#if defined(__SANITIZE_ADDRESS__)
#define OSL_FRESH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSL_FRESH_ASAN 1
#endif
#endif
#ifdef OSL_FRESH_ASAN
#include <sanitizer/asan_interface.h>
#endif
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define OSL_FRESH_MEMCHECK 1
#endif

// What a page of a region is part of.
enum : uint8_t {
  kPageFree = 0,  // a free run (only its first and last page say how long)
  kPageSpan = 1,  // a span of blocks of one class
  kPageLarge = 2  // a run holding one large block
};

// What a span with no live block waits as (page_entry::parked).
enum : uint8_t {
  kParkedNot = 0,
  kParkedGiven = 1,  // its pages given back to the system
  kParkedKept = 2    // its pages kept in memory, to be cut from again
};

inline size_t osl_fresh_arena::block_bytes(const page_entry& e) const {
  return e.kind == kPageLarge ? e.pages * page_ : class_bytes_[e.cls];
}

// A page reference: a region and a page in it, 0 for none.
inline uint64_t osl_fresh_ref(size_t r, uint32_t page) { return (uint64_t{r} << 32 | page) + 1; }
inline size_t osl_fresh_ref_region(uint64_t ref) { return static_cast<size_t>((ref - 1) >> 32); }
inline uint32_t osl_fresh_ref_page(uint64_t ref) { return static_cast<uint32_t>(ref - 1); }

// A region of address space reserved, nothing of it accessible; null when
// the system refuses. Its first `blocks` bytes hold the blocks: only they
// are read by the leak checker, the rest (the ring and the page table)
// holds no pointer.
char* osl_fresh_region_map(size_t bytes, size_t blocks);
void osl_fresh_region_unmap(char* base, size_t bytes, size_t blocks);
// The process's address space in bytes (0 when it cannot be read).
size_t osl_fresh_process_size();

// Whether the process runs under memcheck (valgrind), read once by an
// arena: the calls below pass its answer, and make memcheck's client
// requests only then (AddressSanitizer's poisoning always, where built).
inline bool osl_fresh_under_memcheck() {
#ifdef OSL_FRESH_MEMCHECK
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}

// A block of size bytes after its head is cut (total bytes in all).
inline void osl_fresh_tell_made(bool memcheck, void* head, size_t head_bytes, size_t size, size_t total) {
#ifdef OSL_FRESH_ASAN
  ASAN_UNPOISON_MEMORY_REGION(head, total);
#else
  (void)total;
#endif
#ifdef OSL_FRESH_MEMCHECK
  if (memcheck) {
    VALGRIND_MAKE_MEM_UNDEFINED(head, head_bytes);
    VALGRIND_MALLOCLIKE_BLOCK(static_cast<char*>(head) + head_bytes, size, 0, 1);
  }
#else
  (void)memcheck, (void)head, (void)head_bytes, (void)size;
#endif
}

// The head, written, is the allocator's alone again.
inline void osl_fresh_tell_head_hidden(bool memcheck, void* head, size_t head_bytes) {
#ifdef OSL_FRESH_MEMCHECK
  if (memcheck) VALGRIND_MAKE_MEM_NOACCESS(head, head_bytes);
#else
  (void)memcheck, (void)head, (void)head_bytes;
#endif
}

// The head is read by the free.
inline void osl_fresh_tell_head_read(bool memcheck, void* head, size_t head_bytes) {
#ifdef OSL_FRESH_MEMCHECK
  if (memcheck) VALGRIND_MAKE_MEM_DEFINED(head, head_bytes);
#else
  (void)memcheck, (void)head, (void)head_bytes;
#endif
}

// A block is freed: a read through a pointer kept past it is reported.
inline void osl_fresh_tell_ended(bool memcheck, void* head, size_t head_bytes, size_t total) {
#ifdef OSL_FRESH_ASAN
  ASAN_POISON_MEMORY_REGION(head, total);
#else
  (void)total;
#endif
#ifdef OSL_FRESH_MEMCHECK
  if (memcheck) {
    VALGRIND_MAKE_MEM_NOACCESS(head, head_bytes);
    VALGRIND_FREELIKE_BLOCK(static_cast<char*>(head) + head_bytes, 0);
  }
#else
  (void)memcheck, (void)head, (void)head_bytes;
#endif
}

// Bytes made writable that hold no block yet.
inline void osl_fresh_tell_unused(bool memcheck, void* p, size_t bytes) {
#ifdef OSL_FRESH_MEMCHECK
  if (memcheck) VALGRIND_MAKE_MEM_NOACCESS(p, bytes);
#else
  (void)memcheck, (void)p, (void)bytes;
#endif
}

// Whether the head of a block is poisoned (the block is not live) where
// AddressSanitizer keeps track; false elsewhere.
inline bool osl_fresh_head_poisoned(const void* head) {
#ifdef OSL_FRESH_ASAN
  return __asan_address_is_poisoned(head) != 0;
#else
  (void)head;
  return false;
#endif
}

// The head of an ended block is read or written by the allocator
// (osl_fresh_head_open), then hidden again (osl_fresh_head_close).
inline void osl_fresh_head_open(bool memcheck, void* head, size_t head_bytes) {
#ifdef OSL_FRESH_ASAN
  ASAN_UNPOISON_MEMORY_REGION(head, head_bytes);
#endif
#ifdef OSL_FRESH_MEMCHECK
  if (memcheck) VALGRIND_MAKE_MEM_DEFINED(head, head_bytes);
#endif
  (void)memcheck, (void)head, (void)head_bytes;
}

inline void osl_fresh_head_close(bool memcheck, void* head, size_t head_bytes) {
#ifdef OSL_FRESH_ASAN
  ASAN_POISON_MEMORY_REGION(head, head_bytes);
#endif
#ifdef OSL_FRESH_MEMCHECK
  if (memcheck) VALGRIND_MAKE_MEM_NOACCESS(head, head_bytes);
#endif
  (void)memcheck, (void)head, (void)head_bytes;
}

// Zeroes pages the system would not give back; they stay hidden.
void osl_fresh_zero_by_hand(void* p, size_t bytes);
