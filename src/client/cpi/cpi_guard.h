// The client interface's calls give no exception back to their host (a C
// program, for which one would end the process): a call whose work cannot
// have memory answers the memory alert 0x100003, any other exception the
// unexpected-error alert 0x100018, each pushed on the current alert stack.
// The pools' own refusal for want of memory is answered as 0x100003 too.
// A call that returns no code answers its type's empty value then.
#pragma once

#include <new>
#include <type_traits>

// Push the alert for `call` and return its code; nothing thrown.
long cpi_guard_no_memory(const char* call) noexcept;
// A call's answer, with the pools' refusal (0x400010) answered as the
// memory alert 0x100003 naming the bytes refused.
long cpi_guard_answer(const char* call, long code) noexcept;
long cpi_guard_unexpected(const char* call) noexcept;

template <class F>
auto cpi_guarded(const char* call, F&& body) noexcept -> decltype(body()) {
  using result = decltype(body());
  long code = 0;
  try {
    if constexpr (std::is_same_v<result, long>) return cpi_guard_answer(call, body());
    else return body();
  } catch (const std::bad_alloc&) {
    code = cpi_guard_no_memory(call);
  } catch (...) {
    code = cpi_guard_unexpected(call);
  }
  if constexpr (std::is_same_v<result, long>) return code;
  else if constexpr (!std::is_void_v<result>) return result{};
}

// The body of a public call, guarded.
#define CPI_GUARDED(body) cpi_guarded(__func__, [&] { return body; })
