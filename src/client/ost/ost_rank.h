// A list that answers "the n-th one there" at the same cost however long it
// grows: items are appended with keys that grow, each is there or hidden
// (and may come back) or dropped (for good), and a tree of counts (Fenwick)
// over the items finds the n-th item there, or how many are there, in a
// number of steps that grows with the logarithm of the length. Dropped
// items leave the list once they outnumber the others, so that its memory
// follows its items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ost_rank_list {
 public:
  using key = std::uint64_t;

  // Appends an item that is there; its key is above every key appended
  // before (else the call is ignored and answers false).
  bool push(key k, const void* value = nullptr);
  // The item of the key is there, or hidden; false when no item has the
  // key (never appended, or dropped).
  bool set(key k, bool there);
  // The item of the key leaves the list for good.
  void drop(key k);
  // The key (and value) of item number `n` (from 0) among those there;
  // false past the last.
  bool nth(long n, key* k, const void** value = nullptr) const;
  // How many items are there.
  long count() const { return there_; }
  bool empty() const { return there_ == 0; }
  void clear();
  // Every key k becomes f(k), where f keeps the keys' order (the items'
  // places moved); the dropped items leave.
  template <class F>
  void rekey(F f) {
    std::vector<item> kept;
    std::vector<std::uint8_t> kept_states;
    take_kept(&kept, &kept_states);
    for (size_t i = 0; i < kept.size(); ++i) {
      push(f(kept[i].k), kept[i].value);
      if (kept_states[i] == k_hidden) set(items_.back().k, false);
    }
  }

 private:
  struct item {
    key k;
    const void* value;
  };
  // The item of the key, or -1.
  long slot_of(key k) const;
  void add(size_t slot, long delta);
  long prefix(size_t slots) const;
  // Leaves the dropped items out when they outnumber the others.
  void shrink();
  // The items not dropped and their states, the list left empty.
  void take_kept(std::vector<item>* kept, std::vector<std::uint8_t>* states);

  static constexpr std::uint8_t k_hidden = 0;
  static constexpr std::uint8_t k_there = 1;
  static constexpr std::uint8_t k_dropped = 2;

  std::vector<item> items_;
  std::vector<std::uint8_t> states_;
  std::vector<long> tree_;  // tree_[i-1]: the items there among slots (i - lowbit(i), i]
  long there_ = 0;
  long dropped_ = 0;
};
