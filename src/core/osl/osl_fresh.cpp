// OS layer: blocks whose addresses come back only long after their end
// (see osl_fresh.h), from one arena for the process (osl_fresh_arena.h).
#include "core/osl/osl_fresh.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "core/osl/osl_fresh_arena.h"

namespace {

// The arena's shape: the pages whose records all ended that a host asked
// to keep in memory, to be cut from again, rather than give back.
osl_fresh_shape process_shape() {
  osl_fresh_shape shape;
  shape.keep_bytes = osl_fresh_keep_asked();
  return shape;
}

osl_fresh_arena& arena() { return osl_fresh_process_arena<process_shape>(); }

}  // namespace

size_t osl_fresh_keep_asked() {
  const char* keep = std::getenv("ORBISAN_KEEP_FREED_MIB");
  if (!keep) return 0;
  const char* end = keep + std::strlen(keep);
  long mib = 0;
  const auto read = std::from_chars(keep, end, mib);
  return read.ec == std::errc() && read.ptr == end && mib > 0 && mib <= 1024 ? static_cast<size_t>(mib) << 20 : 0;
}

void* osl_fresh_alloc(const char* /*owner*/, long size) {
  if (size < 1) return nullptr;
  return arena().alloc(static_cast<size_t>(size));
}

long osl_fresh_free(const char* /*owner*/, void* p) {
  if (!p) return 1;
  return arena().free(p) ? 1 : 0;
}

long osl_fresh_live_bytes() { return static_cast<long>(arena().live_bytes()); }

long long osl_fresh_made_bytes() { return static_cast<long long>(arena().clock()); }

long long osl_fresh_quarantine_bytes() { return static_cast<long long>(arena().quarantine()); }
