// The leak checker and the arena (address sanitizer builds): a heap block
// whose only pointer lies in an arena block is not a leak, on a run made
// writable late and on pages given back and cut from again; the same block
// once that pointer is gone is found lost. Each check runs in a process of
// its own with the leak checker on (a case alone runs with it off). Other
// builds have no leak checker: there the case skips, saying so.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/osl/osl_fresh_arena.h"
#include "core/osl/osl_fresh_region.h"

#ifdef OSL_FRESH_ASAN
#include <sanitizer/lsan_interface.h>

namespace {

// Four regions of 1 MiB, a quarantine of 512 KiB.
constexpr osl_fresh_shape kLeakShape{size_t{1} << 20, 4, 0, size_t{512} << 10};
constexpr uintptr_t kHidden = 0x5a5a5a5a5a5a5a5a;  // a pointer kept xor this is no pointer to the checker
constexpr const char* kChildMark = "OSL_FRESH_LEAK_CHILD";

// A heap block whose only pointer is written into `slot`; the pointer
// hidden is returned, for the block's free.
[[gnu::noinline]] uintptr_t heap_block_into(void** slot) {
  void* heap = std::malloc(96);
  std::memset(heap, 0x33, 96);
  *slot = heap;
  return reinterpret_cast<uintptr_t>(heap) ^ kHidden;
}

// Stack below the caller overwritten: no copy of a pointer a call left
// there is read by the checker as a root.
[[gnu::noinline]] void scrub_stack() {
  volatile unsigned char bytes[16384];
  for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = 0;
}

// 0 when the checker finds no leak with the pointer in the arena and
// finds one once it is gone; the block is freed either way.
int leak_seen_only_when_lost(void** slot, const char* where) {
  const uintptr_t hidden = heap_block_into(slot);
  scrub_stack();
  const int kept = __lsan_do_recoverable_leak_check();
  *slot = nullptr;
  const int lost = __lsan_do_recoverable_leak_check();
  std::free(reinterpret_cast<void*>(hidden ^ kHidden));
  if (kept != 0) return std::fprintf(stderr, "%s: reported lost while the arena held it\n", where), 1;
  if (lost == 0) return std::fprintf(stderr, "%s: not found once its pointer was gone\n", where), 1;
  return 0;
}

// A block on a run made writable after the first ones: blocks kept live
// until 3/4 of a region is in use.
int late_run_case() {
  osl_fresh_arena a(kLeakShape);
  std::vector<void*> live;
  while (a.live_bytes() < (size_t{3} << 18)) {
    void* p = a.alloc(2000);
    if (!p) return std::fprintf(stderr, "late run: refused at %zu bytes\n", a.live_bytes()), 1;
    live.push_back(p);
  }
  return leak_seen_only_when_lost(static_cast<void**>(live.back()), "a run made writable late");
}

bool resident(const void* page, size_t bytes) {
  unsigned char in = 0;
  return mincore(const_cast<void*>(page), bytes, &in) == 0 && (in & 1) != 0;
}

// A block on a page given back to the system and cut from again: pages of
// a first round's blocks seen given back after rounds of blocks made and
// freed, then blocks kept live until one lands on such a page.
int given_back_case() {
  osl_fresh_arena a(kLeakShape);
  const size_t page = a.page_size();
  std::set<uintptr_t> first_pages;
  for (int i = 0; i < 200; ++i) {
    void* p = a.alloc(3000);
    if (!p) return 1;
    first_pages.insert(reinterpret_cast<uintptr_t>(p) & ~uintptr_t{page - 1});
    a.free(p);
  }
  for (uint64_t until = a.clock() + 8 * a.quarantine(); a.clock() < until;) {
    void* p = a.alloc(3000);
    if (!p || !a.free(p)) return std::fprintf(stderr, "given back: a round refused\n"), 1;
  }
  std::set<uintptr_t> given;
  for (uintptr_t at : first_pages)
    if (!resident(reinterpret_cast<void*>(at), page)) given.insert(at);
  if (given.empty()) return std::fprintf(stderr, "given back: no page of the first round given back\n"), 1;
  std::vector<void*> live;
  while (void* p = a.alloc(3000)) {
    live.push_back(p);
    if (given.count(reinterpret_cast<uintptr_t>(p) & ~uintptr_t{page - 1}) != 0)
      return leak_seen_only_when_lost(static_cast<void**>(p), "a run given back and cut from again");
  }
  return std::fprintf(stderr, "given back: no block landed on a page given back\n"), 1;
}

int all_cases() { return late_run_case() | given_back_case(); }

// This program again, this test alone, the leak checker on: its exit status.
int in_checked_child() {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string with = std::string(options ? options : "") + ":detect_leaks=1";
    setenv("ASAN_OPTIONS", with.c_str(), 1);
    setenv(kChildMark, "1", 1);
    const char* const argv[] = {"osl_fresh_leak", "--gtest_filter=OslFreshLeak.ArenaBlocksHoldHeapBlocks", nullptr};
    execv("/proc/self/exe", const_cast<char* const*>(argv));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(OslFreshLeak, ArenaBlocksHoldHeapBlocks) {
  if (std::getenv(kChildMark) != nullptr) {
    EXPECT_EQ(all_cases(), 0) << "see the cases' messages above";
    return;
  }
  EXPECT_EQ(in_checked_child(), 0) << "the cases in a process with the leak checker on";
}
#else
TEST(OslFreshLeak, ArenaBlocksHoldHeapBlocks) {
  GTEST_SKIP() << "no leak checker in this build: it runs with the address sanitizer (ORBISAN_SANITIZE=ON)";
}
#endif
