// The round trip's model of what a column holds (see agent_trip_model.h).
#include "agent_trip_model.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace agent_test {

namespace {

std::string seventeen(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

template <typename T>
std::string shortest(T v) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A number's text read whole as a double (C form); nothing when it is not
// one.
std::optional<double> number_of(const std::string& s) {
  if (s.empty() || s.find_first_not_of("+-.0123456789eE") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

bool all_zero_digits(const std::string& s) { return s.find_first_of("123456789") == std::string::npos; }

std::optional<std::string> whole(const std::string& sent) {
  std::optional<double> v = number_of(sent);
  if (!v || *v != std::floor(*v) || *v < -2147483648.0 || *v > 2147483647.0) return std::nullopt;
  const size_t point = sent.find('.');
  if (point != std::string::npos && sent.find_first_of("eE") == std::string::npos &&
      !all_zero_digits(sent.substr(point + 1)))
    return std::nullopt;
  return std::to_string(static_cast<long>(*v));
}

// A float field takes the float the text rounds to, and its column receives
// that float's shortest text.
std::optional<std::string> real_float(const std::string& sent) {
  if (!number_of(sent)) return std::nullopt;
  float f = std::strtof(sent.c_str(), nullptr);
  if (std::isinf(f) || (f == 0 && !all_zero_digits(sent.substr(0, sent.find_first_of("eE"))))) return std::nullopt;
  return seventeen(std::strtod(shortest(f).c_str(), nullptr));
}

std::optional<std::string> real_double(const std::string& sent) {
  std::optional<double> v = number_of(sent);
  if (!v || std::isinf(*v) || (*v == 0 && !all_zero_digits(sent.substr(0, sent.find_first_of("eE")))))
    return std::nullopt;
  return seventeen(*v);
}

// Adds one to the last digit of a digit string, carrying; "99" gives "100".
std::string increment(std::string digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

// Rounded half away from zero to the column's fraction digits.
std::optional<std::string> decimal(const trip_column& c, const std::string& sent) {
  std::string s = sent;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.erase(0, 1);
  const size_t point = s.find('.');
  std::string whole_part = s.substr(0, point), fraction = point == std::string::npos ? "" : s.substr(point + 1);
  if ((whole_part + fraction).empty() || (whole_part + fraction).find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const size_t scale = static_cast<size_t>(c.scale);
  fraction.resize(std::max(fraction.size(), scale), '0');
  const bool up = fraction.size() > scale && fraction[scale] >= '5';
  std::string digits = whole_part + fraction.substr(0, scale);
  if (up) digits = increment(digits);
  std::string int_digits = digits.substr(0, digits.size() - scale);
  int_digits.erase(0, std::min(int_digits.find_first_not_of('0'), int_digits.size()));
  if (int_digits.size() > static_cast<size_t>(c.precision - c.scale)) return std::nullopt;
  const std::string frac_digits = digits.substr(digits.size() - scale);
  std::string out = (int_digits.empty() ? "0" : int_digits) + (scale ? "." + frac_digits : "");
  return negative && !all_zero_digits(digits) ? "-" + out : out;
}

// A decimal text as its sign, its significant digits and the power of ten
// of the last of them; nothing when it is no decimal text.
struct decimal_parts {
  bool negative = false;
  std::string digits;
  long exponent = 0;
  bool operator==(const decimal_parts& o) const {
    return negative == o.negative && digits == o.digits && exponent == o.exponent;
  }
};

std::optional<decimal_parts> decimal_of(const std::string& s) {
  decimal_parts d;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) d.negative = s[i++] == '-';
  bool point = false;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.' && !point) {
      point = true;
      continue;
    }
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    d.digits += s[i];
    if (point) --d.exponent;
  }
  if (d.digits.empty()) return std::nullopt;
  if (i < s.size()) {
    const std::string e = s.substr(i + 1);
    char* end = nullptr;
    const long power = std::strtol(e.c_str(), &end, 10);
    if (e.empty() || *end != '\0') return std::nullopt;
    d.exponent += power;
  }
  d.digits.erase(0, std::min(d.digits.find_first_not_of('0'), d.digits.size()));
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back(), ++d.exponent;
  if (d.digits.empty()) d = decimal_parts{};
  return d;
}

// Whether a number's text names the float it reads as: that float written
// to the text's own significant digits (trailing zeros not counted) is the
// text's number, as a read of that many digits would hand it out
// ("0.30000001" is the float 0.3 at 8 digits; "0.1000000001" is no float's
// at 10).
bool names_its_float(const std::string& sent) {
  const std::optional<decimal_parts> d = decimal_of(sent);
  if (!d || d->digits.empty()) return d.has_value();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", static_cast<int>(d->digits.size()) - 1,
                static_cast<double>(std::strtof(sent.c_str(), nullptr)));
  return decimal_of(buf) == d;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::optional<std::string> date(const std::string& sent) {
  int mo = 0, d = 0, y = 0, h = 0, mi = 0, se = 0, used = 0;
  const bool timed = std::sscanf(sent.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%n", &mo, &d, &y, &h, &mi, &se, &used) == 6;
  if (!timed && std::sscanf(sent.c_str(), "%2d/%2d/%4d%n", &mo, &d, &y, &used) != 3) return std::nullopt;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (static_cast<size_t>(used) != sent.size() || y < 1753 || y > 4712 || mo < 1 || mo > 12 || d < 1 ||
      d > days[mo - 1] + (mo == 2 && leap(y)) || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59)
    return std::nullopt;
  // Room for six ints of any value: the optimiser does not carry the ranges
  // checked above into the format's widths.
  char buf[6 * 11 + 6];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, se);
  return std::string(buf);
}

// YYYY-MM-DD HH:MM:SS as MM/DD/YYYY HH:MM:SS.
std::string date_read(const std::string& stored) {
  return stored.substr(5, 2) + "/" + stored.substr(8, 2) + "/" + stored.substr(0, 4) + stored.substr(10);
}

std::string unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// A raw column holds the text's bytes as they are, as many as its width.
std::optional<std::string> raw_stored(const trip_column& c, const std::string& sent) {
  if (sent.size() > static_cast<size_t>(c.scale)) return std::nullopt;
  return sent;
}

}  // namespace

size_t trip_characters(const std::string& text) {
  size_t n = 0;
  for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
  return n;
}

std::optional<std::string> trip_stored(const trip_column& c, const std::string& sent) {
  switch (c.kind) {
    case trip_kind::whole: return whole(sent);
    case trip_kind::real_float: return real_float(sent);
    case trip_kind::real_double: return real_double(sent);
    case trip_kind::decimal: return decimal(c, sent);
    case trip_kind::free_decimal:
      if (sent.empty() || sent.find_first_not_of("-.0123456789") != std::string::npos) return std::nullopt;
      return real_double(sent);
    case trip_kind::date: return date(sent);
    case trip_kind::text:
      if (trip_characters(sent) > static_cast<size_t>(c.scale)) return std::nullopt;
      return sent;
    case trip_kind::padded_text:
      if (trip_characters(sent) > static_cast<size_t>(c.scale)) return std::nullopt;
      return sent.substr(0, sent.find_last_not_of(' ') + 1);
    case trip_kind::raw: return raw_stored(c, sent);
  }
  return std::nullopt;
}

std::string trip_cell(const trip_column& c, const std::string& sql) {
  if (sql == "NULL") return sql;
  switch (c.kind) {
    case trip_kind::real_float:
    case trip_kind::real_double:
    case trip_kind::free_decimal: return seventeen(std::strtod(sql.c_str(), nullptr));
    case trip_kind::text:
    case trip_kind::padded_text:
    case trip_kind::raw: return unhex(sql);
    default: return sql;
  }
}

bool trip_key_reads_as(const trip_column& c, const std::string& code, const std::string& stored,
                       const std::string& read, const trip_forms& forms) {
  const bool as_number = c.kind == trip_kind::real_float || c.kind == trip_kind::real_double ||
                         c.kind == trip_kind::free_decimal ||
                         (c.kind == trip_kind::decimal && (code == "1" || code == "2" || code == "5"));
  if (as_number) {
    std::optional<double> v = number_of(read);
    // A key names its row by its own number: over a decimal column every
    // digit (never a double's rounding of them), over a float field the
    // number its column holds (never another that rounds to the same
    // float). A float read in fewer digits than its shortest (a subnormal's
    // 9.99995e-41 at six) names it when it is the float at its own digits.
    if (c.kind == trip_kind::decimal) return trip_same_decimal(read, stored);
    if (c.kind == trip_kind::real_float) {
      const std::optional<std::string> named = trip_key_identity(c, read);
      return named && std::strtod(named->c_str(), nullptr) == std::strtod(stored.c_str(), nullptr);
    }
    return v && *v == std::strtod(stored.c_str(), nullptr);
  }
  if (c.kind == trip_kind::date) return read == trip_date_in(forms, date_read(stored));
  // A char(n) key of blanks alone, held as '': as '' reads, or blanks that
  // find it.
  if (c.kind == trip_kind::padded_text && stored.empty())
    return read.find_first_not_of(' ') == std::string::npos && read.size() <= static_cast<size_t>(c.scale);
  return read == stored;
}

std::string trip_date_read(const std::string& stored) { return date_read(stored); }

std::string trip_event_text(const trip_column& c, const std::string& stored, const trip_forms& forms) {
  switch (c.kind) {
    case trip_kind::real_float:
    case trip_kind::real_double: return shortest(std::strtod(stored.c_str(), nullptr));
    case trip_kind::date: return trip_date_in(forms, date_read(stored));
    default: return stored;
  }
}

std::string trip_literal(const trip_column& c, const std::string& stored) {
  static const char* hex = "0123456789ABCDEF";
  switch (c.kind) {
    case trip_kind::date: return "'" + stored + "'";
    case trip_kind::text:
    case trip_kind::padded_text:
    case trip_kind::raw: {
      std::string out = "x'";
      for (unsigned char ch : stored) out += std::string{hex[ch >> 4], hex[ch & 15]};
      return out + "'";
    }
    default: return stored;
  }
}

bool trip_same_decimal(const std::string& a, const std::string& b) {
  const std::optional<decimal_parts> x = decimal_of(a), y = decimal_of(b);
  return x && y && *x == *y;
}

std::optional<std::string> trip_key_identity(const trip_column& c, const std::string& sent) {
  // The column of a float field holds a double: a text naming its float at
  // its own digits is the float's key; any other is the number it gives,
  // not the float's rounding of it.
  if (c.kind == trip_kind::real_float) return names_its_float(sent) ? real_float(sent) : real_double(sent);
  return trip_stored(c, sent);
}

bool trip_national(const trip_column& c) {
  const std::string type = c.sql_type;
  return type.rfind("nvarchar", 0) == 0 || type.rfind("nchar", 0) == 0;
}

std::optional<std::string> trip_whole_into_real(const trip_column& c, const std::string& sent) {
  const std::optional<decimal_parts> d = decimal_of(sent);
  // A whole number within a long.
  if (!d || d->exponent < 0 || d->digits.size() + static_cast<size_t>(d->exponent) > 19) return std::nullopt;
  const std::string digits = d->digits.empty() ? "0" : d->digits + std::string(static_cast<size_t>(d->exponent), '0');
  errno = 0;
  const long long n = std::strtoll(((d->negative ? "-" : "") + digits).c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  const long double held = c.kind == trip_kind::real_float ? static_cast<long double>(static_cast<float>(n))
                                                           : static_cast<long double>(static_cast<double>(n));
  if (held != static_cast<long double>(n)) return std::nullopt;
  return seventeen(static_cast<double>(n));
}

}  // namespace agent_test
