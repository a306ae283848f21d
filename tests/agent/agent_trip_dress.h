// The round trip's dressings of a value as sent: a date's day half in other
// letters (small, mixed case, glued to the seconds or after a blank), which
// reads as the plain text does; and the texts no reader takes whole (a half
// with dots, a lone letter, text after a date, a time or a number, the
// form's separators after a date), which a Create refuses naming the
// attribute, writing nothing. Drawn from a
// generator of their own, so that the other draws of a seed stay as they
// are.
#pragma once

#include <string>

#include "agent_trip_cases.h"

namespace agent_test {

// Dresses some of the case's date and whole-number fields.
void trip_draw_dressings(trip_case& c, unsigned long seed);

// The text sent for a drawn value, `plain` being the value in the run's
// forms: dressed as drawn.
std::string trip_dressed(const trip_forms& forms, const trip_draw& d, const std::string& plain);

}  // namespace agent_test
