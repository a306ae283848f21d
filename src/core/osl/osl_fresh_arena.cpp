// OS layer: the arena's blocks (see osl_fresh_arena.h); runs of pages are
// in osl_fresh_runs.cpp, the quarantine in osl_fresh_quarantine.cpp.
//
// Memory checkers are told about the blocks: AddressSanitizer through the
// poisoning of a block's bytes from its free to its next cut, memcheck
// (valgrind) through its client requests, which take a few instructions
// outside valgrind: a block is a heap block to it, its head and the unused
// bytes are not addressable.
#include "core/osl/osl_fresh_arena.h"

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/osl/osl_fresh_region.h"

namespace {

constexpr size_t kAlign = 16;
constexpr size_t kSmallMost = 32768;  // the largest class's bytes
constexpr size_t kBlocksPerSpan = 8;  // at the least, beyond a page
constexpr unsigned kMagicShift = 40;    // exact for offsets in a span below 2^24 bytes
constexpr uint32_t kLive = 0x6c697665;
constexpr uint32_t kWaiting = 0x77616974;
constexpr uint32_t kFreeBlock = 0x66726565;

// Before each block: a check value (its address mixed with the arena's
// secret), whether it is live, and in a free block the next free one.
struct block_head {
  uint64_t check;
  uint32_t state;
  uint32_t next;  // offset in 16-byte units from its span's start + 1, 0: none
};
static_assert(sizeof(block_head) == kAlign, "a block's head keeps the block on its boundary");

size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }

size_t system_page() {
  const long page = sysconf(_SC_PAGESIZE);
  return page >= 4096 && (page & (page - 1)) == 0 ? static_cast<size_t>(page) : 4096;
}

}  // namespace

osl_fresh_arena::osl_fresh_arena(osl_fresh_shape shape)
    : shape_(shape), page_(system_page()), memcheck_(osl_fresh_under_memcheck()) {
  shape_.region_bytes = round_up(std::max(shape_.region_bytes, size_t{16} * page_), page_);
  shape_.max_regions = std::clamp<size_t>(shape_.max_regions, 1, kMaxRegions);
  pages_per_region_ = shape_.region_bytes / page_;
  page_shift_ = static_cast<unsigned>(std::countr_zero(page_));
  epoch_bytes_ = std::max<uint64_t>(shape_.quarantine_bytes / kEpochParts, page_);
  release_pages_ = std::max<size_t>(1, (size_t{2} << 20) / page_);
  ring_entries_ = 1;
  while (ring_entries_ < shape_.region_bytes / (2 * kAlign)) ring_entries_ *= 2;
  map_bytes_ = shape_.region_bytes + round_up(ring_entries_ * sizeof(uint32_t), page_) +
               round_up(pages_per_region_ * sizeof(page_entry), page_);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  secret_ = (reinterpret_cast<uintptr_t>(this) ^ static_cast<uint64_t>(now.tv_nsec) << 20 ^
             static_cast<uint64_t>(getpid())) * 0x9E3779B97F4A7C15ull;
  // 16-byte steps up to 512, then four classes a doubling.
  size_t c = 0;
  for (size_t b = 2 * kAlign; b <= 512; b += kAlign) class_bytes_[c++] = static_cast<uint32_t>(b);
  for (size_t base = 512; base < kSmallMost; base *= 2)
    for (size_t k = 1; k <= 4; ++k) class_bytes_[c++] = static_cast<uint32_t>(base + base / 4 * k);
  for (size_t i = 0; i < c; ++i) {
    const size_t pages = std::min(std::max<size_t>(1, (class_bytes_[i] * kBlocksPerSpan + page_ - 1) / page_),
                                  pages_per_region_);
    class_pages_[i] = static_cast<uint32_t>(pages);
    class_cap_[i] = static_cast<uint32_t>(pages * page_ / class_bytes_[i]);
    class_magic_[i] = ((uint64_t{1} << kMagicShift) + class_bytes_[i] - 1) / class_bytes_[i];
  }
  for (size_t units = 0, i = 0; units < class_by_units_.size(); ++units) {
    while (i + 1 < c && class_bytes_[i] < units * kAlign) ++i;
    class_by_units_[units] = static_cast<uint8_t>(i);
  }
}

osl_fresh_arena::~osl_fresh_arena() {
  for (size_t r = 0; r < count_; ++r) osl_fresh_region_unmap(regions_[r].base, map_bytes_, shape_.region_bytes);
}

size_t osl_fresh_arena::class_of(size_t total) const { return class_by_units_[total / kAlign]; }

void* osl_fresh_arena::alloc(size_t size) {
  if (size == 0 || size > shape_.region_bytes - kAlign) return nullptr;
  const size_t total = round_up(sizeof(block_head) + size, kAlign);
  if (epoch_count_ != 0 && epochs_[epoch_first_].end + shape_.quarantine_bytes <= clock_) drain_expired();
  if (total <= kSmallMost) return alloc_small(class_of(total), size);
  return alloc_large(round_up(total, page_) / page_, size);
}

void* osl_fresh_arena::alloc_small(size_t cls, size_t size) {
  if (partial_[cls] || new_span(cls)) return from_span(cls, size);
  // The range is full: once more room cannot be had, the blocks freed
  // longest ago come back before their time, one at a time.
  if (!grow(false)) {
    // A free block of a larger class before one that still waits.
    for (size_t larger = cls + 1; larger < kClasses; ++larger)
      if (partial_[larger]) return from_span(larger, size);
    while (drain_oldest())
      if (partial_[cls] || new_span(cls)) return from_span(cls, size);
    if (!grow(true)) return nullptr;
  }
  return new_span(cls) ? from_span(cls, size) : nullptr;
}

// A span of the class from a free run; false when none is free.
bool osl_fresh_arena::new_span(size_t cls) {
  size_t r = 0;
  uint32_t first = 0;
  if (!pick_run(class_pages_[cls], r, first)) return false;
  page_entry* pt = regions_[r].pages;
  for (uint32_t i = first; i < first + class_pages_[cls]; ++i) {
    pt[i].kind = kPageSpan;
    pt[i].span = first;
  }
  page_entry& e = pt[first];
  e.cls = static_cast<uint8_t>(cls);
  e.pages = class_pages_[cls];
  e.parked = e.pending = 0;
  e.live = e.held = e.free_head = e.carved = e.dirty = 0;
  pages_in_use_ += e.pages;
  partial_push(cls, osl_fresh_ref(r, first));
  return true;
}

// The next block of the class's first span with one to give.
void* osl_fresh_arena::from_span(size_t cls, size_t size) {
  const uint64_t ref = partial_[cls];
  region& reg = regions_[osl_fresh_ref_region(ref)];
  const uint32_t span = osl_fresh_ref_page(ref);
  page_entry& e = reg.pages[span];
  size_t offset = 0;
  const bool dirty = e.free_head != 0 || e.dirty != 0;
  if (e.free_head != 0) {
    offset = (e.free_head - 1) * kAlign;
    auto* head = reinterpret_cast<block_head*>(reg.base + span * page_ + offset);
    osl_fresh_head_open(memcheck_, head, sizeof(block_head));
    e.free_head = head->next;
  } else {
    offset = e.carved++ * class_bytes_[cls];
  }
  ++e.live;
  ++e.held;
  if (e.free_head == 0 && e.carved == class_cap_[cls]) partial_unlink(cls, ref);
  return cut(reg, span, offset, class_bytes_[cls], size, dirty);
}

void* osl_fresh_arena::alloc_large(size_t pages, size_t size) {
  size_t r = 0;
  uint32_t first = 0;
  if (!pick_run(pages, r, first) && !take_run_when_full(pages, r, first)) return nullptr;
  page_entry* pt = regions_[r].pages;
  for (uint32_t i = first; i < first + pages; ++i) {
    pt[i].kind = kPageLarge;
    pt[i].span = first;
  }
  page_entry& e = pt[first];
  e.pages = static_cast<uint32_t>(pages);
  e.parked = e.pending = 0;
  e.live = e.held = e.carved = 1;
  e.free_head = e.dirty = 0;
  pages_in_use_ += pages;
  return cut(regions_[r], first, 0, pages * page_, size, false);
}

// A block at offset of its span is given out: its head says it is live.
// A block of a free list is zeroed; any other's pages are fresh or were
// given back since its last use.
void* osl_fresh_arena::cut(region& reg, uint32_t span, size_t offset, size_t total, size_t size, bool dirty) {
  auto* head = reinterpret_cast<block_head*>(reg.base + span * page_ + offset);
  osl_fresh_tell_made(memcheck_, head, sizeof(block_head), size, total);
  head->check = reinterpret_cast<uintptr_t>(head) ^ secret_;
  head->state = kLive;
  head->next = 0;
  osl_fresh_tell_head_hidden(memcheck_, head, sizeof(block_head));
  if (dirty) std::memset(head + 1, 0, size);
  clock_ += total;
  live_bytes_ += total;
  if (clock_ - epoch_start_ >= epoch_bytes_) close_epoch();
  return head + 1;
}

bool osl_fresh_arena::free(void* p) {
  size_t r = 0, offset = 0;
  uint32_t span = 0;
  if (!find_live(p, r, span, offset)) return false;
  ended(r, span, offset);
  return true;
}

// Whether p is a live block of the arena: in a region, on a block's
// boundary of a span in use, its head saying live with the right check.
bool osl_fresh_arena::find_live(void* p, size_t& r, uint32_t& span, size_t& offset) const {
  const auto at_p = reinterpret_cast<uintptr_t>(p);
  if (at_p % kAlign != 0) return false;
  const uintptr_t at = at_p - sizeof(block_head);
  for (r = 0; r < count_; ++r) {
    const auto base = reinterpret_cast<uintptr_t>(regions_[r].base);
    if (at_p <= base || at >= base + shape_.region_bytes) continue;
    const region& reg = regions_[r];
    const size_t page = (at - base) >> page_shift_;
    if (reg.pages[page].kind == kPageFree) return false;
    span = reg.pages[page].span;
    const page_entry& e = reg.pages[span];
    // No block is live on a span waiting for its last blocks (its pages
    // may be inaccessible).
    if (e.parked != kParkedNot) return false;
    offset = at - base - span * page_;
    if (e.kind == kPageLarge) {
      if (offset != 0) return false;
    } else {
      const uint64_t index = offset * class_magic_[e.cls] >> kMagicShift;
      if (index * class_bytes_[e.cls] != offset || index >= e.carved) return false;
    }
    auto* head = reinterpret_cast<block_head*>(at);
    if (osl_fresh_head_poisoned(head)) return false;
    osl_fresh_tell_head_read(memcheck_, head, sizeof(block_head));
    const bool live = head->state == kLive && head->check == (at ^ secret_);
    osl_fresh_tell_head_hidden(memcheck_, head, sizeof(block_head));
    return live;
  }
  return false;
}

// A live block ends: it waits in the quarantine; a span left with no live
// block, all of its blocks cut, is given back.
void osl_fresh_arena::ended(size_t r, uint32_t span, size_t offset) {
  region& reg = regions_[r];
  page_entry& e = reg.pages[span];
  const size_t total = block_bytes(e);
  auto* head = reinterpret_cast<block_head*>(reg.base + span * page_ + offset);
  osl_fresh_tell_head_read(memcheck_, head, sizeof(block_head));
  head->state = kWaiting;
  osl_fresh_tell_ended(memcheck_, head, sizeof(block_head), total);
  live_bytes_ -= total;
  quarantined_bytes_ += total;
  --e.live;
  quarantine_push(r, static_cast<uint32_t>((span * page_ + offset) / kAlign));
  if (e.live == 0 && (e.kind == kPageLarge || e.carved == class_cap_[e.cls])) park(r, span);
}

// A block leaves the quarantine: it is free to be given out again, or,
// on a span given back, the span's pages are free once its last one left.
void osl_fresh_arena::release(size_t r, uint32_t unit) {
  region& reg = regions_[r];
  const size_t at = size_t{unit} * kAlign;
  const uint32_t span = reg.pages[at >> page_shift_].span;
  page_entry& e = reg.pages[span];
  quarantined_bytes_ -= block_bytes(e);
  --e.held;
  if (e.parked == kParkedKept) {
    if (e.held == 0) reuse_kept(r, span);
    return;
  }
  if (e.parked == kParkedGiven) {
    if (e.held != 0) return;
    if (e.pending) flush_released();
    give_run(r, span, e.pages);
    return;
  }
  const bool listed = e.free_head != 0 || e.carved < class_cap_[e.cls];
  auto* head = reinterpret_cast<block_head*>(reg.base + at);
  osl_fresh_head_open(memcheck_, head, sizeof(block_head));
  head->state = kFreeBlock;
  head->next = e.free_head;
  osl_fresh_head_close(memcheck_, head, sizeof(block_head));
  e.free_head = static_cast<uint32_t>((at - span * page_) / kAlign + 1);
  if (!listed) partial_push(e.cls, osl_fresh_ref(r, span));
}

// A span with no live block: off its class's list, its free blocks
// forgotten, its pages given back with the next batch, or kept in memory
// while the shape's allowance lasts.
void osl_fresh_arena::park(size_t r, uint32_t span) {
  page_entry& e = regions_[r].pages[span];
  if (e.kind == kPageSpan && e.free_head != 0) partial_unlink(e.cls, osl_fresh_ref(r, span));
  e.free_head = 0;
  pages_in_use_ -= e.pages;
  if (e.kind == kPageSpan && (kept_pages_ + e.pages) * page_ <= shape_.keep_bytes) {
    e.parked = kParkedKept;
    kept_pages_ += e.pages;
    return;
  }
  e.parked = kParkedGiven;
  release_later(r, span, e.pages);
}

// A span kept in memory whose last block left the quarantine: cut from
// again for its class from its start, its blocks zeroed as they are cut.
void osl_fresh_arena::reuse_kept(size_t r, uint32_t span) {
  page_entry& e = regions_[r].pages[span];
  kept_pages_ -= e.pages;
  pages_in_use_ += e.pages;
  e.parked = kParkedNot;
  e.carved = e.free_head = e.live = 0;
  e.dirty = 1;
  partial_push(e.cls, osl_fresh_ref(r, span));
}

void osl_fresh_arena::partial_push(size_t cls, uint64_t ref) {
  page_entry& e = at(ref);
  e.prev = 0;
  e.next = partial_[cls];
  if (e.next) at(e.next).prev = ref;
  partial_[cls] = ref;
}

void osl_fresh_arena::partial_unlink(size_t cls, uint64_t ref) {
  page_entry& e = at(ref);
  if (e.prev) at(e.prev).next = e.next;
  else partial_[cls] = e.next;
  if (e.next) at(e.next).prev = e.prev;
  e.prev = e.next = 0;
}
