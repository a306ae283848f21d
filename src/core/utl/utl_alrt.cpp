/*
 * Pushes utl alerts and keeps the size carried by the last out-of-memory one.
 */
#include "core/utl/utl_alrt.h"

#include <cstdarg>

#include "core/cmn/cmn_alrt.h"
#include "core/utl/utl_msg.h"

namespace {
long g_refused_bytes = 0;
}  // namespace

long utl_alrt_refused_bytes() { return g_refused_bytes; }

long utl_alrt(long code, ...) {
  va_list args;
  va_start(args, code);
  if (code == UTL_NO_MEMORY) {
    va_list size;
    // Read from a copy, so args still starts at the first argument.
    va_copy(size, args);
    g_refused_bytes = va_arg(size, long);
    va_end(size);
  }
  cmn_alrt_vpush(nullptr, "utl", code, 0, args);
  va_end(args);
  return code;
}
