// The counted list: items in key order, a state per item, and a Fenwick tree
// of the items there kept 1-based in tree_ (node i at tree_[i - 1]).
#include "client/ost/ost_rank.h"

#include <algorithm>

namespace {

size_t low_bit(size_t i) { return i & (~i + 1); }

// Dropped items below which the list is not rebuilt (a rebuild of a short
// list saves nothing).
constexpr long k_min_dropped = 32;

}  // namespace

bool ost_rank_list::push(key k, const void* value) {
  if (!items_.empty() && items_.back().k >= k) return false;
  // Node i covers (i - lowbit(i), i]: the items there in that range before
  // this one, and this one.
  refill({k, value}, k_there);
  return true;
}

bool ost_rank_list::insert(key k, const void* value) {
  if (items_.empty() || items_.back().k < k) return push(k, value);
  auto it = std::lower_bound(items_.begin(), items_.end(), k, [](const item& a, key b) { return a.k < b; });
  const size_t slot = static_cast<size_t>(it - items_.begin());
  if (it != items_.end() && it->k == k) {
    if (states_[slot] != k_dropped) return false;
    it->value = value;
    states_[slot] = k_there;
    --dropped_;
    add(slot, 1);
    ++there_;
    return true;
  }
  std::vector<item> kept;
  std::vector<std::uint8_t> kept_states;
  take_kept(&kept, &kept_states);
  bool placed = false;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (!placed && kept[i].k > k) {
      refill({k, value}, k_there);
      placed = true;
    }
    refill(kept[i], kept_states[i]);
  }
  if (!placed) refill({k, value}, k_there);
  return true;
}

bool ost_rank_list::take_back(key k) {
  if (items_.empty() || items_.back().k != k) return false;
  there_ -= states_.back() == k_there ? 1 : 0;
  dropped_ -= states_.back() == k_dropped ? 1 : 0;
  items_.pop_back();
  states_.pop_back();
  tree_.pop_back();
  return true;
}

namespace {

// Room for one more element, growing by half: a push after it cannot fail.
template <class V>
void room_for_one(std::vector<V>& v) {
  if (v.size() == v.capacity()) v.reserve(std::max<size_t>(8, v.size() + v.size() / 2));
}

}  // namespace

// The three vectors get their room first, so that the end of memory leaves
// the list as it was.
void ost_rank_list::refill(const item& it, std::uint8_t state) {
  room_for_one(items_);
  room_for_one(states_);
  room_for_one(tree_);
  items_.push_back(it);
  states_.push_back(state);
  const size_t i = items_.size();
  const long here = state == k_there ? 1 : 0;
  tree_.push_back(here + prefix(i - 1) - prefix(i - low_bit(i)));
  there_ += here;
}

long ost_rank_list::slot_of(key k) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), k, [](const item& a, key b) { return a.k < b; });
  if (it == items_.end() || it->k != k) return -1;
  const long slot = static_cast<long>(it - items_.begin());
  return states_[static_cast<size_t>(slot)] == k_dropped ? -1 : slot;
}

void ost_rank_list::add(size_t slot, long delta) {
  for (size_t i = slot + 1; i <= tree_.size(); i += low_bit(i)) tree_[i - 1] += delta;
}

long ost_rank_list::prefix(size_t slots) const {
  long sum = 0;
  for (size_t i = slots; i > 0; i -= low_bit(i)) sum += tree_[i - 1];
  return sum;
}

bool ost_rank_list::set(key k, bool there) {
  const long slot = slot_of(k);
  if (slot < 0) return false;
  std::uint8_t& state = states_[static_cast<size_t>(slot)];
  const std::uint8_t now = there ? k_there : k_hidden;
  if (state == now) return true;
  state = now;
  add(static_cast<size_t>(slot), there ? 1 : -1);
  there_ += there ? 1 : -1;
  return true;
}

void ost_rank_list::drop(key k) {
  const long slot = slot_of(k);
  if (slot < 0) return;
  std::uint8_t& state = states_[static_cast<size_t>(slot)];
  if (state == k_there) {
    add(static_cast<size_t>(slot), -1);
    --there_;
  }
  state = k_dropped;
  ++dropped_;
  shrink();
}

bool ost_rank_list::nth(long n, key* k, const void** value) const {
  if (n < 0 || n >= there_) return false;
  // Descends the tree: the longest prefix of slots holding at most n items
  // there; the slot after it is the one.
  size_t at = 0;
  size_t step = 1;
  while (step * 2 <= tree_.size()) step *= 2;
  long left = n;
  for (; step > 0; step /= 2) {
    if (at + step <= tree_.size() && tree_[at + step - 1] <= left) {
      at += step;
      left -= tree_[at - 1];
    }
  }
  *k = items_[at].k;
  if (value) *value = items_[at].value;
  return true;
}

void ost_rank_list::clear() {
  items_ = {};
  states_ = {};
  tree_ = {};
  there_ = 0;
  dropped_ = 0;
}

void ost_rank_list::take_kept(std::vector<item>* kept, std::vector<std::uint8_t>* kept_states) {
  const long rest = static_cast<long>(items_.size()) - dropped_;
  kept->clear();
  kept_states->clear();
  kept->reserve(static_cast<size_t>(rest));
  kept_states->reserve(static_cast<size_t>(rest));
  for (size_t i = 0; i < items_.size(); ++i)
    if (states_[i] != k_dropped) {
      kept->push_back(items_[i]);
      kept_states->push_back(states_[i]);
    }
  clear();
}

void ost_rank_list::shrink() {
  const long rest = static_cast<long>(items_.size()) - dropped_;
  if (dropped_ < k_min_dropped || dropped_ <= rest) return;
  std::vector<item> kept;
  std::vector<std::uint8_t> kept_states;
  take_kept(&kept, &kept_states);
  for (size_t i = 0; i < kept.size(); ++i) refill(kept[i], kept_states[i]);
}
