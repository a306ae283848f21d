// Formatting a va_list into a text of any length, and SQL text literals.
#include "core/utl/utl_fmt.h"

#include <cstdio>

std::string utl_fmt_vstring(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n <= 0) return std::string();
  std::string text(static_cast<size_t>(n), '\0');
  va_list write;
  va_copy(write, args);
  std::vsnprintf(text.data(), text.size() + 1, format, write);
  va_end(write);
  return text;
}

void utl_fmt_sql_body(std::string& out, const char* text) {
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    out += *p;
    if (*p == '\'') out += '\'';
  }
}

void utl_fmt_sql_literal(std::string& out, const char* text, bool national) {
  out += national ? "N'" : "'";
  utl_fmt_sql_body(out, text);
  out += '\'';
}
