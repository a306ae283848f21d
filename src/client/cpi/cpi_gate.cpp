// The gate of the client interface's calls (see cpi_gate.h).
#include "client/cpi/cpi_gate.h"

#include <new>

#include "adapter/adp_msg.h"
#include "client/cpi/cpi_int.h"
#include "core/cmn/cmn_alrt.h"

namespace {

// The session's connection closed by cpi_sess_disconnect, until
// cpi_sess_reconnect opens another.
long cpi_gate_connection() {
  if (!cpi_sess_connection_closed()) return 0;
  const long rc = cmn_alrt_push(nullptr, nullptr, DBS_SERVER_CONNECTION_FAIL, 0);
  return rc != 0 ? rc : DBS_SERVER_CONNECTION_FAIL;
}

}  // namespace

long cpi_gate_check(cpi_need need) noexcept {
  try {
    if (long st = cpi_session_check()) return st;
    return need == cpi_need::connection ? cpi_gate_connection() : 0;
  } catch (const std::bad_alloc&) {
    return cpi_guard_no_memory("cpi_gate_check");
  } catch (...) {
    return cpi_guard_unexpected("cpi_gate_check");
  }
}
