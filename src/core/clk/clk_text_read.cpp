// Readers of clock texts.
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/clk/clk_msg.h"
#include "core/clk/clk_seam.h"
#include "core/clk/clk_text.h"
#include "core/cmn/cmn_alrt.h"
#include "core/loc/loc_reg.h"
#include "core/osl/osl_loc.h"

namespace {

bool all_blank(const char* text) {
  for (const char* p = text; *p != '\0'; ++p)
    if (*p != ' ') return false;
  return true;
}

void set_wday(clk_ty_cmp* c) {
  long w = clk_time_day_of(c->year, c->yday) + 109579;
  c->wday = ((w % 7) + 7) % 7;
}

// The last year a reader takes: the calendar's, or the one after it for a
// caller that checks the bounds after the zone's shift.
long clk_last_year(long flags) { return CLK_MAX_YEAR + ((flags & CLK_STR_PAST_LAST_YEAR) ? 1 : 0); }

// Fills cmp from checked parts.
void fill(clk_ty_cmp* c, long year, long month, long day, long hour, long minute, long second) {
  *c = clk_ty_cmp{};
  c->year = year;
  c->month = month;
  c->day = day;
  c->yday = clk_time_days_before(year, month) + day;
  set_wday(c);
  c->hour = hour;
  c->minute = minute;
  c->second = second;
}

// A cursor over a numeric text: numbers of digits, separators with blanks
// before them.
struct scan {
  const char* p;
  bool number(long* v) {
    while (*p == ' ') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    long n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      if (n > 100000) return false;
      n = n * 10 + (*p++ - '0');
    }
    *v = n;
    return true;
  }
  bool sep(char c) {
    while (*p == ' ') ++p;
    if (*p != c) return false;
    ++p;
    return true;
  }
  bool at_end() {
    while (*p == ' ') ++p;
    return *p == '\0';
  }
};

// Short numeric and "#" texts: the date in the given order (0 m/d/y, 1
// y-m-d), optionally a time, then only blanks.
long read_numeric(const char* proc, const char* text, clk_ty_cmp* cmp, long flags, bool iso) {
  const char* t = text != nullptr ? text : "";
  scan s{t};
  long a = 0, b = 0, c = 0, hour = 0, minute = 0, second = 0;
  char sep = iso ? '-' : '/';
  bool ok = s.number(&a) && s.sep(sep) && s.number(&b) && s.sep(sep);
  const char* year_at = iso ? t : s.p;
  ok = ok && s.number(&c);
  while (*year_at == ' ') ++year_at;
  long year_digits = 0;
  while (std::isdigit(static_cast<unsigned char>(year_at[year_digits]))) ++year_digits;
  if (ok && !s.at_end())
    ok = s.number(&hour) && s.sep(':') && s.number(&minute) && s.sep(':') && s.number(&second) && s.at_end();
  long month = (iso ? b : a) - 1, day = iso ? c : b;
  // A year of more than two digits is as written where the caller asks
  // (a database's date) or where it is written with leading zeros ("0001").
  const bool as_written = year_digits > 2 && ((flags & CLK_STR_YEAR_AS_WRITTEN) != 0 || *year_at == '0');
  long year = as_written ? (iso ? a : c) : clk_time_adjust_dateyear(iso ? a : c);
  ok = ok && month >= 0 && month <= 11 && day >= 1 && day <= clk_time_month_days(year, month) && hour <= 23 &&
       minute <= 59 && second <= 59;
  if (!ok) return clk_alrt(proc, CLK_BAD_TEXT, t);
  if (year > clk_last_year(flags)) return clk_alrt(proc, CLK_AFTER_4712);
  if (flags & CLK_STR_DATE_ONLY) hour = minute = second = 0;
  fill(cmp, year, month, day, hour, minute, second);
  return 0;
}

long read_clk(long flag, const char* text, clktime* time, long cmp_flags) {
  const char* t = text != nullptr ? text : "";
  if (t[0] == '?' || all_blank(t)) return clk_time_clear(time);
  if (t[0] == '*') {
    *time = clktime{CLK_FAR_FUTURE_DAY, 0};
    return 0;
  }
  clk_ty_cmp c{};
  // The bounds are the server's: checked on the time the shift gives.
  long st = clk_time_clkstr_to_cmp(t, &c, cmp_flags | CLK_STR_PAST_LAST_YEAR);
  if (st == CLK_BAD_TEXT) return clk_alrt("clk_time_str_to_clk", CLK_INVALID);
  if (st != 0) return st;
  return clk_time_cmp_to_time_adj(flag, &c, time);
}

// The values the region reader's day and month keep when the text gives
// no date.
constexpr int32_t kDayNotGiven = 32;
constexpr int32_t kMonthNotGiven = 15;

// Whether the text holds the number as a run of digits.
bool writes_number(const char* text, long number) {
  const char* end = text + std::strlen(text);
  for (const char* p = text; p < end;) {
    long value = 0;
    const auto read = std::from_chars(p, end, value);
    if (read.ptr == p) {
      ++p;
      continue;
    }
    if (read.ec == std::errc() && value == number) return true;
    p = read.ptr;
  }
  return false;
}

// "Clock time '<text>' is not valid: the region reads the form '<form>'."
// (CLK_BAD_TEXT), form being the region's date (date_only) or date-time
// format.
long clk_not_in_form(const char* text, bool date_only) {
  const char* form = loc_reg_get_dt_format(date_only ? 1 : 6);
  std::string said = std::string("Clock time '") + text + "' is not valid: the region reads the form '" +
                     (form != nullptr ? form : "") + "'.\n";
  cmn_alrt_push_msg(nullptr, CLK_BAD_TEXT, said.c_str());
  return CLK_BAD_TEXT;
}

// A number of the time written with a fraction ("10:11:12.5", "10:11,5"):
// the digits after the text's last time separator run on into a mark and
// a digit.
bool has_fraction(const char* text) {
  const char* sep = loc_reg_time_separator();
  const char* last = std::strrchr(text, sep != nullptr && sep[0] != '\0' ? sep[0] : ':');
  if (last == nullptr) return false;
  const char* p = last + 1;
  while (*p == ' ') ++p;
  const char* digits = p;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  return p > digits && (*p == '.' || *p == ',') && std::isdigit(static_cast<unsigned char>(p[1]));
}

// "Clock time '<text>' is not valid: the CRM holds whole seconds."
// (CLK_BAD_TEXT).
long clk_fraction_refused(const char* text) {
  std::string said = std::string("Clock time '") + text + "' is not valid: the CRM holds whole seconds.\n";
  cmn_alrt_push_msg(nullptr, CLK_BAD_TEXT, said.c_str());
  return CLK_BAD_TEXT;
}

// A leap year: the month's longest, for a day read before its year.
constexpr long kAnyLeapYear = 2000;

// A day past its month's end names that month's last day: "... (30) was
// invalid (must be between 1 and 29 in February 2024)." (CLK_TEXT_DAY); a
// day that ends the reading before the year, that month's longest.
void clk_day_refused(long day, long month, long year) {
  const bool year_read = year >= 0;
  std::string said = "The day of the month specified in the date/time (" + std::to_string(day) +
                     ") was invalid (must be between 1 and " +
                     std::to_string(clk_time_month_days(year_read ? year : kAnyLeapYear, month)) + " in " +
                     clk_str_long_month(month) + (year_read ? " " + std::to_string(year) : std::string()) + ").\n";
  cmn_alrt_push_msg(nullptr, CLK_TEXT_DAY, said.c_str());
}

// A month out of range: "The month specified in the date/time (<month>)
// was invalid ..." (CLK_TEXT_MONTH). The region reader holds a month that
// does not fit its part at the part's largest value: such a month is named
// by its word as the text writes it, never by a sum that would overflow.
void clk_month_refused(const char* text, bool date_only, int32_t month) {
  char word[CLK_TEXT_SIZE] = "";
  if (month != INT32_MAX ||
      !osl_loc_strptime_word(text, loc_reg_get_dt_format(date_only ? 1 : 6), loc_reg_get_region(), "mBb", word,
                             sizeof word)) {
    clk_alrt("clk_time_clkstr_to_cmp", CLK_TEXT_MONTH, static_cast<long>(month) + 1);
    return;
  }
  std::string said = std::string("The month specified in the date/time (") + word +
                     ") was invalid (must be between 1 and 12 or Jan to Dec).\n";
  cmn_alrt_push_msg(nullptr, CLK_TEXT_MONTH, said.c_str());
}

}  // namespace

long clk_time_clkstr_to_cmp(const char* text, clk_ty_cmp* cmp, long flags) {
  static const char* kProc = "clk_time_clkstr_to_cmp";
  const char* t = text != nullptr ? text : "";
  bool date_only = (flags & CLK_STR_DATE_ONLY) != 0;
  if (loc_reg_get_region() == nullptr) return clk_alrt(kProc, CLK_INVALID);
  // Parts the text does not give keep these values.
  loc_ty_tm parts{0, 0, 0, kDayNotGiven, kMonthNotGiven, -1};
  // A text the region's form does not read, or reads no month or no day
  // of ("06 Mai 2024" in English), says so, with the form, rather than
  // report a placeholder month or day as the text's (a placeholder that the
  // text writes as a number, day 32 say, is the text's).
  long st = loc_reg_str_to_time(t, date_only ? 1 : 2, &parts);
  // A date read alone may be written with its time: the time is read as
  // the date-and-time reader reads it, and checked alike, then dropped.
  bool with_time = !date_only;
  if (st == OSL_LOC_TEXT_LEFT && date_only) {
    st = loc_reg_str_to_time(t, 2, &parts);
    with_time = true;
  }
  // Text after the parts that the form does not read refuses the text
  // whole; a fraction of a second is named below, after the parts before it.
  const bool read = st == 0 || (st == OSL_LOC_TEXT_LEFT && with_time && has_fraction(t));
  const bool month_given = parts.month != kMonthNotGiven || writes_number(t, kMonthNotGiven + 1);
  if (!read || !month_given || (parts.day == kDayNotGiven && !writes_number(t, kDayNotGiven))) {
    // A month out of range ends the reading before the day: its alert stays
    // beneath the form's.
    if (read && month_given && (parts.month < 0 || parts.month > 11)) clk_month_refused(t, date_only, parts.month);
    return clk_not_in_form(t, date_only);
  }
  // The reader gives the year whole: two digits widened, a year written
  // with leading zeros as written ("0001" is the year 1).
  long year = parts.year;
  long month = parts.month, day = parts.day;
  auto bad = [&](long code, long value) {
    clk_alrt(kProc, CLK_BAD_TEXT, t);
    clk_alrt(kProc, code, value);
    return CLK_BAD_TEXT;
  };
  if (month < 0 || month > 11) {
    clk_alrt(kProc, CLK_BAD_TEXT, t);
    clk_month_refused(t, date_only, parts.month);
    return CLK_BAD_TEXT;
  }
  if (day < 1 || day > clk_time_month_days(year, month)) {
    clk_alrt(kProc, CLK_BAD_TEXT, t);
    clk_day_refused(day, month, year);
    return CLK_BAD_TEXT;
  }
  if (year > clk_last_year(flags)) return clk_alrt(kProc, CLK_AFTER_4712);
  if (year < 0) return clk_alrt(kProc, CLK_INVALID);
  if (with_time) {
    if (parts.hour < 0 || parts.hour > 23) return bad(CLK_TEXT_HOUR, parts.hour);
    if (parts.minute < 0 || parts.minute > 59) return bad(CLK_TEXT_MINUTE, parts.minute);
    if (parts.second < 0 || parts.second >= 60) return bad(CLK_TEXT_SECOND, parts.second);
    if (has_fraction(t)) return clk_fraction_refused(t);
  }
  if (date_only) fill(cmp, year, month, day, 0, 0, 0);
  else fill(cmp, year, month, day, parts.hour, parts.minute, parts.second);
  return 0;
}

long clk_time_clksstr_to_cmp(const char* text, clk_ty_cmp* cmp, long flags) {
  return read_numeric("clk_time_clksstr_to_cmp", text, cmp, flags, false);
}

long clk_time_clkstr_iso_to_cmp(const char* text, clk_ty_cmp* cmp, long flags) {
  return read_numeric("clk_time_clkstr_iso_to_cmp", text, cmp, flags, true);
}

long clk_time_str_to_clk_adj(long flag, const char* text, clktime* time) { return read_clk(flag, text, time, 0); }

long clk_time_str_to_clk(const char* text, clktime* time) { return read_clk(1, text, time, 0); }

long clk_time_inf_str_to_clk_adj(long flag, const char* text, clktime* time) { return read_clk(flag, text, time, 0); }

long clk_time_inf_str_to_clk(const char* text, clktime* time) { return read_clk(1, text, time, 0); }

long clk_time_str_to_date(const char* text, clktime* time) { return read_clk(0, text, time, CLK_STR_DATE_ONLY); }

long clk_time_monstr_2_mondigit(const char* name, long* month) {
  *month = -1;
  for (long m = 0; m < 12 && name != nullptr; ++m) {
    if (strcasecmp(name, clk_str_short_month(m)) == 0) {
      *month = m;
      break;
    }
  }
  return 0;
}

long clk_time_sqr_str_convert(const char* text, char* out, long size) {
  return clk_seam_sqr_str_convert(text, out, size);
}

long clk_time_sstr_to_clk(const char* text, clktime* time) { return clk_seam_str_to_clk(text, time); }
