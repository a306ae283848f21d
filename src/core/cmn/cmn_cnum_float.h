// The one rule for the text of a float, written once for every reader of it:
// the core's (cmn_cnum_read_float, cmn_cnum.h) and the data services'
// (ora_cnum::read_float), which cannot link the core and bring their own C
// locale. Header-only for that reason: it needs nothing but the C library.
//
// A float's text is a decimal number in the C locale ('.' as the point, an
// optional sign and exponent, no grouping) with blanks around it and nothing
// else; it must be finite and round to a finite float, and to zero only when
// it is zero. Anything else is refused, never read as another number: an
// empty or blank text, text after the number, the hexadecimal, infinity and
// NaN forms, a value beyond a float, one below the smallest float (1e-50).
#pragma once

#include <locale.h>

#include <cmath>
#include <cstdlib>

// Whether a double stands for a finite float once rounded to one: the
// largest float's shortest text, 3.4028235e38, reads as a double a little
// above FLT_MAX and still rounds to it; a value at or beyond the midpoint
// between FLT_MAX and 2^128 rounds to infinity and does not fit. Nor does a
// value other than zero that rounds to zero (at or below half the smallest
// float, 2^-150): it would be read as another number, 0.
inline bool cmn_cnum_fits_float(double value) {
  // 2^128 - 2^103: half a unit in the last place above FLT_MAX, where
  // rounding to nearest (ties to even) turns to infinity.
  constexpr double float_overflow = 0x1.ffffffp127;
  // 2^-150: half the smallest float; it and all below round to zero.
  constexpr double float_underflow = 0x1p-150;
  const double magnitude = std::fabs(value);
  return std::isfinite(value) && magnitude < float_overflow && (value == 0 || magnitude > float_underflow);
}

// The blanks a float's text may have around it (those strtod skips in the C
// locale).
inline bool cmn_cnum_float_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The finite double the whole text stands for by the same rule (a decimal
// number in `c_locale`, blanks around it only); false, *out untouched, for
// any other text (null included).
inline bool cmn_cnum_double_text(const char* text, locale_t c_locale, double* out) {
  if (text == nullptr || c_locale == static_cast<locale_t>(nullptr)) return false;
  const char* p = text;
  while (cmn_cnum_float_blank(*p)) ++p;
  const char* digits = *p == '+' || *p == '-' ? p + 1 : p;
  const bool decimal = (*digits >= '0' && *digits <= '9') || *digits == '.';
  if (!decimal || (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))) return false;
  char* end = nullptr;
  const double d = strtod_l(p, &end, c_locale);
  if (end == p) return false;
  while (cmn_cnum_float_blank(*end)) ++end;
  if (*end != '\0' || !std::isfinite(d)) return false;
  *out = d;
  return true;
}

// The float the whole text stands for, read in `c_locale` (the caller's C
// locale); false, *out untouched, for a text the rule above refuses (null
// included).
inline bool cmn_cnum_float_text(const char* text, locale_t c_locale, float* out) {
  double d = 0;
  if (!cmn_cnum_double_text(text, c_locale, &d) || !cmn_cnum_fits_float(d)) return false;
  *out = static_cast<float>(d);
  return true;
}
