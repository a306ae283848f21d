// Parsing date and time texts with a region's formats.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "core/osl/osl_loc.h"
#include "core/osl/osl_loc_int.h"

namespace {

const char* const kMonthAbbr[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

constexpr size_t kTextMax = 80;    // texts must be shorter
constexpr size_t kFormatMax = 40;  // formats must be shorter
constexpr size_t kAmPmSize = 11;

// The locale's AM or PM text or the English one, without regard to case.
bool osl_loc_is_ampm_word(const char* token, const char* local, const char* english) {
  return (local[0] != '\0' && strcasecmp(token, local) == 0) || strcasecmp(token, english) == 0;
}

// Whether the form holds a conversion whose letter is in `letters`.
bool osl_loc_form_has(const char* format, const char* letters) {
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') continue;
    while (f[1] != '\0' && std::strchr("-_0^#", f[1]) != nullptr) ++f;  // flags ("%-d")
    if (f[1] == '\0') break;
    if (std::strchr(letters, *++f) != nullptr) return true;
  }
  return false;
}

constexpr const char* kDateLetters = "dmbByY";
constexpr const char* kTimeLetters = "HIMSp";

// The delimiters of the words of a date-time text in the region: blanks,
// the region's date separator where the form holds a date, its time
// separator where it holds a time.
void osl_loc_word_delims(const loc_ty_region* region, const char* format, char delims[8]) {
  const char date_sep = osl_loc_form_has(format, kDateLetters) ? region->date_sep[0] : ' ';
  const char time_sep = osl_loc_form_has(format, kTimeLetters) ? region->time_sep[0] : ' ';
  const char list[8] = {' ', '\t', '\n', date_sep != '\0' ? date_sep : ' ', time_sep, '\0'};
  std::memcpy(delims, list, sizeof list);
}

// The conversions of a form that take a word of the text.
bool osl_loc_takes_word(char conversion) {
  return conversion != '\0' && std::strchr("mBbdyYHIpMS", conversion) != nullptr;
}

// A conversion followed at once by another, nothing between them ("%H%M",
// "%S%p"): the text writes their fields side by side, in one word.
bool osl_loc_adjacent(const char* letter) { return letter[1] == '%' && letter[2] != '%' && letter[2] != '\0'; }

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

// The number at the start of a word. A field written side by side with the
// next (`adjacent`) takes the digits of the word's run that the fields
// after it leave over (two for a day, a month, an hour, a minute or a
// second, so that "000001" reads 00, 00, 01 and "17530101" reads a year of
// four digits before its month and day); `rest` is what it leaves of the
// word. Any other field takes all the word's leading digits, and `rest` is
// what follows them.
bool osl_loc_number(const char* word, bool adjacent, const char* letter, long* value, const char** rest) {
  if (!std::isdigit(static_cast<unsigned char>(*word))) return false;
  long run = 0;
  while (std::isdigit(static_cast<unsigned char>(word[run]))) ++run;
  if (!adjacent) {
    // Digits past a long's range read as the largest long (no field holds it).
    if (std::from_chars(word, word + run, *value).ec != std::errc()) *value = LONG_MAX;
    *rest = word + run;
    return true;
  }
  const long width = run - osl_loc_following_digits(letter);
  if (width < 1) return false;
  long v = 0;
  for (long i = 0; i < width; ++i) v = v > 100000000 ? v : v * 10 + (word[i] - '0');
  *value = v;
  *rest = word + width;
  return true;
}

// The longest of the texts that begins the word (none: 0).
size_t osl_loc_prefix(const char* word, const char* text, size_t longest) {
  const size_t n = std::strlen(text);
  return n > longest && strncasecmp(word, text, n) == 0 ? n : longest;
}

// The month whose name or abbreviation begins the word, for a month name
// written side by side with the next field ("06Jun2004"): its number, and
// the rest of the word; -1 when none does.
long osl_loc_month_prefix(const loc_ty_region* region, const char* word, const char** rest) {
  long month = -1;
  size_t longest = 0;
  for (int i = 0; i < 12; ++i) {
    for (const char* name : {region->month_names[i], region->month_abbr[i], kMonthAbbr[i]}) {
      const size_t n = name[0] != '\0' ? osl_loc_prefix(word, name, longest) : longest;
      if (n > longest) {
        longest = n;
        month = i;
      }
    }
  }
  *rest = word + longest;
  return month;
}

// The halves of the day.
enum class osl_half { none, morning, afternoon };

// The half a word names: the locale's mark or the English one, in any
// letters' case (as the C library's reader takes them).
osl_half osl_loc_half_of(const char* word, const char* am, const char* pm) {
  if (osl_loc_is_ampm_word(word, pm, "PM")) return osl_half::afternoon;
  if (osl_loc_is_ampm_word(word, am, "AM")) return osl_half::morning;
  return osl_half::none;
}

// The half whose mark begins the word, in any letters' case, for a mark
// written side by side with the next field; `rest` is what follows it.
osl_half osl_loc_half_prefix(const char* word, const char* am, const char* pm, const char** rest) {
  const struct {
    const char* mark;
    osl_half half;
  } marks[] = {{pm, osl_half::afternoon}, {am, osl_half::morning}, {"PM", osl_half::afternoon},
               {"AM", osl_half::morning}};
  for (const auto& m : marks) {
    const size_t n = std::strlen(m.mark);
    if (n > 0 && strncasecmp(word, m.mark, n) == 0) {
      *rest = word + n;
      return m.half;
    }
  }
  return osl_half::none;
}

// The words of a text split at the delimiters.
long osl_loc_count_words(const char* text, const char* delims) {
  long words = 0;
  for (const char* p = text; *p != '\0';) {
    p += std::strspn(p, delims);
    if (*p == '\0') break;
    ++words;
    p += std::strcspn(p, delims);
  }
  return words;
}

// The year a number of `digits` digits names, as the text writes it
// (leading zeros counted): one of one or two digits is 19YY from 30 on and
// 20YY below, one of three from 100 to 199 has 1900 added, any other is the
// year as written ("0001" is the year 1, "0099" the year 99).
long osl_loc_full_year(long v, long digits) {
  constexpr long kCentury = 100, kWindow = 30, kLongFormLast = 199;
  if (digits <= 2) return v + (v >= kWindow ? 1900 : 2000);
  if (digits == 3 && v >= kCentury && v <= kLongFormLast) return v + 1900;
  return v;
}

// A number kept in a part of the time, at the part's ends when past them.
int32_t osl_loc_part(long v) { return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

// The reading of a text in a form, a word at a time. A number out of its
// part's range is kept and ends the reading (`stop`), so that the caller
// names it; a word the form does not read ends it with `left`.
struct osl_loc_reading {
  const loc_ty_region* region;
  const char* am;
  const char* pm;
  loc_ty_tm* time;
  const char* text;
  char delims[8] = {};
  char work[kTextMax] = {};
  size_t at = 0;  // where the next gap begins, in `text` and `work` alike
  bool started = false;
  char* token = nullptr;
  osl_half half = osl_half::none;
  bool hour_read = false;
  bool ended = false;  // a half ended the time ("12:00:00am", "10:00 PM")
  bool stop = false;
  bool left = false;

  // A separator of the region: a delimiter that is no blank.
  bool is_mark(char c) const { return c != ' ' && c != '\t' && c != '\n'; }
  bool is_delim(char c) const { return c != '\0' && std::strchr(delims, c) != nullptr; }

  // To the next word. A gap between two words holds blanks and at most one
  // separator; a separator before the first word or after the last, or a
  // second one in a gap, is text the form does not read.
  void next() {
    long marks = 0;
    for (; is_delim(text[at]); ++at) marks += is_mark(text[at]) ? 1 : 0;
    token = nullptr;
    const bool between = started && text[at] != '\0';
    if (marks > (between ? 1 : 0)) {
      left = true;
      return;
    }
    if (text[at] == '\0') return;
    started = true;
    token = work + at;
    while (text[at] != '\0' && !is_delim(text[at])) ++at;
    work[at] = '\0';
  }

  // The month at the word: a number, a name or an abbreviation.
  void month(bool adjacent, bool is_number, long v, const char** rest) {
    if (is_number) {
      time->month = osl_loc_part(v - 1);
      stop = v < 1 || v > 12;
      return;
    }
    v = osl_loc_month_atol(region, token);
    if (v < 0 && adjacent) v = osl_loc_month_prefix(region, token, rest);
    if (v < 0) left = true;
    else time->month = osl_loc_part(v);
  }

  // The half of the day at the word: the whole word, or (side by side with
  // the next field) its beginning.
  void day_half(bool adjacent, const char** rest) {
    osl_half h = osl_loc_half_of(token, am, pm);
    if (h == osl_half::none && adjacent) h = osl_loc_half_prefix(token, am, pm, rest);
    if (h == osl_half::none) left = true;
    else half = h;
  }

  // A day's half where the time's minutes or seconds would stand, after
  // the hour ("10:00 PM", "10 pm"): it ends the time, as one glued to its
  // last number does.
  bool half_ends_time(char c) {
    const osl_half h = half == osl_half::none && hour_read && (c == 'M' || c == 'S') ? osl_loc_half_of(token, am, pm)
                                                                                    : osl_half::none;
    if (h == osl_half::none) return false;
    half = h;
    ended = true;
    next();
    return true;
  }

  // A number of the date or the time: kept in `part`, out of [low, high] it
  // stops the reading.
  void number(bool is_number, long v, long low, long high, int32_t* part) {
    if (!is_number) {
      left = true;
      return;
    }
    *part = osl_loc_part(v);
    stop = v < low || v > high;
  }

  // To the next word, or to the rest of this one for a field side by side
  // with the next. Letters after a number of the time are a day's half
  // glued to it, else text the form does not read.
  void advance(char c, bool adjacent, const char* rest) {
    if (rest != nullptr && *rest != '\0') {
      if (adjacent) {
        token += rest - token;
        return;
      }
      const osl_half h =
          half == osl_half::none && std::strchr("HIMS", c) != nullptr ? osl_loc_half_of(rest, am, pm) : osl_half::none;
      if (h == osl_half::none) {
        left = true;
        return;
      }
      half = h;
      ended = true;
    }
    next();
  }

  // The conversion `c` at `f` (its letter) on the word.
  void convert(const char* f, char c) {
    long v = 0;
    const bool adjacent = osl_loc_adjacent(f);
    const char* rest = nullptr;
    const bool is_number = c != 'p' && osl_loc_number(token, adjacent, f, &v, &rest);
    if (!is_number && half_ends_time(c)) return;
    switch (c) {
      case 'm':
      case 'B':
      case 'b': month(adjacent, is_number, v, &rest); break;
      case 'd': number(is_number, v, 1, 31, &time->day); break;
      case 'y':
      case 'Y':
        // A year that is no number ("-5") stays not given: the caller
        // refuses the date for it.
        stop = !is_number;
        if (is_number) number(true, osl_loc_full_year(v, rest - token), LONG_MIN, LONG_MAX, &time->year);
        break;
      case 'H':
      case 'I':
        number(is_number, v, 0, 23, &time->hour);
        hour_read = is_number;
        break;
      case 'p': day_half(adjacent, &rest); break;
      default: number(is_number, v, 0, 59, c == 'M' ? &time->minute : &time->second);
    }
    if (!stop && !left) advance(c, adjacent, rest);
  }

  // The words after the form's last field: a day's half, once, where the
  // form has none; anything else is text the form does not read.
  void trailing(const char* format) {
    if (stop || left || token == nullptr) return;
    const osl_half h = half == osl_half::none && hour_read && std::strstr(format, "%p") == nullptr
                           ? osl_loc_half_of(token, am, pm)
                           : osl_half::none;
    if (h == osl_half::none) {
      left = true;
      return;
    }
    half = h;
    next();
    left = left || token != nullptr;
  }
};

}  // namespace

bool osl_loc_strptime_word(const char* text, const char* format, const loc_ty_region* region,
                           const char* conversions, char* out, size_t size) {
  if (text == nullptr || format == nullptr || size == 0) return false;
  if (std::strlen(text) >= kTextMax || std::strlen(format) >= kFormatMax) return false;
  char delims[8];
  osl_loc_word_delims(region, format, delims);
  char work[kTextMax];
  std::strcpy(work, text);
  char* save = nullptr;
  char* token = strtok_r(work, delims, &save);
  for (const char* f = format; *f != '\0' && token != nullptr; ++f) {
    if (*f != '%') continue;
    const char c = *++f;
    if (c == '\0') break;
    if (!osl_loc_takes_word(c)) continue;
    if (std::strchr(conversions, c) != nullptr) {
      osl_loc_copy(out, size, token);
      return true;
    }
    token = strtok_r(nullptr, delims, &save);
  }
  return false;
}

long osl_loc_month_atol(const loc_ty_region* region, const char* text) {
  if (text == nullptr) return -1;
  for (int i = 0; i < 12; ++i) {
    if (strcasecmp(text, region->month_names[i]) == 0 || strcasecmp(text, region->month_abbr[i]) == 0)
      return i;
    char upper[16];
    osl_loc_copy(upper, sizeof upper, text);
    for (char* p = upper; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (std::strcmp(upper, kMonthAbbr[i]) == 0) return i;
  }
  return -1;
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
  char am[kAmPmSize], pm[kAmPmSize];
  osl_loc_get_ampm(am, pm);
  time->second = 0;
  time->minute = 0;
  time->hour = 0;
  time->day = 32;
  time->month = 15;
  time->year = -1;
  if (text == nullptr || format == nullptr) return 0;
  if (std::strlen(text) >= kTextMax || std::strlen(format) >= kFormatMax) return 0;

  // Enough words for the text's kind? The date's parts are counted at the
  // region's own date separator ('/' when the region has none).
  const char date_sep = region->date_sep[0] != '\0' ? region->date_sep[0] : '/';
  const char word_delims[] = {' ', '\t', '\n', date_sep, '\0'};
  char work[kTextMax];
  std::strcpy(work, text);
  long words = 0;
  char* save = nullptr;
  for (char* w = strtok_r(work, word_delims, &save); w != nullptr; w = strtok_r(nullptr, word_delims, &save))
    if ((am[0] == '\0' || strcasecmp(w, am) != 0) && (pm[0] == '\0' || strcasecmp(w, pm) != 0)) ++words;
  // The region's date form that writes its parts side by side ("%Y%m%d")
  // makes fewer words: a text in it needs only the words it writes.
  const size_t date_len = std::strlen(region->short_date);
  const bool region_form = date_len > 0 && std::strncmp(format, region->short_date, date_len) == 0;
  const long date_words = region_form ? std::min(3L, osl_loc_count_words(region->short_date, word_delims)) : 3;
  // A form of a time alone needs a word of its own.
  const long needed = !osl_loc_form_has(format, kDateLetters)           ? 1
                      : std::strchr(text, ':') != nullptr ? date_words + 1
                                                          : date_words;
  if (words < needed) return 0;

  osl_loc_reading r{region, am, pm, time, text};
  osl_loc_word_delims(region, format, r.delims);
  std::strcpy(r.work, text);
  r.next();
  for (const char* f = format; *f != '\0' && r.token != nullptr && !r.stop && !r.left; ++f) {
    if (*f != '%') continue;
    ++f;
    // Flags and widths between '%' and the letter ("%-d" writes 6 for 06).
    while (*f != '\0' && std::strchr("-_0^#", *f) != nullptr) ++f;
    const char c = *f;
    if (c == '\0') break;
    if (!osl_loc_takes_word(c)) continue;
    // Nothing of the time follows a day's half that ended it.
    r.left = r.ended;
    if (!r.left) r.convert(f, c);
  }
  r.trailing(format);
  constexpr int32_t kNoon = 12;
  if (r.half == osl_half::afternoon && time->hour >= 0 && time->hour < kNoon) time->hour += kNoon;
  if (r.half == osl_half::morning && time->hour == kNoon) time->hour = 0;
  return r.left ? OSL_LOC_TEXT_LEFT : 0;
}
