// Blocks at addresses not given out again while fresh ones can be had: no
// address repeats in these runs however blocks are freed and made, and the
// memory of freed pages goes back.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/osl/osl_fresh.h"

namespace {

constexpr long kBig = 5L << 20;  // 60 of them pass a region's end

// Whether the page holding p is in memory.
bool resident(const void* p) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  unsigned char in = 0;
  void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) / page * page);
  if (mincore(start, static_cast<size_t>(page), &in) != 0) return false;
  return (in & 1) != 0;
}

// Sizes made and freed in every order a host's records meet: one at a time
// (each freed before the next is made), all freed at once, freed in the
// order made and in its reverse; big blocks move the cut into new regions.
TEST(OslFresh, NoAddressIsGivenOutTwice) {
  const long live_before = osl_fresh_live_bytes();
  std::set<uintptr_t> seen;
  auto take = [&](long size) {
    void* p = osl_fresh_alloc("test", size);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(p)).second) << "given out again: " << p;
    return p;
  };
  for (long size : {1L, 80L, 300L, 5000L, 70000L, kBig}) {
    for (int i = 0; i < 20; ++i) osl_fresh_free("test", take(size));
    std::vector<void*> kept;
    for (int i = 0; i < 20; ++i) kept.push_back(take(size));
    for (void* p : kept) osl_fresh_free("test", p);
    kept.clear();
    for (int i = 0; i < 20; ++i) kept.push_back(take(size));
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) osl_fresh_free("test", *it);
  }
  EXPECT_EQ(osl_fresh_live_bytes(), live_before);
}

// A block's bytes are zero and its own; the memory of freed pages goes
// back (in batches of 2 MiB) once the cut has passed them, while a
// live block stays whole.
TEST(OslFresh, FreedPagesGoBackLiveOnesStay) {
  constexpr long kPart = 1L << 20;
  auto* freed = static_cast<unsigned char*>(osl_fresh_alloc("test", 3 * kPart));
  auto* kept = static_cast<unsigned char*>(osl_fresh_alloc("test", 3 * kPart));
  ASSERT_NE(freed, nullptr);
  ASSERT_NE(kept, nullptr);
  for (long i = 0; i < 3 * kPart; ++i) ASSERT_EQ(freed[i] | kept[i], 0) << i;
  std::memset(freed, 0x5a, static_cast<size_t>(3 * kPart));
  std::memset(kept, 0xa5, static_cast<size_t>(3 * kPart));
  unsigned char* middle = freed + kPart + kPart / 2;  // in a page of its own
  ASSERT_TRUE(resident(middle));
  osl_fresh_free("test", freed);
  EXPECT_FALSE(resident(middle));
  for (long i = 0; i < 3 * kPart; ++i) ASSERT_EQ(kept[i], 0xa5) << i;
  osl_fresh_free("test", kept);
  EXPECT_EQ(osl_fresh_alloc("test", 0), nullptr);
  EXPECT_EQ(osl_fresh_free("test", nullptr), 1);
}

}  // namespace
