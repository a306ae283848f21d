// Numbers in the C locale (see cmn_cnum.h for the rule).
#include "core/cmn/cmn_cnum.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/utl/utl_fmt.h"

namespace {

// Switches the calling thread to the C locale while in scope.
class cmn_cnum_scope {
 public:
  // uselocale returns the locale it replaces, kept here so that nested scopes unwind in order;
  // other threads are unaffected.
  cmn_cnum_scope() : previous_(uselocale(cmn_cnum_locale())) {}
  ~cmn_cnum_scope() { uselocale(previous_); }
  // A copy would restore the saved locale a second time, possibly after its scope had ended.
  cmn_cnum_scope(const cmn_cnum_scope&) = delete;
  cmn_cnum_scope& operator=(const cmn_cnum_scope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

locale_t cmn_cnum_locale() {
  // Built on the first call and never freed, so the handle stays valid for every later scope and
  // conversion.
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

double cmn_cnum_strtod(const char* text, char** end) { return strtod_l(text, end, cmn_cnum_locale()); }

float cmn_cnum_strtof(const char* text, char** end) { return strtof_l(text, end, cmn_cnum_locale()); }

bool cmn_cnum_read_float(const char* text, float* out) { return cmn_cnum_float_text(text, cmn_cnum_locale(), out); }

bool cmn_cnum_read_double(const char* text, double* out) {
  return cmn_cnum_double_text(text, cmn_cnum_locale(), out);
}

int cmn_cnum_snprintf(char* buf, size_t size, const char* format, ...) {
  // Declared before the formatting so that the switch covers it; the caller's locale returns on
  // leaving the function.
  cmn_cnum_scope c;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, size, format, args);
  va_end(args);
  return n;
}

long cmn_cnum_vformat(std::string* out, const char* format, va_list args) {
  cmn_cnum_scope c;
  return utl_fmt_vstring(out, format, args, "number text");
}

long cmn_cnum_format(std::string* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const long st = cmn_cnum_vformat(out, format, args);
  va_end(args);
  return st;
}

// strtol holds an overflowing number at LONG_MAX or LONG_MIN.
long cmn_cnum_atol(const char* text) { return text ? std::strtol(text, nullptr, 10) : 0; }

int cmn_cnum_atoi(const char* text) {
  const long v = cmn_cnum_atol(text);
  // Where long is wider than int, a plain cast would change the value; "3000000000" gives
  // 2147483647 instead.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}
