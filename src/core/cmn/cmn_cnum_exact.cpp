// Number texts compared with a float's or a double's own number (see
// cmn_cnum_exact.h).
#include "core/cmn/cmn_cnum_exact.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace {

// A number as its significant digits (no leading or trailing zeros; empty
// for zero), its sign and the power of ten of its last digit.
struct cmn_exact_number {
  bool negative = false;
  std::string digits;
  long exponent = 0;
  bool operator==(const cmn_exact_number&) const = default;
};

bool cmn_exact_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool cmn_exact_digit(char c) { return c >= '0' && c <= '9'; }

// Most exponent digits read past its leading zeros: any larger exponent
// names no float or double.
constexpr int kExponentDigitsMax = 6;
// Most significant digits a double's exact value has (its smallest
// subnormal's 751, with room).
constexpr size_t kExactDigitsMax = 800;

bool cmn_exact_of(const char* text, cmn_exact_number* n) {
  if (text == nullptr) return false;
  const char* c = text;
  while (cmn_exact_blank(*c)) ++c;
  bool negative = false;
  if (*c == '+' || *c == '-') negative = *c++ == '-';
  std::string digits;
  long fraction = 0;
  for (; cmn_exact_digit(*c); ++c) digits += *c;
  if (*c == '.') {
    for (++c; cmn_exact_digit(*c); ++c, ++fraction) digits += *c;
  }
  if (digits.empty()) return false;
  long exponent = 0;
  if (*c == 'e' || *c == 'E') {
    ++c;
    bool minus = false;
    if (*c == '+' || *c == '-') minus = *c++ == '-';
    // Leading zeros add nothing to the exponent ("1e0000001" is 10): only
    // the digits after them count against the most read.
    const char* first = c;
    while (*c == '0') ++c;
    int count = 0;
    for (; cmn_exact_digit(*c); ++c, ++count) {
      if (count >= kExponentDigitsMax) return false;
      exponent = exponent * 10 + (*c - '0');
    }
    if (c == first) return false;
    if (minus) exponent = -exponent;
  }
  while (cmn_exact_blank(*c)) ++c;
  if (*c != '\0') return false;
  const size_t lead = digits.find_first_not_of('0');
  digits.erase(0, lead == std::string::npos ? digits.size() : lead);
  n->exponent = exponent - fraction;
  while (!digits.empty() && digits.back() == '0') {
    digits.pop_back();
    ++n->exponent;
  }
  if (digits.empty()) n->exponent = 0;
  n->negative = negative && !digits.empty();
  n->digits = std::move(digits);
  return true;
}

// The shortest text that reads back as the value.
template <typename T>
bool cmn_exact_text_is(const char* text, T value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, value);
  if (ec != std::errc()) return false;
  *end = '\0';
  cmn_exact_number sent, own;
  return cmn_exact_of(text, &sent) && cmn_exact_of(buf, &own) && sent == own;
}

}  // namespace

bool cmn_cnum_text_is_float(const char* text, float value) { return cmn_exact_text_is(text, value); }

bool cmn_cnum_text_is_double(const char* text, double value) { return cmn_exact_text_is(text, value); }

bool cmn_cnum_text_is_digits_of(const char* text, double value) {
  cmn_exact_number sent;
  if (!cmn_exact_of(text, &sent)) return false;
  if (sent.digits.empty()) return value == 0;
  // No float's or double's own digits run longer than its exact value's.
  if (sent.digits.size() > kExactDigitsMax) return false;
  // In no locale's form: the text is the C locale's.
  char buf[kExactDigitsMax + 16];
  const int digits = static_cast<int>(sent.digits.size());
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, digits - 1);
  if (ec != std::errc()) return false;
  *end = '\0';
  cmn_exact_number own;
  return cmn_exact_of(buf, &own) && sent == own;
}
