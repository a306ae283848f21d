// Formatting a printf-style format with a va_list into a text of any length.
//
// Threads: keeps no state; safe from any thread.
#pragma once

#include <cstdarg>
#include <string>

// The whole text printf writes for format and args in the thread's locale,
// never cut, into *out; true. False, *out left empty, when the C library
// cannot write it (a conversion it refuses, a wide character the locale has
// no bytes for, a text longer than an int counts): an empty text is then no
// text. An empty format, or one that writes nothing, is an empty text and
// true. The call works on copies of args: the caller still ends its list.
[[nodiscard]] bool utl_fmt_vwrite(std::string* out, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

// utl_fmt_vwrite as a status: 0, or CMN_ALRT_UNEXPECTED pushed with "A <what>
// cannot be written with the format '<format>'." and returned.
[[nodiscard]] long utl_fmt_vstring(std::string* out, const char* format, va_list args, const char* what = "text")
    __attribute__((format(printf, 2, 0)));

// Appends text as the body of a quoted SQL text literal: every single
// quote doubled (null appends nothing). The one place SQL text is quoted.
void utl_fmt_sql_body(std::string& out, const char* text);
// Appends text as a whole SQL text literal: '...', or N'...' when national.
void utl_fmt_sql_literal(std::string& out, const char* text, bool national = false);
