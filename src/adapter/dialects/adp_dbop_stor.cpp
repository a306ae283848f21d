// The storage table's clauses, checked before they are written.
#include "adapter/dialects/adp_dbop_stor.h"

#include <cctype>

#include "adapter/adp_msg.h"
#include "adapter/adp_qry_rec.h"
#include "core/cmn/cmn_alrt.h"
#include "schema/typ_stor.h"

namespace {

bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '#';
}

// The clause with each unquoted name that holds "#" (a letter, then
// letters, digits, "_", "$" and "#") written as a quoted name in capitals.
// Literals and quoted names are copied as they stand; a run of name
// characters that begins with anything but a letter is copied too, and
// the safety check then refuses its "#".
std::string quoted_hash_names(const char* text) {
  std::string out;
  char quote = 0;
  for (const char* p = text; *p != '\0';) {
    if (quote != 0 || *p == '\'' || *p == '"') {
      if (quote == 0) quote = *p;
      else if (*p == quote) quote = 0;
      out += *p++;
      continue;
    }
    if (!name_char(*p)) {
      out += *p++;
      continue;
    }
    const char* end = p;
    bool hash = false;
    for (; name_char(*end); ++end) hash = hash || *end == '#';
    if (hash && std::isalpha(static_cast<unsigned char>(*p)) != 0) {
      out += '"';
      for (; p != end; ++p) out += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
      out += '"';
    }
    out.append(p, end);
    p = end;
  }
  return out;
}

}  // namespace

long adp_dbop_storage_clause(const char* object, std::string* clause) {
  clause->clear();
  const char* text = nullptr;
  if (typ_lookup_physical_storage_params(object, &text) != 0 || text == nullptr) return 0;
  std::string written = quoted_hash_names(text);
  if (!adp_qry_sql_text_is_safe(written.c_str())) {
    const long rc = cmn_alrt_push(nullptr, nullptr, ADP_QRY_REFUSED, 1, text);
    return rc != 0 ? rc : ADP_QRY_REFUSED;
  }
  *clause = std::move(written);
  return 0;
}
