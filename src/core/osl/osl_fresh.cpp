// OS layer: blocks whose addresses come back only long after their end
// (see osl_fresh.h), from one arena for the process (osl_fresh_arena.h).
#include "core/osl/osl_fresh.h"

#include "core/osl/osl_fresh_arena.h"

namespace {

// Never destroyed: a record freed by a static destructor at exit still
// finds its region.
osl_fresh_arena& arena() {
  static auto* the = new osl_fresh_arena();
  return *the;
}

}  // namespace

void* osl_fresh_alloc(const char* /*owner*/, long size) {
  if (size < 1) return nullptr;
  return arena().alloc(static_cast<size_t>(size));
}

long osl_fresh_free(const char* /*owner*/, void* p) {
  arena().free(p);
  return 1;
}

long osl_fresh_live_bytes() { return static_cast<long>(arena().live_bytes()); }
