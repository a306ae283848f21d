// OS layer: the arena of the library's pieces (see osl_piece.h).
#include "core/osl/osl_piece.h"

#include "core/osl/osl_fresh_arena.h"

namespace {

// No quarantine: a piece is never named by a host's handle, its block is
// given out again once a page of blocks was made after its free. The pages
// of pieces all ended are kept as the records' are, when a host asks.
osl_fresh_shape piece_shape() {
  osl_fresh_shape shape;
  shape.quarantine_bytes = 0;
  shape.keep_bytes = osl_fresh_keep_asked();
  return shape;
}

osl_fresh_arena& arena() { return osl_fresh_process_arena<piece_shape>(); }

}  // namespace

void* osl_piece_alloc(long size) {
  if (size < 1) return nullptr;
  return arena().alloc(static_cast<size_t>(size));
}

bool osl_piece_free(void* p) { return p != nullptr && arena().free(p); }

long osl_piece_live_bytes() { return static_cast<long>(arena().live_bytes()); }
