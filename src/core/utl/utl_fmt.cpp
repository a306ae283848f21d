// Formatting a va_list into a text of any length, and SQL text literals.
#include "core/utl/utl_fmt.h"

#include <cstdio>

#include "core/cmn/cmn_alrt.h"

bool utl_fmt_vwrite(std::string* out, const char* format, va_list args) {
  out->clear();
  va_list measure;
  // Each vsnprintf pass uses up the list it is given, so measuring and writing get a copy each.
  va_copy(measure, args);
  const int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // A negative count is a failure; zero is a valid empty text.
  if (n <= 0) return n == 0;
  out->resize(size_t(n));
  va_list write;
  va_copy(write, args);
  // The extra byte is the string's own terminator: for "42", n is 2 and the limit 3.
  const int written = std::vsnprintf(out->data(), out->size() + 1, format, write);
  va_end(write);
  if (written == n) return true;
  out->clear();
  return false;
}

long utl_fmt_vstring(std::string* out, const char* format, va_list args, const char* what) {
  if (utl_fmt_vwrite(out, format, args)) return 0;
  const std::string text = std::string("A ") + what + " cannot be written with the format '" + format + "'.";
  const long rc = cmn_alrt_push_msg(nullptr, CMN_ALRT_UNEXPECTED, text.c_str());
  // A failure to push the alert takes precedence over the formatting status.
  return rc != 0 ? rc : CMN_ALRT_UNEXPECTED;
}

void utl_fmt_sql_body(std::string& out, const char* text) {
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    out += *p;
    // The quote just copied is added again: it's becomes it''s.
    if (*p == '\'') out += '\'';
  }
}

void utl_fmt_sql_literal(std::string& out, const char* text, bool national) {
  out += national ? "N'" : "'";
  utl_fmt_sql_body(out, text);
  out += '\'';
}
