// Blocks at addresses not given out again before the quarantine's bytes
// were made after their free, however blocks are freed and made, and the
// memory of freed pages goes back.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "core/osl/osl_fresh.h"

namespace {

constexpr long kBig = 5L << 20;  // 60 of them: 300 MiB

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
// order made and in its reverse; big blocks pass the quarantine many times
// over, and their addresses come back only after it.
TEST(OslFresh, NoAddressIsGivenOutAgainBeforeTheQuarantine) {
  const long live_before = osl_fresh_live_bytes();
  const long long quarantine = osl_fresh_quarantine_bytes();
  EXPECT_EQ(quarantine, 32LL << 20);
  std::map<uintptr_t, long long> freed_at;  // address: the bytes made at its free
  size_t again = 0;
  auto take = [&](long size) {
    void* p = osl_fresh_alloc("test", size);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    const auto before = freed_at.find(reinterpret_cast<uintptr_t>(p));
    if (before != freed_at.end()) {
      ++again;
      EXPECT_GE(osl_fresh_made_bytes() - size - before->second, quarantine) << "given out again: " << p;
    }
    return p;
  };
  auto end = [&](void* p) {
    EXPECT_EQ(osl_fresh_free("test", p), 1);
    freed_at[reinterpret_cast<uintptr_t>(p)] = osl_fresh_made_bytes();
  };
  for (long size : {1L, 80L, 300L, 5000L, 70000L, kBig}) {
    for (int i = 0; i < 20; ++i) end(take(size));
    std::vector<void*> kept;
    for (int i = 0; i < 20; ++i) kept.push_back(take(size));
    for (void* p : kept) end(p);
    kept.clear();
    for (int i = 0; i < 20; ++i) kept.push_back(take(size));
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) end(*it);
  }
  EXPECT_GT(again, 0u) << "300 MiB of big blocks: their addresses come back";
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
  EXPECT_EQ(osl_fresh_free("test", kept), 0) << "freed twice";
}

}  // namespace
