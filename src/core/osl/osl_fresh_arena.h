// OS layer: the arena behind osl_fresh (see osl_fresh.h), a class so that
// a test can drive one of its own, small, to its bounds.
//
// Address space is reserved in regions, up to a fixed count, and only while
// the process's address-space limit keeps room for the rest of it. Blocks
// are cut one after the other from a run of pages: first the fresh pages of
// the newest region; once no region can be added, runs of pages whose
// blocks are all freed and whose last free lies at least quarantine() bytes
// of blocks back (the clock counts the bytes of every block cut). Each page
// counts its live blocks; a page with none that the cut has passed is given
// back to the system (madvise), in batches, so a kept block holds about its
// own page. No range is ever remapped, so the mappings stay a few per region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct osl_fresh_shape {
  size_t region_bytes = size_t{64} << 20;  // reserved at a time, a multiple of the page
  size_t max_regions = 16;                 // the arena's bound: 1 GiB
  size_t room_regions = 4;                 // kept free under RLIMIT_AS after a growth
};

class osl_fresh_arena {
 public:
  static constexpr size_t kPage = 4096;

  explicit osl_fresh_arena(osl_fresh_shape shape = {});
  ~osl_fresh_arena();
  osl_fresh_arena(const osl_fresh_arena&) = delete;
  osl_fresh_arena& operator=(const osl_fresh_arena&) = delete;

  // A block of size bytes (> 0), zeroed, on a 16-byte boundary; null when
  // no room can be had.
  void* alloc(size_t size);
  void free(void* p);

  size_t live_bytes() const { return live_bytes_; }
  // Bytes of the blocks cut so far (headers and rounding included).
  uint64_t clock() const { return clock_; }
  size_t reserved_bytes() const { return regions_.size() * shape_.region_bytes; }
  // Bytes of blocks cut between a page's last free and a block cut from it
  // again, at the least, while the arena can serve otherwise.
  uint64_t quarantine() const { return reserved_bytes() / 2; }

 private:
  struct region;
  struct run {
    size_t first, pages;  // in pages of the region
  };

  bool next_run(size_t total);
  void leave_run();
  bool fresh_run();
  bool grow();
  bool room_for_region() const;
  bool reuse_run(size_t pages);
  bool find_run(size_t pages, uint64_t cutoff);
  uint64_t oldest_free() const;
  bool page_ahead(size_t r, size_t page) const;
  bool page_free(size_t r, size_t page) const;
  void page_done(size_t r, size_t page);
  void flush_released();
  bool make_writable(size_t end);

  osl_fresh_shape shape_;
  size_t pages_per_region_;
  std::vector<std::unique_ptr<region>> regions_;
  size_t cur_ = 0;             // the region of the run
  size_t cut_ = 0;             // offset of the next block in it
  size_t limit_ = 0;           // the run's end (offset)
  bool fresh_ = false;         // the run is the newest region's fresh pages
  size_t ring_ = 0;            // where the next search for reused pages starts
  uint64_t clock_ = 0;
  uint64_t next_grow_try_ = 0;  // the clock before which no growth is tried again
  size_t live_bytes_ = 0;
  std::vector<uint32_t> released_;  // pages done with, not yet given back
};
