// Formatting through the class library's printf engine, conversion between
// code pages, and the conversions with wide text (which the library does not
// make: every result is 0).
#include <cstdarg>
#include <cstdio>
#include <cwchar>

#include "core/loc/loc_kc.h"
#include "core/loc/loc_st.h"
#include "core/osl/osl_print.h"

namespace {

void report(const char* proc, long error) { osl_print_mes("%s: failed (error 0x%lx)\n", proc, error); }

}  // namespace

long loc_st_sprintf(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  long error = 0;
  // There is no second attempt with the C library's printf: when the library cannot format, the
  // fallback only yields -1.
  long n = loc_kc_call(loc_kc_procs().vsprintf, [&](auto k) { return static_cast<long>(k(out, format, args)); },
                       [] { return -1L; }, &error);
  va_end(args);
  // A failed call may have written part of the text, so the first byte is cleared and a caller
  // that ignores the result reads an empty text.
  if (n < 0 && out != nullptr) out[0] = '\0';
  if (error != 0) report("loc_st_sprintf", error);
  return n;
}

long loc_st_strconvert(char* out, const char* text, long length, long size, const char* to_cp, const char* from_cp) {
  long error = 0;
  // Unlike loc_st_sprintf, this call does not clear out on failure, so out is to be read only when
  // the result is not -1.
  long n = loc_kc_call(loc_kc_procs().strconvert, [&](auto k) { return k(out, text, length, size, to_cp, from_cp); },
                       [] { return -1L; }, &error);
  if (error != 0) report("loc_st_strconvert", error);
  return n;
}

long loc_st_mb_to_wide(void* out, const char* text, long size) {
  return loc_kc_call(loc_kc_procs().mbstowcsz, [&](auto k) { return k(static_cast<wchar_t*>(out), text, size); },
                     [] { return 0L; });
}

// wide is untyped in the interface but is read as wchar_t text, so its characters must have that
// width.
long loc_st_wide_to_mb(char* out, const void* wide, long size) {
  return loc_kc_call(loc_kc_procs().wcstombcsz, [&](auto k) { return k(out, static_cast<const wchar_t*>(wide), size); },
                     [] { return 0L; });
}

long loc_st_mb_to_wide_size(const char* text) {
  // With a null target and a size of 0 there is nowhere to write; only the returned number
  // matters.
  return loc_kc_call(loc_kc_procs().mbstowcs, [&](auto k) { return k(nullptr, text, 0); }, [] { return 0L; });
}

long loc_st_wide_to_mb_size(const void* wide) {
  return loc_kc_call(loc_kc_procs().wcstombcsz,
                     [&](auto k) { return k(nullptr, static_cast<const wchar_t*>(wide), 0); }, [] { return 0L; });
}
