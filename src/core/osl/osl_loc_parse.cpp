// Reading date and time texts in a region's forms.
#include <cstdint>
#include <cstring>
#include <ctime>

#include "core/osl/osl_loc.h"
#include "core/osl/osl_loc_read.h"
#include "core/osl/osl_loc_split.h"

namespace {

constexpr size_t kTextMax = 80;    // osl_loc_strptime's texts must be shorter
constexpr size_t kFormatMax = 40;  // and its forms
constexpr size_t kAmPmSize = 11;
constexpr int32_t kNoon = 12;

// The broken-down time's values for the parts a text does not give.
constexpr int32_t kDayNotGiven = 32;
constexpr int32_t kMonthNotGiven = 15;
constexpr int32_t kYearNotGiven = -1;

// The part of the text a field belongs to.
enum class osl_kind { none, date, time };

osl_kind osl_loc_kind_of(char conversion) {
  return std::strchr("dmbByY", conversion) != nullptr ? osl_kind::date : osl_kind::time;
}

// The conversions of a form that take a field of the text.
bool osl_loc_takes_field(char conversion) {
  return conversion != '\0' && std::strchr("mBbdyYHIpMS", conversion) != nullptr;
}

// The letter of the conversion at `f` ('%'), after its flags ("%-d").
const char* osl_loc_letter(const char* f) {
  ++f;
  while (*f != '\0' && std::strchr("-_0^#", *f) != nullptr) ++f;
  return f;
}

// A conversion followed at once by another, nothing between them ("%H%M",
// "%S%p"): the text writes their fields side by side, in one word.
bool osl_loc_side_by_side(const char* letter) {
  return letter[1] == '%' && letter[2] != '%' && letter[2] != '\0';
}

// The digits the numeric conversions written right after `letter` take:
// two each, four for a year written in full; a conversion that writes
// letters (a month name, AM or PM) ends the run of digits.
long osl_loc_following_digits(const char* letter) {
  long width = 0;
  for (const char* g = letter + 1; g[0] == '%' && g[1] != '\0'; g += 2) {
    if (g[1] == 'Y') width += 4;
    else if (std::strchr("mdyHIMS", g[1]) != nullptr) width += 2;
    else break;
  }
  return width;
}

// A fraction after a number: a point or a comma, then digits to the end
// of the word (".5" of "12.5"; not ".00.00" of "10.00.00").
bool osl_loc_is_fraction(const char* rest, size_t length) {
  if (length < 2 || (rest[0] != '.' && rest[0] != ',')) return false;
  for (size_t i = 1; i < length; ++i)
    if (rest[i] < '0' || rest[i] > '9') return false;
  return true;
}

// Whether the form writes the date's separator after its date's last
// field ("%Y. %m. %d. %H:%M:%S" writes "2024. 12. 25. 10:11:12"): the text
// may then hold one there, before the time or at its end.
bool osl_loc_sep_ends_date(const char* format, char sep) {
  if (sep == '\0' || osl_loc_split::is_blank(sep)) return false;
  bool after_date = false, seen = false;
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') {
      seen = seen || (after_date && *f == sep);
      continue;
    }
    const char* letter = osl_loc_letter(f);
    if (*letter == '\0') break;
    f = letter;
    if (!osl_loc_takes_field(*letter)) continue;
    const bool date = osl_loc_kind_of(*letter) == osl_kind::date;
    if (after_date && !date) return seen;
    after_date = date;
    seen = false;
  }
  return after_date && seen;
}

// A number kept in a part, at the part's ends when past them.
int32_t osl_loc_clamp(long v) { return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

// The reading of a text in a form, a field at a time: the splitter gives
// each field its word after the gap the rule allows before it.
struct osl_loc_reader {
  const loc_ty_region* region;
  osl_loc_parts* parts;
  osl_loc_split split;
  char am[kAmPmSize] = {};
  char pm[kAmPmSize] = {};
  osl_kind last = osl_kind::none;  // the part of the last field read
  bool in_word = false;            // the last field left the rest of its word to the next, side by side
  bool half_may_follow = true;     // the last gap held no separator
  osl_half half = osl_half::none;
  bool ended = false;  // a day's half ended the time
  bool sep_ends_date = false;  // the form writes the date's separator after it

  char sep_of(osl_kind kind) const {
    return kind == osl_kind::date ? osl_loc_date_sep(region) : osl_loc_time_sep(region);
  }
  bool stop(osl_loc_end end) {
    parts->end = end;
    return false;
  }
  void keep(osl_loc_part p, long value, size_t at, size_t length) {
    parts->field[static_cast<int>(p)] = osl_loc_field{true, osl_loc_clamp(value), at, length};
  }

  // The gap before a field of `kind` (`p`: a day's half). False when the
  // reading ends there: at the end of the text, or refused.
  bool gap(osl_kind kind, bool is_half) {
    // After the date's last field, the separator the form writes there.
    const bool date_end = !is_half && last == osl_kind::date && kind != last && sep_ends_date;
    const char sep = !is_half && last == kind ? sep_of(kind) : date_end ? sep_of(osl_kind::date) : '\0';
    const long seps = split.gap(sep);
    half_may_follow = seps == 0;
    if (split.at_end()) return seps == 0 || (date_end && seps == 1) ? false : stop(osl_loc_end::text_left);
    return seps <= 1 || stop(osl_loc_end::text_left);
  }

  // A day's half named by the text here, `taken` characters long.
  void take_half(osl_half h, size_t taken) {
    half = h;
    split.at += taken;
  }
  // The same for a half that ends the time: no field of it follows.
  bool end_time_with_half(osl_half h, size_t taken) {
    take_half(h, taken);
    ended = true;
    return false;
  }

  // What follows a field's number or name in its word: nothing; the next
  // field, side by side; a day's half glued to a number of the time (it
  // ends the time); a fraction of the minutes or the seconds.
  bool after(const char* letter, osl_kind kind, size_t rest) {
    in_word = rest > 0 && osl_loc_side_by_side(letter);
    if (rest == 0 || in_word) return true;
    const char* at = split.here();
    size_t taken = 0;
    if (kind == osl_kind::time && *letter != 'p' && half == osl_half::none) {
      const osl_half h = osl_loc_half_word(at, rest, am, pm, false, &taken);
      if (h != osl_half::none) return end_time_with_half(h, taken);
      if ((*letter == 'M' || *letter == 'S') && osl_loc_is_fraction(at, rest)) return stop(osl_loc_end::fraction);
    }
    return stop(osl_loc_end::text_left);
  }

  // A word that is no number where the time's minutes or seconds stand,
  // after the hour ("10 pm", "10:00 PM"): a day's half that ends the time.
  bool half_for_number(char c, const char* word, size_t length) {
    size_t taken = 0;
    const osl_half h = (c == 'M' || c == 'S') && half == osl_half::none && half_may_follow &&
                               parts->has(osl_loc_part::hour)
                           ? osl_loc_half_word(word, length, am, pm, false, &taken)
                           : osl_half::none;
    return h != osl_half::none ? end_time_with_half(h, taken) : stop(osl_loc_end::text_left);
  }

  bool number_field(const char* letter, osl_kind kind, const char* word, size_t length) {
    const char c = *letter;
    const bool negative = (c == 'y' || c == 'Y') && word[0] == '-' && length > 1;
    long v = 0;
    size_t digits = 0;
    const size_t sign = negative ? 1 : 0;
    if (!osl_loc_number(word + sign, length - sign, osl_loc_side_by_side(letter), osl_loc_following_digits(letter),
                        &v, &digits))
      return half_for_number(c, word, length);
    const size_t at = split.at;
    switch (c) {
      case 'm':
      case 'B':
      case 'b': keep(osl_loc_part::month, v - 1, at, digits); break;
      case 'd': keep(osl_loc_part::day, v, at, digits); break;
      case 'y':
      case 'Y':
        // A year with a minus before it is kept as written, for the caller
        // to refuse.
        keep(osl_loc_part::year, negative ? -v : osl_loc_full_year(v, static_cast<long>(digits)), at, digits + sign);
        break;
      case 'H':
      case 'I': keep(osl_loc_part::hour, v, at, digits); break;
      case 'M': keep(osl_loc_part::minute, v, at, digits); break;
      default: keep(osl_loc_part::second, v, at, digits);
    }
    split.at += digits + sign;
    return after(letter, kind, length - digits - sign);
  }

  bool month_name(const char* letter, const char* word, size_t length) {
    size_t taken = 0;
    const long m = osl_loc_month_word(region, word, length, osl_loc_side_by_side(letter), &taken);
    if (m < 0) return stop(osl_loc_end::text_left);
    keep(osl_loc_part::month, m, split.at, taken);
    split.at += taken;
    return after(letter, osl_kind::date, length - taken);
  }

  bool half_field(const char* letter, const char* word, size_t length) {
    size_t taken = 0;
    const osl_half h = half == osl_half::none && half_may_follow
                           ? osl_loc_half_word(word, length, am, pm, osl_loc_side_by_side(letter), &taken)
                           : osl_half::none;
    if (h == osl_half::none) return stop(osl_loc_end::text_left);
    take_half(h, taken);
    return after(letter, osl_kind::time, length - taken);
  }

  // The field of the conversion at `letter`. False when the reading ends.
  bool field(const char* letter) {
    const char c = *letter;
    const osl_kind kind = osl_loc_kind_of(c);
    if (in_word) half_may_follow = true;  // glued to the last field
    else if (!gap(kind, c == 'p')) return false;
    last = kind;
    const char* word = split.here();
    const size_t length = split.word_length(sep_of(kind));
    if (c == 'p') return half_field(letter, word, length);
    const bool digit = word[0] >= '0' && word[0] <= '9';
    if ((c == 'm' || c == 'b' || c == 'B') && !digit) return month_name(letter, word, length);
    return number_field(letter, kind, word, length);
  }

  // After the form's last field or where the text ran out: blanks, and
  // once a day's half where none was read after an hour.
  void trailing() {
    const bool date_end = last == osl_kind::date && sep_ends_date;
    if (split.gap(date_end ? sep_of(osl_kind::date) : '\0') > 1) {
      stop(osl_loc_end::text_left);
      return;
    }
    if (!split.at_end() && half == osl_half::none && parts->has(osl_loc_part::hour)) {
      size_t taken = 0;
      const osl_half h = osl_loc_half_word(split.here(), split.word_length('\0'), am, pm, false, &taken);
      if (h != osl_half::none) take_half(h, taken);
      split.gap('\0');
    }
    if (!split.at_end()) stop(osl_loc_end::text_left);
  }

  // The day's half applied to the hour it follows, which it names from 1
  // to 12 ("12:30 am" is 00:30, "12:30 pm" 12:30).
  void apply_half() {
    osl_loc_field& hour = (*parts)[osl_loc_part::hour];
    if (half == osl_half::none) return;
    if (!hour.given) stop(osl_loc_end::text_left);
    else if (hour.value < 1 || hour.value > kNoon) stop(osl_loc_end::half_hour);
    else hour.value = hour.value % kNoon + (half == osl_half::afternoon ? kNoon : 0);
  }
};

bool osl_loc_any_given(const osl_loc_parts& parts) {
  for (const osl_loc_field& f : parts.field)
    if (f.given) return true;
  return false;
}

}  // namespace

osl_loc_end osl_loc_read(const char* text, const char* format, const loc_ty_region* region, osl_loc_parts* parts) {
  *parts = osl_loc_parts{};
  parts->end = osl_loc_end::whole;
  osl_loc_reader r{region, parts, osl_loc_split{text != nullptr ? text : ""}};
  osl_loc_get_ampm(r.am, r.pm);
  r.sep_ends_date = osl_loc_sep_ends_date(format != nullptr ? format : "", osl_loc_date_sep(region));
  for (const char* f = format != nullptr ? format : ""; *f != '\0' && !r.ended; ++f) {
    if (*f != '%') continue;
    const char* letter = osl_loc_letter(f);
    f = *letter != '\0' ? letter : letter - 1;
    if (!osl_loc_takes_field(*letter)) continue;
    if (!r.field(letter)) break;
  }
  if (parts->end != osl_loc_end::whole) return parts->end;
  r.trailing();
  if (parts->end == osl_loc_end::whole) r.apply_half();
  if (parts->end == osl_loc_end::whole && !osl_loc_any_given(*parts)) parts->end = osl_loc_end::nothing_read;
  return parts->end;
}

long osl_loc_month_atol(const loc_ty_region* region, const char* text) {
  if (text == nullptr) return -1;
  size_t taken = 0;
  return osl_loc_month_word(region, text, std::strlen(text), false, &taken);
}

long osl_loc_get_ampm(char* am, char* pm) {
  struct tm t{};
  t.tm_year = 100;
  t.tm_mday = 1;
  t.tm_hour = 6;
  if (std::strftime(am, kAmPmSize, "%p", &t) == 0) am[0] = '\0';
  t.tm_hour = 18;
  if (std::strftime(pm, kAmPmSize, "%p", &t) == 0) pm[0] = '\0';
  return 0;
}

long osl_loc_strptime(const char* text, const char* format, long, const loc_ty_region* region,
                      loc_ty_tm* time) {
  *time = loc_ty_tm{0, 0, 0, kDayNotGiven, kMonthNotGiven, kYearNotGiven};
  if (text == nullptr || format == nullptr) return OSL_LOC_NOTHING_READ;
  if (std::strlen(text) >= kTextMax || std::strlen(format) >= kFormatMax) return OSL_LOC_NOTHING_READ;
  osl_loc_parts parts;
  const osl_loc_end end = osl_loc_read(text, format, region, &parts);
  int32_t* const slot[OSL_LOC_PART_COUNT] = {&time->second, &time->minute, &time->hour,
                                             &time->day,    &time->month,  &time->year};
  for (int p = 0; p < OSL_LOC_PART_COUNT; ++p)
    if (parts.field[p].given) *slot[p] = parts.field[p].value;
  switch (end) {
    case osl_loc_end::whole: return 0;
    case osl_loc_end::nothing_read: return OSL_LOC_NOTHING_READ;
    case osl_loc_end::half_hour: return OSL_LOC_HALF_HOUR;
    default: return OSL_LOC_TEXT_LEFT;
  }
}
