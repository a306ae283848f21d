// The round trip's values drawn from their classes (see agent_trip_draw.h).
#include "agent_trip_draw.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace agent_test {

namespace {

using engine = std::mt19937_64;

long between(engine& rng, long low, long high) { return std::uniform_int_distribution<long>(low, high)(rng); }

template <typename T>
const T& pick(engine& rng, const std::vector<T>& from) {
  return from[static_cast<size_t>(between(rng, 0, static_cast<long>(from.size()) - 1))];
}

std::string printed(const char* form, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, form, v);
  return buf;
}

std::string shortest_double(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string digits(engine& rng, long count) {
  std::string s;
  for (long i = 0; i < count; ++i) s += static_cast<char>('0' + between(rng, 0, 9));
  return s;
}

trip_draw whole(bool key, engine& rng) {
  switch (between(rng, 0, key ? 2 : 3)) {
    case 0: return {"limit", pick<std::string>(rng, {"2147483647", "-2147483648", "0", "-1"}), {}};
    case 1: return {"random", std::to_string(between(rng, -2000000000, 2000000000)), {}};
    case 2: {
      const long v = between(rng, 1, 99999) * 10;
      const std::string plain = std::to_string(v);
      const std::string form = pick<std::string>(rng, {"000" + plain, plain + ".000", std::to_string(v / 10) + "e1"});
      return {"another form of the number", form, key ? std::optional<std::string>(plain) : std::nullopt};
    }
    default: return {"left out", {}, {}};
  }
}

trip_draw real_float(bool key, engine& rng) {
  switch (between(rng, 0, key ? 3 : 4)) {
    case 0:
      return {"limit", key ? pick<std::string>(rng, {"9999999", "-9999999", "0"})
                           : pick<std::string>(rng, {"3.4028235e38", "-3.4028235e38", "9999999"}),
              {}};
    case 1: return {"subnormal", pick<std::string>(rng, {"1.4e-45", "-1.4e-45", "1e-40", "3e-39"}), {}};
    case 2: {
      const double v = static_cast<double>(between(rng, 1000001, 9999999)) / 10;
      const std::string sent = printed("%.1f", v);
      return {"past six digits", sent, key ? std::optional<std::string>(printed("%.6g", v)) : std::nullopt};
    }
    case 3: return {"random", printed("%.9g", static_cast<double>(between(rng, -999999999, 999999999)) / 1000), {}};
    default: return {"left out", {}, {}};
  }
}

trip_draw real_double(bool key, engine& rng) {
  switch (between(rng, 0, key ? 2 : 3)) {
    case 0:
      return {"subnormal", pick<std::string>(rng, {"4.9e-324", "-4.9e-324", "1e-310", "2.5e-320",
                                                   "2.2250738585072014e-308"}),
              {}};
    case 1:
      return {"limit", key ? pick<std::string>(rng, {"9999999.99", "-9999999.99"})
                           : pick<std::string>(rng, {"1.7976931348623157e308", "-1.7976931348623157e308"}),
              {}};
    case 2: {
      const double v = std::uniform_real_distribution<double>(-9.9e6, 9.9e6)(rng);
      const std::string sent = printed("%.17g", v), read = printed("%.15g", v);
      return {"seventeen digits", sent, key && read != sent ? std::optional<std::string>(read) : std::nullopt};
    }
    default: return {"left out", {}, {}};
  }
}

// A decimal's text: `whole_digits` digits before the point (no leading
// zero), `fraction` after; negative or not.
std::string decimal_text(engine& rng, long whole_digits, long fraction) {
  std::string w = whole_digits > 0 ? std::to_string(between(rng, 1, 9)) + digits(rng, whole_digits - 1) : "0";
  std::string f = digits(rng, fraction);
  // Never a tie (a 5 alone past the scale), and no trailing zero.
  if (!f.empty() && (f.back() == '0' || f.back() == '5')) f.back() = '3';
  return (between(rng, 0, 3) == 0 ? "-" : "") + w + (fraction ? "." + f : "");
}

// A whole-number type code over a decimal column: whole numbers in their
// forms, and numbers with a fraction, that the code cannot read back.
trip_draw decimal_as_whole(const trip_column& c, bool key, engine& rng) {
  const long room = std::min<long>(c.precision - c.scale, 9);
  switch (between(rng, 0, key ? 2 : 3)) {
    case 0: return {"a whole number", decimal_text(rng, between(rng, 0, room), 0), {}};
    case 1: {
      trip_draw d{"a fraction through a whole-number code", decimal_text(rng, between(rng, 0, room - 1),
                                                                           between(rng, 1, std::max(c.scale, 1))),
                  {}};
      d.refusable = true;
      return d;
    }
    case 2: {
      const std::string w = std::to_string(between(rng, 1, 99999));
      return {"another form of a whole number", pick<std::string>(rng, {w + ".00", "00" + w, w + ".0"}), {}};
    }
    default: return {"left out", {}, {}};
  }
}

// A decimal field of no stated digits over a number column (the server
// keeps a double): a plain decimal text of up to 15 digits, from far below
// one to far above 10^15, where the server writes it with an exponent.
trip_draw free_decimal(engine& rng) {
  const std::string d = std::to_string(between(rng, 1, 9)) + digits(rng, between(rng, 0, 14));
  switch (between(rng, 0, 3)) {
    case 0: return {"from 10^15 up", d + std::string(static_cast<size_t>(between(rng, 0, 8)), '0') +
                                         (d.size() < 15 ? std::string(15 - d.size(), '0') : ""),
                    {}};
    case 1: return {"below 10^-4", "0." + std::string(static_cast<size_t>(between(rng, 4, 9)), '0') + d.substr(0, 6),
                    {}};
    case 2: {
      const size_t point = static_cast<size_t>(between(rng, 1, static_cast<long>(d.size())));
      std::string v = d.substr(0, point) + (point < d.size() ? "." + d.substr(point) : "");
      if (v.back() == '0' && v.find('.') != std::string::npos) v.back() = '7';
      return {"plain", (between(rng, 0, 3) == 0 ? "-" : "") + v, {}};
    }
    default: return {"left out", {}, {}};
  }
}

trip_draw decimal(const trip_column& c, bool as_double, bool key, engine& rng) {
  // A Double key is searched within +-9,999,999.99 and carries 15 digits.
  const long whole_room = as_double ? 7 : c.precision - c.scale;
  switch (between(rng, 0, key ? 2 : 3)) {
    case 0: return {"at the scale", decimal_text(rng, between(rng, 0, whole_room), c.scale), {}};
    case 1: {
      const std::string sent = decimal_text(rng, between(rng, 0, whole_room - 1), c.scale + between(rng, 1, 3));
      trip_draw d{"past the scale", sent, {}};
      if (key) d.beside = trip_stored(c, sent);
      return d;
    }
    case 2: {
      const std::string nines = as_double ? "9999999.99"
                                          : std::string(static_cast<size_t>(whole_room), '9') +
                                                (c.scale ? "." + std::string(static_cast<size_t>(c.scale), '9') : "");
      return {"limit", pick<std::string>(rng, {nines, "-" + nines, "0"}), {}};
    }
    default: return {"left out", {}, {}};
  }
}

std::string two(long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string time_of(engine& rng) {
  return two(between(rng, 0, 23)) + ":" + two(between(rng, 0, 59)) + ":" + two(between(rng, 0, 59));
}

trip_draw date(bool key, engine& rng) {
  const std::string last = "12/31/4712";
  switch (between(rng, 0, key ? 4 : 5)) {
    case 0:
      return {"the last day at midnight", pick<std::string>(rng, {last + " 00:00:00", last}),
              key ? std::optional<std::string>(last + " 23:59:59") : std::nullopt};
    case 1: {
      const std::string time = pick<std::string>(rng, {"23:59:59", "12:00:00", "18:30:00", time_of(rng)});
      return {"the last day at another time", last + " " + time,
              key ? std::optional<std::string>(last + " 00:00:00") : std::nullopt};
    }
    case 2:
      return {"the first day", pick<std::string>(rng, {"01/01/1753 00:00:00", "01/01/1753", "01/01/1753 00:00:01"}),
              {}};
    case 3: {
      const std::string day =
          two(between(rng, 1, 12)) + "/" + two(between(rng, 1, 28)) + "/" + std::to_string(between(rng, 1753, 4712));
      return between(rng, 0, 1) ? trip_draw{"a date with a time", day + " " + time_of(rng), {}}
                                : trip_draw{"a date without a time", day, {}};
    }
    case 4: {
      // Midnight, noon and the seconds beside them: where a 12-hour form
      // turns the day's half.
      const std::string day = two(between(rng, 1, 12)) + "/" + two(between(rng, 1, 28)) + "/" +
                              std::to_string(between(rng, 1930, 2029));
      return {"a turn of the day's half",
              day + " " + pick<std::string>(rng, {"00:00:00", "00:00:01", "11:59:59", "12:00:00", "12:59:59",
                                                  "23:59:59", "13:00:30"}),
              {}};
    }
    default: return {"left out", {}, {}};
  }
}

std::string letters(engine& rng, long count) {
  std::string s;
  for (long i = 0; i < count; ++i) s += static_cast<char>('a' + between(rng, 0, 25));
  return s;
}

// A text; over a char(n) column (`padded`) the column keeps no trailing
// blank, so that a key sent with them is the key without them.
trip_draw text(const trip_column& c, bool key, bool padded, engine& rng) {
  const std::string w = letters(rng, 3);
  const auto beside = [key](const std::string& v) { return key ? std::optional<std::string>(v) : std::nullopt; };
  std::string wide;
  switch (between(rng, 0, 5)) {
    case 0: {
      const std::string sent = padded ? pick<std::string>(rng, {w + "  ", w + " ", " " + w + " ", w + "       "})
                                      : pick<std::string>(rng, {" " + w, w + "  ", " " + w + " ", w + "  " + w, " "});
      if (padded) return {"trailing blanks", sent, key ? std::optional<std::string>(sent.substr(0, sent.find_last_not_of(' ') + 1)) : std::nullopt};
      return {"blanks", sent, sent == " " ? std::nullopt : beside(w)};
    }
    case 1: {
      const std::string sent = pick<std::string>(rng, {"ä" + w, "Ärger " + w, "日本語" + w, "😀" + w, "naïve " + w});
      return {"non-ASCII", sent, beside(w)};
    }
    case 2: return {"case", "Ab" + w, beside("ab" + w)};
    case 3: return {"a tab", w + "\t" + w, beside(w + " " + w)};
    case 4:
      for (long i = 0; i < c.scale; ++i) wide += pick<std::string>(rng, {"x", "ä", "日"});
      return {"the width", wide, {}};
    default:
      if (!key) return {"left out", {}, {}};
      return {"past the width", letters(rng, c.scale + 1), {}};
  }
}

std::string upper(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

// A text over a national column (nvarchar, nchar) of characters its set
// holds (none of four bytes); as a key, beside a key the server's national
// comparison takes for it: the same letters in another case or with an
// accent, the key with trailing blanks (which a char(n) column keeps none
// of: the same key there), blanks alone beside other blanks.
trip_draw national(const trip_column& c, bool key, bool padded, engine& rng) {
  const std::string w = letters(rng, 3);
  const auto beside = [key](const std::string& v) { return key ? std::optional<std::string>(v) : std::nullopt; };
  std::string wide;
  switch (between(rng, 0, 6)) {
    case 0: return between(rng, 0, 1) ? trip_draw{"another case", upper(w), beside(w)}
                                      : trip_draw{"another case", w, beside(upper(w))};
    case 1: {
      const std::pair<std::string, std::string> accented =
          pick<std::pair<std::string, std::string>>(rng, {{"é", "e"}, {"e", "é"}, {"ä", "a"}, {"Ä", "a"}, {"ñ", "N"}});
      return {"an accent", accented.first + w, beside(accented.second + w)};
    }
    case 2: {
      const std::string sent = w + pick<std::string>(rng, {" ", "  ", "   "});
      return {"trailing blanks", sent, beside(w)};
    }
    case 3: {
      trip_draw d{"blanks alone", pick<std::string>(rng, {" ", "   "}), {}};
      if (key && !padded) d.beside = *d.sent == " " ? "   " : " ";
      // A char(n) column keeps a key of blanks alone as '', which a write
      // may refuse naming its attribute.
      d.refusable = key && padded;
      return d;
    }
    case 4:
      for (long i = 0; i < c.scale; ++i) wide += pick<std::string>(rng, {"x", "ä", "日"});
      return {"the width", wide, {}};
    case 5: return {"non-ASCII", pick<std::string>(rng, {"日本" + w, "Ärger" + w, "naïve" + w}), beside(w)};
    default:
      if (!key) return {"left out", {}, {}};
      return {"past the width", letters(rng, c.scale + 1), {}};
  }
}

// A double field over a column with more fraction digits than a double
// holds (number(38,25)): numbers a double holds exactly (a whole number of
// 2^-k parts, which every text of the double writes digit for digit);
// and, as a key, numbers of more digits than a double holds beside the
// double's rounding of them, which a Create may refuse naming the key.
trip_draw decimal_past_double(const trip_column& c, bool key, engine& rng) {
  switch (between(rng, 0, 2)) {
    case 0: {
      const double v = static_cast<double>(between(rng, -9999999, 9999999)) / static_cast<double>(1L << between(rng, 0, 10));
      return {"a number a double holds", printed("%.17g", v), {}};
    }
    case 1: {
      if (!key) return {"left out", {}, {}};
      const std::string sent = decimal_text(rng, between(rng, 0, 3), between(rng, 18, c.scale));
      // The double's own row holds its shortest digits, which a search by
      // it looks for; 17 digits of it may name another number.
      const std::string rounded = shortest_double(std::strtod(sent.c_str(), nullptr));
      trip_draw d{"longer than a double, beside its rounding", sent, rounded};
      d.refusable = true;
      return d;
    }
    default: return {"zero", pick<std::string>(rng, {"0", "0.0"}), {}};
  }
}

std::string hex_of(const std::string& bytes) {
  static const char* const digit = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : bytes) out += std::string{digit[ch >> 4], digit[ch & 15]};
  return out;
}

// A text over a raw column, whose width counts bytes: texts a read could
// hand out as their hexadecimal text (a key's row beside is keyed on that
// text), digits that read as hexadecimal, non-ASCII bytes, blanks (which
// the column keeps), the width in bytes; a key past it.
trip_draw raw(const trip_column& c, bool key, engine& rng) {
  const std::string w = letters(rng, 2) + std::to_string(between(rng, 0, 9));
  const auto as_hex = [key](const std::string& v) { return key ? std::optional<std::string>(hex_of(v)) : std::nullopt; };
  std::string wide;
  switch (between(rng, 0, 5)) {
    case 0: return {"bytes", w, as_hex(w)};
    case 1: {
      const std::string sent = std::to_string(between(rng, 1, 9)) + digits(rng, between(rng, 1, 8));
      return {"digits that read as hexadecimal", sent, as_hex(sent)};
    }
    case 2: {
      const std::string sent = pick<std::string>(rng, {"ä" + w, "日本" + w, "😀" + w});
      return {"non-ASCII", sent, as_hex(sent)};
    }
    case 3: return {"blanks", pick<std::string>(rng, {" " + w, w + "  "}), key ? std::optional<std::string>(w) : std::nullopt};
    case 4:
      while (wide.size() < static_cast<size_t>(c.scale))
        wide += wide.size() + 2 <= static_cast<size_t>(c.scale) && between(rng, 0, 1) ? "ä" : "x";
      return {"the width in bytes", wide, {}};
    default:
      if (!key) return {"left out", {}, {}};
      return {"past the width", letters(rng, c.scale + 1), {}};
  }
}

}  // namespace

trip_draw trip_draw_zone_end(std::mt19937_64& rng) {
  const std::string first = "01/01/1753", last = "12/31/4712";
  switch (between(rng, 0, 3)) {
    case 0: return {"the unknown date under a zone", pick<std::string>(rng, {first + " 00:00:00", first}), {}};
    case 1: return {"the open-ended date under a zone", pick<std::string>(rng, {last + " 00:00:00", last}), {}};
    default: {
      const std::string day = between(rng, 0, 1) ? first : last;
      trip_draw d{"the calendar's end at another time under a zone",
                  day + " " + pick<std::string>(rng, {"00:00:01", "00:30:00", "23:59:59", time_of(rng)}), {}};
      d.refusable = true;
      return d;
    }
  }
}

std::optional<trip_draw> trip_draw_empty_text(const trip_column& c, std::mt19937_64& rng) {
  if (c.kind != trip_kind::padded_text || between(rng, 0, 3) != 0) return std::nullopt;
  return trip_draw{"a blank alone, kept as an empty text", " ", {}};
}

trip_draw trip_draw_value(const trip_column& c, const std::string& code, bool key, std::mt19937_64& rng) {
  switch (c.kind) {
    case trip_kind::whole: return whole(key, rng);
    case trip_kind::real_float: return real_float(key, rng);
    case trip_kind::real_double: return real_double(key, rng);
    case trip_kind::decimal:
      // A double field over a column of more fraction digits than a double
      // holds takes a double's number, or a whole number.
      if (c.scale > 15) return code == "1" ? decimal_as_whole(c, key, rng) : decimal_past_double(c, key, rng);
      return code == "1" ? decimal_as_whole(c, key, rng) : decimal(c, code == "5", key, rng);
    case trip_kind::free_decimal: return free_decimal(rng);
    case trip_kind::date: return date(key, rng);
    case trip_kind::text: return trip_national(c) ? national(c, key, false, rng) : text(c, key, false, rng);
    case trip_kind::padded_text:
      if (!key)
        if (std::optional<trip_draw> empty = trip_draw_empty_text(c, rng)) return *empty;
      return trip_national(c) ? national(c, key, true, rng) : text(c, key, true, rng);
    case trip_kind::raw: return raw(c, key, rng);
  }
  return {};
}

}  // namespace agent_test
