// OS layer: large blocks (see osl_big.h).
#include "core/osl/osl_big.h"

#include <sys/mman.h>

#include <cstdint>

void* osl_big_alloc(size_t bytes) {
  // Mapped with room to start on a large page's boundary, the slack before
  // and after given back at once.
  const size_t length = bytes + OSL_BIG_BYTES;
  void* raw = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + OSL_BIG_BYTES - 1) & ~(std::uintptr_t{OSL_BIG_BYTES} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = start + length, used_end = aligned + bytes;
  if (end > used_end) munmap(reinterpret_cast<void*>(used_end), end - used_end);
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, bytes, MADV_HUGEPAGE);  // a hint: without large pages the block is as good
  return block;
}

void osl_big_free(void* block, size_t bytes) {
  if (block) munmap(block, bytes);
}
