// OS layer: blocks at addresses never given out again (see osl_fresh.h).
//
// Blocks are cut one after the other from regions of reserved address
// space; a region is made readable and writable a step at a time as the cut
// moves on. Each chunk of 64 KiB counts its live blocks, and so does each
// span of 2 MiB: a chunk whose count falls to 0 once the cut is past it
// gives its memory back (it reads as zeros from then on), and such a span
// is mapped anew without access, which lets the system drop its page tables
// as well. Memory is given back a chunk at a time, not a page at a time:
// each such call is costly, and a chunk holds hundreds of small records.
// Neither is ever cut from again, nor is a region ever unmapped, so no
// address comes back.
#include "core/osl/osl_fresh.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define OSL_FRESH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSL_FRESH_ASAN 1
#endif
#endif
#ifdef OSL_FRESH_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr size_t kChunk = size_t{64} << 10;    // the unit whose memory goes back
constexpr size_t kSpan = size_t{2} << 20;        // the pages one page table maps
constexpr size_t kRegion = size_t{256} << 20;    // address space reserved at a time
constexpr size_t kCommitStep = size_t{1} << 20;  // made writable at a time
constexpr size_t kAlign = 16;

// Before each block: its size and its region, so that a free finds both.
struct block_head {
  uint32_t region;
  uint32_t pad;
  size_t size;
};
static_assert(sizeof(block_head) == kAlign, "a block's head keeps the block on its boundary");

struct region {
  char* base = nullptr;
  size_t cut = 0;        // offset of the next block
  size_t writable = 0;   // bytes from base made readable and writable
  long blocks = 0;       // live blocks
  std::vector<uint16_t> chunk_live;
  std::vector<uint32_t> span_live;
};

// Never destroyed: a record freed by a static destructor at exit still
// finds its region.
std::vector<std::unique_ptr<region>>& regions() {
  static auto* all = new std::vector<std::unique_ptr<region>>();
  return *all;
}
long g_live_bytes = 0;

size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }

// A region of address space reserved, nothing of it accessible yet; null
// when none can be had.
region* new_region() {
  void* p = mmap(nullptr, kRegion, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  auto r = std::make_unique<region>();
  r->base = static_cast<char*>(p);
  r->chunk_live.assign(kRegion / kChunk, 0);
  r->span_live.assign(kRegion / kSpan, 0);
#ifdef OSL_FRESH_ASAN
  // The objects in these blocks hold the only pointers to heap blocks of
  // theirs: the leak checker reads the region's accessible pages for them.
  __lsan_register_root_region(p, kRegion);
#endif
  regions().push_back(std::move(r));
  return regions().back().get();
}

// Calls release(first, count) for each run of units in [first, last] that
// done(unit) says are done with, one call per run.
template <typename Done, typename Release>
void release_runs(size_t first, size_t last, Done done, Release release) {
  size_t run = first;
  for (size_t unit = first; unit <= last; ++unit) {
    if (done(unit)) continue;
    if (unit > run) release(run, unit - run);
    run = unit + 1;
  }
  if (last + 1 > run) release(run, last + 1 - run);
}

// Chunks and spans wholly before the cut, with no live block, are released
// (a chunk or span the cut is in may still get blocks). A span is mapped
// anew without access, its pages and page tables gone; a chunk of a span
// still in use gives its memory back. Either keeps its addresses reserved.
void release_if_done(region* r, size_t first_chunk, size_t last_chunk) {
  const size_t cut_chunk = r->cut / kChunk;
  const size_t cut_span = r->cut / kSpan;
  auto span_done = [&](size_t span) { return span < cut_span && r->span_live[span] == 0; };
  auto chunk_done = [&](size_t chunk) {
    return chunk < cut_chunk && r->chunk_live[chunk] == 0 && !span_done(chunk * kChunk / kSpan);
  };
  release_runs(first_chunk, last_chunk, chunk_done, [&](size_t chunk, size_t n) {
    madvise(r->base + chunk * kChunk, n * kChunk, MADV_DONTNEED);
  });
  release_runs(first_chunk * kChunk / kSpan, last_chunk * kChunk / kSpan, span_done, [&](size_t span, size_t n) {
    mmap(r->base + span * kSpan, n * kSpan, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
  });
}

// A region the cut has left, with no live block, keeps no counts.
void drop_counts_if_done(region* r) {
  if (r->cut < kRegion || r->blocks > 0) return;
  std::vector<uint16_t>().swap(r->chunk_live);
  std::vector<uint32_t>().swap(r->span_live);
}

// Counts a block in (delta 1) or out (-1) of the chunks and spans it touches.
void count_block(region* r, size_t offset, size_t size, int delta) {
  const size_t first = offset / kChunk;
  const size_t last = (offset + size - 1) / kChunk;
  for (size_t chunk = first; chunk <= last; ++chunk)
    r->chunk_live[chunk] = static_cast<uint16_t>(r->chunk_live[chunk] + delta);
  for (size_t span = first * kChunk / kSpan; span <= last * kChunk / kSpan; ++span)
    r->span_live[span] = static_cast<uint32_t>(static_cast<long>(r->span_live[span]) + delta);
}

// Makes the region writable up to end; false when the system refuses.
bool make_writable(region* r, size_t end) {
  if (end <= r->writable) return true;
  const size_t to = round_up(end, kCommitStep) < kRegion ? round_up(end, kCommitStep) : kRegion;
  if (mprotect(r->base + r->writable, to - r->writable, PROT_READ | PROT_WRITE) != 0) return false;
  r->writable = to;
  return true;
}

// The region a block of total bytes is cut from: the last one, or a new one
// when it has no room left.
region* region_for(size_t total) {
  region* r = regions().empty() ? nullptr : regions().back().get();
  if (r && r->cut + total <= kRegion) return r;
  if (r) {
    // The last chunk and span of the old region are passed now.
    const size_t old_cut_chunk = r->cut == 0 ? 0 : (r->cut - 1) / kChunk;
    r->cut = kRegion;
    release_if_done(r, old_cut_chunk, old_cut_chunk);
    drop_counts_if_done(r);
  }
  return new_region();
}

}  // namespace

void* osl_fresh_alloc(const char* /*owner*/, long size) {
  if (size < 1) return nullptr;
  const size_t total = round_up(sizeof(block_head) + static_cast<size_t>(size), kAlign);
  if (total > kRegion) return nullptr;
  region* r = region_for(total);
  if (!r || !make_writable(r, r->cut + total)) return nullptr;
  const size_t offset = r->cut;
  const size_t before_chunk = offset == 0 ? 0 : (offset - 1) / kChunk;
  r->cut += total;
  count_block(r, offset, total, 1);
  ++r->blocks;
  // The chunk the cut was in may have been emptied before the cut left it.
  if (offset != 0) release_if_done(r, before_chunk, before_chunk);
  auto* head = reinterpret_cast<block_head*>(r->base + offset);
  head->region = static_cast<uint32_t>(regions().size() - 1);
  head->pad = 0;
  head->size = total;
  g_live_bytes += static_cast<long>(total);
  // Never cut before, the block's bytes are the zeros of a fresh page.
  return head + 1;
}

long osl_fresh_free(const char* /*owner*/, void* p) {
  if (!p) return 1;
  auto* head = static_cast<block_head*>(p) - 1;
  region* r = regions()[head->region].get();
  const size_t offset = static_cast<size_t>(reinterpret_cast<char*>(head) - r->base);
  const size_t total = head->size;
  g_live_bytes -= static_cast<long>(total);
  count_block(r, offset, total, -1);
#ifdef OSL_FRESH_ASAN
  // A read through a pointer kept past the free is reported, not served
  // (records are small: a block of more than a chunk is left as it is).
  if (total <= kChunk) ASAN_POISON_MEMORY_REGION(head, total);
#endif
  --r->blocks;
  release_if_done(r, offset / kChunk, (offset + total - 1) / kChunk);
  drop_counts_if_done(r);
  return 1;
}

long osl_fresh_live_bytes() { return g_live_bytes; }
