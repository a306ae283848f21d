#include "core/utl/utl_pl.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "core/osl/osl_piece.h"
#include "core/utl/utl_alrt.h"
#include "core/utl/utl_live.h"
#include "core/utl/utl_mem.h"
#include "core/utl/utl_msg.h"
#include "core/utl/utl_pl_cache.h"

namespace {

constexpr long kTypePool = 519;
constexpr long kTypeExtentHead = 520;
constexpr long kTypeExtentData = 521;
constexpr long kSearchAll = 9999999;
// The largest block taken from the pieces' arena (its span classes' most).
constexpr long kPieceMost = 32L * 1024;
// Holders of a pool's block (bits of utl_ty_pool::holders).
constexpr long kHeldByPool = 1;
constexpr long kHeldByTenant = 2;

long g_num_search = 3;
long g_checking = 1;
utl_live_list<utl_ty_pool> g_live;

char* extent_data(utl_ty_pool_extent* e) { return reinterpret_cast<char*>(e + 1); }

long check_pool(const utl_ty_pool* pool) {
  if (!pool || (g_checking && !g_live.contains(pool)))
    return utl_alrt(UTL_BAD_POOL, reinterpret_cast<long>(pool));
  return 0;
}

// An empty extent of size bytes (its header at e) at the head of the pool.
void add_extent(utl_ty_pool* pool, utl_ty_pool_extent* e, long size) {
  e->open = extent_data(e);
  e->left = size;
  e->size = size;
  e->next = pool->first;
  e->block_size = 0;
  pool->first = e;
  if (!pool->last) pool->last = e;
}

// Bytes of a block of n segments when it may come from the kept blocks,
// else 0.
long cacheable_total(long n, const long* sizes) {
  long total = 0;
  for (long i = 0; i < n; ++i) {
    if (sizes[i] < 0 || sizes[i] > UTL_PL_CACHE_MAX_BLOCK) return 0;
    total += sizes[i];
  }
  return total <= UTL_PL_CACHE_MAX_BLOCK ? total : 0;
}

// n segments laid end to end in block (as utl_mem_alloc lays them).
void lay_segments(char* block, long n, const long* sizes, void** addr) {
  for (long i = 0; i < n; ++i) {
    addr[i] = sizes[i] == 0 ? nullptr : block;
    block += sizes[i];
  }
}

// A kept block for n segments; false when there is none. *total receives
// the block's size when it may be kept at its release, else 0.
bool take_kept_block(long n, const long* sizes, void** addr, long* total) {
  *total = utl_pl_cache_size(cacheable_total(n, sizes));
  char* kept = *total > 0 ? static_cast<char*>(utl_pl_cache_take(*total)) : nullptr;
  if (kept == nullptr) return false;
  lay_segments(kept, n, sizes, addr);
  return true;
}

// A new block for n segments from the pieces' arena; false when it is to
// come from the heap (see utl_pl_piece_take; larger blocks always do).
bool take_piece_block(long n, const long* sizes, void** addr) {
  long total = 0;
  for (long i = 0; i < n; ++i) {
    if (sizes[i] < 0 || sizes[i] > kPieceMost) return false;
    total += sizes[i];
  }
  if (total > kPieceMost) return false;
  char* block = total > 0 ? static_cast<char*>(utl_pl_piece_take(total)) : nullptr;
  if (block == nullptr) return false;
  lay_segments(block, n, sizes, addr);
  return true;
}

// A block of n segments: a kept one of the same size when there is one
// (see take_kept_block), else one of the pieces' arena, else one of the
// heap.
long take_block(const char* owner, long n, const long* types, const long* sizes, void** addr, long* total) {
  if (take_kept_block(n, sizes, addr, total) || take_piece_block(n, sizes, addr)) return 0;
  return utl_mem_alloc(owner, n, types, sizes, addr);
}

long new_extent(utl_ty_pool* pool, long size, utl_ty_pool_extent** out) {
  const long types[2] = {kTypeExtentHead, kTypeExtentData};
  const long sizes[2] = {static_cast<long>(sizeof(utl_ty_pool_extent)), size};
  void* addr[2] = {nullptr, nullptr};
  long total = 0;
  if (long st = take_block(utl_mem_name(), 2, types, sizes, addr, &total)) return st;
  auto* e = static_cast<utl_ty_pool_extent*>(addr[0]);
  add_extent(pool, e, size);
  e->block_size = total;
  *out = e;
  return 0;
}

void start_pool(utl_ty_pool* p, long extent_size, long block_size) {
  p->extent_size = extent_size;
  p->block_size = block_size;
  p->first = p->last = nullptr;
  p->own = nullptr;
  p->holders = kHeldByPool;
  (void)g_live.link(p);  // room was made before the pool's block was taken
}

// 0 when one more pool can be linked, else the memory alert.
long live_room(const char* owner) {
  if (g_live.room_for_one()) return 0;
  return utl_alrt(UTL_NO_MEMORY, static_cast<long>(sizeof(utl_ty_pool)), owner ? owner : utl_mem_name());
}

// The block of a pool goes when its last holder lets it go.
void release_block(const char* owner, utl_ty_pool* pool, long holder) {
  pool->holders &= ~holder;
  if (pool->holders == 0) utl_pl_cache_release(owner, pool, pool->block_size);
}

constexpr long kRecAlign = 8;
constexpr long kMaxTenantSegments = 8;

long round_to_record(long n) { return (n + kRecAlign - 1) / kRecAlign * kRecAlign; }

}  // namespace

long utl_pl_create(const char* owner, long extent_size, utl_ty_pool** pool) {
  const long type = kTypePool;
  const long size = sizeof(utl_ty_pool);
  void* addr = nullptr;
  long total = 0;
  if (long st = live_room(owner)) return st;
  if (long st = take_block(owner, 1, &type, &size, &addr, &total)) return st;
  auto* p = static_cast<utl_ty_pool*>(addr);
  start_pool(p, extent_size, total);
  *pool = p;
  return 0;
}

long utl_pl_create_with_extent(const char* owner, long extent_size, utl_ty_pool** pool) {
  if (extent_size < 1) return UTL_BAD_ARG;
  const long types[3] = {kTypePool, kTypeExtentHead, kTypeExtentData};
  const long sizes[3] = {static_cast<long>(sizeof(utl_ty_pool)), static_cast<long>(sizeof(utl_ty_pool_extent)),
                         extent_size};
  void* addr[3] = {nullptr, nullptr, nullptr};
  long total = 0;
  if (long st = live_room(owner)) return st;
  if (long st = take_block(owner, 3, types, sizes, addr, &total)) return st;
  auto* p = static_cast<utl_ty_pool*>(addr[0]);
  start_pool(p, extent_size, total);
  p->own = static_cast<utl_ty_pool_extent*>(addr[1]);
  add_extent(p, p->own, extent_size);
  *pool = p;
  return 0;
}

long utl_pl_create_with_tenant(const char* owner, long extent_size, long n, const long* types, const long* sizes,
                               void** addresses, utl_ty_pool** pool) {
  if (extent_size < 1 || n < 1 || n > kMaxTenantSegments) return UTL_BAD_ARG;
  // The pool, the tenant's segments, then the extent's header and data
  // (the data follows its header, as in every extent).
  long block_sizes[kMaxTenantSegments + 3];
  block_sizes[0] = static_cast<long>(sizeof(utl_ty_pool));
  for (long i = 0; i < n; ++i) {
    if (sizes[i] < 0 || sizes[i] > std::numeric_limits<long>::max() / 4) return UTL_BAD_ARG;
    block_sizes[1 + i] = round_to_record(sizes[i]);
  }
  block_sizes[1 + n] = static_cast<long>(sizeof(utl_ty_pool_extent));
  block_sizes[2 + n] = extent_size;
  void* addr[kMaxTenantSegments + 3];
  long total = 0;
  if (long st = live_room(owner)) return st;
  // The segments' types are needed only for a block from the heap.
  if (!take_kept_block(n + 3, block_sizes, addr, &total) && !take_piece_block(n + 3, block_sizes, addr)) {
    long block_types[kMaxTenantSegments + 3] = {kTypePool};
    for (long i = 0; i < n; ++i) block_types[1 + i] = types[i];
    block_types[1 + n] = kTypeExtentHead;
    block_types[2 + n] = kTypeExtentData;
    if (long st = utl_mem_alloc(owner, n + 3, block_types, block_sizes, addr)) return st;
  }
  auto* p = static_cast<utl_ty_pool*>(addr[0]);
  start_pool(p, extent_size, total);
  p->holders = kHeldByPool | kHeldByTenant;
  for (long i = 0; i < n; ++i) addresses[i] = addr[1 + i];
  p->own = static_cast<utl_ty_pool_extent*>(addr[1 + n]);
  add_extent(p, p->own, extent_size);
  *pool = p;
  return 0;
}

long utl_pl_release_tenant(const char* owner, utl_ty_pool* pool) {
  if (!pool || !(pool->holders & kHeldByTenant)) return utl_alrt(UTL_BAD_POOL, reinterpret_cast<long>(pool));
  release_block(owner, pool, kHeldByTenant);
  return 0;
}

namespace {

// n bytes from the open end of an extent that has room for them.
void* take_from(utl_ty_pool_extent* e, long n) {
  void* at = e->open;
  e->open += n;
  e->left -= n;
  return at;
}

// n bytes from the pool when its first extent has no room for them: the
// next extents searched, else a new one.
[[gnu::noinline]] long alloc_beyond_first(utl_ty_pool* pool, long n, void** address) {
  utl_ty_pool_extent* prev = nullptr;
  utl_ty_pool_extent* e = pool->first;
  long searched = 0;
  while (e && searched < g_num_search) {
    if (e->left >= n) {
      *address = take_from(e, n);
      return 0;
    }
    prev = e;
    e = e->next;
    ++searched;
  }
  if (e && prev) {
    // The searched extents are full for this size: they move, in order,
    // behind the others, and the first unsearched extent becomes the head.
    utl_ty_pool_extent* searched_first = pool->first;
    prev->next = nullptr;
    pool->first = e;
    pool->last->next = searched_first;
    pool->last = prev;
  }
  long size = pool->extent_size > n ? pool->extent_size : n;
  utl_ty_pool_extent* fresh = nullptr;
  if (long st = new_extent(pool, size, &fresh)) return st;
  *address = take_from(fresh, n);
  return 0;
}

}  // namespace

long utl_pl_alloc(utl_ty_pool* pool, long n, void** address) {
  if (long st = check_pool(pool)) return st;
  if (n < 1) return UTL_BAD_ARG;
  utl_ty_pool_extent* e = pool->first;
  if (e == nullptr || e->left < n) return alloc_beyond_first(pool, n, address);
  *address = take_from(e, n);
  return 0;
}

long utl_pl_alloc_aligned(utl_ty_pool* pool, long n, long align, void** address) {
  if (n < 1) return UTL_BAD_ARG;
  if (n > std::numeric_limits<long>::max() - align) return utl_alrt(UTL_TOO_LARGE, n);
  void* raw = nullptr;
  if (long st = utl_pl_alloc(pool, n + align, &raw)) return st;
  const auto step = static_cast<uintptr_t>(align);
  *address = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(raw) + step - 1) / step * step);
  return 0;
}

long utl_pl_alloc4(utl_ty_pool* pool, long n, void** address) {
  return utl_pl_alloc_aligned(pool, n, kRecAlign, address);
}

long utl_pl_alloc_string(utl_ty_pool* pool, const char* text, char** copy) {
  if (!text) text = "";
  long n = static_cast<long>(std::strlen(text)) + 1;
  void* p = nullptr;
  if (long st = utl_pl_alloc(pool, n, &p)) return st;
  std::memcpy(p, text, n);
  *copy = static_cast<char*>(p);
  return 0;
}

long utl_pl_reset(utl_ty_pool* pool) {
  if (long st = check_pool(pool)) return st;
  for (utl_ty_pool_extent* e = pool->first; e; e = e->next) {
    e->open = extent_data(e);
    e->left = e->size;
  }
  return 0;
}

long utl_pl_free(const char* owner, utl_ty_pool* pool) {
  if (!pool) return 0;
  if (long st = check_pool(pool)) return st;
  for (utl_ty_pool_extent* e = pool->first; e;) {
    utl_ty_pool_extent* next = e->next;
    if (e != pool->own) utl_pl_cache_release(owner, e, e->block_size);
    e = next;
  }
  g_live.unlink(pool);
  pool->first = pool->last = nullptr;
  release_block(owner, pool, kHeldByPool);
  return 0;
}

long utl_pl_contains(utl_ty_pool* pool, const void* address, long length, long* inside) {
  if (long st = check_pool(pool)) return st;
  *inside = 0;
  auto a = reinterpret_cast<uintptr_t>(address);
  for (utl_ty_pool_extent* e = pool->first; e; e = e->next) {
    auto s = reinterpret_cast<uintptr_t>(extent_data(e));
    auto end = s + static_cast<uintptr_t>(e->size);
    if (a >= s && a < end) {
      *inside = 1;
      if (length > 0 && a + static_cast<uintptr_t>(length) > end)
        return utl_alrt(UTL_POOL_RANGE, reinterpret_cast<long>(address), length,
                        reinterpret_cast<long>(pool));
      return 0;
    }
  }
  return 0;
}

long utl_pl_set_num_search(long n) {
  g_num_search = n > 0 ? n : kSearchAll;
  return 0;
}

long utl_pl_get_num_search() { return g_num_search; }

long utl_pl_set_extent_size(utl_ty_pool* pool, long n) {
  if (long st = check_pool(pool)) return st;
  if (n > 0) pool->extent_size = n;
  return 0;
}

long utl_pl_set_checking(long flag) {
  g_checking = flag ? 1 : 0;
  return 0;
}

long utl_pl_get_checking() { return g_checking; }

long utl_pl_init() { return 0; }
long utl_pl_term() {
  utl_pl_cache_clear();
  return 0;
}
long utl_pl_dump_all() { return 0; }
long utl_pl_dump() { return 0; }
long utl_pl_verify() { return 0; }
long utl_pl_check() { return 0; }
