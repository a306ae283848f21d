// The client interface's guard against exceptions (see cpi_guard.h).
#include "client/cpi/cpi_guard.h"

#include "core/cmn/cmn_alrt.h"

long cpi_guard_no_memory(const char* call) noexcept {
  try {
    // The size the failed allocation asked for is not known here.
    return cmn_alrt_push_no_memory(0, call);
  } catch (...) {
    return CMN_ALRT_NO_MEMORY;
  }
}

long cpi_guard_unexpected(const char* call) noexcept {
  try {
    cmn_alrt_push(nullptr, call, CMN_ALRT_UNEXPECTED, 0);
  } catch (...) {
  }
  return CMN_ALRT_UNEXPECTED;
}
