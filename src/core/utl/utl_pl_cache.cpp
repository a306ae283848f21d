#include "core/utl/utl_pl_cache.h"

#include "core/osl/osl_mem.h"
#include "core/osl/osl_piece.h"
#include "core/utl/utl_mem.h"

#if defined(__SANITIZE_ADDRESS__)
#define UTL_PL_CACHE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UTL_PL_CACHE_ASAN 1
#endif
#endif
#ifdef UTL_PL_CACHE_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// One free list per block size; a bin is chosen by the size and holds one
// size at a time (another size may take it over while it is empty).
constexpr long kBins = 64;
constexpr long kBinShift = 3;

struct kept_block {
  kept_block* next;
};

struct bin {
  long size = 0;
  kept_block* head = nullptr;
};

bin g_bins[kBins];
long g_bytes = 0;
long g_blocks = 0;

bin& bin_of(long size) { return g_bins[(size >> kBinShift) & (kBins - 1)]; }

// The link stays readable: the leak checker follows no pointer it finds in
// poisoned memory.
void poison(kept_block* block, long size) {
#ifdef UTL_PL_CACHE_ASAN
  ASAN_POISON_MEMORY_REGION(block + 1, static_cast<size_t>(size) - sizeof(kept_block));
#else
  (void)block;
  (void)size;
#endif
}

void unpoison(kept_block* block, long size) {
#ifdef UTL_PL_CACHE_ASAN
  ASAN_UNPOISON_MEMORY_REGION(block + 1, static_cast<size_t>(size) - sizeof(kept_block));
#else
  (void)block;
  (void)size;
#endif
}

bool keepable(long size) {
  return size >= static_cast<long>(sizeof(kept_block)) && size <= UTL_PL_CACHE_MAX_BLOCK &&
         g_bytes + size <= UTL_PL_CACHE_BYTES;
}

}  // namespace

void* utl_pl_cache_take(long size) {
  bin& b = bin_of(size);
  // The fail-test mode of the heap cover sees every allocation.
  if (b.head == nullptr || b.size != size || osl_mem_is_fail_mode() != 0) return nullptr;
  kept_block* k = b.head;
  unpoison(k, size);
  b.head = k->next;
  g_bytes -= size;
  --g_blocks;
  return k;
}

void utl_pl_cache_release(const char* owner, void* block, long size) {
  if (block == nullptr) return;
  bin& b = bin_of(size);
  if (!keepable(size) || (b.head != nullptr && b.size != size)) {
    utl_pl_block_free(owner, block);
    return;
  }
  b.size = size;
  auto* k = static_cast<kept_block*>(block);
  k->next = b.head;
  b.head = k;
  g_bytes += size;
  ++g_blocks;
  poison(k, size);
}

void utl_pl_cache_clear() {
  for (bin& b : g_bins) {
    while (kept_block* k = b.head) {
      unpoison(k, b.size);
      b.head = k->next;
      utl_pl_block_free(utl_mem_name(), k);
    }
    b.size = 0;
  }
  g_bytes = 0;
  g_blocks = 0;
}

long utl_pl_cache_size(long size) {
  return utl_mem_is_mode_on() == 0 && size >= static_cast<long>(sizeof(kept_block)) && size <= UTL_PL_CACHE_MAX_BLOCK
             ? size
             : 0;
}

long utl_pl_cache_bytes() { return g_bytes; }
long utl_pl_cache_blocks() { return g_blocks; }

void* utl_pl_piece_take(long total) {
  if (utl_mem_is_mode_on() != 0 || osl_mem_is_fail_mode() != 0) return nullptr;
  return osl_piece_alloc(total);
}

void utl_pl_block_free(const char* owner, void* block) {
  if (!osl_piece_free(block)) utl_mem_free(owner, block);
}
