// The client interface's guard against exceptions (see cpi_guard.h).
#include "client/cpi/cpi_guard.h"

#include "core/cmn/cmn_alrt.h"
#include "core/utl/utl_alrt.h"
#include "core/utl/utl_msg.h"

long cpi_guard_answer(const char* call, long code) noexcept {
  if (code != UTL_NO_MEMORY) return code;
  try {
    return cmn_alrt_push_no_memory(utl_alrt_refused_bytes(), call);
  } catch (...) {
    return CMN_ALRT_NO_MEMORY;
  }
}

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
