/*
 * Splits number text into a sign and two digit strings, so no digit is lost to rounding, and
 * separately turns C-form text into a double. KNumTextRead scans once from left to right and asks
 * for the locale's separator only when the integer digits are followed by something other than "."
 * or the end.
 */
#include "kclassic/kc_numtext.h"

#include <cstring>

#include "core/cmn/cmn_cnum.h"
#include "kclassic/kc_err.h"
#include "kclassic/kc_loc.h"

namespace KCLASSIC {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The thread locale's decimal separator; empty when it cannot be read.
KZString locale_point() {
  KZString sep;
  try {
    UtlGetThreadLocale().GetSDecimal(sep);
  } catch (KErr* e) {
    delete e;
    sep.Empty();
  }
  return sep;
}

} // namespace

// On false, out may still hold the parts read so far. With a "," locale, "-12,5" gives negative,
// "12" and "5".
bool KNumTextRead(const char* text, KNumText& out) {
  out = KNumText();
  if (!text) return false;
  const char* p = text;
  while (is_space(*p)) ++p;
  if (*p == '+' || *p == '-') out.negative = *p++ == '-';
  while (is_digit(*p)) out.integer += *p++;
  KZString sep;
  size_t sepLen = 0;
  if (*p == '.') {
    sepLen = 1;
  } else if (*p) {
    sep = locale_point();
    if (!sep.IsEmpty() && std::strncmp(p, sep, size_t(sep.GetLength())) == 0) sepLen = size_t(sep.GetLength());
  }
  if (sepLen) {
    p += sepLen;
    while (is_digit(*p)) out.fraction += *p++;
  }
  while (is_space(*p)) ++p;
  // "5." and ".5" both pass; "." alone has no digit and fails.
  return *p == 0 && !(out.integer.empty() && out.fraction.empty());
}

double KNumTextToDouble(const char* text) { return text ? cmn_cnum_strtod(text, nullptr) : 0.0; }

} // namespace KCLASSIC
