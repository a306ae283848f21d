// The arena behind osl_fresh, driven small to its bounds: an address comes
// back only after the quarantine's bytes of blocks whatever lives beside
// it, freed blocks are reused where survivors hold their pages, a full
// arena refuses then serves again, a block freed twice is refused with
// nothing changed, and new blocks read as zeros even where the system
// keeps freed pages.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "core/osl/osl_fresh_arena.h"

namespace {

// Four regions of 1 MiB, a quarantine of 512 KiB.
constexpr osl_fresh_shape kSmall{size_t{1} << 20, 4, 0, size_t{512} << 10};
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

// Runs `body` in a child process (limits and locks stay there): its exit
// status, 0 when it went through.
int in_child(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The process's data segment as the data limit counts it (VmData), 0 when
// it cannot be read.
size_t data_bytes() {
  FILE* f = std::fopen("/proc/self/status", "r");
  char line[256];
  unsigned long kib = 0;
  while (f && std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmData: %lu", &kib) == 1) break;
  if (f) std::fclose(f);
  return size_t{kib} << 10;
}

// In a child process: an arena of sixteen small regions under a data limit
// `room` bytes above the process's data once the limit is set, handed to
// `body` with an empty list for its blocks; body's status, or 9 to 11 where
// the set-up failed. The same growth is made once before the limit: the
// memory the process's own runtime takes at a call path's first use (the
// sanitizer's record of where blocks were made) is then taken, and the
// limit meets the arena's growth rather than that.
int under_data_limit(size_t room, const std::function<int(osl_fresh_arena&, std::vector<void*>&)>& body) {
  return in_child([room, &body] {
    osl_fresh_shape shape = kSmall;
    shape.max_regions = 16;
    std::vector<void*> made;
    made.reserve(100000);
    {
      osl_fresh_arena warm(shape);
      for (int i = 0; i < 5000; ++i) made.push_back(warm.alloc(1000));
      for (void* p : made)
        if (!p || !warm.free(p)) return 9;
      made.clear();
    }
    osl_fresh_arena a(shape);
    rlimit limit{};
    if (getrlimit(RLIMIT_DATA, &limit) != 0 || data_bytes() == 0) return 10;
    limit.rlim_cur = data_bytes() + room;
    if (setrlimit(RLIMIT_DATA, &limit) != 0) return 11;
    return body(a, made);
  });
}

// Room the heap takes when it grows: a private writable mapping; null when
// the system refuses.
void* heap_grow(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

// Blocks made and freed at once after `ended` was freed: its address comes
// back, and not before the quarantine's bytes were made after its free.
TEST(OslFreshArena, AnAddressComesBackOnlyAfterTheQuarantine) {
  for (size_t size : {48, 200, 3000, 9000, 40000}) {
    osl_fresh_arena a(kSmall);
    void* ended = take(a, size, 1);
    ASSERT_NE(ended, nullptr);
    ASSERT_TRUE(a.free(ended));
    const uint64_t freed_at = a.clock();
    bool back = false;
    while (!back && a.clock() - freed_at < 4 * kArena) {
      void* p = take(a, size, 2);
      ASSERT_NE(p, nullptr) << size;
      back = p == ended;
      ASSERT_TRUE(a.free(p));
    }
    EXPECT_TRUE(back) << "a block of " << size << " never came back";
    EXPECT_GE(a.clock() - freed_at, a.quarantine() + size) << size;
    EXPECT_EQ(a.live_bytes(), 0u);
    EXPECT_EQ(a.early_reuses(), 0u);
  }
}

// The range filled, then one block kept on a share of its pages (the
// rest freed): an ended block's address is not given out again before
// the quarantine's bytes were made after its end, every call is served,
// and nothing comes back early.
TEST(OslFreshArena, TheQuarantineHoldsWithSurvivorsOnMostPages) {
  for (int share : {50, 95, 99}) {
    osl_fresh_arena a(kSmall);
    std::vector<void*> made;
    while (a.clock() < kArena * 3 / 4) made.push_back(take(a, 80, 7));
    std::vector<void*> kept;
    uintptr_t page_of_last = 0;
    size_t pages = 0;
    for (void* p : made) {
      const uintptr_t page = reinterpret_cast<uintptr_t>(p) / a.page_size();
      const bool keep = page != page_of_last && pages++ % 100 < static_cast<size_t>(share);
      if (page != page_of_last) page_of_last = page;
      if (keep) kept.push_back(p);
      else ASSERT_TRUE(a.free(p));
    }
    void* ended = take(a, 80, 8);
    ASSERT_NE(ended, nullptr);
    ASSERT_TRUE(a.free(ended));
    const uint64_t freed_at = a.clock();
    const std::set<void*> beside(made.begin(), made.end());
    size_t reused_beside = 0;
    for (size_t n = 0; a.clock() - freed_at < 2 * kArena; ++n) {
      void* p = take(a, n % 3 == 0 ? 200 : 80, 9);
      ASSERT_NE(p, nullptr) << "round " << n << " with survivors on " << share << "% of the pages";
      ASSERT_FALSE(p == ended && a.clock() - freed_at <= a.quarantine())
          << "back after " << a.clock() - freed_at << " bytes, " << share << "% held";
      reused_beside += beside.count(p);
      ASSERT_TRUE(a.free(p));
    }
    EXPECT_GT(reused_beside, 1000u) << "freed blocks beside the survivors were not reused";
    EXPECT_EQ(a.early_reuses(), 0u);
    for (void* p : kept) ASSERT_TRUE(holds(p, 80, 7) && a.free(p));
  }
}

// One block kept on each of most pages, then many rounds of other sizes:
// every call is served from the free blocks beside the survivors and the
// pages left, and the memory kept follows the blocks alive.
TEST(OslFreshArena, SurvivorsOneAPageLeaveTheRestServed) {
  osl_fresh_arena a(kSmall);
  std::vector<void*> kept;
  for (size_t n = 0; a.clock() < kArena * 7 / 8; ++n) {
    void* p = take(a, 96, 5);
    ASSERT_NE(p, nullptr) << n;
    if (n % 36 == 0) kept.push_back(p);
    else ASSERT_TRUE(a.free(p));
  }
  const size_t sizes[] = {96, 200, 424, 1000};
  for (size_t n = 0; n < 200000; ++n) {
    void* p = take(a, sizes[n % 4], 6);
    ASSERT_NE(p, nullptr) << "round " << n << ", " << kept.size() << " survivors";
    if (n % 10 == 0) kept.push_back(p);
    else ASSERT_TRUE(a.free(p));
    if (kept.size() > 2000) {
      ASSERT_TRUE(a.free(kept.front()));
      kept.erase(kept.begin());
    }
  }
  EXPECT_EQ(a.early_reuses(), 0u);
  // The pages kept: those of the live blocks (a span of each, about three
  // times their bytes at this density) and one span a class being cut.
  EXPECT_LE(a.pages_in_use() * a.page_size(), 3 * a.live_bytes() + (size_t{512} << 10))
      << a.live_bytes() << " bytes live";
  for (void* p : kept) ASSERT_TRUE(a.free(p));
  EXPECT_EQ(a.live_bytes(), 0u);
}

// One block kept in every few, for many rounds of the arena: every block is
// served, a kept block keeps its bytes and no live block is given out again.
TEST(OslFreshArena, ScatteredKeptBlocksNeverStopIt) {
  struct pattern {
    size_t size, keep_every;
  } patterns[] = {{64, 100}, {700, 25}, {5000, 40}, {50000, 10}};
  for (const pattern& pat : patterns) {
    osl_fresh_arena a(kSmall);
    std::vector<void*> kept;
    for (size_t n = 0; a.clock() < 3 * kArena; ++n) {
      const bool keep = n % pat.keep_every == 0 && a.live_bytes() < kArena / 4;
      void* p = take(a, pat.size, keep ? 0x5a : 0x11);
      ASSERT_NE(p, nullptr) << "block " << n << " of " << pat.size << " bytes, " << kept.size() << " kept";
      if (keep) kept.push_back(p);
      else ASSERT_TRUE(a.free(p));
    }
    for (void* p : kept) {
      EXPECT_TRUE(holds(p, pat.size, 0x5a)) << "a kept block of " << pat.size << " was given out again";
      ASSERT_TRUE(a.free(p));
    }
    EXPECT_EQ(a.live_bytes(), 0u);
  }
}

// Blocks kept until the arena refuses: it stays within its bound, and
// serves again once they are freed (blocks freed last come back early
// then, the range being full).
TEST(OslFreshArena, AFullArenaRefusesThenServesAgainOnceBlocksAreFreed) {
  osl_fresh_arena a(kSmall);
  std::vector<void*> kept;
  for (void* p; (p = take(a, 1000, 3)) != nullptr;) kept.push_back(p);
  EXPECT_EQ(a.reserved_bytes(), kArena);
  EXPECT_GT(a.live_bytes(), a.reserved_bytes() * 9 / 10);
  EXPECT_EQ(a.alloc(16), nullptr) << "a block of 16 bytes after the arena refused one of 1000";
  for (void* p : kept) EXPECT_TRUE(holds(p, 1000, 3));
  const size_t half = kept.size() / 2;
  for (size_t i = 0; i < half; ++i) ASSERT_TRUE(a.free(kept[i]));
  for (int i = 0; i < 1000; ++i) {
    void* p = take(a, 1000, 4);
    ASSERT_NE(p, nullptr) << i;
    ASSERT_TRUE(a.free(p));
  }
  EXPECT_GT(a.early_reuses(), 0u);
  for (size_t i = half; i < kept.size(); ++i) EXPECT_TRUE(holds(kept[i], 1000, 3));
  EXPECT_EQ(a.alloc(size_t{2} << 20), nullptr) << "a block larger than a region";
}

// A free of what is not a live block of the arena: refused, every count as
// it was, the blocks beside it whole; and a span whose last live block is
// freed twice is not given back while another block lives on it.
TEST(OslFreshArena, ASecondFreeIsRefusedAndChangesNothing) {
  osl_fresh_arena a(kSmall);
  void* left = take(a, 100, 0x21);
  void* twice = take(a, 100, 0x22);
  void* right = take(a, 100, 0x23);
  void* large = take(a, 50000, 0x24);
  void* drained = take(a, 100, 0x25);
  ASSERT_TRUE(left && twice && right && large && drained);
  ASSERT_TRUE(a.free(large));
  ASSERT_TRUE(a.free(drained));
  // `drained` leaves the quarantine (a free block again), `large` too
  // (its pages free).
  for (uint64_t start = a.clock(); a.clock() - start < 2 * a.quarantine();) ASSERT_TRUE(a.free(take(a, 3000, 1)));
  ASSERT_TRUE(a.free(twice));
  long on_stack = 0;
  std::vector<char> on_heap(256);
  struct refused {
    const char* what;
    void* p;
  } cases[] = {
      {"a block freed already, waiting", twice},
      {"a large block freed already, its pages free", large},
      {"a block freed already, reusable again", drained},
      {"inside a live block", static_cast<char*>(left) + 48},
      {"off a block's boundary", static_cast<char*>(left) + 8},
      {"a live block's neighbour's end", static_cast<char*>(right) + 96},
      {"on the stack", &on_stack},
      {"on the heap", on_heap.data() + 16},
      {"null", nullptr},
  };
  for (const refused& c : cases) {
    const size_t live = a.live_bytes(), waiting = a.quarantined_bytes(), pages = a.pages_in_use();
    const uint64_t clock = a.clock();
    EXPECT_FALSE(a.free(c.p)) << c.what;
    EXPECT_EQ(a.live_bytes(), live) << c.what;
    EXPECT_EQ(a.quarantined_bytes(), waiting) << c.what;
    EXPECT_EQ(a.pages_in_use(), pages) << c.what;
    EXPECT_EQ(a.clock(), clock) << c.what;
  }
  EXPECT_TRUE(holds(left, 100, 0x21));
  EXPECT_TRUE(holds(right, 100, 0x23));
  // The span's other blocks freed, `twice` freed again: `right` stays, and
  // so do its bytes after the span's neighbours come and go.
  ASSERT_TRUE(a.free(left));
  EXPECT_FALSE(a.free(left));
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(a.free(take(a, 100, 0x30)));
  EXPECT_TRUE(holds(right, 100, 0x23));
  ASSERT_TRUE(a.free(right));
  EXPECT_EQ(a.live_bytes(), 0u);
}

// Where the system keeps freed pages (locked: madvise refuses), blocks cut
// from them again are zeroed by hand: all pages locked (no batch goes back
// at all), or one page, a round's last block's (a batch's ranges before it
// go back in one call, it and those after it one at a time).
TEST(OslFreshArena, NewBlocksAreZeroWhereFreedPagesStay) {
  enum class locked { all, one_page };
  for (const locked lock : {locked::all, locked::one_page}) {
    const int status = in_child([lock] {
      // The system calls themselves: the address sanitizer makes the
      // locking calls no-ops.
      if (lock == locked::all && syscall(SYS_mlockall, MCL_FUTURE) != 0) return 10;
      osl_fresh_arena a(kSmall);
      for (int round = 0; round < 2000; ++round) {
        std::vector<unsigned char*> made;
        for (int i = 0; i < 40; ++i) {
          auto* p = static_cast<unsigned char*>(a.alloc(1000 + 3000 * (i % 3)));
          if (!p) return 11;
          for (size_t b = 0; b < 1000; ++b)
            if (p[b] != 0) return std::fprintf(stderr, "round %d block %d byte %zu: %d\n", round, i, b, p[b]), 12;
          std::memset(p, 0xab, 1000);
          made.push_back(p);
        }
        if (lock == locked::one_page && round == 0) {
          const auto at = reinterpret_cast<uintptr_t>(made[39]) & ~uintptr_t{a.page_size() - 1};
          if (syscall(SYS_mlock, at, a.page_size()) != 0) return 10;
        }
        for (unsigned char* p : made)
          if (!a.free(p)) return 13;
      }
      return 0;
    });
    EXPECT_EQ(status, 0) << (lock == locked::all ? "all pages" : "one page") << " locked; "
                         << "10: locking refused (the test needs the right to lock memory), 12: a byte not zero";
  }
}

// With an allowance of emptied spans kept in memory, spans whose blocks all
// ended are cut from again after the quarantine: their blocks read as zeros,
// the allowance holds, and addresses still wait the quarantine.
TEST(OslFreshArena, SpansKeptInMemoryAreCutFromAgainZeroed) {
  osl_fresh_shape shape = kSmall;
  shape.keep_bytes = size_t{1} << 20;
  osl_fresh_arena a(shape);
  void* ended = take(a, 200, 1);
  ASSERT_TRUE(ended && a.free(ended));
  const uint64_t freed_at = a.clock();
  size_t most_kept = 0;
  for (size_t n = 0; a.clock() < 4 * kArena; ++n) {
    void* p = take(a, 64 + n % 7 * 40, 0xee);
    ASSERT_NE(p, nullptr) << n;
    ASSERT_FALSE(p == ended && a.clock() - freed_at <= a.quarantine());
    ASSERT_TRUE(a.free(p));
    most_kept = std::max(most_kept, a.kept_pages());
  }
  EXPECT_GT(most_kept, 0u);
  EXPECT_LE(most_kept * a.page_size(), shape.keep_bytes);
  EXPECT_EQ(a.live_bytes(), 0u);
}

// Growth refused under an address-space limit, then the limit lifted: the
// next call grows the arena at once.
TEST(OslFreshArena, ALiftedLimitIsSeenAtTheNextCall) {
  const int status = in_child([] {
    osl_fresh_shape shape = kSmall;
    shape.max_regions = 8;
    osl_fresh_arena a(shape);
    if (!a.alloc(64)) return 10;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return 11;
    const rlimit before = limit;
    FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (!f || std::fscanf(f, "%lu", &pages) != 1) return 12;
    std::fclose(f);
    limit.rlim_cur = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + (size_t{1} << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 13;
    size_t made = 0;
    while (a.alloc(1000)) ++made;
    if (a.reserved_bytes() != shape.region_bytes) return std::fprintf(stderr, "reserved %zu\n", a.reserved_bytes()), 14;
    if (setrlimit(RLIMIT_AS, &before) != 0) return 15;
    if (!a.alloc(1000)) return 16;
    return a.reserved_bytes() > shape.region_bytes ? 0 : 17;
  });
  EXPECT_EQ(status, 0) << "16: refused after the limit was lifted";
}

// Under a data limit the arena refuses, and serves again within it once
// blocks are freed; nothing aborts.
TEST(OslFreshArena, ADataLimitGivesRefusals) {
  const int status = under_data_limit(size_t{3} << 20, [](osl_fresh_arena& a, std::vector<void*>& made) {
    for (void* p; made.size() < 100000 && (p = a.alloc(1000)) != nullptr;) made.push_back(p);
    if (made.size() == 100000 || made.empty()) return std::fprintf(stderr, "made %zu\n", made.size()), 13;
    for (void* p : made)
      if (!a.free(p)) return 14;
    for (int i = 0; i < 10000; ++i) {
      void* p = a.alloc(1000);
      if (!p || !a.free(p)) return 15;
    }
    return 0;
  });
  EXPECT_EQ(status, 0) << "13: never refused or nothing made; 15: not served again";
}

// Under a data limit, once the arena's blocks are freed (nothing made
// after them, so they still wait in the quarantine), their pages no longer
// count against the limit: the rest of the process's heap has the room
// again (a private writable mapping, as a heap grows by; the sanitizer's
// own allocator would end the process at a refusal), and the arena serves
// again beside it.
TEST(OslFreshArena, FreedBlocksLeaveTheirRoomToTheHeapUnderADataLimit) {
  constexpr size_t kHeapBlock = size_t{2} << 20;
  const int status = under_data_limit(size_t{6} << 20, [](osl_fresh_arena& a, std::vector<void*>& made) {
    for (void* p; made.size() < 100000 && (p = a.alloc(1000)) != nullptr;) made.push_back(p);
    if (made.size() == 100000 || made.empty()) return std::fprintf(stderr, "made %zu\n", made.size()), 12;
    void* refused = heap_grow(kHeapBlock);
    if (refused != nullptr) return munmap(refused, kHeapBlock), 13;
    for (void* p : made)
      if (!a.free(p)) return 14;
    auto* heap = static_cast<unsigned char*>(heap_grow(kHeapBlock));
    if (heap == nullptr) return 15;
    std::memset(heap, 1, kHeapBlock);
    for (int i = 0; i < 1000; ++i) {
      auto* p = static_cast<unsigned char*>(a.alloc(1000));
      if (!p || std::any_of(p, p + 1000, [](unsigned char b) { return b != 0; }) || !a.free(p)) return 16;
    }
    munmap(heap, kHeapBlock);
    return 0;
  });
  EXPECT_EQ(status, 0) << "12: the arena never refused; 13: the heap had room while the arena was full; "
                          "15: the heap refused after the arena's blocks were freed; 16: the arena not served again";
}

}  // namespace
