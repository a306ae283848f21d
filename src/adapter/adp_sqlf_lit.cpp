// The literals the SQL formatter's %L takes as they stand, and the ready
// lists of "is in" read with the same rules: numbers, texts in single
// quotes with their inner quotes doubled (N'...' too), NULL.
#include <strings.h>

#include <cctype>

#include "adapter/adp_sqlf.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool digits(const char*& p) {
  const char* start = p;
  while (digit(*p)) ++p;
  return p > start;
}

// [+-] digits [. digits] or [+-] . digits, then [eE [+-] digits].
bool number(const char*& p) {
  if (*p == '+' || *p == '-') ++p;
  const bool whole = digits(p);
  if (*p == '.') {
    ++p;
    if (!digits(p) && !whole) return false;
  } else if (!whole) {
    return false;
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!digits(p)) return false;
  }
  return true;
}

// '...' with each inner quote doubled, optionally after the national N.
bool quoted(const char*& p) {
  if (*p == 'N' || *p == 'n') ++p;
  if (*p++ != '\'') return false;
  for (;;) {
    if (*p == '\0') return false;
    if (*p++ != '\'') continue;
    if (*p != '\'') return true;
    ++p;
  }
}

bool null_word(const char*& p) {
  if (strncasecmp(p, "null", 4) != 0) return false;
  p += 4;
  return !std::isalnum(static_cast<unsigned char>(*p)) && *p != '_';
}

void skip_blanks(const char*& p) {
  while (blank(*p)) ++p;
}

}  // namespace

bool adp_sqlf_skip_literal(const char*& p) {
  if (*p == '\'' || ((*p == 'N' || *p == 'n') && p[1] == '\'')) return quoted(p);
  if (*p == 'N' || *p == 'n') return null_word(p);
  return number(p);
}

bool adp_sqlf_is_literal(const char* text) {
  if (text == nullptr) return false;
  const char* p = text;
  skip_blanks(p);
  if (!adp_sqlf_skip_literal(p)) return false;
  skip_blanks(p);
  return *p == '\0';
}
