// Power-query text: bounded appends at the moving end of the caller's
// buffer, the format connectors, value literals and the value part that both
// condition writers and both dialects share.
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_pwr.h"
#include "adapter/adp_qry_rec.h"
#include "adapter/adp_qry_util.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_time.h"
#include "core/clk/clk_text.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_cnum.h"
#include "core/utl/utl_fmt.h"

using namespace adp_qry;

namespace {

constexpr long kCompanionDbType = 10;
// Lower case, because it is searched in a lowered copy of the value. The blanks belong to the
// word, so "sand" does not split.
constexpr const char* kBetweenWord = " and ";

// The end of the text being built (null: unbounded).
char* g_limit = nullptr;

// The alert carries the constant ADP_PWR_TEXT_LIMIT, whatever limit is set at the time.
long too_long() {
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_PWR_TOO_LONG, 1, ADP_PWR_TEXT_LIMIT);
  (void)rc;
  return ADP_PWR_TOO_LONG;
}

// The other append functions end up here. *end points at the terminator of the text so far and
// moves on by n. A refused append writes nothing and leaves *end alone. text need not be
// terminated, as exactly n bytes are copied.
long append_n(char** end, const char* text, size_t n) {
  // The terminator is written at *end + n, so the limit must be the last byte of the buffer and
  // not one past it. With 10 bytes at buf the limit is buf + 9, which leaves room for 9
  // characters.
  if (g_limit != nullptr && *end + n > g_limit) return too_long();
  std::memcpy(*end, text, n);
  *end += n;
  **end = '\0';
  return 0;
}

bool is_number_type(long type) {
  return type == ADP_VT_LONG || type == ADP_VT_SHORT || type == ADP_VT_FLOAT || type == ADP_VT_DOUBLE ||
         type == ADP_VT_MONEY || type == ADP_VT_DECIMAL;
}

// The whole text reads as one number as a query's text writes it ('.' as
// the point, no grouping, whatever the process locale; blanks around it
// allowed).
bool whole_number(const char* text) {
  // Null, empty and blank texts are not numbers.
  if (text == nullptr) return false;
  while (std::isspace(static_cast<unsigned char>(*text)) != 0) ++text;
  if (*text == '\0') return false;
  char* stop = nullptr;
  // Cleared first because a successful conversion does not reset errno, and an old ERANGE would
  // otherwise refuse a good value.
  errno = 0;
  cmn_cnum_strtod(text, &stop);
  if (stop == text || errno == ERANGE) return false;
  while (std::isspace(static_cast<unsigned char>(*stop)) != 0) ++stop;
  // No hexadecimal, infinity or NaN forms.
  for (const char* p = text; p < stop; ++p)
    if (std::isalpha(static_cast<unsigned char>(*p)) != 0 && *p != 'e' && *p != 'E') return false;
  // The number must reach the end of the text: " 12.5 " passes, while "12 34" stops at the 3 and
  // fails.
  return *stop == '\0';
}

// The wildcards are added before quoting, so value and wildcards become one literal. For abc the
// pattern is %abc% with a contains operator, abc% with a starts operator and %abc with an ends
// operator; other operators leave it as it is. A null value counts as empty.
long string_literal(char** end, long op, const char* value) {
  const bool lead = op == ADP_PWR_ENDS || op == ADP_PWR_CONTAINS || op == ADP_PWR_NOT_ENDS || op == ADP_PWR_NOT_CONTAINS;
  const bool trail =
      op == ADP_PWR_STARTS || op == ADP_PWR_CONTAINS || op == ADP_PWR_NOT_STARTS || op == ADP_PWR_NOT_CONTAINS;
  std::string pattern = lead ? "%" : "";
  pattern += value != nullptr ? value : "";
  if (trail) pattern += '%';
  std::string s;
  if (long st = adp_sqlf(&s, "%Q", pattern)) return st;
  return adp_pwr_string_append(end, s.c_str());
}

// The value is parsed into a clock time and printed again, so the statement gets the adapter's own
// date form and not the user's spelling. Text that does not parse returns its status before
// anything is appended.
long date_literal(KAdpConnId* con, char** end, const char* value) {
  clktime t{};
  if (long st = clk_time_str_to_clk_adj(0, value != nullptr ? value : "", &t)) return st;
  char text[CLK_TEXT_SIZE] = {};
  if (is_oracle(con)) {
    if (long st = clk_time_clk_to_sstr_option(0, &t, text, sizeof(text))) return st;
    std::string date;
    // TO_DATE is given the dialect's date format phrase, so the text printed just above has to
    // match that phrase.
    if (long st = adp_sqlf(&date, "TO_DATE(%Q, %Q)", text, phrase(con, kPhraseDateFormat))) return st;
    return adp_pwr_string_append(end, date.c_str());
  }
  if (long st = adp_time_clk_to_str(&t, text)) return st;
  std::string date;
  if (long st = adp_sqlf(&date, "%Q", text)) return st;
  return adp_pwr_string_append(end, date.c_str());
}

}  // namespace

// The limit is one variable shared by all appends, not kept per buffer. A caller that sets it
// should take the previous value and put it back when its text is done, or later appends to
// another buffer are measured against the wrong end. Null turns the check off.
void adp_pwr_set_limit(char* limit, char** previous) {
  if (previous != nullptr) *previous = g_limit;
  g_limit = limit;
}

// A null text appends nothing and succeeds, which lets callers of the five-part form fill unused
// places with nullptr.
long adp_pwr_string_append(char** end, const char* text) {
  return text != nullptr ? append_n(end, text, std::strlen(text)) : 0;
}

long adp_pwr_string_append_five(char** end, const char* s1, const char* s2, const char* s3, const char* s4,
                                const char* s5) {
  // Stops at the first failure; the pieces before it stay in the buffer.
  for (const char* s : {s1, s2, s3, s4, s5})
    if (long st = adp_pwr_string_append(end, s)) return st;
  return 0;
}

// The text is formatted into a string first, so its full length is known before the limit is
// tested and it goes in whole or not at all.
long adp_pwr_sprintf_append(char** end, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s;
  const long st = utl_fmt_vstring(&s, format, ap, "query text");
  va_end(ap);
  return st != 0 ? st : append_n(end, s.data(), s.size());
}

// Copies the format up to the next %s and moves the cursor past it; the caller writes the value
// and calls again. depth is the caller's and must start at 0 and survive between calls. For "(a =
// %s)" the first call appends "(a = " with depth 1, the second appends ")" and brings it back to
// 0.
long adp_pwr_format_str_append(char** end, const char** cursor, long* depth) {
  const char* p = *cursor;
  const char* start = p;
  for (; *p != '\0' && !(p[0] == '%' && p[1] == 's'); ++p) {
    if (*p == '(') ++*depth;
    if (*p == ')') --*depth;
  }
  if (long st = append_n(end, start, static_cast<size_t>(p - start))) return st;
  if (*p != '\0') p += 2;
  *cursor = p;
  // Parentheses are judged only once the format is used up. If it ends in %s that is already so
  // here, before the caller has written the last value.
  if (*p == '\0' && *depth != 0) {
    long rc = cmn_alrt_push(nullptr, nullptr, ADP_PWR_UNBALANCED, 0);
    (void)rc;
    return ADP_PWR_UNBALANCED;
  }
  return 0;
}

long adp_pwr_refuse(const char* text) {
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_QRY_REFUSED, 1, text != nullptr ? text : "");
  (void)rc;
  return ADP_QRY_REFUSED;
}

// A missing or empty value is a valid count of 0. Text that is not a number is refused, with *out
// left at 0.
long adp_pwr_count_value(const char* value, long* out) {
  *out = 0;
  if (value == nullptr || value[0] == '\0') return 0;
  if (!whole_number(value)) return adp_pwr_refuse(value);
  *out = std::strtol(value, nullptr, 10);
  return 0;
}

// Chooses the written form by the field's type. Only string fields use op, for their wildcards.
long adp_pwr_process_value(KAdpConnId* con, const typ_sch_frec* f, char** end, long op, const char* value) {
  if (f->data_type == ADP_VT_STRING) return string_literal(end, op, value);
  if (f->data_type == ADP_VT_CLK) return date_literal(con, end, value);
  if (is_number_type(f->data_type)) {
    // Numbers go into the statement without quotes, so text that is not wholly a number must be
    // stopped here.
    if (!whole_number(value)) return adp_pwr_refuse(value);
    // The number without the blanks around it.
    const char* first = value;
    while (std::isspace(static_cast<unsigned char>(*first)) != 0) ++first;
    const char* last = first + std::strlen(first);
    while (last > first && std::isspace(static_cast<unsigned char>(last[-1])) != 0) --last;
    return append_n(end, first, static_cast<size_t>(last - first));
  }
  // Any other type is written as a quoted literal.
  return string_literal(end, ADP_PWR_EQ, value);
}

namespace {

// Splits at the first " and ", in any letter case, and writes each side as a value of the field's
// type. For "10 AND 20" the separator is found at 2, so the low side is "10" and the high side
// starts at 2 + 5 = 7 with "20". Without a separator the condition is refused.
long between(KAdpConnId* con, const pwr_cond* cond, const char* value, char** end, const typ_sch_frec* f) {
  const std::string v = value != nullptr ? value : "";
  std::string lower(v);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Lowering works byte by byte and keeps the length, so a position in lower is also valid in v.
  const size_t at = lower.find(kBetweenWord);
  if (at == std::string::npos) return adp_pwr_refuse(v.c_str());
  const std::string low = v.substr(0, at);
  const std::string high = v.substr(at + std::strlen(kBetweenWord));
  if (long st = adp_pwr_process_value(con, f, end, cond->op, low.c_str())) return st;
  if (long st = adp_pwr_string_append(end, " AND ")) return st;
  return adp_pwr_process_value(con, f, end, cond->op, high.c_str());
}

}  // namespace

// Writes what follows the operator. With *handled 0 the status is still 0 but nothing was written,
// and the caller has to write that operator's value itself; callers must test both.
long adp_pwr_common_value(KAdpConnId* con, const pwr_cond* cond, char** end, const char* value,
                          const char* qualifier, const char* op_text, const typ_sch_frec* f, char* handled) {
  *handled = 1;
  switch (cond->op) {
    case ADP_PWR_IN:
    case ADP_PWR_NOT_IN:
      // The list is copied as it stands, so the literal check is the only thing between the value
      // and the statement. A null value fails it and is refused.
      if (!adp_pwr_is_literal_list(value)) return adp_pwr_refuse(value != nullptr ? value : "");
      return adp_pwr_string_append(end, value);
    case ADP_PWR_BETWEEN:
    case ADP_PWR_NOT_BETWEEN: return between(con, cond, value, end, f);
    case ADP_PWR_SUBQRY_NOT_IN:
      // The sub-query comes from cond->value, not from the value argument used by the other
      // operators.
      if (!adp_qry_sql_text_is_safe(cond->value)) return adp_pwr_refuse(cond->value);
      return adp_pwr_string_append_five(end, " ( ", cond->value, " ) ", nullptr, nullptr);
    case ADP_PWR_TODAY:
    case ADP_PWR_YESTERDAY:
    case ADP_PWR_LAST_DAYS:
    case ADP_PWR_LAST_HOURS:
    case ADP_PWR_EXISTS:
    case ADP_PWR_NOT_EXISTS: *handled = 0; return 0;
    default: break;
  }
  if (long st = adp_pwr_process_value(con, f, end, cond->op, value)) return st;
  // For a field of this database type, when the header flag is set, the same test is repeated on a
  // second column. With qualifier t and field x the value is followed by " OR t.v_x ", the
  // operator text and the value again. List, between and sub-query conditions have returned before
  // this point.
  if (!header_flag(con, kHeadCompanion) || f->db_type != kCompanionDbType) return 0;
  std::string companion;
  if (long st = adp_sqlf(&companion, " OR %s.v_%P ", qualifier, f->name)) return st;
  if (long st = adp_pwr_string_append(end, companion.c_str())) return st;
  if (long st = adp_pwr_string_append_five(end, op_text, " ", nullptr, nullptr, nullptr)) return st;
  return adp_pwr_process_value(con, f, end, cond->op, value);
}
