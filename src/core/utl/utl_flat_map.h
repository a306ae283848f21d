// A map kept in one open-addressed table: linear probing, a power-of-two
// capacity at most half full, and removal by shifting the following
// entries back, so that no entry needs an allocation of its own and a
// look-up touches one or two neighbouring slots however many entries the
// map holds. A map left an eighth full is halved, so that its memory
// follows its entries. A large table is a mapping of its own, on the
// system's large pages where it offers them (osl_big.h).
//
// Keys and values are plain data whose bytes all zero are Key{} and
// Value{}. A key equal to Key{} marks an empty slot: it is never a key of
// the map (a null pointer, a zero number).
//
// Only a growth can fail (std::bad_alloc, the map unchanged): an erase
// never throws, a table it cannot halve staying as large as it was.
//
// Entries move when the map grows, shrinks or an entry is removed: no
// pointer to a value is kept across an insert or an erase, and nothing is
// inserted or erased during for_each or probe.
//
// Threads: a map belongs to its module and is not guarded (no lock).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "core/osl/osl_big.h"

// A value for a map used as a set.
struct utl_flat_none {};

template <class Key, class Value, class Hash>
class utl_flat_map {
  static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>);

 public:
  utl_flat_map() = default;
  utl_flat_map(const utl_flat_map&) = delete;
  utl_flat_map& operator=(const utl_flat_map&) = delete;
  utl_flat_map(utl_flat_map&& o) noexcept { take(o); }
  utl_flat_map& operator=(utl_flat_map&& o) noexcept {
    if (this != &o) {
      clear();
      take(o);
    }
    return *this;
  }
  ~utl_flat_map() { clear(); }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  Value* find(const Key& key) {
    const long i = slot_of(key);
    return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)].value;
  }
  const Value* find(const Key& key) const { return const_cast<utl_flat_map*>(this)->find(key); }
  bool contains(const Key& key) const { return slot_of(key) >= 0; }

  // The value of the key, put in as Value{} when it was not there; *added
  // tells which.
  Value& get(const Key& key, bool* added = nullptr) {
    if (added) *added = false;
    assert(!(key == Key{}));
    if (const long i = slot_of(key); i >= 0) return slots_[static_cast<size_t>(i)].value;
    if ((count_ + 1) * 2 > capacity_) resize(capacity_ ? capacity_ * 2 : kFirst);
    size_t i = home(key);
    while (used(i)) i = next(i);
    slots_[i] = {key, Value{}};
    ++count_;
    if (added) *added = true;
    return slots_[i].value;
  }
  Value& operator[](const Key& key) { return get(key); }

  // False when the key was not there.
  bool erase(const Key& key) noexcept {
    const long at = slot_of(key);
    if (at < 0) return false;
    size_t hole = static_cast<size_t>(at);
    for (size_t j = next(hole); used(j); j = next(j)) {
      // The entry at j moves back into the hole unless its home lies
      // cyclically after the hole, up to j.
      const size_t h = home(slots_[j].key);
      const bool stays = hole < j ? (h > hole && h <= j) : (h > hole || h <= j);
      if (stays) continue;
      slots_[hole] = slots_[j];
      hole = j;
    }
    slots_[hole] = slot{};
    --count_;
    if (capacity_ > kFirst && count_ * 8 <= capacity_) shrink();
    return true;
  }

  void clear() {
    release(slots_, capacity_);
    slots_ = nullptr;
    capacity_ = count_ = 0;
  }

  // f(key, value) for every entry, in no particular order.
  template <class F>
  void for_each(F f) const {
    for (size_t i = 0; i < capacity_; ++i)
      if (used(i)) f(slots_[i].key, slots_[i].value);
  }

  // f(key, value) for every entry, which may change the value and what of
  // the key its Hash does not read (its slot stays where its hash puts it),
  // so long as the keys stay distinct and none becomes Key{}.
  template <class F>
  void rewrite(F f) {
    for (size_t i = 0; i < capacity_; ++i)
      if (used(i)) f(slots_[i].key, slots_[i].value);
  }

  // Room for `count` entries without growing (made at once, rather than
  // doubled step by step as they come).
  void reserve(size_t count) {
    size_t capacity = capacity_ ? capacity_ : kFirst;
    while (count * 2 > capacity) capacity *= 2;
    if (capacity != capacity_) resize(capacity);
  }

  // f(key, value) for every entry on the probe run of a hash value: every
  // key whose Hash answers `hash` is among them (with others, that the
  // caller tells apart).
  template <class F>
  void probe(size_t hash, F f) const {
    if (!slots_) return;
    for (size_t i = spread(hash); used(i); i = next(i)) f(slots_[i].key, slots_[i].value);
  }

 private:
  static constexpr size_t kFirst = 16;
  struct slot {
    Key key{};
    [[no_unique_address]] Value value{};
  };

  bool used(size_t i) const { return !(slots_[i].key == Key{}); }

  size_t spread(size_t hash) const {
    const std::uint64_t h = static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 32)) & (capacity_ - 1);
  }
  size_t home(const Key& key) const { return spread(Hash{}(key)); }
  size_t next(size_t i) const { return (i + 1) & (capacity_ - 1); }

  long slot_of(const Key& key) const {
    if (!slots_) return -1;
    for (size_t i = home(key); used(i); i = next(i))
      if (slots_[i].key == key) return static_cast<long>(i);
    return -1;
  }

  // The bytes of a table of `capacity` slots: a large one rounded up to
  // whole large pages.
  static size_t big_bytes(size_t capacity) {
    const size_t bytes = capacity * sizeof(slot);
    return bytes < OSL_BIG_BYTES ? 0 : (bytes + OSL_BIG_BYTES - 1) / OSL_BIG_BYTES * OSL_BIG_BYTES;
  }

  // A zeroed table of `capacity` slots, or null when there is no room.
  static slot* fresh_table(size_t capacity) noexcept {
    const size_t big = big_bytes(capacity);
    return static_cast<slot*>(big ? osl_big_alloc(big) : std::calloc(capacity, sizeof(slot)));
  }

  // The entries moved to a zeroed table of `capacity` slots.
  void resize(size_t capacity) {
    slot* fresh = fresh_table(capacity);
    if (!fresh) throw std::bad_alloc();
    move_to(fresh, capacity);
  }

  // Halves the table; without room for the smaller one it stays as it is.
  void shrink() noexcept {
    if (slot* fresh = fresh_table(capacity_ / 2)) move_to(fresh, capacity_ / 2);
  }

  void move_to(slot* fresh, size_t capacity) noexcept {
    slot* old = slots_;
    const size_t old_capacity = capacity_;
    slots_ = fresh;
    capacity_ = capacity;
    for (size_t j = 0; j < old_capacity; ++j) {
      if (old[j].key == Key{}) continue;
      size_t i = home(old[j].key);
      while (used(i)) i = next(i);
      slots_[i] = old[j];
    }
    release(old, old_capacity);
  }

  static void release(slot* slots, size_t capacity) noexcept {
    if (const size_t big = big_bytes(capacity)) osl_big_free(slots, big);
    else std::free(slots);
  }

  void take(utl_flat_map& o) {
    slots_ = o.slots_;
    capacity_ = o.capacity_;
    count_ = o.count_;
    o.slots_ = nullptr;
    o.capacity_ = o.count_ = 0;
  }

  slot* slots_ = nullptr;
  size_t capacity_ = 0;
  size_t count_ = 0;
};

// The hash of a pointer key.
struct utl_flat_ptr_hash {
  size_t operator()(const void* p) const { return static_cast<size_t>(reinterpret_cast<std::uintptr_t>(p) >> 4); }
};
