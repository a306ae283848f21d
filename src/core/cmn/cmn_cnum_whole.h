// The one rule for the text of a whole number, written once for every reader
// of it: the connector's (conn_num_read_whole), the core's (cmn_dyn_val's
// sets, the adapter's new-field defaults) and the data services'
// (ora_cnum::read_whole), which cannot link the core. Header-only for that
// reason: it needs nothing but the C++ library.
//
// A whole number's text is [sign] digits [. digits] [e [sign] digits] in the
// C locale, with blanks (' ', '\t') around it and nothing else. It is read
// from its digits, never through a double: a fraction of zeros only is the
// number ("3.0", "1e3", "900240.000"); any other digit past the point is a
// fraction, however far out ("900239.99999999999999999" is not whole). An
// empty or blank text is no number here; a reader that takes it as 0 says so.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>

enum class cmn_whole_fault {
  none,
  not_a_number,  // not a number of that form
  out_of_range,  // beyond low..high
  not_whole,     // a fraction where a whole number is needed
};

namespace cmn_whole_detail {

// Most exponent digits taken: any larger exponent is out of every range.
constexpr std::size_t kExponentDigitsMax = 4;
constexpr long kExponentCapped = 99999;
// Most digits of a whole number within a long (2^63 has 19).
constexpr long kDigitsMax = 19;

inline bool blank(char c) { return c == ' ' || c == '\t'; }
inline bool digit(char c) { return c >= '0' && c <= '9'; }

// The exponent's digits from *c on; false when there are none.
inline bool exponent(const char** c, const char* e, long* out) {
  bool minus = false;
  if (*c < e && (**c == '+' || **c == '-')) minus = *(*c)++ == '-';
  const char* first = *c;
  while (*c < e && **c == '0') ++*c;
  const char* lead = *c;
  while (*c < e && digit(**c)) ++*c;
  if (*c == first) return false;
  long v = 0;
  if (static_cast<std::size_t>(*c - lead) > kExponentDigitsMax) v = kExponentCapped;
  else std::from_chars(lead, *c, v);
  *out = minus ? -v : v;
  return true;
}

}  // namespace cmn_whole_detail

// The whole number the text stands for, within low..high; *out untouched
// unless the fault is none.
inline cmn_whole_fault cmn_cnum_whole_text(const char* text, long low, long high, long* out) {
  namespace d = cmn_whole_detail;
  const char* b = text != nullptr ? text : "";
  while (d::blank(*b)) ++b;
  const char* e = b + std::strlen(b);
  while (e > b && d::blank(e[-1])) --e;
  const char* c = b;
  const bool negative = c < e && *c == '-';
  if (c < e && (*c == '+' || *c == '-')) ++c;
  std::string digits;
  while (c < e && d::digit(*c)) digits += *c++;
  const long whole_count = static_cast<long>(digits.size());
  if (c < e && *c == '.')
    for (++c; c < e && d::digit(*c);) digits += *c++;
  if (digits.empty()) return cmn_whole_fault::not_a_number;
  long exp = 0;
  if (c < e && (*c == 'e' || *c == 'E')) {
    ++c;
    if (!d::exponent(&c, e, &exp)) return cmn_whole_fault::not_a_number;
  }
  if (c != e) return cmn_whole_fault::not_a_number;
  // Where the point stands among the digits (the exponent is capped, so this
  // stays small).
  const long point = whole_count + exp;
  const std::size_t first = digits.find_first_not_of('0');
  std::string whole = "0";
  if (first != std::string::npos) {
    if (static_cast<long>(digits.find_last_not_of('0')) >= point) return cmn_whole_fault::not_whole;
    const long count = point - static_cast<long>(first);
    if (count > d::kDigitsMax) return cmn_whole_fault::out_of_range;
    whole = digits.substr(first, static_cast<std::size_t>(count));
    whole.append(static_cast<std::size_t>(count) - whole.size(), '0');
    if (negative) whole.insert(0, "-");
  }
  long value = 0;
  auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
  if (ec == std::errc::result_out_of_range) return cmn_whole_fault::out_of_range;
  if (ec != std::errc() || end != whole.data() + whole.size()) return cmn_whole_fault::not_a_number;
  if (value < low || value > high) return cmn_whole_fault::out_of_range;
  *out = value;
  return cmn_whole_fault::none;
}

// The fault in words for a message: "is not a number", ...
inline const char* cmn_cnum_whole_fault_text(cmn_whole_fault fault) {
  switch (fault) {
    case cmn_whole_fault::none: return "is a number";
    case cmn_whole_fault::not_a_number: return "is not a number";
    case cmn_whole_fault::out_of_range: return "is out of range";
    case cmn_whole_fault::not_whole: return "is not a whole number";
  }
  return "is not a number";
}
