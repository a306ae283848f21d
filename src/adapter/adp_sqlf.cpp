// The adapter's SQL formatter: literals with their quotes doubled, names
// checked and quoted as the dialect quotes them, numbers.
#include "adapter/adp_sqlf.h"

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

// What a byte is in a name: bit kPlain a character of a plain name on
// every dialect (an ASCII letter or digit, "_", "$", "."), bit kRefused one
// no name may hold whatever the dialect (control characters, quotes and
// brackets of either dialect, the separator). A byte above 0x7F is never
// plain, whatever the locale: such a name is quoted.
constexpr unsigned char kPlain = 1, kRefused = 2;
// "#" is a name character on SQL Server; on the Oracle dialect, which runs
// on MariaDB, it starts a comment, so a name holding it is quoted there.
constexpr unsigned char kServerNameMark = '#';

struct name_classes {
  unsigned char of[256] = {};
  constexpr name_classes() {
    for (int c = 0; c < 0x20; ++c) of[c] = kRefused;
    of[0x7f] = kRefused;
    for (const char* p = "'\"[]`;"; *p != '\0'; ++p) of[static_cast<unsigned char>(*p)] = kRefused;
    for (int c = '0'; c <= '9'; ++c) of[c] = kPlain;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = of[c + ('a' - 'A')] = kPlain;
    for (const char* p = "_$."; *p != '\0'; ++p) of[static_cast<unsigned char>(*p)] = kPlain;
  }
};
constexpr name_classes kNameClasses;

bool plain_char(unsigned char u, bool mssql) {
  return (kNameClasses.of[u] & kPlain) != 0 || (mssql && u == kServerNameMark);
}

// Whether the text is a name (no refused byte, 1 to kMaxName bytes) and a
// plain one, in one pass.
struct name_check {
  bool name = false;
  bool plain = false;
};

name_check check_name(const char* text) {
  name_check r;
  if (text == nullptr || *text == '\0') return r;
  bool plain = true;
  const bool mssql = adp_db_is_db_mssql() != 0;
  std::size_t n = 0;
  for (const char* p = text; *p != '\0'; ++p, ++n) {
    const auto u = static_cast<unsigned char>(*p);
    if ((kNameClasses.of[u] & kRefused) != 0) {
      // A refused byte is no plain byte either: the rest decides nothing.
      return r;
    }
    if (plain && !plain_char(u, mssql)) plain = false;
  }
  if (n > kMaxName) return r;
  r.name = true;
  r.plain = plain;
  return r;
}

bool national() {
  if (adp_db_is_db_mssql() == 0) return false;
  KAdpConnId* con = adp_db_get_conn();
  return con != nullptr && (con->GetHeader()->flags & ADP_HEAD_UNICODE) != 0;
}

void body(std::string& out, const char* text) { utl_fmt_sql_body(out, text); }

void literal(std::string& out, const char* text, bool nat) { utl_fmt_sql_literal(out, text, nat); }

// A name check_name accepts, as it stands when plain, else quoted.
void name(std::string& out, const char* text, bool plain) {
  if (plain) {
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
    case 'I': {
      const name_check c = check_name(a.text());
      if (!c.name) return push_text(ADP_NO_SUCH_DB, a.text());
      name(out, a.text(), c.plain);
      return 0;
    }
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

bool adp_sqlf_is_plain_name(const char* text) { return check_name(text).plain; }

bool adp_sqlf_is_plain_char(char c) { return plain_char(static_cast<unsigned char>(c), adp_db_is_db_mssql() != 0); }

bool adp_sqlf_append_plain_name(std::string* out, const char* name) {
  if (!adp_sqlf_is_plain_name(name)) return false;
  *out += name;
  return true;
}

bool adp_sqlf_is_name(const char* text) { return check_name(text).name; }

namespace {

// The text of the format with its arguments, written after out's end; on a
// failure out is cut back to what it held.
long format_onto(std::string& out, const char* format, const adp_sqlf_arg* args, std::size_t n) {
  const std::size_t kept = out.size();
  std::size_t used = 0;
  const char* f = format != nullptr ? format : "";
  auto refuse = [&](long st) {
    out.resize(kept);
    return st;
  };
  for (const char* p = f; *p != '\0'; ++p) {
    if (*p != '%') {
      // The text up to the next conversion in one piece.
      const char* end = std::strchr(p, '%');
      if (end == nullptr) end = p + std::strlen(p);
      out.append(p, static_cast<std::size_t>(end - p));
      p = end - 1;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
      continue;
    }
    if (*p == 'l' && p[1] == 'd') ++p;
    if (used >= n) return refuse(push_text(ADP_QRY_REFUSED, f));
    long st = convert(out, *p, args[used++]);
    if (st > 0) return refuse(st);
    if (st < 0) return refuse(push_text(ADP_QRY_REFUSED, f));
  }
  if (used != n) return refuse(push_text(ADP_QRY_REFUSED, f));
  return 0;
}

// The calling thread's formatting buffer: its storage is kept from one
// text to the next.
std::string& scratch() {
  thread_local std::string text;
  text.clear();
  return text;
}

}  // namespace

long adp_sqlf_list(std::string* out, const char* format, const adp_sqlf_arg* args, std::size_t n) {
  std::string& text = scratch();
  if (long st = format_onto(text, format, args, n)) return st;
  out->assign(text);
  return 0;
}

long adp_sqlf_text_list(const char** text, const char* format, const adp_sqlf_arg* args, std::size_t n) {
  std::string& t = scratch();
  if (long st = format_onto(t, format, args, n)) return st;
  *text = t.c_str();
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
