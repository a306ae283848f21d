// The table of the statement the server refused (see adp_refused.h).
#include "adapter/adp_refused.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "adapter/adp_sch_cache.h"

namespace {

std::string adp_refused_table;

const char* adp_refused_blanks(const char* p) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The text after the keyword `word` (and the blanks before it), or null
// when the text does not start with that word.
const char* adp_refused_word(const char* p, const char* word) {
  p = adp_refused_blanks(p);
  const size_t n = std::strlen(word);
  if (strncasecmp(p, word, n) != 0 || std::isalnum(static_cast<unsigned char>(p[n])) || p[n] == '_') return nullptr;
  return p + n;
}

bool adp_refused_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' || c == '.';
}

// The table a statement writes: its name after the keywords, without
// quotes and without an owner before a '.'.
std::string adp_refused_target(const char* statement) {
  const char* p = nullptr;
  if (const char* d = adp_refused_word(statement, "delete")) {
    const char* from = adp_refused_word(d, "from");
    p = from != nullptr ? from : d;
  } else if (const char* u = adp_refused_word(statement, "update")) {
    p = u;
  } else if (const char* i = adp_refused_word(statement, "insert")) {
    p = adp_refused_word(i, "into");
  }
  if (p == nullptr) return std::string();
  p = adp_refused_blanks(p);
  std::string name;
  for (; *p != '\0'; ++p) {
    if (*p == '"' || *p == '`' || *p == '[' || *p == ']') continue;
    if (!adp_refused_name_char(*p)) break;
    name += *p;
  }
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

}  // namespace

void adp_refused_note(const char* statement) {
  std::string table = adp_refused_target(statement != nullptr ? statement : "");
  if (!table.empty()) adp_refused_table = table;
}

void adp_refused_table_note(const char* table) {
  if (table != nullptr && *table != '\0') adp_refused_table = table;
}

void adp_refused_forget() { adp_refused_table.clear(); }

long adp_refused_type_is(const char* type_name) {
  if (adp_refused_table.empty() || type_name == nullptr) return 0;
  const char* table = nullptr;
  if (adp_sch_tbl_name_make(type_name, &table) != 0 || table == nullptr) return 0;
  return strcasecmp(table, adp_refused_table.c_str()) == 0 ? 1 : 0;
}
