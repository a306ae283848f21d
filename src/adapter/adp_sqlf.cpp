// The adapter's SQL formatter: literals with their quotes doubled, names
// checked and quoted as the dialect quotes them, numbers.
#include "adapter/adp_sqlf.h"

#include <cctype>
#include <cstring>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sql.h"
#include "core/cmn/cmn_alrt.h"
#include "core/utl/utl_fmt.h"

namespace {

constexpr std::size_t kMaxName = 128;

long push_text(long code, const char* text) {
  long rc = cmn_alrt_push(nullptr, nullptr, code, 1, text != nullptr ? text : "");
  return rc != 0 ? rc : code;
}

bool plain_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::strchr("_$#.", c) != nullptr;
}

// Characters a quoted name may not hold whatever the dialect: control
// characters, quotes and brackets of either dialect, and the separator.
bool refused_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f || std::strchr("'\"[]`;", c) != nullptr;
}

bool national() {
  if (adp_db_is_db_mssql() == 0) return false;
  KAdpConnId* con = adp_db_get_conn();
  return con != nullptr && (con->GetHeader()->flags & ADP_HEAD_UNICODE) != 0;
}

void body(std::string& out, const char* text) { utl_fmt_sql_body(out, text); }

void literal(std::string& out, const char* text, bool nat) { utl_fmt_sql_literal(out, text, nat); }

void name(std::string& out, const char* text) {
  if (adp_sqlf_is_plain_name(text)) {
    out += text;
    return;
  }
  const bool mssql = adp_db_is_db_mssql() != 0;
  out += mssql ? '[' : '"';
  out += text;
  out += mssql ? ']' : '"';
}

// One conversion c with its argument into out; false when they do not fit.
long convert(std::string& out, char c, const adp_sqlf_arg& a) {
  if (c == 'd') {
    if (a.is_text()) return -1;
    out += std::to_string(a.number());
    return 0;
  }
  if (!a.is_text()) return -1;
  switch (c) {
    case 's':
      if (a.text() == nullptr) return -1;
      out += a.text();
      return 0;
    case 'q': body(out, a.text()); return 0;
    case 'Q': literal(out, a.text(), false); return 0;
    case 'N': literal(out, a.text(), national()); return 0;
    case 'I':
      if (!adp_sqlf_is_name(a.text())) return push_text(ADP_NO_SUCH_DB, a.text());
      name(out, a.text());
      return 0;
    case 'P':
      if (!adp_sqlf_is_plain_name(a.text())) return push_text(ADP_NO_SUCH_DB, a.text());
      out += a.text();
      return 0;
    case 'L':
      if (!adp_sqlf_is_literal(a.text())) return push_text(ADP_QRY_REFUSED, a.text());
      out += a.text();
      return 0;
    default: return -1;
  }
}

}  // namespace

bool adp_sqlf_is_plain_name(const char* text) {
  if (text == nullptr || *text == '\0' || std::strlen(text) > kMaxName) return false;
  for (const char* p = text; *p != '\0'; ++p)
    if (!plain_char(*p)) return false;
  return true;
}

bool adp_sqlf_append_plain_name(std::string* out, const char* name) {
  if (!adp_sqlf_is_plain_name(name)) return false;
  *out += name;
  return true;
}

bool adp_sqlf_is_name(const char* text) {
  if (text == nullptr || *text == '\0' || std::strlen(text) > kMaxName) return false;
  for (const char* p = text; *p != '\0'; ++p)
    if (refused_char(*p)) return false;
  return true;
}

long adp_sqlf_list(std::string* out, const char* format, const adp_sqlf_arg* args, std::size_t n) {
  std::string text;
  std::size_t used = 0;
  const char* f = format != nullptr ? format : "";
  for (const char* p = f; *p != '\0'; ++p) {
    if (*p != '%') {
      text += *p;
      continue;
    }
    ++p;
    if (*p == '%') {
      text += '%';
      continue;
    }
    if (*p == 'l' && p[1] == 'd') ++p;
    if (used >= n) return push_text(ADP_QRY_REFUSED, f);
    long st = convert(text, *p, args[used++]);
    if (st > 0) return st;
    if (st < 0) return push_text(ADP_QRY_REFUSED, f);
  }
  if (used != n) return push_text(ADP_QRY_REFUSED, f);
  *out = std::move(text);
  return 0;
}

namespace {

// adp_sqlf_of_printf's conversion; kinds: the letter each "%s" outside the
// phrase's literals becomes, in order ("s" past its end; repeat: the last
// letter for every further one).
std::string of_printf(const char* text, const char* kinds, bool repeat) {
  std::string out;
  bool in_literal = false;
  const char* kind = kinds;
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    if (*p == '\'') in_literal = !in_literal;
    if (p[0] == '%' && p[1] == '%') {
      out += "%%";
      ++p;
    } else if (p[0] == '%' && p[1] == 's') {
      out += '%';
      if (in_literal) {
        out += 'q';
      } else {
        out += *kind != '\0' ? *kind : 's';
        if (*kind != '\0' && (!repeat || kind[1] != '\0')) ++kind;
      }
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

std::string adp_sqlf_of_printf(const char* text) { return of_printf(text, "", false); }

std::string adp_sqlf_of_name_phrase(const char* text) { return of_printf(text, "I", true); }

std::string adp_sqlf_of_phrase(const char* text, const char* kinds) {
  return of_printf(text, kinds != nullptr ? kinds : "", false);
}

long adp_sqlf_exec_text(KAdpConnId* con, int form, char* found, const std::string& text) {
  switch (form) {
    case ADP_SQLF_EXEC_AND_FETCH: return adp_sql_exec_and_fetch_now(con, found, "%s", text.c_str());
    case ADP_SQLF_PARSE: return adp_sql_parse_now(con, "%s", text.c_str());
    case ADP_SQLF_PARSE_DDL: return adp_sql_parse_ddl_now(con, "%s", text.c_str());
    default: return adp_sql_exec_query(con, "%s", text.c_str());
  }
}

long adp_sqlf_append_text(KAdpConnId* con, void* stmt, const std::string& text) {
  return adp_sql_append(con, stmt, text.c_str());
}

long adp_sqlf_parse_ddl_opt_text(KAdpConnId* con, long option, long flag, const std::string& text) {
  return adp_sql_parse_ddl_opt_now(con, option, flag, "%s", text.c_str());
}
