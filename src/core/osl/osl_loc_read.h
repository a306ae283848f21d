// Reading a date or time text in a form: one splitter (osl_loc_split.h)
// feeds one reader, whose parts say which fields the text gave and where.
//
// The rule for what stands between two fields, the same for every form
// and every reader:
// - before the first field and after the last: blanks only (and after the
//   last a day's half, where the form holds none and an hour was read);
// - between two fields of the date: any blanks and at most one of the
//   date's separators; between two fields of the time, of the time's;
// - between the date and the time: blanks only, and at most one of the
//   date's separators where the form writes one after its date
//   ("%Y. %m. %d. %H:%M:%S"), which may then end a text of the date alone;
// - before a day's half: blanks only, or nothing (glued to the number);
// - fields the form writes side by side ("%H%M%S", "%Y%m%d") stand side by
//   side, each read by its width.
// A year is widened by osl_loc_full_year on the digits the text writes.
// A day's half names hours 1 to 12; with any other hour it is refused.
//
// Threads: reads the region it is given; safe from several threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/osl/osl_loc_region.h"
#include "orb_api.h"

// The parts of a date and a time, in the broken-down time's order.
enum class osl_loc_part : int { second, minute, hour, day, month, year };
constexpr int OSL_LOC_PART_COUNT = 6;

// One part as the text gives it: whether it does; the number read (the
// month counted from 0, the year widened, the hour after its day's half;
// a number past the part's 32 bits at its end); the word or run of digits
// that wrote it, as an offset and a length in the text. No range is
// checked: the caller names a part out of its range.
struct osl_loc_field {
  bool given = false;
  int32_t value = 0;
  size_t at = 0;
  size_t length = 0;
};

// How a reading ended.
enum class osl_loc_end {
  whole,         // every character read: fields, gaps, a day's half
  text_left,     // text the form does not read (the reading stopped there)
  nothing_read,  // no field: blanks alone, or an empty text
  fraction,      // a number of the time with a fraction ("12.5"): read up to it
  half_hour,     // a day's half after an hour it does not name (0, 13 to 23)
};

struct osl_loc_parts {
  osl_loc_field field[OSL_LOC_PART_COUNT];
  osl_loc_end end = osl_loc_end::nothing_read;

  const osl_loc_field& operator[](osl_loc_part p) const { return field[static_cast<int>(p)]; }
  osl_loc_field& operator[](osl_loc_part p) { return field[static_cast<int>(p)]; }
  bool has(osl_loc_part p) const { return (*this)[p].given; }
  // Day, month and year all given.
  bool has_date() const { return has(osl_loc_part::day) && has(osl_loc_part::month) && has(osl_loc_part::year); }
};

// Reads `text` in `format` (conversions d, m, b, B, y, Y, H, I, M, S, p; any
// other character of the form stands between fields) with the region's
// separators, month names and day halves. The text may stop after any
// field: the parts after it are not given.
ORB_API osl_loc_end osl_loc_read(const char* text, const char* format, const loc_ty_region* region,
                                 osl_loc_parts* parts);
