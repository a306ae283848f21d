// Numbers in the C locale, whatever locale the process runs in.
//
// The rule for number texts: after login the process runs in the host's
// locale (the CRM region sets LC_NUMERIC and its siblings from the
// environment), so every conversion that does not name its locale follows
// the host: under de_DE "2.5" reads as 2 and 1.5 prints as "1,500000".
//
// A number text that comes from the broker, the database, a file or the
// operator is read and written in the C locale: '.' as the decimal point and
// no grouping. Use std::from_chars / std::to_chars, the calls below, or a
// library's own plain reader (conn_number.h for the broker's texts). The
// region's conversions (loc_*, the cmn_typ text readers) serve only where a
// text is handed to or taken from the CRM region in its own form.
//
// atof, strtod, strtof and the printf family with %f/%g/%e follow the
// process locale: each call left in the code is listed, with its reason, by
// the guard test tests/core/cmn_cnum_sites_test.cpp.
#pragma once

#include <locale.h>

#include <cstdarg>
#include <cstddef>
#include <string>

#include "core/cmn/cmn_cnum_float.h"

// The C locale, made once.
locale_t cmn_cnum_locale();

// strtod / strtof in the C locale (same end pointer and errno rules).
double cmn_cnum_strtod(const char* text, char** end);
float cmn_cnum_strtof(const char* text, char** end);

// The float a whole text stands for, in the C locale: the one rule of
// cmn_cnum_float.h (a decimal number, blanks around it only, finite and
// rounding to a finite float, so "3.4028235e38" is the largest float); false,
// *out untouched, for any other text.
bool cmn_cnum_read_float(const char* text, float* out);
// The finite double a whole text stands for by the same rule; false, *out
// untouched, for any other text.
bool cmn_cnum_read_double(const char* text, double* out);

// snprintf in the C locale: same result and truncation rules.
int cmn_cnum_snprintf(char* buf, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The whole text printf writes in the C locale, never cut, into *out; 0.
// When the C library cannot write it (an encoding error, a text longer than
// an int counts), *out is left empty, and CMN_ALRT_UNEXPECTED is pushed with
// a text naming the format and returned: the status must be looked at, an
// empty text is no number.
[[nodiscard]] long cmn_cnum_format(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[nodiscard]] long cmn_cnum_vformat(std::string* out, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

// atol / atoi without their undefined overflow: the whole number at the start
// of a text as strtol reads it (blanks, a sign, digits; the rest ignored; 0
// when there is none or the text is null), held at the target's bounds.
long cmn_cnum_atol(const char* text);
int cmn_cnum_atoi(const char* text);
