// OS layer: the arena behind osl_fresh (see osl_fresh.h), a class so that
// a test can drive one of its own, small, to its bounds.
//
// Address space is reserved in regions, up to a fixed count, and only while
// the process's address-space limit keeps room for the rest of it. Each
// region is cut into runs of pages: a span serves blocks of one size class
// (16-byte steps up to 512 bytes, then four classes a doubling up to 32 KiB),
// a larger block is a run of its own. Free runs are kept in bins by length
// and joined with their neighbours.
//
// A freed block waits in a quarantine: it is reused only once quarantine()
// bytes of blocks were made after its free (the clock counts the bytes of
// every block made), whatever else lives on its page. Only when the records
// alive and those waiting fill the range, and it can grow no more, do the
// blocks freed longest ago come back sooner. A span none of whose blocks is
// live any more is given back to the system (madvise), in batches, and its
// pages come back to the bins once its last block has left the quarantine;
// within the shape's keep_bytes such spans stay in memory instead and are
// cut from again, zeroed, once their last block has left it. Ranges given
// back that are long enough are also made inaccessible while the process
// has a data limit (RLIMIT_DATA), so that they no longer count against it
// while they wait: the heap of the rest of the process may use that room;
// a run taken from the bins is made accessible again first.
//
// Every block has a head that says whether it is live, with a check value:
// a second free, or the free of a pointer the arena never gave out, is
// refused and changes nothing. The bookkeeping lives in the regions'
// own mappings: nothing here allocates from the heap, nothing throws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <new>

#include <sys/uio.h>

struct osl_fresh_shape {
  size_t region_bytes = size_t{64} << 20;      // reserved at a time, a multiple of the page
  size_t max_regions = 16;                     // the arena's bound: 1 GiB (at most kMaxRegions)
  size_t room_regions = 4;                     // kept free under RLIMIT_AS after a growth
  size_t quarantine_bytes = size_t{32} << 20;  // bytes made before a freed block is reused
  size_t keep_bytes = 0;  // spans with no live block kept in memory, at most (else given back)
};

class osl_fresh_arena {
 public:
  static constexpr size_t kMaxRegions = 32;

  explicit osl_fresh_arena(osl_fresh_shape shape = {});
  ~osl_fresh_arena();
  osl_fresh_arena(const osl_fresh_arena&) = delete;
  osl_fresh_arena& operator=(const osl_fresh_arena&) = delete;

  // A block of size bytes (> 0), zeroed, on a 16-byte boundary; null when
  // no room can be had.
  void* alloc(size_t size);
  // False, and nothing changed, when p is not a live block of this arena
  // (freed already, or never given out); null is refused too.
  bool free(void* p);

  // Bytes of the live blocks (heads and rounding included).
  size_t live_bytes() const { return live_bytes_; }
  // Bytes of the freed blocks not yet reusable.
  size_t quarantined_bytes() const { return quarantined_bytes_; }
  // Bytes of the blocks made so far (heads and rounding included).
  uint64_t clock() const { return clock_; }
  size_t reserved_bytes() const { return count_ * shape_.region_bytes; }
  // Bytes of blocks made between a block's free and its reuse, at the least,
  // while the range has room for them.
  uint64_t quarantine() const { return shape_.quarantine_bytes; }
  // Pages of the spans and runs kept in memory: those with a live block,
  // and the one of each class being cut from.
  size_t pages_in_use() const { return pages_in_use_; }
  // Pages of spans with no live block kept in memory (shape's keep_bytes).
  size_t kept_pages() const { return kept_pages_; }
  // Blocks given out again before their quarantine was over (the range full).
  uint64_t early_reuses() const { return early_; }
  size_t page_size() const { return page_; }

  // One a page, in the region's page table. A span's or run's first page
  // holds its counts and links; each of its pages names that first page.
  struct page_entry {
    uint8_t kind;     // kPageFree, kPageSpan or kPageLarge (osl_fresh_region.h)
    uint8_t cls;      // a span's class
    uint8_t parked;   // no block live any more, waiting for its last blocks: kParked...
    uint8_t pending;  // in the batch of pages not yet given back
    uint8_t dirty;    // a span used before, kept in memory: its blocks are zeroed when cut
    uint8_t closed;   // this page given back and made inaccessible: opened again when taken
    uint32_t span;    // the first page of its span or run (a free run: on its last page)
    uint32_t pages;   // on the first page: the length in pages
    uint32_t live;    // blocks live
    uint32_t held;    // blocks live or in the quarantine
    uint32_t free_head;  // the first free block (offset in 16-byte units + 1), 0: none
    uint32_t carved;     // blocks cut so far from the span's start
    uint64_t prev, next;  // links of a bin or a class's list (page references)
  };
  // A region: its blocks from base, then the ring of its quarantined blocks
  // (offsets in 16-byte units), then its page table.
  struct region {
    char* base = nullptr;
    size_t writable = 0;  // bytes from base readable and writable
    page_entry* pages = nullptr;
    uint32_t* ring = nullptr;
    uint32_t ring_head = 0, ring_tail = 0;  // counters, taken modulo the ring's size
  };

 private:
  struct epoch {
    uint64_t end = 0;                            // the clock when it closed
    std::array<uint32_t, kMaxRegions> tail{};  // each region's ring end then
  };
  static constexpr size_t kEpochs = 64;
  static constexpr size_t kEpochParts = 32;  // epochs a quarantine: an epoch's bytes, at the least
  static constexpr size_t kClasses = 56;
  static constexpr size_t kBins = 64;
  static constexpr size_t kReleaseBatch = 256;

  // Blocks (osl_fresh_arena.cpp).
  void* alloc_small(size_t cls, size_t size);
  void* alloc_large(size_t pages, size_t size);
  void* from_span(size_t cls, size_t size);
  bool new_span(size_t cls);
  void* cut(region& reg, uint32_t span, size_t offset, size_t total, size_t size, bool dirty);
  bool find_live(void* p, size_t& r, uint32_t& span, size_t& offset) const;
  void ended(size_t r, uint32_t span, size_t offset);
  void release(size_t r, uint32_t unit);
  void park(size_t r, uint32_t span);
  void reuse_kept(size_t r, uint32_t span);
  void partial_push(size_t cls, uint64_t span);
  void partial_unlink(size_t cls, uint64_t span);
  size_t class_of(size_t total) const;
  // The entry of a page reference (not 0).
  page_entry& at(uint64_t ref) { return regions_[(ref - 1) >> 32].pages[static_cast<uint32_t>(ref - 1)]; }
  // A block's bytes on the span or run whose first page is e (osl_fresh_region.h).
  size_t block_bytes(const page_entry& e) const;

  // Page runs (osl_fresh_runs.cpp).
  bool take_run(size_t pages, size_t& r, uint32_t& first);
  bool pick_run(size_t pages, size_t& r, uint32_t& first);
  void give_run(size_t r, uint32_t first, size_t pages);
  void bin_insert(size_t r, uint32_t first, size_t pages);
  void bin_remove(size_t r, uint32_t first);
  size_t bin_of(size_t pages) const;
  bool make_writable(region& reg, size_t end);
  bool open_closed(region& reg, uint32_t first, size_t pages);
  void close_range(const iovec& range, bool data_limited);
  bool take_run_when_full(size_t pages, size_t& r, uint32_t& first);
  bool grow(bool must_try);
  bool add_region();
  bool room_for_region(uint64_t limit) const;
  void release_later(size_t r, uint32_t first, size_t pages);
  void flush_released();
  void give_back(size_t ranges);

  // The quarantine (osl_fresh_quarantine.cpp).
  void quarantine_push(size_t r, uint32_t unit);
  void close_epoch();
  void drain_expired();
  bool drain_oldest();
  void drain_to(const epoch& e);
  uint32_t ring_pop(region& reg);

  osl_fresh_shape shape_;
  size_t page_;
  unsigned page_shift_;  // page_ is 1 << page_shift_
  bool memcheck_;  // under memcheck: it is told about the blocks
  size_t release_pages_;  // pages waiting to be given back, at most
  size_t pages_per_region_;
  size_t map_bytes_;     // a region's mapping: its blocks, its ring, its page table
  size_t ring_entries_;  // a power of two
  size_t count_ = 0;
  std::array<region, kMaxRegions> regions_{};
  uint64_t secret_;

  std::array<uint32_t, kClasses> class_bytes_{};
  std::array<uint32_t, kClasses> class_pages_{};
  std::array<uint32_t, kClasses> class_cap_{};  // blocks a span
  std::array<uint64_t, kClasses> class_magic_{};  // offset * magic >> kMagicShift: offset / bytes
  std::array<uint8_t, 2049> class_by_units_{};  // a total's class, by 16-byte units
  std::array<uint64_t, kClasses> partial_{};    // spans with blocks to give (global page + 1)

  std::array<uint64_t, kBins> bins_{};  // free runs (global page + 1)
  uint64_t bin_mask_ = 0;

  std::array<epoch, kEpochs> epochs_{};
  size_t epoch_first_ = 0, epoch_count_ = 0;
  uint64_t epoch_start_ = 0;
  uint64_t epoch_bytes_ = 0;  // made in an epoch before it closes

  std::array<uint64_t, kReleaseBatch> released_{};  // (global page << 20) | pages
  size_t released_count_ = 0;
  size_t released_pages_ = 0;
  std::array<iovec, kReleaseBatch> released_ranges_{};  // the batch's runs of neighbours
  bool list_advice_ = true;  // the system gives back a list of ranges in one call

  uint64_t clock_ = 0;
  size_t live_bytes_ = 0;
  size_t quarantined_bytes_ = 0;
  size_t pages_in_use_ = 0;
  size_t kept_pages_ = 0;  // pages of spans with no live block kept in memory
  size_t closed_pages_ = 0;  // pages given back and made inaccessible (page_entry::closed)
  uint64_t early_ = 0;
  uint64_t grow_failed_at_ = UINT64_MAX;  // the clock at the last refused growth
  uint64_t grow_failed_limit_ = 0;        // RLIMIT_AS then
};

// The keep_bytes a host asked for with ORBISAN_KEEP_FREED_MIB (a whole
// number of MiB, 1 to 1024); 0 when it is unset or anything else. Each of
// the process's arenas keeps that much.
size_t osl_fresh_keep_asked();

// The process's arena of a shape (one for each shape function), never
// destroyed: a block freed by a static destructor at exit still finds its
// region. Made in static storage: its making takes no heap.
template <osl_fresh_shape (*Shape)()>
osl_fresh_arena& osl_fresh_process_arena() {
  alignas(osl_fresh_arena) static unsigned char storage[sizeof(osl_fresh_arena)];
  static auto* the = new (storage) osl_fresh_arena(Shape());
  return *the;
}
