// OS layer: the arena's runs of pages (see osl_fresh_arena.h): regions
// reserved and made writable, free runs in bins by length and joined with
// their neighbours, pages given back to the system in batches.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "core/osl/osl_fresh_arena.h"
#include "core/osl/osl_fresh_region.h"

#ifdef OSL_FRESH_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr size_t kCommitStep = size_t{2} << 20;  // made writable at a time: a huge page
constexpr size_t kExactBins = 32;                // runs of 1 to 32 pages, a bin each
constexpr uint64_t kRetryBytes = uint64_t{1} << 20;  // made before a refused growth is tried again
constexpr size_t kCloseBytes = size_t{64} << 10;     // a range given back this long or longer is closed
constexpr unsigned kPagesBits = 24;              // a batch entry: global page, then its length
constexpr int kSelfProcess = -10000;             // a process file descriptor: the calling thread (PIDFD_SELF)

}  // namespace

char* osl_fresh_region_map(size_t bytes, size_t blocks) {
  void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  // No huge pages, even where the system gives them unasked: the system
  // would gather a kept block's page and its freed neighbours back into a
  // huge page, and a kept block would hold 2 MiB.
  madvise(p, bytes, MADV_NOHUGEPAGE);
#ifdef OSL_FRESH_ASAN
  // The records in these blocks hold the only pointers to heap blocks of
  // theirs: the leak checker reads the accessible pages of the blocks'
  // part for them.
  __lsan_register_root_region(p, blocks);
#else
  (void)blocks;
#endif
  return static_cast<char*>(p);
}

void osl_fresh_region_unmap(char* base, size_t bytes, size_t blocks) {
#ifdef OSL_FRESH_ASAN
  __lsan_unregister_root_region(base, blocks);
  ASAN_UNPOISON_MEMORY_REGION(base, bytes);
#else
  (void)blocks;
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

void osl_fresh_zero_by_hand(void* p, size_t bytes) {
#ifdef OSL_FRESH_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
#ifdef OSL_FRESH_MEMCHECK
  VALGRIND_MAKE_MEM_UNDEFINED(p, bytes);
#endif
  std::memset(p, 0, bytes);
#ifdef OSL_FRESH_ASAN
  ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
#ifdef OSL_FRESH_MEMCHECK
  VALGRIND_MAKE_MEM_NOACCESS(p, bytes);
#endif
}

size_t osl_fresh_arena::bin_of(size_t pages) const {
  if (pages <= kExactBins) return pages - 1;
  return kExactBins + static_cast<size_t>(std::bit_width(pages)) - 6;
}

// A run of `pages` free pages, taken from the bins (the rest of the run
// they held stays free), writable; false when no free run is long enough.
bool osl_fresh_arena::pick_run(size_t pages, size_t& r, uint32_t& first) {
  const size_t bin = bin_of(pages);
  // Every run of a bin above holds enough; in the bin itself, only in the
  // exact bins.
  const size_t from = pages <= kExactBins ? bin : bin + 1;
  const uint64_t above = from < kBins ? bin_mask_ >> from << from : 0;
  uint64_t ref = above ? bins_[static_cast<size_t>(std::countr_zero(above))] : 0;
  for (uint64_t c = ref ? 0 : bins_[bin]; c && !ref; c = at(c).next)
    if (at(c).pages >= pages) ref = c;
  if (!ref) return false;
  r = osl_fresh_ref_region(ref);
  first = osl_fresh_ref_page(ref);
  region& reg = regions_[r];
  const size_t length = reg.pages[first].pages;
  bin_remove(r, first);
  if (!make_writable(reg, (first + pages) * page_) || !open_closed(reg, first, pages)) {
    bin_insert(r, first, length);
    return false;
  }
  if (length > pages) bin_insert(r, static_cast<uint32_t>(first + pages), length - pages);
  return true;
}

// A run for a large block when the bins hold none: from a new region, else
// from what the quarantine gives back before its time.
bool osl_fresh_arena::take_run_when_full(size_t pages, size_t& r, uint32_t& first) {
  if (grow(false)) return pick_run(pages, r, first);
  while (drain_oldest())
    if (pick_run(pages, r, first)) return true;
  return grow(true) && pick_run(pages, r, first);
}

// A run no block uses any more, its pages zero: back to the bins, joined
// with the free runs on either side.
void osl_fresh_arena::give_run(size_t r, uint32_t first, size_t pages) {
  page_entry* pt = regions_[r].pages;
  for (size_t i = first; i < first + pages; ++i) pt[i].kind = kPageFree;
  if (first > 0 && pt[first - 1].kind == kPageFree) {
    const uint32_t before = pt[first - 1].span;
    bin_remove(r, before);
    pages += first - before;
    first = before;
  }
  const size_t after = first + pages;
  if (after < pages_per_region_ && pt[after].kind == kPageFree) {
    const size_t more = pt[after].pages;
    bin_remove(r, static_cast<uint32_t>(after));
    pages += more;
  }
  bin_insert(r, first, pages);
}

// A free run's first page holds its length and links, its last page names
// its first.
void osl_fresh_arena::bin_insert(size_t r, uint32_t first, size_t pages) {
  page_entry* pt = regions_[r].pages;
  const uint64_t ref = osl_fresh_ref(r, first);
  const size_t bin = bin_of(pages);
  page_entry& e = pt[first];
  e.kind = kPageFree;
  e.span = first;
  e.pages = static_cast<uint32_t>(pages);
  e.prev = 0;
  e.next = bins_[bin];
  if (e.next) at(e.next).prev = ref;
  bins_[bin] = ref;
  bin_mask_ |= uint64_t{1} << bin;
  pt[first + pages - 1].kind = kPageFree;
  pt[first + pages - 1].span = first;
}

void osl_fresh_arena::bin_remove(size_t r, uint32_t first) {
  page_entry& e = regions_[r].pages[first];
  const size_t bin = bin_of(e.pages);
  if (e.prev) at(e.prev).next = e.next;
  else bins_[bin] = e.next;
  if (e.next) at(e.next).prev = e.prev;
  if (!bins_[bin]) bin_mask_ &= ~(uint64_t{1} << bin);
  e.prev = e.next = 0;
}

// Makes the region writable up to end, in steps where the system allows;
// false when it refuses (a data limit).
bool osl_fresh_arena::make_writable(region& reg, size_t end) {
  if (end <= reg.writable) return true;
  size_t to = std::min((end + kCommitStep - 1) / kCommitStep * kCommitStep, shape_.region_bytes);
  if (mprotect(reg.base + reg.writable, to - reg.writable, PROT_READ | PROT_WRITE) != 0) {
    to = end;
    if (mprotect(reg.base + reg.writable, to - reg.writable, PROT_READ | PROT_WRITE) != 0) return false;
  }
  osl_fresh_tell_unused(memcheck_, reg.base + reg.writable, to - reg.writable);
  reg.writable = to;
  return true;
}

// The pages of a run taken that were closed when given back made
// accessible again (their bytes read as zeros); false when the system
// refuses (a data limit), nothing changed.
bool osl_fresh_arena::open_closed(region& reg, uint32_t first, size_t pages) {
  if (closed_pages_ == 0) return true;
  size_t low = first + pages, high = first;
  for (size_t i = first; i < first + pages; ++i)
    if (reg.pages[i].closed) {
      low = std::min(low, i);
      high = i + 1;
    }
  if (low >= high) return true;
  if (mprotect(reg.base + low * page_, (high - low) * page_, PROT_READ | PROT_WRITE) != 0) return false;
  for (size_t i = low; i < high; ++i) {
    closed_pages_ -= reg.pages[i].closed;
    reg.pages[i].closed = 0;
  }
  return true;
}

// A range given back, long enough, made inaccessible while the process has
// a data limit: it no longer counts against it. Without one, closing would
// buy nothing (the pages went back already) and cost a call to open the
// range again at its reuse. Short ranges stay as they are, so that the
// mappings do not split into a great many (the system bounds their count);
// a refusal leaves the range as it was, accessible and zero.
void osl_fresh_arena::close_range(const iovec& range, bool data_limited) {
  if (!data_limited || range.iov_len < kCloseBytes) return;
  if (mprotect(range.iov_base, range.iov_len, PROT_NONE) != 0) return;
  const auto at = static_cast<char*>(range.iov_base);
  for (size_t r = 0; r < count_; ++r) {
    region& reg = regions_[r];
    if (at < reg.base || at >= reg.base + shape_.region_bytes) continue;
    const size_t first = static_cast<size_t>(at - reg.base) / page_;
    for (size_t i = first; i < first + range.iov_len / page_; ++i) {
      closed_pages_ += 1 - reg.pages[i].closed;
      reg.pages[i].closed = 1;
    }
    return;
  }
}

// Address space is added while the arena is under its bound and the
// process's limit keeps room for the rest of the process after it. After
// a refusal it is tried again once the limit has changed or a little was
// made since (the process may have shrunk), and always when must_try.
bool osl_fresh_arena::grow(bool must_try) {
  if (count_ >= shape_.max_regions) return false;
  rlimit limit{};
  const uint64_t now_limit = getrlimit(RLIMIT_AS, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
  if (!must_try && grow_failed_at_ != UINT64_MAX && clock_ - grow_failed_at_ < kRetryBytes &&
      now_limit == grow_failed_limit_)
    return false;
  if (room_for_region(now_limit) && add_region()) {
    grow_failed_at_ = UINT64_MAX;
    return true;
  }
  grow_failed_at_ = clock_;
  grow_failed_limit_ = now_limit;
  return false;
}

bool osl_fresh_arena::room_for_region(uint64_t limit) const {
  if (count_ == 0 || limit == RLIM_INFINITY) return true;
  const size_t size = osl_fresh_process_size();
  return size != 0 && size + map_bytes_ * (1 + shape_.room_regions) <= limit;
}

// A region reserved, its ring and page table writable, all of its pages
// one free run; false (nothing kept) when the system refuses.
bool osl_fresh_arena::add_region() {
  char* base = osl_fresh_region_map(map_bytes_, shape_.region_bytes);
  if (!base) return false;
  const size_t meta = map_bytes_ - shape_.region_bytes;
  if (mprotect(base + shape_.region_bytes, meta, PROT_READ | PROT_WRITE) != 0) {
    osl_fresh_region_unmap(base, map_bytes_, shape_.region_bytes);
    return false;
  }
  const size_t r = count_++;
  region& reg = regions_[r];
  reg.base = base;
  reg.writable = 0;
  reg.ring = reinterpret_cast<uint32_t*>(base + shape_.region_bytes);
  const size_t table = (pages_per_region_ * sizeof(page_entry) + page_ - 1) / page_ * page_;
  reg.pages = reinterpret_cast<page_entry*>(base + map_bytes_ - table);
  reg.ring_head = reg.ring_tail = 0;
  bin_insert(r, 0, pages_per_region_);
  return true;
}

// A span or run with no live block: its pages are given back with the
// next batch (at most about 2 MiB wait).
void osl_fresh_arena::release_later(size_t r, uint32_t first, size_t pages) {
  regions_[r].pages[first].pending = 1;
  released_[released_count_++] = (uint64_t{r * pages_per_region_ + first} << kPagesBits) | pages;
  released_pages_ += pages;
  if (released_count_ == kReleaseBatch || released_pages_ >= release_pages_) flush_released();
}

// Gives the batch back to the system, a range per run of neighbours, in
// one call where the system takes a list of ranges (else one call each):
// their bytes read as zeros from then on (zeroed by hand where the system
// keeps them, as it does for locked pages).
void osl_fresh_arena::flush_released() {
  std::sort(released_.begin(), released_.begin() + static_cast<std::ptrdiff_t>(released_count_));
  const uint64_t mask = (uint64_t{1} << kPagesBits) - 1;
  size_t ranges = 0;
  for (size_t i = 0; i < released_count_;) {
    const size_t global = released_[i] >> kPagesBits;
    size_t pages = released_[i] & mask;
    size_t j = i + 1;
    for (; j < released_count_ && (released_[j] >> kPagesBits) == global + pages &&
           global / pages_per_region_ == (released_[j] >> kPagesBits) / pages_per_region_;
         ++j)
      pages += released_[j] & mask;
    region& reg = regions_[global / pages_per_region_];
    released_ranges_[ranges++] = {reg.base + global % pages_per_region_ * page_, pages * page_};
    for (; i < j; ++i) reg.pages[(released_[i] >> kPagesBits) % pages_per_region_].pending = 0;
  }
  give_back(ranges);
  released_count_ = 0;
  released_pages_ = 0;
}

// The ranges of the batch given back: all in one call while the system
// takes them so; what it did not take, one call a range, zeroed by hand
// where that is refused too. The list call is dropped for good once it
// failed where each range alone went through (a system without it).
void osl_fresh_arena::give_back(size_t ranges) {
  size_t done = 0;
  bool list_failed = false;
  if (list_advice_ && ranges > 1) {
    const ssize_t bytes = process_madvise(kSelfProcess, released_ranges_.data(), ranges, MADV_DONTNEED, 0);
    // Whole ranges, from the first: the system stops at the first it refuses.
    for (size_t left = bytes > 0 ? static_cast<size_t>(bytes) : 0;
         done < ranges && released_ranges_[done].iov_len <= left; ++done)
      left -= released_ranges_[done].iov_len;
    list_failed = bytes < 0;
  }
  bool refused = false;
  for (; done < ranges; ++done) {
    const iovec& range = released_ranges_[done];
    if (madvise(range.iov_base, range.iov_len, MADV_DONTNEED) == 0) continue;
    refused = true;
    osl_fresh_zero_by_hand(range.iov_base, range.iov_len);
  }
  if (list_failed && !refused) list_advice_ = false;
  rlimit data{};
  const bool data_limited = getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY;
  for (size_t i = 0; i < ranges; ++i) close_range(released_ranges_[i], data_limited);
}
