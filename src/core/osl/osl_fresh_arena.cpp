// OS layer: the arena's blocks and pages (see osl_fresh_arena.h); how runs
// of pages are found is in osl_fresh_runs.cpp.
//
// Memory checkers are told about the blocks: AddressSanitizer through the
// poisoning of a block's bytes from its free to its next cut, memcheck
// (valgrind) through its client requests, which take a few instructions
// outside valgrind: a block is a heap block to it, its head and the unused
// bytes are not addressable.
#include "core/osl/osl_fresh_arena.h"
#include "core/osl/osl_fresh_region.h"

#include <sys/mman.h>

#include <algorithm>

namespace {

constexpr size_t kAlign = 16;
constexpr size_t kCommitStep = size_t{2} << 20;  // made writable at a time: a huge page
constexpr size_t kReleaseBatch = 512;            // pages given back together (2 MiB)

// Before each block: its region and its size, so that a free finds both.
struct block_head {
  uint32_t region;
  uint32_t pad;
  uint64_t size;
};
static_assert(sizeof(block_head) == kAlign, "a block's head keeps the block on its boundary");

size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

osl_fresh_arena::osl_fresh_arena(osl_fresh_shape shape)
    : shape_(shape), pages_per_region_(shape.region_bytes / kPage) {
  // Its room is taken at once: a host's heap does not grow as the batch fills.
  released_.reserve(kReleaseBatch);
}

osl_fresh_arena::~osl_fresh_arena() {
  for (auto& r : regions_) osl_fresh_region_unmap(r->base, shape_.region_bytes);
}

void* osl_fresh_arena::alloc(size_t size) {
  if (size == 0 || size > shape_.region_bytes - sizeof(block_head)) return nullptr;
  const size_t total = round_up(sizeof(block_head) + size, kAlign);
  if (cut_ + total > limit_ && !next_run(total)) return nullptr;
  region& r = *regions_[cur_];
  const size_t offset = cut_;
  cut_ += total;
  clock_ += total;
  live_bytes_ += total;
  for (size_t page = offset / kPage; page <= (offset + total - 1) / kPage; ++page) ++r.live[page];
  auto* head = reinterpret_cast<block_head*>(r.base + offset);
  osl_fresh_tell_made(head, sizeof(block_head), size, total);
  head->region = static_cast<uint32_t>(cur_);
  head->pad = 0;
  head->size = total;
  osl_fresh_tell_head_hidden(head, sizeof(block_head));
  // The page was fresh or given back since its last block: its bytes are zero.
  return head + 1;
}

void osl_fresh_arena::free(void* p) {
  if (!p) return;
  auto* head = static_cast<block_head*>(p) - 1;
  osl_fresh_tell_head_read(head, sizeof(block_head));
  const size_t index = head->region;
  const size_t total = head->size;
  osl_fresh_tell_ended(head, sizeof(block_head), total);
  region& r = *regions_[index];
  const size_t offset = static_cast<size_t>(reinterpret_cast<char*>(head) - r.base);
  live_bytes_ -= total;
  for (size_t page = offset / kPage; page <= (offset + total - 1) / kPage; ++page)
    if (--r.live[page] == 0 && !page_ahead(index, page)) page_done(index, page);
  if (released_.size() >= kReleaseBatch) flush_released();
}

// Pages of the run at or after the cut may still get blocks (none once
// the cut has reached the run's end).
bool osl_fresh_arena::page_ahead(size_t r, size_t page) const {
  return r == cur_ && cut_ < limit_ && page >= cut_ / kPage && page * kPage < limit_;
}

bool osl_fresh_arena::page_free(size_t r, size_t page) const {
  const region& reg = *regions_[r];
  return reg.live[page] == 0 && reg.freed_at[page] != kNeverFreed && !page_ahead(r, page);
}

// A page none of whose blocks lives any more, passed by the cut: stamped
// with the clock, and given back with the next batch.
void osl_fresh_arena::page_done(size_t r, size_t page) {
  regions_[r]->freed_at[page] = clock_;
  released_.push_back(static_cast<uint32_t>(r * pages_per_region_ + page));
}

// Gives the pages done with back to the system, one call per run of
// neighbours; their bytes read as zeros from then on.
void osl_fresh_arena::flush_released() {
  // A page made free again may not be given back (none is: a run is only
  // taken after a flush); it is left out rather than trusted.
  std::sort(released_.begin(), released_.end());
  released_.erase(std::remove_if(released_.begin(), released_.end(),
                                 [&](uint32_t g) { return !page_free(g / pages_per_region_, g % pages_per_region_); }),
                  released_.end());
  size_t i = 0;
  while (i < released_.size()) {
    const size_t first = released_[i];
    size_t n = 1;
    while (i + n < released_.size() && released_[i + n] == first + n && (first + n) % pages_per_region_ != 0) ++n;
    madvise(regions_[first / pages_per_region_]->base + first % pages_per_region_ * kPage, n * kPage, MADV_DONTNEED);
    i += n;
  }
  released_.clear();
}

// Makes the fresh region of the run writable up to end (in steps); false
// when the system refuses.
bool osl_fresh_arena::make_writable(size_t end) {
  region& r = *regions_[cur_];
  if (end <= r.writable) return true;
  const size_t to = std::min(round_up(end, kCommitStep), shape_.region_bytes);
  if (mprotect(r.base + r.writable, to - r.writable, PROT_READ | PROT_WRITE) != 0) return false;
  osl_fresh_tell_unused(r.base + r.writable, to - r.writable);
  r.writable = to;
  return true;
}
