// The round trip's draws at the edges where a value read or sent could take
// another meaning: bytes no text holds in raw columns (with a row beside
// holding the bytes of the replacement character, U+FFFD, in their place),
// date keys within a day of the calendar's ends under a zone (with a row
// beside at the end itself), years of four digits with leading zeros, Float
// keys over numbers a float does not show (with a row beside holding the
// number the float shows), and keys of blanks alone in a char(n) column (or
// stored as ''). Drawn from a generator of their own, so that the other
// draws of a seed stay as they are.
#pragma once

#include <string>

#include "agent_trip_cases.h"
#include "agent_trip_roll.h"

namespace agent_test {

// Draws some of the case's values at those edges, and what another program
// stores in the row near the case's.
void trip_draw_edges(trip_case& c, unsigned long seed);

// Whether `bytes` are UTF-8 text.
bool trip_is_text(const std::string& bytes);

// The bytes of the row near the case's that no text holds, with the column
// each is in (its keys first).
std::vector<std::pair<const trip_column*, std::string>> trip_neighbour_no_text(const trip_case& c);

// Bytes no UTF-8 text holds, one of those the edges draw.
std::string trip_no_text(trip_engine& rng);

// Whether a key over a char(n) column is blanks alone (kept as '').
bool trip_blank_key(const trip_column& c, const std::string& sent);

}  // namespace agent_test
