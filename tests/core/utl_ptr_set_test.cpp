// The flat address set behind the live-record lists: membership after any
// mix of inserts and removals, across growth and wrapped-around runs, and
// the table halved as members go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "core/utl/utl_ptr_set.h"

namespace {

// Addresses inside one array, so that they are real and never read.
struct address_pool {
  std::vector<char> bytes = std::vector<char>(1 << 20);
  const void* at(size_t offset) const { return bytes.data() + offset % bytes.size(); }
};

void expect_same(const utl_ptr_set& set, const std::set<const void*>& model, const address_pool& a,
                 size_t stride, size_t n) {
  ASSERT_EQ(set.size(), model.size());
  for (size_t i = 0; i < n; ++i) {
    const void* p = a.at(i * stride);
    EXPECT_EQ(set.contains(p), model.count(p) == 1) << "offset " << i * stride;
  }
}

TEST(UtlPtrSet, InsertAndEraseAnswerAsTheyShould) {
  address_pool a;
  utl_ptr_set set;
  EXPECT_FALSE(set.contains(a.at(0)));
  EXPECT_FALSE(set.erase(a.at(0)));
  EXPECT_FALSE(set.insert(nullptr));
  EXPECT_FALSE(set.contains(nullptr));
  EXPECT_TRUE(set.insert(a.at(8)));
  EXPECT_FALSE(set.insert(a.at(8)));  // already a member
  EXPECT_TRUE(set.contains(a.at(8)));
  EXPECT_FALSE(set.contains(a.at(16)));
  EXPECT_TRUE(set.erase(a.at(8)));
  EXPECT_FALSE(set.erase(a.at(8)));
  EXPECT_FALSE(set.contains(a.at(8)));
  EXPECT_EQ(set.size(), 0u);
}

// Random inserts and removals against std::set, with addresses of several
// spacings (close ones make long runs; large powers of two collide often).
TEST(UtlPtrSet, AgreesWithAnOrderedSetUnderRandomChanges) {
  const struct {
    size_t stride;
    size_t distinct;
  } cases[] = {{8, 3000}, {16, 5000}, {64, 2000}, {4096, 200}, {24, 70}};
  address_pool a;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stride);
    utl_ptr_set set;
    std::set<const void*> model;
    std::mt19937 rng(static_cast<unsigned>(c.stride * 7919 + c.distinct));
    std::uniform_int_distribution<size_t> pick(0, c.distinct - 1);
    for (int step = 0; step < 40000; ++step) {
      const void* p = a.at(pick(rng) * c.stride);
      if (rng() % 3 != 0) {
        EXPECT_EQ(set.insert(p), model.insert(p).second);
      } else {
        EXPECT_EQ(set.erase(p), model.erase(p) == 1);
      }
      if (step % 5000 == 0) expect_same(set, model, a, c.stride, c.distinct);
    }
    expect_same(set, model, a, c.stride, c.distinct);
    // Emptied in the order of insertion's opposite: nothing stays behind.
    for (auto it = model.rbegin(); it != model.rend(); ++it) EXPECT_TRUE(set.erase(*it));
    EXPECT_EQ(set.size(), 0u);
    expect_same(set, {}, a, c.stride, c.distinct);
  }
}

// Many members, then removed in the order of insertion and in random
// order: the table follows them down to its first size, and every member
// left is found at each halving.
TEST(UtlPtrSet, TheTableShrinksAsMembersGo) {
  constexpr size_t kMembers = 100000;
  std::vector<char> bytes(kMembers * 8);
  std::vector<const void*> members;
  for (size_t i = 0; i < kMembers; ++i) members.push_back(bytes.data() + i * 8);
  for (bool shuffled : {false, true}) {
    SCOPED_TRACE(shuffled);
    utl_ptr_set set;
    for (const void* p : members) ASSERT_TRUE(set.insert(p));
    const size_t full = set.capacity();
    EXPECT_GE(full, kMembers * 2);
    std::vector<const void*> order = members;
    if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(7));
    size_t seen = full;
    for (size_t i = 0; i < order.size(); ++i) {
      ASSERT_TRUE(set.erase(order[i]));
      if (set.capacity() != seen) {
        seen = set.capacity();
        EXPECT_LE(set.size() * 8, seen * 2) << "halved no sooner than an eighth full";
        for (size_t j = i + 1; j < order.size(); j += 97) ASSERT_TRUE(set.contains(order[j])) << j;
        EXPECT_FALSE(set.contains(order[i]));
      }
    }
    EXPECT_EQ(set.size(), 0u);
    EXPECT_LE(set.capacity(), 128u);
    for (const void* p : members) ASSERT_TRUE(set.insert(p)) << "grows again";
    EXPECT_EQ(set.capacity(), full);
  }
}

}  // namespace
