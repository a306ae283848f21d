// OS layer: the runs of pages the arena cuts blocks from (see
// osl_fresh_arena.h): the newest region's fresh pages while regions can be
// added, else pages done with long enough ago, searched for in a ring.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "core/osl/osl_fresh_arena.h"
#include "core/osl/osl_fresh_region.h"

#ifdef OSL_FRESH_ASAN
#include <sanitizer/lsan_interface.h>
#endif

char* osl_fresh_region_map(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  // No huge pages, even where the system gives them unasked: the system
  // would gather a kept block's page and its freed neighbours back into a
  // huge page, and a kept block would hold 2 MiB.
  madvise(p, bytes, MADV_NOHUGEPAGE);
#ifdef OSL_FRESH_ASAN
  // The records in these blocks hold the only pointers to heap blocks of
  // theirs: the leak checker reads the region's accessible pages for them.
  __lsan_register_root_region(p, bytes);
#endif
  return static_cast<char*>(p);
}

void osl_fresh_region_unmap(char* base, size_t bytes) {
#ifdef OSL_FRESH_ASAN
  __lsan_unregister_root_region(base, bytes);
  ASAN_UNPOISON_MEMORY_REGION(base, bytes);
#endif
  munmap(base, bytes);
}

size_t osl_fresh_process_size() {
  char text[128];
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = read(fd, text, sizeof text);
  close(fd);
  size_t pages = 0;
  if (n <= 0 || std::from_chars(text, text + n, pages).ec != std::errc()) return 0;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A new run for a block of total bytes: more of the fresh region, a new
// region, or pages done with; false when none can be had.
bool osl_fresh_arena::next_run(size_t total) {
  if (fresh_ && cut_ + total <= shape_.region_bytes && make_writable(cut_ + total)) {
    limit_ = regions_[cur_]->writable;
    return true;
  }
  leave_run();
  if (grow()) {
    if (make_writable(total)) {
      limit_ = regions_[cur_]->writable;
      return true;
    }
    fresh_ = false;
  }
  return reuse_run((total + kPage - 1) / kPage);
}

// The page the cut is in is passed now; a fresh region's writable pages
// never cut from are free from the start (they never held a block).
void osl_fresh_arena::leave_run() {
  if (regions_.empty()) return;
  region& r = *regions_[cur_];
  const size_t cut_page = cut_ / kPage;
  const size_t end_page = limit_ / kPage;
  limit_ = cut_;
  if (cut_ % kPage != 0 && r.live[cut_page] == 0) page_done(cur_, cut_page);
  if (fresh_)
    for (size_t page = (cut_ + kPage - 1) / kPage; page < end_page; ++page) r.freed_at[page] = 0;
  fresh_ = false;
}

// Address space is added while the arena is under its bound and the
// process's limit keeps room for the rest of the process after it. The
// limit and the process's size are read only then; after a refusal, not
// again before a region's worth of blocks was cut.
bool osl_fresh_arena::grow() {
  if (regions_.size() >= shape_.max_regions || (!regions_.empty() && clock_ < next_grow_try_)) return false;
  if (room_for_region() && fresh_run()) return true;
  next_grow_try_ = clock_ + shape_.region_bytes;
  return false;
}

bool osl_fresh_arena::room_for_region() const {
  rlimit limit{};
  if (regions_.empty() || getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  const size_t size = osl_fresh_process_size();
  return size != 0 && size + shape_.region_bytes * (1 + shape_.room_regions) <= limit.rlim_cur;
}

bool osl_fresh_arena::fresh_run() {
  char* base = osl_fresh_region_map(shape_.region_bytes);
  if (!base) return false;
  auto r = std::make_unique<region>();
  r->base = base;
  r->live.assign(pages_per_region_, 0);
  r->freed_at.assign(pages_per_region_, kNeverFreed);
  regions_.push_back(std::move(r));
  cur_ = regions_.size() - 1;
  cut_ = limit_ = 0;
  fresh_ = true;
  return true;
}

// Pages last freed at least the quarantine back; when there are none, the
// pages freed longest ago, rather than a refusal for ever (the clock moves
// only with blocks cut).
bool osl_fresh_arena::reuse_run(size_t pages) {
  if (regions_.empty()) return false;
  const uint64_t q = quarantine();
  if (clock_ >= q && find_run(pages, clock_ - q)) return true;
  const uint64_t oldest = oldest_free();
  if (oldest == kNeverFreed) return false;
  return find_run(pages, oldest + (clock_ - oldest) / 2) || find_run(pages, clock_);
}

// The first run of at least `pages` free pages stamped at or before
// cutoff, from the ring's place on, taken whole; false when there is none.
bool osl_fresh_arena::find_run(size_t pages, uint64_t cutoff) {
  const size_t all = regions_.size() * pages_per_region_;
  size_t first = 0, n = 0;
  for (size_t step = 0; step < all + pages; ++step) {
    const size_t g = (ring_ + step) % all;
    const size_t r = g / pages_per_region_, page = g % pages_per_region_;
    const bool ok = regions_[r]->live[page] == 0 && regions_[r]->freed_at[page] <= cutoff;
    if (ok && (n == 0 || page == 0)) first = g, n = 0;
    if (ok) ++n;
    const bool ends = !ok || page + 1 == pages_per_region_;
    if (n >= pages && ends) {
      // Pages of the run done with lately are given back before a block is
      // cut from them (their bytes must read as zeros).
      if (std::any_of(released_.begin(), released_.end(), [&](uint32_t p) { return p >= first && p < first + n; }))
        flush_released();
      cur_ = first / pages_per_region_;
      cut_ = first % pages_per_region_ * kPage;
      limit_ = cut_ + n * kPage;
      ring_ = (first + n) % all;
      return true;
    }
    if (!ok) n = 0;
  }
  return false;
}

uint64_t osl_fresh_arena::oldest_free() const {
  uint64_t oldest = kNeverFreed;
  for (const auto& r : regions_)
    for (size_t page = 0; page < pages_per_region_; ++page)
      if (r->live[page] == 0 && r->freed_at[page] < oldest) oldest = r->freed_at[page];
  return oldest;
}
