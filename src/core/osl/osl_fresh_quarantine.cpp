// OS layer: the arena's quarantine (see osl_fresh_arena.h). Each region
// keeps the blocks freed on it in a ring, oldest first; the clock is cut
// into epochs of a thirty-second of the quarantine, each recording where
// every ring ended when it closed. An epoch's blocks are given out again
// once the quarantine's bytes were made after its close, so a block waits
// at least that long after its free; each block is handled once.
#include <sys/mman.h>

#include <algorithm>

#include "core/osl/osl_fresh_arena.h"
#include "core/osl/osl_fresh_region.h"

namespace {

constexpr size_t kRingGiveBack = 16;  // pages of a ring given back at a time

}  // namespace

void osl_fresh_arena::quarantine_push(size_t r, uint32_t unit) {
  region& reg = regions_[r];
  reg.ring[reg.ring_tail & (ring_entries_ - 1)] = unit;
  ++reg.ring_tail;
}

// The epoch open so far closes at the clock; when the table of epochs is
// full the open one goes on (its blocks wait longer, none less).
void osl_fresh_arena::close_epoch() {
  epoch_start_ = clock_;
  if (epoch_count_ == kEpochs) return;
  epoch& e = epochs_[(epoch_first_ + epoch_count_) % kEpochs];
  e.end = clock_;
  for (size_t r = 0; r < kMaxRegions; ++r) e.tail[r] = r < count_ ? regions_[r].ring_tail : 0;
  ++epoch_count_;
}

// The epochs whose wait is over give their blocks back.
void osl_fresh_arena::drain_expired() {
  while (epoch_count_ != 0 && epochs_[epoch_first_].end + shape_.quarantine_bytes <= clock_) {
    drain_to(epochs_[epoch_first_]);
    epoch_first_ = (epoch_first_ + 1) % kEpochs;
    --epoch_count_;
  }
}

void osl_fresh_arena::drain_to(const epoch& e) {
  for (size_t r = 0; r < count_; ++r)
    while (regions_[r].ring_head != e.tail[r]) release(r, ring_pop(regions_[r]));
}

// The range is full: the block freed longest ago leaves the quarantine
// before its time; false when none waits.
bool osl_fresh_arena::drain_oldest() {
  for (int pass = 0; pass < 2; ++pass) {
    while (epoch_count_ != 0) {
      const epoch& e = epochs_[epoch_first_];
      for (size_t r = 0; r < count_; ++r) {
        if (regions_[r].ring_head == e.tail[r]) continue;
        release(r, ring_pop(regions_[r]));
        ++early_;
        return true;
      }
      epoch_first_ = (epoch_first_ + 1) % kEpochs;
      --epoch_count_;
    }
    close_epoch();  // the open epoch's blocks, on the second pass
  }
  return false;
}

// The oldest entry of a region's ring; the ring's pages passed are given
// back, kRingGiveBack at a time (unless the ring is nearly full and still
// holds entries there).
uint32_t osl_fresh_arena::ring_pop(region& reg) {
  const uint32_t unit = reg.ring[reg.ring_head & (ring_entries_ - 1)];
  ++reg.ring_head;
  const size_t per_chunk = std::min(kRingGiveBack * page_ / sizeof(uint32_t), ring_entries_);
  if ((reg.ring_head & (per_chunk - 1)) == 0 && reg.ring_tail - reg.ring_head <= ring_entries_ - per_chunk) {
    const size_t passed = (reg.ring_head - per_chunk) & (ring_entries_ - 1);
    madvise(reg.ring + passed, per_chunk * sizeof(uint32_t), MADV_DONTNEED);
  }
  return unit;
}
