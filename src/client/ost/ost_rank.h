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
  // before (else the list is left as it was and the call answers false:
  // the caller's fault, which it reports).
  [[nodiscard]] bool push(key k, const void* value = nullptr);
  // Puts an item that is there at its key's place: appended when its key is
  // above the others, else a dropped item of the key comes back, else the
  // items behind it move up (a pass over the list). False, the list as it
  // was, when an item not dropped has the key.
  [[nodiscard]] bool insert(key k, const void* value = nullptr);
  // Takes the last item back out when its key is `k` (an item just pushed
  // whose caller could not finish); allocates nothing. False otherwise.
  bool take_back(key k);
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
  // places moved); the dropped items leave. False, the list as it was,
  // when f does not keep the order (two items would share a key, or pass
  // each other): no item is lost.
  template <class F>
  [[nodiscard]] bool rekey(F f) {
    std::vector<key> keys;
    keys.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
      if (states_[i] == k_dropped) continue;
      keys.push_back(f(items_[i].k));
      if (keys.size() > 1 && keys[keys.size() - 2] >= keys.back()) return false;
    }
    std::vector<item> kept;
    std::vector<std::uint8_t> kept_states;
    take_kept(&kept, &kept_states);
    for (size_t i = 0; i < kept.size(); ++i) {
      kept[i].k = keys[i];
      refill(kept[i], kept_states[i]);
    }
    return true;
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
  // Appends a kept item in its state (its key above the others').
  void refill(const item& it, std::uint8_t state);

  static constexpr std::uint8_t k_hidden = 0;
  static constexpr std::uint8_t k_there = 1;
  static constexpr std::uint8_t k_dropped = 2;

  std::vector<item> items_;
  std::vector<std::uint8_t> states_;
  std::vector<long> tree_;  // tree_[i-1]: the items there among slots (i - lowbit(i), i]
  long there_ = 0;
  long dropped_ = 0;
};
