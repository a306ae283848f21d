// OS layer: blocks whose addresses come back only long after their end
// (see osl_fresh.h), from one arena for the process (osl_fresh_arena.h).
#include "core/osl/osl_fresh.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "core/osl/osl_fresh_arena.h"

namespace {

// The arena's shape: ORBISAN_KEEP_FREED_MIB (a whole number of MiB, up to
// 1024) keeps that much of the pages whose records all ended in memory,
// to be cut from again, rather than giving them back to the system.
osl_fresh_shape process_shape() {
  osl_fresh_shape shape;
  const char* keep = std::getenv("ORBISAN_KEEP_FREED_MIB");
  if (!keep) return shape;
  const char* end = keep + std::strlen(keep);
  long mib = 0;
  const auto read = std::from_chars(keep, end, mib);
  if (read.ec == std::errc() && read.ptr == end && mib > 0 && mib <= 1024) shape.keep_bytes = static_cast<size_t>(mib) << 20;
  return shape;
}

osl_fresh_arena& arena() { return osl_fresh_process_arena<process_shape>(); }

}  // namespace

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
