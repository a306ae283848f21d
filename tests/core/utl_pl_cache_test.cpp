// Released pool blocks kept for reuse: reused by size, bounded in bytes, never
// kept in the checked mode, freed at the module's end, and a pool made in a
// kept block is as one made fresh.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/core_fixture.h"
#include "core/osl/osl_mem.h"
#include "core/utl/utl_mem.h"
#include "core/utl/utl_msg.h"
#include "core/utl/utl_pl.h"
#include "core/utl/utl_pl_cache.h"

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new core_utl_env);

constexpr long kPoolBytes = static_cast<long>(sizeof(utl_ty_pool));
constexpr long kExtentHead = static_cast<long>(sizeof(utl_ty_pool_extent));

class UtlPoolCache : public core_utl_test {
 protected:
  void SetUp() override {
    core_utl_test::SetUp();
    ASSERT_EQ(utl_mem_is_mode_on(), 0);
    ASSERT_EQ(utl_pl_term(), 0);  // no kept block of an earlier test
  }
  void release() override {
    utl_mem_set_mode(0);
    utl_pl_term();
  }
  // A pool with its first extent of extent bytes in its own block (0: none).
  static utl_ty_pool* make(long extent) {
    utl_ty_pool* p = nullptr;
    EXPECT_EQ(extent > 0 ? utl_pl_create_with_extent("t", extent, &p) : utl_pl_create("t", 32, &p), 0);
    return p;
  }
  static long own_block(long extent) { return kPoolBytes + (extent > 0 ? kExtentHead + extent : 0); }
};

TEST_F(UtlPoolCache, AReleasedBlockIsReusedByAPoolOfTheSameSize) {
  for (long extent : {0L, 8L, 64L, 200L, 4000L}) {
    SCOPED_TRACE(extent);
    utl_ty_pool* p = make(extent);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(utl_pl_free("t", p), 0);
    EXPECT_EQ(utl_pl_cache_blocks(), 1);
    EXPECT_EQ(utl_pl_cache_bytes(), own_block(extent));
    utl_ty_pool* other = make(extent + 8);  // another size: a block of its own
    EXPECT_NE(other, p);
    EXPECT_EQ(utl_pl_cache_blocks(), 1);
    utl_ty_pool* again = make(extent);
    EXPECT_EQ(again, p);
    EXPECT_EQ(utl_pl_cache_blocks(), 0);
    EXPECT_EQ(utl_pl_cache_bytes(), 0);
    ASSERT_EQ(utl_pl_free("t", again), 0);
    ASSERT_EQ(utl_pl_free("t", other), 0);
    EXPECT_EQ(utl_pl_cache_bytes(), own_block(extent) + own_block(extent + 8));
    ASSERT_EQ(utl_pl_term(), 0);
  }
  EXPECT_EQ(core_num_alerts(), 0);
}

TEST_F(UtlPoolCache, APoolInAKeptBlockIsAsAFreshOne) {
  utl_ty_pool* p = make(48);
  void* a = nullptr;
  ASSERT_EQ(utl_pl_alloc(p, 40, &a), 0);
  std::memset(a, 0x5a, 40);
  ASSERT_EQ(utl_pl_alloc(p, 100, &a), 0);  // a second extent in a block of its own
  ASSERT_EQ(utl_pl_free("t", p), 0);
  EXPECT_EQ(utl_pl_cache_blocks(), 2);

  utl_ty_pool* q = make(48);
  ASSERT_EQ(q, p);
  EXPECT_EQ(q->first, q->own);
  EXPECT_EQ(q->last, q->own);
  EXPECT_EQ(q->own->next, nullptr);
  EXPECT_EQ(q->own->left, 48);
  EXPECT_EQ(q->extent_size, 48);
  long inside = 0;
  ASSERT_EQ(utl_pl_alloc(q, 48, &a), 0);  // the whole own extent, from its start
  EXPECT_EQ(a, static_cast<void*>(q->own + 1));
  EXPECT_EQ(utl_pl_contains(q, a, 48, &inside), 0);
  EXPECT_EQ(inside, 1);
  ASSERT_EQ(utl_pl_alloc(q, 100, &a), 0);  // the kept extent of 100 bytes, empty again
  EXPECT_EQ(q->first->size, 100);
  EXPECT_EQ(q->first->left, 0);
  EXPECT_EQ(utl_pl_cache_blocks(), 0);
  ASSERT_EQ(utl_pl_reset(q), 0);
  EXPECT_EQ(q->first->left, 100);
  ASSERT_EQ(utl_pl_free("t", q), 0);
  EXPECT_EQ(core_num_alerts(), 0);
}

TEST_F(UtlPoolCache, TheBoundInBytesHolds) {
  constexpr long kExtent = 1000;
  const long block = own_block(kExtent);
  const long fit = UTL_PL_CACHE_BYTES / block;
  std::vector<utl_ty_pool*> pools;
  for (long i = 0; i < fit + 50; ++i) pools.push_back(make(kExtent));
  for (utl_ty_pool* p : pools) ASSERT_EQ(utl_pl_free("t", p), 0);
  EXPECT_EQ(utl_pl_cache_blocks(), fit);
  EXPECT_EQ(utl_pl_cache_bytes(), fit * block);
  EXPECT_LE(utl_pl_cache_bytes(), UTL_PL_CACHE_BYTES);
  // Taken and released again, the count stays within the bound.
  std::set<utl_ty_pool*> seen(pools.begin(), pools.end());
  for (long i = 0; i < fit + 50; ++i) {
    pools[static_cast<size_t>(i)] = make(kExtent);
    if (i < fit) {
      EXPECT_EQ(seen.count(pools[static_cast<size_t>(i)]), 1u) << i;
    }
  }
  EXPECT_EQ(utl_pl_cache_blocks(), 0);
  for (utl_ty_pool* p : pools) ASSERT_EQ(utl_pl_free("t", p), 0);
  EXPECT_EQ(utl_pl_cache_bytes(), fit * block);
}

TEST_F(UtlPoolCache, LargeBlocksAndCheckedBlocksAreNotKept) {
  utl_ty_pool* big = make(UTL_PL_CACHE_MAX_BLOCK);  // with its headers, past the largest kept block
  ASSERT_EQ(utl_pl_free("t", big), 0);
  EXPECT_EQ(utl_pl_cache_blocks(), 0);

  ASSERT_EQ(utl_mem_set_mode(1), 0);
  ASSERT_EQ(utl_pl_free("t", make(8)), 0);  // the owner's name is kept (a block of its own) at its first use
  const long before = utl_mem_num_checked();
  for (long extent : {0L, 64L}) {
    utl_ty_pool* p = make(extent);
    EXPECT_EQ(utl_mem_num_checked(), before + 1) << extent;  // a checked block, not a kept one
    ASSERT_EQ(utl_pl_free("t", p), 0);
    EXPECT_EQ(utl_mem_num_checked(), before) << extent;
    EXPECT_EQ(utl_pl_cache_blocks(), 0) << extent;
  }
  // A block made unchecked is kept even when released in the checked mode,
  // and the checked mode takes none: its blocks are all checked.
  ASSERT_EQ(utl_mem_set_mode(0), 0);
  utl_ty_pool* plain = make(64);
  ASSERT_EQ(utl_mem_set_mode(1), 0);
  ASSERT_EQ(utl_pl_free("t", plain), 0);
  EXPECT_EQ(utl_pl_cache_blocks(), 1);
  utl_ty_pool* checked = make(64);
  EXPECT_NE(checked, plain);
  EXPECT_EQ(utl_mem_num_checked(), before + 1);
  EXPECT_EQ(utl_pl_cache_blocks(), 1);
  ASSERT_EQ(utl_pl_free("t", checked), 0);
  EXPECT_EQ(utl_mem_num_checked(), before);
  EXPECT_EQ(utl_pl_cache_blocks(), 1);
  ASSERT_EQ(utl_mem_set_mode(0), 0);
  EXPECT_EQ(make(64), plain);
  ASSERT_EQ(utl_pl_free("t", plain), 0);
}

TEST_F(UtlPoolCache, TheFailTestModeSeesEveryAllocation) {
  utl_ty_pool* p = make(64);
  ASSERT_EQ(utl_pl_free("t", p), 0);
  osl_mem_reset_fail_num();  // the first allocation fails
  utl_ty_pool* q = nullptr;
  EXPECT_EQ(utl_pl_create_with_extent("t", 64, &q), UTL_NO_MEMORY);
  EXPECT_EQ(q, nullptr);
  EXPECT_EQ(osl_mem_test_fired(), 1);
  osl_mem_disable_fail_mode();
  EXPECT_EQ(utl_pl_cache_blocks(), 1);
  EXPECT_EQ(make(64), p);
  ASSERT_EQ(utl_pl_free("t", p), 0);
}

TEST_F(UtlPoolCache, SizesSharingAListTakeTurns) {
  // Sizes 512 bytes apart fall on the same list: the second size is not kept
  // while the first one's blocks are, and is once they are taken.
  utl_ty_pool* a = make(64);
  utl_ty_pool* b = make(64 + 512);
  ASSERT_EQ(utl_pl_free("t", a), 0);
  ASSERT_EQ(utl_pl_free("t", b), 0);
  EXPECT_EQ(utl_pl_cache_bytes(), own_block(64));
  EXPECT_EQ(make(64), a);
  utl_ty_pool* c = make(64 + 512);
  ASSERT_EQ(utl_pl_free("t", c), 0);
  EXPECT_EQ(utl_pl_cache_bytes(), own_block(64 + 512));
  EXPECT_EQ(make(64 + 512), c);
  ASSERT_EQ(utl_pl_free("t", a), 0);
  ASSERT_EQ(utl_pl_free("t", c), 0);
}

TEST_F(UtlPoolCache, TheModulesEndFreesEveryKeptBlock) {
  std::vector<utl_ty_pool*> pools;
  for (long extent : {0L, 16L, 64L, 64L, 300L}) pools.push_back(make(extent));
  for (utl_ty_pool* p : pools) ASSERT_EQ(utl_pl_free("t", p), 0);
  EXPECT_EQ(utl_pl_cache_blocks(), 5);
  ASSERT_EQ(utl_pl_term(), 0);
  EXPECT_EQ(utl_pl_cache_blocks(), 0);
  EXPECT_EQ(utl_pl_cache_bytes(), 0);
  utl_ty_pool* p = make(64);  // the module goes on working
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(utl_pl_free("t", p), 0);
}

}  // namespace
