// The one way the adapter puts texts and numbers into SQL. A format's
// conversions say how each argument enters the statement:
//   %s  SQL the adapter made itself (a keyword, a phrase of the dialect,
//       a join word, a column type, a clause, list or alias made here
//       item by item through this formatter, every name in it through %I
//       or %P, a whole statement made by it); never a caller's, the
//       schema's or the database's text as it came, with the exemptions
//       listed below
//   %Q  a text literal: the text in single quotes, each quote doubled
//   %N  a text literal with the national prefix (N'...') on SQL Server when
//       the database is Unicode-enabled, else as %Q
//   %q  a text's body with each quote doubled, for a literal whose quotes
//       the format writes itself
//   %I  a name (database, login, table, column): refused unless it is one;
//       a plain name is written as it stands, any other as the dialect
//       quotes names ([x] on SQL Server, "x" on Oracle)
//   %P  a name written as part of a longer one (table_%P, %P_2, v_%P):
//       refused unless it is a plain name
//   %L  a literal the text already is: a number, a text in single quotes
//       with its inner quotes doubled (N'...' too) or NULL, written as it
//       stands; anything else is refused
//   %d  a whole number
//   %%  a percent sign
//
// The texts that go in as they stand although they do not come from the
// adapter are SQL by their own definition; each is refused before it is
// written when a statement separator or a comment (";", "--", "/*", "#")
// lies outside its literals (adp_qry_sql_text_is_safe):
//   - the raw condition of a query by operator 15 (adp_qry_cond.cpp);
//   - the sub-query of a power query's condition by operator 25
//     (adp_pwr_text.cpp);
//   - a power query's sort key that holds the expression mark, an
//     expression (adp_pwr_build.cpp);
//   - the caller's own condition text of a simple query
//     (adp_qry_simple.cpp) and of a relation query (adp_qry_rel.cpp);
//   - the query of a view defined by its SQL (dialects/adp_dbop_view.cpp);
//   - the storage table's clause after a CREATE TABLE, VIEW or INDEX
//     (dialects/adp_dbop_stor.cpp).
// Everything else a caller, the schema or the database gives goes in
// through %Q, %N, %q, %I, %P or %L: decimal texts, the dates of TO_DATE,
// column defaults and the items of a table copy included. The adapter's
// source test (AdpSqlfSites.EveryTextConversionLeftIsListed) lists every
// "%s" left in the adapter's texts and fails on one it does not list.
//
// A refused name pushes 0x60000C with the name, a refused literal 0x600030
// with the text; a conversion that does not
// fit its argument, or a count that does not, pushes 0x600030 with the
// format. Nothing is written to out on a failure.
#pragma once

#include <cstddef>
#include <string>

#include "orb_api.h"

class adp_sqlf_arg {
 public:
  adp_sqlf_arg(const char* text) : m_text(text), m_is_text(true) {}  // NOLINT: implicit on purpose
  adp_sqlf_arg(const std::string& text) : m_text(text.c_str()), m_is_text(true) {}  // NOLINT
  adp_sqlf_arg(long n) : m_number(n) {}  // NOLINT
  adp_sqlf_arg(int n) : m_number(n) {}   // NOLINT
  adp_sqlf_arg(unsigned long n) : m_number(static_cast<long>(n)) {}  // NOLINT

  bool is_text() const { return m_is_text; }
  const char* text() const { return m_text; }
  long number() const { return m_number; }

 private:
  const char* m_text = nullptr;
  long m_number = 0;
  bool m_is_text = false;
};

ORB_API long adp_sqlf_list(std::string* out, const char* format, const adp_sqlf_arg* args, std::size_t n);

template <class... A>
long adp_sqlf(std::string* out, const char* format, const A&... a) {
  if constexpr (sizeof...(A) == 0) {
    return adp_sqlf_list(out, format, nullptr, 0);
  } else {
    const adp_sqlf_arg list[] = {adp_sqlf_arg(a)...};
    return adp_sqlf_list(out, format, list, sizeof...(A));
  }
}

// The same text in the calling thread's formatting buffer, *text valid
// until the next formatting call of the thread (nothing is allocated once
// the buffer has grown); *text is left alone on a failure.
ORB_API long adp_sqlf_text_list(const char** text, const char* format, const adp_sqlf_arg* args, std::size_t n);

template <class... A>
long adp_sqlf_text(const char** text, const char* format, const A&... a) {
  if constexpr (sizeof...(A) == 0) {
    return adp_sqlf_text_list(text, format, nullptr, 0);
  } else {
    const adp_sqlf_arg list[] = {adp_sqlf_arg(a)...};
    return adp_sqlf_text_list(text, format, list, sizeof...(A));
  }
}

// A dialect phrase or other printf text as a format of adp_sqlf: each "%s"
// inside a quoted literal of the text ('TABLE_%s') becomes %q, so its
// argument's quotes are doubled; every other conversion is kept as it
// stands.
ORB_API std::string adp_sqlf_of_printf(const char* text);
// The same for a phrase whose every "%s" outside its literals is a name
// ("UPDATE %s SET dev = dev + 1, "): those become %I.
ORB_API std::string adp_sqlf_of_name_phrase(const char* text);

// The same with a conversion letter for each "%s" outside the literals, in
// order ("create %s index %s on TABLE_%s (" with "sIP"); one past the
// letters stays "%s".
ORB_API std::string adp_sqlf_of_phrase(const char* text, const char* kinds);

// What a name is, for every part of the adapter that checks one:
// - a name: 1 to 128 bytes, none of them a control character, a quote or
//   bracket of either dialect ('"[]`) or ";";
// - a plain name, written without quotes: a name of ASCII letters, digits,
//   "_", "$" and ".", and on SQL Server "#" too (on the Oracle dialect,
//   which runs on MariaDB, "#" starts a comment). The locale has no say.
// What a caller takes beyond a plain name (a file path, say) it says
// itself.
ORB_API bool adp_sqlf_is_name(const char* name);
ORB_API bool adp_sqlf_is_plain_name(const char* name);
// Whether the byte is one a plain name may hold on the current dialect.
ORB_API bool adp_sqlf_is_plain_char(char c);
// Appends a plain name to out as %I writes it, for a text built in one
// piece; false, with nothing appended, for any other name (the caller then
// formats it with %I).
ORB_API bool adp_sqlf_append_plain_name(std::string* out, const char* name);
// Whether the text is one literal %L accepts (blanks around it allowed).
ORB_API bool adp_sqlf_is_literal(const char* text);
// Steps p over one such literal at p; false (p somewhere inside) when none
// starts there.
ORB_API bool adp_sqlf_skip_literal(const char*& p);

// The statement interface's one-call forms over a text from adp_sqlf: a
// refused argument returns its code before anything reaches the server.
class KAdpConnId;
ORB_API long adp_sqlf_exec_text(KAdpConnId* con, int form, char* found, const std::string& text);

enum adp_sqlf_form : int {
  ADP_SQLF_EXEC_QUERY,      // adp_sql_exec_query
  ADP_SQLF_EXEC_AND_FETCH,  // adp_sql_exec_and_fetch_now
  ADP_SQLF_PARSE,           // adp_sql_parse_now
  ADP_SQLF_PARSE_DDL,       // adp_sql_parse_ddl_now
};

template <class... A>
long adp_sqlf_run(KAdpConnId* con, adp_sqlf_form form, char* found, const char* format, const A&... a) {
  std::string text;
  if (long st = adp_sqlf(&text, format, a...)) return st;
  return adp_sqlf_exec_text(con, form, found, text);
}

// adp_sql_parse_ddl_opt_now's form.
ORB_API long adp_sqlf_parse_ddl_opt_text(KAdpConnId* con, long option, long flag, const std::string& text);
template <class... A>
long adp_sqlf_parse_ddl_opt_now(KAdpConnId* con, long option, long flag, const char* format, const A&... a) {
  std::string text;
  if (long st = adp_sqlf(&text, format, a...)) return st;
  return adp_sqlf_parse_ddl_opt_text(con, option, flag, text);
}

// adp_sql_sprintf's form: the text is appended to the statement.
ORB_API long adp_sqlf_append_text(KAdpConnId* con, void* stmt, const std::string& text);
template <class... A>
long adp_sqlf_append(KAdpConnId* con, void* stmt, const char* format, const A&... a) {
  std::string text;
  if (long st = adp_sqlf(&text, format, a...)) return st;
  return adp_sqlf_append_text(con, stmt, text);
}

template <class... A>
long adp_sqlf_exec_query(KAdpConnId* con, const char* format, const A&... a) {
  return adp_sqlf_run(con, ADP_SQLF_EXEC_QUERY, nullptr, format, a...);
}
template <class... A>
long adp_sqlf_exec_and_fetch_now(KAdpConnId* con, char* found, const char* format, const A&... a) {
  return adp_sqlf_run(con, ADP_SQLF_EXEC_AND_FETCH, found, format, a...);
}
template <class... A>
long adp_sqlf_parse_now(KAdpConnId* con, const char* format, const A&... a) {
  return adp_sqlf_run(con, ADP_SQLF_PARSE, nullptr, format, a...);
}
template <class... A>
long adp_sqlf_parse_ddl_now(KAdpConnId* con, const char* format, const A&... a) {
  return adp_sqlf_run(con, ADP_SQLF_PARSE_DDL, nullptr, format, a...);
}
