// The ready list of an "is in" / "is not in" condition: a parenthesised
// list of literals, read before it is written into the statement.
#include "adapter/adp_pwr.h"
#include "adapter/adp_sqlf.h"

namespace {

void skip_blanks(const char*& p) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
}

}  // namespace

bool adp_pwr_is_literal_list(const char* text) {
  if (text == nullptr) return false;
  const char* p = text;
  skip_blanks(p);
  if (*p++ != '(') return false;
  for (;;) {
    skip_blanks(p);
    if (!adp_sqlf_skip_literal(p)) return false;
    skip_blanks(p);
    if (*p == ')') break;
    if (*p++ != ',') return false;
  }
  ++p;
  skip_blanks(p);
  return *p == '\0';
}
