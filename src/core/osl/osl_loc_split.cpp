// The splitter of date and time texts.
#include "core/osl/osl_loc_split.h"

#include <strings.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <initializer_list>

namespace {

// Takes a date or time text apart field by field. osl_loc_split holds the place: gap moves it over
// blanks and separators, and word_length measures the word found there. The free functions then
// try such a word as a number, a month or a half of the day and report how many characters they
// used, leaving the step past them to the caller.
const char* const kEnglishMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool osl_split_is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The length of `name` when the word is it (`prefix`: begins with it), in
// any letters' case; 0 when not, and for an empty name.
size_t osl_split_match(const char* word, size_t length, const char* name, bool prefix) {
  const size_t n = std::strlen(name);
  if (n == 0 || n > length || (!prefix && n != length)) return 0;
  return strncasecmp(word, name, n) == 0 ? n : 0;
}

}  // namespace

long osl_loc_split::gap(char sep) {
  long seps = 0;
  for (;; ++at) {
    const char c = text[at];
    // The test for the end keeps a sep of '\0' from matching the terminator, which would send the
    // loop past the text.
    if (c != '\0' && c == sep && !is_blank(c)) ++seps;
    else if (!is_blank(c)) return seps;
  }
}

size_t osl_loc_split::word_length(char sep) const {
  size_t n = 0;
  while (text[at + n] != '\0' && !is_blank(text[at + n]) && (sep == '\0' || text[at + n] != sep)) ++n;
  return n;
}

char osl_loc_date_sep(const loc_ty_region* region) { return region->date_sep[0]; }

char osl_loc_time_sep(const loc_ty_region* region) { return region->time_sep[0]; }

bool osl_loc_number(const char* word, size_t length, bool side_by_side, long next_digits, long* value,
                    size_t* digits) {
  size_t run = 0;
  while (run < length && osl_split_is_digit(word[run])) ++run;
  if (run == 0) return false;
  if (side_by_side) {
    // With next_digits 4, a run of 8 digits gives this field the first 4; a run of 4 leaves it
    // none and fails.
    if (static_cast<long>(run) <= next_digits) return false;
    run -= static_cast<size_t>(next_digits);
  }
  // The run holds digits only, so the one error possible here is a number too large for a long.
  if (std::from_chars(word, word + run, *value).ec != std::errc()) *value = LONG_MAX;
  *digits = run;
  return true;
}

long osl_loc_month_word(const loc_ty_region* region, const char* word, size_t length, bool prefix, size_t* taken) {
  long month = -1;
  *taken = 0;
  for (int i = 0; i < 12; ++i) {
    for (const char* name : {region->month_names[i], region->month_abbr[i], kEnglishMonths[i]}) {
      const size_t n = osl_split_match(word, length, name, prefix);
      // Only a longer match replaces the one held, so a full name beats its own abbreviation and,
      // at equal length, the earlier month stays.
      if (n > *taken) {
        *taken = n;
        month = i;
      }
    }
  }
  return month;
}

osl_half osl_loc_half_word(const char* word, size_t length, const char* am, const char* pm, bool prefix,
                           size_t* taken) {
  // The first mark that matches wins, so the locale's marks are tried before the English ones.
  const struct {
    const char* mark;
    osl_half half;
  } marks[] = {{pm, osl_half::afternoon}, {am, osl_half::morning}, {"PM", osl_half::afternoon},
               {"AM", osl_half::morning}};
  for (const auto& m : marks) {
    *taken = osl_split_match(word, length, m.mark, prefix);
    if (*taken > 0) return m.half;
  }
  return osl_half::none;
}
