// Shared by the files of the OS locale part (not for other modules).
//
// Threads: plain helpers on their arguments; safe from several threads.
#pragma once

#include <cstddef>

#include "core/osl/osl_loc_region.h"

// Copies text into a field of size bytes, cut to fit, NUL-ended.
void osl_loc_copy(char* field, size_t size, const char* text);
// True when the date-format flags are set and have the bit.
bool osl_loc_date_flags_have(long bit);
// Puts the date form (then the time form) that does not read back what it
// writes, every time of the day and the calendar's ends, back to the
// default, with a message naming the form asked for (null: not asked).
void osl_loc_check_read_back(loc_ty_region* region, const char* date_format, const char* time_format);
