// The round trip's values, drawn from classes by a seeded generator: for
// each kind of column the values at and past its scale or width, its limits,
// the calendar's first and last day (at midnight and at other times),
// subnormals, blanks, case and non-ASCII text, and other forms of one
// number; over a decimal column, whole and other numbers through a
// whole-number type code; over a number column of no stated digits, values
// the server writes with an exponent; over a char(n) column, trailing
// blanks; over a raw column, texts a read could give as their hexadecimal
// text; over a national column, keys beside another that the server's
// national comparison takes for them (case, accents, trailing blanks);
// a double field over a column of more fraction digits than a double
// holds, keys longer than a double beside its rounding of them.
#pragma once

#include <optional>
#include <random>
#include <string>

#include "agent_trip_model.h"

namespace agent_test {

struct trip_draw {
  std::string klass;                  // the class drawn from
  std::optional<std::string> sent;    // nothing: the attribute is left out
  std::optional<std::string> beside;  // a key: a value stored before in another row, that a
                                      // read or the column could mistake for it (as sent)
  bool refusable = false;             // the type code cannot read it back as the column holds it:
                                      // a write may refuse it with a line naming its attribute
  int dress = 0;                      // how the text sent is dressed (agent_trip_dress.h): 0 not
  bool spoiled = false;               // dressed so that no reader takes it: a write refuses it
};

// A date on the calendar's first or last day, for a case under a time zone
// other than the server's: the unknown and the open-ended dates, and times
// of those days that the zone's difference may carry past the calendar's
// ends (those may be refused, naming their attribute).
trip_draw trip_draw_zone_end(std::mt19937_64& rng);

// An empty text for a field that is no key: a blank alone into a char(n)
// column, which keeps it as ''; none into another (it stores NULL there).
std::optional<trip_draw> trip_draw_empty_text(const trip_column& c, std::mt19937_64& rng);

// A value for column `c` through an attribute of type code `code`: as a
// key (within what a key's search takes, never left out) or as a field.
trip_draw trip_draw_value(const trip_column& c, const std::string& code, bool key, std::mt19937_64& rng);

}  // namespace agent_test
