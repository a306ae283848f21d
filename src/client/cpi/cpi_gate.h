// The one gate of the client interface's calls for what they need of the
// session (cpi_gate_calls.h says it for each call): a call that needs a
// session, or its live connection, passes the gate once its own null
// arguments are checked, and the gate pushes the refusal before the call
// reaches any module.
#pragma once

#include <type_traits>

#include "client/cpi/cpi_gate_calls.h"
#include "client/cpi/cpi_guard.h"

enum class cpi_need { none, handle, session, connection };

enum class cpi_call {
#define CPI_GATE_ENUM(name, need) name,
  CPI_GATE_CALLS(CPI_GATE_ENUM)
#undef CPI_GATE_ENUM
};

inline constexpr cpi_need kCpiNeeds[] = {
#define CPI_GATE_NEED(name, need) cpi_need::need,
    CPI_GATE_CALLS(CPI_GATE_NEED)
#undef CPI_GATE_NEED
};

// 0 when the session serves what `need` asks; else the refusal's code, its
// alert pushed (0x2c0000a no session, 0x70002e the connection closed).
long cpi_gate_check(cpi_need need) noexcept;

template <cpi_call C>
long cpi_gate() noexcept {
  constexpr cpi_need need = kCpiNeeds[static_cast<int>(C)];
  static_assert(need == cpi_need::session || need == cpi_need::connection,
                "the table gives this call no need of the session to check");
  return cpi_gate_check(need);
}

// The body of a public call behind the gate, guarded: refused, a call that
// answers no code answers its type's empty value.
template <cpi_call C, class F>
auto cpi_gated(const char* call, F&& body) noexcept -> decltype(body()) {
  using result = decltype(body());
  if (long st = cpi_gate<C>()) {
    if constexpr (std::is_same_v<result, long>) return st;
    else if constexpr (!std::is_void_v<result>) return result{};
    else return;
  }
  return cpi_guarded(call, static_cast<F&&>(body));
}

#define CPI_GATE(call) cpi_gate<cpi_call::call>()
#define CPI_GATED(call, body) cpi_gated<cpi_call::call>(#call, [&] { return body; })
