// Readers of clock texts.
#include <cctype>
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
#include "core/osl/osl_loc_read.h"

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
  // The year is widened by the digits it is written with, but where the
  // caller asks for a year of more than two digits as written (a
  // database's date).
  const long written = iso ? a : c;
  const bool as_written = year_digits > 2 && (flags & CLK_STR_YEAR_AS_WRITTEN) != 0;
  const long year = as_written ? written : osl_loc_full_year(written, year_digits);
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

// "Clock time '<text>' is not valid: the CRM holds whole seconds."
// (CLK_BAD_TEXT).
long clk_fraction_refused(const char* text) {
  std::string said = std::string("Clock time '") + text + "' is not valid: the CRM holds whole seconds.\n";
  cmn_alrt_push_msg(nullptr, CLK_BAD_TEXT, said.c_str());
  return CLK_BAD_TEXT;
}

// A day past its month's end names that month's last day: "... (30) was
// invalid (must be between 1 and 29 in February 2024)." (CLK_TEXT_DAY).
void clk_day_refused(long day, long month, long year) {
  std::string said = "The day of the month specified in the date/time (" + std::to_string(day) +
                     ") was invalid (must be between 1 and " + std::to_string(clk_time_month_days(year, month)) +
                     " in " + clk_str_long_month(month) + " " + std::to_string(year) + ").\n";
  cmn_alrt_push_msg(nullptr, CLK_TEXT_DAY, said.c_str());
}

// A month out of range: "The month specified in the date/time (<month>)
// was invalid ..." (CLK_TEXT_MONTH). A month that does not fit its part
// (held at the part's largest value) is named by its digits as the text
// writes them, never by a sum that would overflow.
void clk_month_refused(const char* text, const osl_loc_field& month) {
  if (month.value != INT32_MAX) {
    clk_alrt("clk_time_clkstr_to_cmp", CLK_TEXT_MONTH, static_cast<long>(month.value) + 1);
    return;
  }
  std::string said = "The month specified in the date/time (" + std::string(text + month.at, month.length) +
                     ") was invalid (must be between 1 and 12 or Jan to Dec).\n";
  cmn_alrt_push_msg(nullptr, CLK_TEXT_MONTH, said.c_str());
}

// "Clock time '<text>' is not valid: AM and PM name the hours 1 to 12."
// (CLK_BAD_TEXT): "13:00:00 pm", "00:30:00 am".
long clk_half_refused(const char* text) {
  std::string said = std::string("Clock time '") + text + "' is not valid: AM and PM name the hours 1 to 12.\n";
  cmn_alrt_push_msg(nullptr, CLK_BAD_TEXT, said.c_str());
  return CLK_BAD_TEXT;
}

// The region's form a reader reads a text in: the date-time form; for a
// date alone the same form where it begins with the date form (a date may
// be written with its time, read and checked as the date-and-time reader
// reads it, then dropped), else the date form.
const char* clk_read_form(bool date_only) {
  const char* date_time = loc_reg_get_dt_format(6);
  if (!date_only) return date_time;
  const char* date = loc_reg_get_dt_format(1);
  const size_t n = std::strlen(date);
  return std::strncmp(date_time, date, n) == 0 && date_time[n] == ' ' ? date_time : date;
}

// The parts read, checked in order: month, day, year, then the time's.
long clk_check_parts(const char* t, const osl_loc_parts& parts, osl_loc_end end, long flags, clk_ty_cmp* cmp) {
  static const char* kProc = "clk_time_clkstr_to_cmp";
  const long year = parts[osl_loc_part::year].value, month = parts[osl_loc_part::month].value,
             day = parts[osl_loc_part::day].value;
  const long hour = parts[osl_loc_part::hour].value, minute = parts[osl_loc_part::minute].value,
             second = parts[osl_loc_part::second].value;
  // "Clock time '<text>' is not valid.", then what is wrong with it.
  auto bad = [&](long code, long value) {
    clk_alrt(kProc, CLK_BAD_TEXT, t);
    if (code != 0) clk_alrt(kProc, code, value);
    return CLK_BAD_TEXT;
  };
  if (month < 0 || month > 11) {
    bad(0, 0);
    clk_month_refused(t, parts[osl_loc_part::month]);
    return CLK_BAD_TEXT;
  }
  if (day < 1 || day > clk_time_month_days(year, month)) {
    bad(0, 0);
    clk_day_refused(day, month, year);
    return CLK_BAD_TEXT;
  }
  if (year > clk_last_year(flags)) return clk_alrt(kProc, CLK_AFTER_4712);
  if (year < 0) return clk_alrt(kProc, CLK_INVALID);
  if (end == osl_loc_end::half_hour) return clk_half_refused(t);
  if (hour < 0 || hour > 23) return bad(CLK_TEXT_HOUR, hour);
  if (minute < 0 || minute > 59) return bad(CLK_TEXT_MINUTE, minute);
  if (second < 0 || second >= 60) return bad(CLK_TEXT_SECOND, second);
  if (end == osl_loc_end::fraction) return clk_fraction_refused(t);
  if (flags & CLK_STR_DATE_ONLY) fill(cmp, year, month, day, 0, 0, 0);
  else fill(cmp, year, month, day, hour, minute, second);
  return 0;
}

}  // namespace

long clk_time_clkstr_to_cmp(const char* text, clk_ty_cmp* cmp, long flags) {
  const char* t = text != nullptr ? text : "";
  const bool date_only = (flags & CLK_STR_DATE_ONLY) != 0;
  const loc_ty_region* region = loc_reg_get_region();
  if (region == nullptr) return clk_alrt("clk_time_clkstr_to_cmp", CLK_INVALID);
  osl_loc_parts parts;
  const osl_loc_end end = osl_loc_read(t, clk_read_form(date_only), region, &parts);
  // A text the form does not read, or whose date lacks a field ("02/03",
  // "06 Mai 2024" in English), says so with the form; a fraction of a
  // second is named after the parts before it.
  if (end == osl_loc_end::text_left || end == osl_loc_end::nothing_read || !parts.has_date())
    return clk_not_in_form(t, date_only);
  return clk_check_parts(t, parts, end, flags, cmp);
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
