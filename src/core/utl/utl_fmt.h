// Formatting a printf-style format with a va_list into a text of any length.
//
// Threads: keeps no state; safe from any thread.
#pragma once

#include <cstdarg>
#include <string>

// The text format gives with args (empty when formatting fails). The call
// works on a copy of args: the caller still ends its own list.
std::string utl_fmt_vstring(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Appends text as the body of a quoted SQL text literal: every single
// quote doubled (null appends nothing). The one place SQL text is quoted.
void utl_fmt_sql_body(std::string& out, const char* text);
// Appends text as a whole SQL text literal: '...', or N'...' when national.
void utl_fmt_sql_literal(std::string& out, const char* text, bool national = false);
