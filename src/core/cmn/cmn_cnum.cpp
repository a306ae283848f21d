// Numbers in the C locale (see cmn_cnum.h for the rule).
#include "core/cmn/cmn_cnum.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Switches the calling thread to the C locale while in scope.
class cmn_cnum_scope {
 public:
  cmn_cnum_scope() : previous_(uselocale(cmn_cnum_locale())) {}
  ~cmn_cnum_scope() { uselocale(previous_); }
  cmn_cnum_scope(const cmn_cnum_scope&) = delete;
  cmn_cnum_scope& operator=(const cmn_cnum_scope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

locale_t cmn_cnum_locale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

double cmn_cnum_strtod(const char* text, char** end) { return strtod_l(text, end, cmn_cnum_locale()); }

float cmn_cnum_strtof(const char* text, char** end) { return strtof_l(text, end, cmn_cnum_locale()); }

bool cmn_cnum_fits_float(double value) {
  // 2^128 - 2^103: half a unit in the last place above FLT_MAX, where
  // rounding to nearest (ties to even) turns to infinity.
  constexpr double float_overflow = 0x1.ffffffp127;
  return std::isfinite(value) && std::fabs(value) < float_overflow;
}

int cmn_cnum_snprintf(char* buf, size_t size, const char* format, ...) {
  cmn_cnum_scope c;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, size, format, args);
  va_end(args);
  return n;
}

std::string cmn_cnum_format(const char* format, ...) {
  cmn_cnum_scope c;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (n > 0) {
    text.resize(size_t(n));
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

long cmn_cnum_atol(const char* text) { return text ? std::strtol(text, nullptr, 10) : 0; }

int cmn_cnum_atoi(const char* text) {
  const long v = cmn_cnum_atol(text);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}
