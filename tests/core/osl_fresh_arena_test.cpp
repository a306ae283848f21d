// The arena behind osl_fresh, driven small to its bounds: an address comes
// back only after the quarantine's bytes of blocks, kept blocks scattered
// over every page never stop it, and a full arena refuses, then serves
// again once blocks are freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/osl/osl_fresh_arena.h"

namespace {

constexpr size_t kPage = osl_fresh_arena::kPage;
// Four regions of 1 MiB: a quarantine of 2 MiB.
constexpr osl_fresh_shape kSmall{size_t{1} << 20, 4, 0};
constexpr size_t kArena = size_t{4} << 20;

// A block's bytes are zero; it is then filled with `mark`.
void* take(osl_fresh_arena& a, size_t size, unsigned char mark) {
  auto* p = static_cast<unsigned char*>(a.alloc(size));
  if (!p) return nullptr;
  const unsigned char* dirty = std::find_if(p, p + size, [](unsigned char b) { return b != 0; });
  EXPECT_EQ(dirty, p + size) << "byte " << dirty - p << " of a new block of " << size;
  std::memset(p, mark, size);
  return p;
}

bool holds(const void* p, size_t size, unsigned char mark) {
  const auto* b = static_cast<const unsigned char*>(p);
  return std::all_of(b, b + size, [mark](unsigned char c) { return c == mark; });
}

// Blocks made and freed at once after `ended` was freed: its address comes
// back, and not before the quarantine's bytes were cut after its free.
TEST(OslFreshArena, AnAddressComesBackOnlyAfterTheQuarantine) {
  for (size_t size : {48, 200, 3000, 9000}) {
    osl_fresh_arena a(kSmall);
    void* ended = take(a, size, 1);
    ASSERT_NE(ended, nullptr);
    a.free(ended);
    const uint64_t freed_at = a.clock();
    bool back = false;
    while (!back && a.clock() - freed_at < 4 * kArena) {
      void* p = take(a, size, 2);
      ASSERT_NE(p, nullptr) << size;
      back = p == ended;
      a.free(p);
    }
    EXPECT_TRUE(back) << "a block of " << size << " never came back";
    EXPECT_EQ(a.reserved_bytes(), kArena);
    EXPECT_GE(a.clock() - freed_at, a.quarantine()) << size;
    EXPECT_EQ(a.live_bytes(), 0u);
  }
}

// One block kept in every few pages, the rest freed at once, for many
// rounds of the arena: every block is served, a kept block keeps its bytes
// and no live block is given out again.
TEST(OslFreshArena, ScatteredKeptBlocksNeverStopIt) {
  struct pattern {
    size_t size, keep_every;
  } patterns[] = {{64, 100}, {700, 25}, {5000, 40}};
  for (const pattern& pat : patterns) {
    osl_fresh_arena a(kSmall);
    std::vector<void*> kept;
    for (size_t n = 0; a.clock() < 3 * kArena; ++n) {
      const bool keep = n % pat.keep_every == 0 && kept.size() * kPage * 4 < kArena;
      void* p = take(a, pat.size, keep ? 0x5a : 0x11);
      ASSERT_NE(p, nullptr) << "block " << n << " of " << pat.size << " bytes, " << kept.size() << " kept";
      if (keep) kept.push_back(p);
      else a.free(p);
    }
    for (void* p : kept) {
      EXPECT_TRUE(holds(p, pat.size, 0x5a)) << "a kept block of " << pat.size << " was given out again";
      a.free(p);
    }
    EXPECT_EQ(a.live_bytes(), 0u);
  }
}

// Blocks kept until the arena refuses: it stays within its bound, and
// serves again once they are freed.
TEST(OslFreshArena, AFullArenaRefusesThenServesAgainOnceBlocksAreFreed) {
  osl_fresh_arena a(kSmall);
  std::vector<void*> kept;
  for (void* p; (p = take(a, 1000, 3)) != nullptr;) kept.push_back(p);
  EXPECT_EQ(a.reserved_bytes(), kArena);
  EXPECT_GT(a.live_bytes(), a.reserved_bytes() * 9 / 10);
  EXPECT_EQ(a.alloc(16), nullptr) << "a block of 16 bytes after the arena refused one of 1000";
  for (void* p : kept) EXPECT_TRUE(holds(p, 1000, 3));
  const size_t half = kept.size() / 2;
  for (size_t i = 0; i < half; ++i) a.free(kept[i]);
  for (int i = 0; i < 1000; ++i) {
    void* p = take(a, 1000, 4);
    ASSERT_NE(p, nullptr) << i;
    a.free(p);
  }
  for (size_t i = half; i < kept.size(); ++i) EXPECT_TRUE(holds(kept[i], 1000, 3));
  EXPECT_EQ(a.alloc(size_t{2} << 20), nullptr) << "a block larger than a region";
}

}  // namespace
