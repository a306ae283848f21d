// OS layer: blocks whose addresses come back only long after their end
// (see osl_fresh.h), from one arena for the process (osl_fresh_arena.h).
#include "core/osl/osl_fresh.h"

#include <new>

#include "core/osl/osl_fresh_arena.h"

namespace {

// Never destroyed: a record freed by a static destructor at exit still
// finds its region. Made in static storage: its making takes no heap.
osl_fresh_arena& arena() {
  alignas(osl_fresh_arena) static unsigned char storage[sizeof(osl_fresh_arena)];
  static auto* the = new (storage) osl_fresh_arena();
  return *the;
}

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
