// A set of record addresses kept in one open-addressed table (module
// internal): linear probing, a power-of-two capacity at most half full, and
// removal by shifting the following entries back, so that no entry needs an
// allocation of its own and no removed entry leaves a mark behind. A table
// left an eighth full is halved, so that its memory follows the members
// (tables come from the arena of the library's pieces, whose pages go back
// to the system, or from the heap when it has no room). The null address
// is never a member. Nothing throws: a table that cannot grow refuses the
// insert; one that cannot be halved stays as it is.
//
// Threads: a set belongs to its module and is not guarded (no lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/osl/osl_piece.h"

class utl_ptr_set {
 public:
  utl_ptr_set() = default;
  utl_ptr_set(const utl_ptr_set&) = delete;
  utl_ptr_set& operator=(const utl_ptr_set&) = delete;
  ~utl_ptr_set() {
    release(slots_);
    slots_ = nullptr;
    capacity_ = count_ = 0;
  }

  bool contains(const void* p) const {
    if (!p || !slots_) return false;
    for (size_t i = home(p);; i = next(i)) {
      if (slots_[i] == p) return true;
      if (!slots_[i]) return false;
    }
  }

  // Whether one more member fits: the table grown when it must be; false
  // when no memory can be had for it.
  bool room_for_one() {
    return (count_ + 1) * 2 <= capacity_ || grow();
  }

  // False when p is null or already a member, or when there is no room for
  // it (see room_for_one).
  bool insert(const void* p) {
    if (!p || !room_for_one()) return false;
    size_t i = home(p);
    for (; slots_[i]; i = next(i))
      if (slots_[i] == p) return false;
    slots_[i] = p;
    ++count_;
    return true;
  }

  // False when p is not a member.
  bool erase(const void* p) {
    if (!p || !slots_) return false;
    size_t hole = home(p);
    for (; slots_[hole] != p; hole = next(hole))
      if (!slots_[hole]) return false;
    // Entries of the same run that could sit in the hole move back into it.
    for (size_t i = next(hole); slots_[i]; i = next(i)) {
      const size_t want = home(slots_[i]);
      if (distance(want, i) >= distance(hole, i)) {
        slots_[hole] = slots_[i];
        hole = i;
      }
    }
    slots_[hole] = nullptr;
    --count_;
    if (capacity_ > kFirstCapacity && count_ * 8 <= capacity_) (void)resize(capacity_ / 2);
    return true;
  }

  size_t size() const { return count_; }
  // Slots of the table (0 before the first insert).
  size_t capacity() const { return capacity_; }

 private:
  static constexpr size_t kFirstCapacity = 64;
  static constexpr uint64_t kSpread = 0x9E3779B97F4A7C15ull;  // Fibonacci hashing

  size_t home(const void* p) const {
    const auto a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
    return static_cast<size_t>(((a >> 3) * kSpread) >> shift_);
  }
  size_t next(size_t i) const { return (i + 1) & (capacity_ - 1); }
  // Steps from slot from forward to slot to, wrapping around.
  size_t distance(size_t from, size_t to) const { return (to - from) & (capacity_ - 1); }

  bool grow() { return resize(capacity_ ? capacity_ * 2 : kFirstCapacity); }

  // The members moved to a table of capacity slots (a power of two that
  // holds them at most half full); false, nothing changed, without memory.
  bool resize(size_t capacity) {
    const size_t bytes = capacity * sizeof(const void*);
    auto** slots = static_cast<const void**>(osl_piece_alloc(static_cast<long>(bytes)));
    if (!slots) slots = static_cast<const void**>(std::calloc(capacity, sizeof(const void*)));
    if (!slots) return false;
    const void** old = slots_;
    const size_t old_capacity = capacity_;
    capacity_ = capacity;
    shift_ = 64;
    for (size_t c = capacity_; c > 1; c >>= 1) --shift_;
    slots_ = slots;
    count_ = 0;
    for (size_t i = 0; i < old_capacity; ++i)
      if (old[i]) place(old[i]);
    release(old);
    return true;
  }

  // p into its run of a table with room for it.
  void place(const void* p) {
    size_t i = home(p);
    while (slots_[i]) i = next(i);
    slots_[i] = p;
    ++count_;
  }

  static void release(const void** slots) {
    if (slots && !osl_piece_free(slots)) std::free(slots);
  }

  const void** slots_ = nullptr;
  size_t capacity_ = 0;
  size_t count_ = 0;
  unsigned shift_ = 64;
};
