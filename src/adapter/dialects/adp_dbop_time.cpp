#include "adapter/dialects/adp_dbop_time.h"

#include <cstdio>
#include <cstring>

#include "adapter/adp_msg.h"
#include "core/clk/clk_text.h"
#include "core/cmn/cmn_alrt.h"

long adp_dbop_clk_text(const clktime* time, char* out, const char* unset_format) {
  if (long st = clk_time_clk_to_sstr_conv(time, out, CLK_TEXT_SIZE)) return st;
  if (out[0] != '?') return 0;
  const clktime unset{CLK_NULL_DAY, 0};
  clk_ty_cmp cmp{};
  if (long st = clk_time_to_cmp_adj(0, &unset, &cmp)) return st;
  std::snprintf(out, CLK_TEXT_SIZE, unset_format, cmp.month + 1, cmp.day, cmp.year, cmp.hour, cmp.minute,
                cmp.second);
  return 0;
}

namespace {

// The first year the CRM's dates hold (1 January 1753 is its unknown date).
constexpr long kFirstYear = 1753;

// The digit at p as a number; above 9 for any other character, NUL
// included.
unsigned digit_at(const char* p) { return static_cast<unsigned>(static_cast<unsigned char>(*p) - '0'); }

// The two digits at t + at into *v; false, reading no further, at the first
// character that is not one.
bool two_digits(const char* t, long at, long* v) {
  const unsigned high = digit_at(t + at);
  if (high > 9) return false;
  const unsigned low = digit_at(t + at + 1);
  if (low > 9) return false;
  *v = static_cast<long>(high * 10 + low);
  return true;
}

// A text in the form a server hands dates over, "MM/DD/YYYY HH:MI:SS", read
// straight into the clock time with the checks of the general reader;
// false for any other form or a value it would refuse (that reader then
// answers, with its alerts). Each part is read only once the text has
// reached it, so nothing past a shorter text's end is read. Its year is the
// year the database holds, as written: the two-digit-year rule is for texts
// an operator types, so 0001 stays 1 and is refused as before 1753.
bool read_fixed_form(const char* t, clktime* out) {
  long month = 0, day = 0, century = 0, years = 0, hour = 0, minute = 0, second = 0;
  if (!(two_digits(t, 0, &month) && t[2] == '/' && two_digits(t, 3, &day) && t[5] == '/' &&
        two_digits(t, 6, &century) && two_digits(t, 8, &years) && t[10] == ' ' && two_digits(t, 11, &hour) &&
        t[13] == ':' && two_digits(t, 14, &minute) && t[16] == ':' && two_digits(t, 17, &second) && t[19] == '\0'))
    return false;
  const long year = century * 100 + years;
  long days = 0;
  if (hour > 23 || minute > 59 || second > 59 || year > CLK_MAX_YEAR || year < kFirstYear ||
      !clk_time_day_of_date(year, month - 1, day, &days))
    return false;
  out->day = days;
  out->ticks = ((hour * 60 + minute) * 60 + second) * CLK_TICKS_PER_SEC;
  return true;
}

}  // namespace

long adp_dbop_read_text(const char* text, clktime* out, const char* proc) {
  if (text != nullptr && read_fixed_form(text, out)) return 0;
  clk_ty_cmp cmp{};
  // A text that is no date, or a date the CRM does not hold (before 1753).
  if (text == nullptr || clk_time_clksstr_to_cmp(text, &cmp, CLK_STR_YEAR_AS_WRITTEN) != 0 ||
      cmp.year < kFirstYear) {
    long rc = cmn_alrt_push(nullptr, proc, ADP_BAD_DATE_TEXT, 0);
    return rc != 0 ? rc : ADP_BAD_DATE_TEXT;
  }
  return clk_time_cmp_to_time_adj(0, &cmp, out);
}
