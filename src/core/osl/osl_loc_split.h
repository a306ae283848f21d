// The splitter of date and time texts (for the reader, osl_loc_read.h):
// gaps of blanks and separators, the word of a field, numbers, month names
// and day halves at the reader's place in the text.
//
// Threads: plain helpers on their arguments; safe from several threads.
#pragma once

#include <cstddef>

#include "core/osl/osl_loc_region.h"

// The halves of the day.
enum class osl_half { none, morning, afternoon };

// A place in a text and the words from it. A word ends at a blank, at the
// end of the text, or at the separator of the part its field belongs to
// (`sep`, '\0' for none): a date's word runs on over the time's separator
// and a time's over the date's, which the reader then finds in the word.
struct osl_loc_split {
  const char* text;
  size_t at = 0;

  static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
  const char* here() const { return text + at; }
  bool at_end() const { return text[at] == '\0'; }
  // Skips blanks and `sep`s; the count of `sep`s skipped (a blank `sep`
  // counts none).
  long gap(char sep);
  // The length of the word here.
  size_t word_length(char sep) const;
};

// The region's own separator of a part: '\0' where it has none.
char osl_loc_date_sep(const loc_ty_region* region);
char osl_loc_time_sep(const loc_ty_region* region);

// The number at the start of `word` (length `length`), its digits only. A
// field written side by side with the next (`next_digits` > 0: the digits
// the fields after it take) takes what they leave over, at least one
// digit; any other takes all the word's leading digits. False when the
// word does not start with a digit, or a side-by-side run is too short.
// Digits past a long's range read as the largest long. `digits`: how many
// it took.
bool osl_loc_number(const char* word, size_t length, bool side_by_side, long next_digits, long* value,
                    size_t* digits);

// The month whose name or abbreviation (the region's or the English one,
// any letters' case) is the whole word, or (`prefix`) begins it, longest
// first; `taken` its length. -1 when none.
long osl_loc_month_word(const loc_ty_region* region, const char* word, size_t length, bool prefix, size_t* taken);

// The day's half the whole word names (the locale's mark or the English
// one, any letters' case), or (`prefix`) that begins it; `taken` its length.
osl_half osl_loc_half_word(const char* word, size_t length, const char* am, const char* pm, bool prefix,
                           size_t* taken);
