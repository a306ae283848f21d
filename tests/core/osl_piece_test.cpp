// The arena of the library's pieces: a freed block is reused at once (no
// quarantine), the pages none of whose blocks lives go back to the system
// while a survivor's page stays whole, and what it never gave out, or gave
// out and took back, is refused.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "core/osl/osl_piece.h"

namespace {

constexpr long kPiece = 400;  // an object's pool, about
constexpr long kCount = 20000;

bool resident(const void* p) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  unsigned char in = 0;
  void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) / page * page);
  return mincore(start, static_cast<size_t>(page), &in) == 0 && (in & 1) != 0;
}

std::vector<unsigned char*> make(long count, unsigned char mark) {
  std::vector<unsigned char*> made;
  for (long i = 0; i < count; ++i) {
    auto* p = static_cast<unsigned char*>(osl_piece_alloc(kPiece));
    EXPECT_NE(p, nullptr);
    if (!p) break;
    for (long b = 0; b < kPiece; ++b) EXPECT_EQ(p[b], 0) << "byte " << b << " of block " << i;
    std::memset(p, mark, kPiece);
    made.push_back(p);
  }
  return made;
}

// Freed all (none kept) and one in 40 kept: the freed blocks' addresses
// come back at once, the pages of freed blocks go back, and the survivors'
// pages stay, read as written.
TEST(OslPiece, FreedBlocksComeBackAtOnceAndTheirPagesGoBack) {
  for (long every : {0L, 40L}) {
    SCOPED_TRACE(every);
    const long live_before = osl_piece_live_bytes();
    std::vector<unsigned char*> first = make(kCount, 0x5a);
    std::vector<unsigned char*> kept;
    for (long i = 0; i < kCount; ++i) {
      if (every > 0 && i % every == 0) kept.push_back(first[i]);
      else EXPECT_TRUE(osl_piece_free(first[i]));
    }
    if (every == 0) {
      EXPECT_FALSE(resident(first[kCount / 2])) << "a page of freed blocks";
    }
    for (unsigned char* p : kept) {
      ASSERT_TRUE(resident(p));
      for (long b = 0; b < kPiece; ++b) ASSERT_EQ(p[b], 0x5a);
    }
    const std::set<unsigned char*> before(first.begin(), first.end());
    std::vector<unsigned char*> again = make(kCount - static_cast<long>(kept.size()), 0xa5);
    long reused = 0;
    for (unsigned char* p : again) reused += before.count(p) != 0;
    EXPECT_GE(reused * 10, static_cast<long>(again.size()) * 9) << "of " << again.size() << " blocks";
    for (unsigned char* p : again) EXPECT_TRUE(osl_piece_free(p));
    for (unsigned char* p : kept) EXPECT_TRUE(osl_piece_free(p));
    EXPECT_EQ(osl_piece_live_bytes(), live_before);
  }
}

TEST(OslPiece, WhatItDidNotGiveOutIsRefused) {
  EXPECT_EQ(osl_piece_alloc(0), nullptr);
  EXPECT_FALSE(osl_piece_free(nullptr));
  void* heap = std::malloc(64);
  ASSERT_NE(heap, nullptr);
  EXPECT_FALSE(osl_piece_free(heap)) << "a heap block";
  std::free(heap);
  void* p = osl_piece_alloc(64);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(osl_piece_free(p));
  EXPECT_FALSE(osl_piece_free(p)) << "freed twice";
  void* large = osl_piece_alloc(1L << 20);
  ASSERT_NE(large, nullptr);
  EXPECT_TRUE(osl_piece_free(large));
}

}  // namespace
