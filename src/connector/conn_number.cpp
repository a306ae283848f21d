// Numbers as the broker writes them, read and written in the C locale.
#include "connector/conn_number.h"

#include "core/cmn/cmn_cnum.h"
#include "core/cmn/cmn_val.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Most exponent digits taken: any larger exponent is out of every range.
constexpr size_t CONN_NUM_EXP_DIGITS_MAX = 4;
constexpr long CONN_NUM_PLAIN_EXP_MAX = 64;

bool conn_num_blank(char c) { return c == ' ' || c == '\t'; }
bool conn_num_digit(char c) { return c >= '0' && c <= '9'; }

// The parts of a number text: [sign] digits [. digits] [e [sign] digits].
struct conn_num_parts {
  bool negative = false;
  std::string whole, fraction;  // the digits before and after the point
  bool has_point = false;
  bool has_exponent = false;
  long exponent = 0;
  std::string body;  // the text without blanks and without a leading '+'
};

// False when the text is not a number of that form. An empty or blank text
// gives the parts of 0.
bool conn_num_split(const char* text, conn_num_parts* p) {
  const char* b = text ? text : "";
  while (conn_num_blank(*b)) ++b;
  const char* e = b + std::strlen(b);
  while (e > b && conn_num_blank(e[-1])) --e;
  if (b == e) {
    p->whole = "0";
    p->body = "0";
    return true;
  }
  const char* c = b;
  if (*c == '+' || *c == '-') p->negative = *c++ == '-';
  const char* start = c;
  while (c < e && conn_num_digit(*c)) p->whole += *c++;
  if (c < e && *c == '.') {
    p->has_point = true;
    ++c;
    while (c < e && conn_num_digit(*c)) p->fraction += *c++;
  }
  if (p->whole.empty() && p->fraction.empty()) return false;
  if (c < e && (*c == 'e' || *c == 'E')) {
    p->has_exponent = true;
    ++c;
    bool minus = false;
    if (c < e && (*c == '+' || *c == '-')) minus = *c++ == '-';
    std::string digits;
    while (c < e && conn_num_digit(*c)) digits += *c++;
    if (digits.empty()) return false;
    size_t lead = digits.find_first_not_of('0');
    digits = lead == std::string::npos ? "0" : digits.substr(lead);
    if (digits.size() > CONN_NUM_EXP_DIGITS_MAX) digits = "99999";
    p->exponent = std::strtol(digits.c_str(), nullptr, 10) * (minus ? -1 : 1);
  }
  if (c != e) return false;
  p->body.assign(p->negative ? "-" : "").append(start, e);
  return true;
}

// Whether the parts name zero: no digit other than '0'.
bool conn_num_is_zero(const conn_num_parts& p) {
  return (p.whole + p.fraction).find_first_not_of('0') == std::string::npos;
}

}  // namespace

conn_num_fault conn_num_read_real(const char* text, bool single, double* out) {
  conn_num_parts p;
  if (!conn_num_split(text, &p)) return conn_num_fault::not_a_number;
  double v = cmn_cnum_strtod(p.body.c_str(), nullptr);
  if (!std::isfinite(v) || (single && !cmn_cnum_fits_float(v))) return conn_num_fault::out_of_range;
  // A number other than zero that rounds to zero is too small to hold: it
  // would be stored as another number, 0.
  if (v == 0 && !conn_num_is_zero(p)) return conn_num_fault::out_of_range;
  *out = v;
  return conn_num_fault::none;
}

conn_num_fault conn_num_read_whole(const char* text, long low, long high, long* out) {
  const char* b = text ? text : "";
  while (conn_num_blank(*b)) ++b;
  if (*b == '\0') {
    if (low > 0 || high < 0) return conn_num_fault::out_of_range;
    *out = 0;
    return conn_num_fault::none;
  }
  return cmn_cnum_whole_text(b, low, high, out);
}

conn_num_fault conn_num_plain_decimal(const char* text, std::string* out) {
  conn_num_parts p;
  if (!conn_num_split(text, &p)) return conn_num_fault::not_a_number;
  if (p.exponent > CONN_NUM_PLAIN_EXP_MAX || p.exponent < -CONN_NUM_PLAIN_EXP_MAX)
    return conn_num_fault::out_of_range;
  // The digits and where the point stands among them.
  std::string digits = p.whole + p.fraction;
  long point = static_cast<long>(p.whole.size()) + p.exponent;
  std::string fraction_kept = p.fraction;
  if (p.has_exponent) {
    while (point > 0 && !digits.empty() && digits[0] == '0') {
      digits.erase(0, 1);
      --point;
    }
    if (point <= 0) {
      digits.insert(0, static_cast<size_t>(1 - point), '0');
      point = 1;
    }
    if (point > static_cast<long>(digits.size())) digits.append(static_cast<size_t>(point) - digits.size(), '0');
    fraction_kept = digits.substr(static_cast<size_t>(point));
    while (!fraction_kept.empty() && fraction_kept.back() == '0') fraction_kept.pop_back();
    digits = digits.substr(0, static_cast<size_t>(point));
  } else {
    digits = p.whole;
  }
  size_t lead = digits.find_first_not_of('0');
  digits = lead == std::string::npos ? "0" : digits.substr(lead);
  const bool zero = digits == "0" && fraction_kept.find_first_not_of('0') == std::string::npos;
  *out = (p.negative && !zero ? "-" : "") + digits;
  if (!fraction_kept.empty()) *out += "." + fraction_kept;
  return conn_num_fault::none;
}

bool conn_num_round_decimal(const std::string& plain, long scale, std::string* out) {
  if (scale < 0) return false;
  // Room for the digit a carry puts in front.
  std::vector<char> text(std::max<size_t>(plain.size() + 2, sizeof "0.00"), '\0');
  std::memcpy(text.data(), plain.data(), plain.size());
  cmn_round(text.data(), scale);
  *out = text.data();
  if (out->find_first_not_of("-0.") == std::string::npos && (*out)[0] == '-') out->erase(0, 1);
  return true;
}

bool conn_num_past_scale(const char* text, long scale, std::string* rounded) {
  std::string plain;
  if (scale < 0 || conn_num_plain_decimal(text, &plain) != conn_num_fault::none) return false;
  const size_t point = plain.find('.');
  if (point == std::string::npos) return false;
  const size_t kept = point + 1 + static_cast<size_t>(scale);
  if (kept >= plain.size() || plain.find_first_not_of('0', kept) == std::string::npos) return false;
  return conn_num_round_decimal(plain, scale, rounded);
}

bool conn_num_fits_digits(const std::string& plain, long precision, long scale) {
  if (precision <= 0) return true;
  const size_t start = plain.find_first_not_of("-0");
  if (start == std::string::npos || plain[start] == '.') return true;
  const size_t whole = plain.find('.', start) == std::string::npos ? plain.size() - start
                                                                   : plain.find('.', start) - start;
  return static_cast<long>(whole) <= precision - std::max(scale, 0L);
}

namespace {

// A number as its significant digits (no leading or trailing zeros; empty
// for zero), its sign and the power of ten of its last digit.
struct conn_num_canonical {
  bool negative = false;
  std::string digits;
  long exponent = 0;
  bool operator==(const conn_num_canonical&) const = default;
};

bool conn_num_canonical_of(const char* text, conn_num_canonical* c) {
  conn_num_parts p;
  if (!conn_num_split(text, &p)) return false;
  c->digits = p.whole + p.fraction;
  c->exponent = p.exponent - static_cast<long>(p.fraction.size());
  const size_t lead = c->digits.find_first_not_of('0');
  c->digits.erase(0, lead == std::string::npos ? c->digits.size() : lead);
  while (!c->digits.empty() && c->digits.back() == '0') {
    c->digits.pop_back();
    ++c->exponent;
  }
  if (c->digits.empty()) c->exponent = 0;
  c->negative = p.negative && !c->digits.empty();
  return true;
}

}  // namespace

bool conn_num_same_decimal(const char* a, const char* b) {
  conn_num_canonical ca, cb;
  return conn_num_canonical_of(a, &ca) && conn_num_canonical_of(b, &cb) && ca == cb;
}

double conn_num_prefix(const char* text) {
  return text ? cmn_cnum_strtod(text, nullptr) : 0.0;
}

namespace {

// `value` (finite) in the exponent form with `digits` significant digits cut
// toward zero, written as the general form writes an exponent ("1.7e+308":
// no trailing zeros). Only for a value that rounding to nearest carried past
// the largest double: its rounded digits are then one unit above the cut
// ones, and taking that unit off the last digit gives them.
std::string conn_num_write_cut(double value, int digits) {
  std::vector<char> buf(static_cast<size_t>(digits) + 32, '\0');
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific,
                                 digits - 1);
  if (ec != std::errc()) return std::string();
  std::string text(buf.data(), end);
  const size_t exp = text.find('e');
  std::string mantissa = text.substr(0, exp);
  for (size_t i = mantissa.size(); i-- > 0;) {
    if (!conn_num_digit(mantissa[i])) continue;
    if (mantissa[i] != '0') {
      --mantissa[i];
      break;
    }
    mantissa[i] = '9';
  }
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  return mantissa + text.substr(exp);
}

}  // namespace

std::string conn_num_write_real(double value, int digits) {
  if (digits < 1) digits = 1;
  if (digits > 400) digits = 400;
  std::vector<char> buf(static_cast<size_t>(digits) + 32, '\0');
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, digits);
  std::string text = ec == std::errc() ? std::string(buf.data(), end) : std::string();
  if (!text.empty() && text.back() == '.') text += "0";
  // Near the largest double the nearest text of few digits can lie beyond
  // it, and would read back as no number: it is cut toward zero there.
  double back = 0;
  if (std::isfinite(value) && !text.empty() && !cmn_cnum_read_double(text.c_str(), &back))
    text = conn_num_write_cut(value, digits);
  return text;
}

const char* conn_num_fault_text(conn_num_fault fault) { return cmn_cnum_whole_fault_text(fault); }
