// Relative-date conditions ("today", "yesterday", "within last (days)",
// "within last (hours)") for each server family. The offsets come from the
// clock's client/server differences: a (client/server) and b (client to
// master). The SQL Server texts are kept exactly as the servers' scripts
// expect them.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "adapter/adp_pwr.h"
#include "core/clk/clk_srv.h"
#include "core/cmn/cmn_cnum.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr long kMinutesPerDay = 1440;
constexpr long kMinutesPerHour = 60;
constexpr double kHoursPerDay = 24.0;

// Both differences are in seconds: the writers below divide them by 60 or 86400, or put them into
// the text as seconds.
struct diffs {
  long a = 0;
  long b = 0;
};

long clock_diffs(diffs* d) { return clk_time_master_client_diff(&d->a, &d->b); }

// Appends one of the Oracle texts below: its day offsets written with "." as
// the decimal symbol (in the C locale), whatever the process locale, which
// is never switched for it.
long ora_number_append(char** end, const char* format, ...) __attribute__((format(printf, 2, 3)));
long ora_number_append(char** end, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  const long st = cmn_cnum_vformat(&text, format, args);
  // The argument list is released before the status is looked at, so both outcomes pass through
  // it. If formatting fails, nothing is appended.
  va_end(args);
  return st != 0 ? st : adp_pwr_string_append(end, text.c_str());
}

// The Oracle texts around the column: the lower bound, then the upper one.
struct ora_form {
  // For the day forms each text takes four numbers, supplied by ora_text. The hours form takes one
  // number in each text and is written without ora_text.
  const char* low;
  const char* high;
};
// Taking a time's distance from its own midnight off that time leaves midnight; the DD/MM/YYYY
// round trip is what drops the time of day. At 15:30 with zero offsets, 15:30 less 15.5 hours is
// 00:00. The fourth number then shifts that midnight.
constexpr ora_form kOraToday = {
    "((sysdate+%f)-((sysdate+%f)-(to_date(to_char((sysdate+%f),'DD/MM/YYYY'),'DD/MM/YYYY')))+ %f) and (",
    " < ((sysdate + %f) -((sysdate + %f)-(to_date(to_char((sysdate + %f),'DD/MM/YYYY'),'DD/MM/YYYY'))) +%f ))"};
constexpr ora_form kOraYesterday = {
    "((sysdate+%f) -((sysdate+ %f)-(to_date(to_char((sysdate + %f),'DD/MM/YYYY'),'DD/MM/YYYY')))+%f) and (",
    " < ((sysdate + %f) -((sysdate + %f)-(to_date(to_char((sysdate + %f),'DD/MM/YYYY'),'DD/MM/YYYY'))) + %f))"};
constexpr ora_form kOraDays = {
    "((sysdate+%f) -((sysdate+ %f)-(to_date(to_char((sysdate + %f),'DD/MM/YYYY'),'DD/MM/YYYY'))) + %f) and (",
    " < ((sysdate + %f) -((sysdate + %f)-(to_date(to_char((sysdate + %f),'DD/MM/YYYY'),'DD/MM/YYYY'))) +%f))"};
// The lower bound passes through a text without seconds, so it falls on a whole minute. The upper
// bound keeps its seconds.
constexpr ora_form kOraHours = {
    "TO_DATE(TO_CHAR((sysdate - (%f)), 'DD/MON/YYYYHH24:MI'), 'DD/MON/YYYYHH24:MI')and (", " <= (sysdate + %f))"};

// The grouped-path writer's SQL Server forms (whole minutes).
constexpr const char* kOleTodayA =
    "(dateadd(mi,%ld,(dateadd(mi, -(datepart(mi,(dateadd(mi,%ld,getdate())))),(dateadd(hh, -(datepart(hh,(dateadd(mi, "
    "%ld,getdate())))),(dateadd(mi,%ld,getdate()))))))))";
// Takes the minutes to add to the result, then the client offset three times: for the minute part,
// the hour part and the time they are taken from.
constexpr const char* kOleTodayB =
    "(dateadd(mi, %ld,(dateadd(mi, -(datepart(mi,(dateadd(mi,%ld,getdate())))),(dateadd(hh, -(datepart(hh,(dateadd(mi, "
    "%ld,getdate())))),(dateadd(mi,%ld,getdate())))))))))";
// The day back is written into the text as -1440 minutes, so this form takes the same four numbers
// as the one for today.
constexpr const char* kOleYesterdayA =
    "(dateadd(mi, -1440,(dateadd(mi, %ld,(dateadd(mi, -(datepart(mi,(dateadd(mi,%ld,getdate())))),(dateadd(hh, "
    "-(datepart(hh,(dateadd(mi, %ld,getdate())))),(dateadd(mi,%ld,getdate()))))))))))";
// Also serves as the upper bound of "last days", where the caller adds a day to the first number.
// A change here affects both conditions.
constexpr const char* kOleYesterdayB =
    "(dateadd(mi,%ld,(dateadd(mi, -(datepart(mi,(dateadd(mi,%ld,getdate())))),(dateadd(hh, -(datepart(hh,(dateadd(mi, "
    "%ld,getdate())))),(dateadd(mi,%ld,getdate())))))))))";
// The first number is the distance back in minutes, zero or negative. The other four are those of
// the form for today.
constexpr const char* kOleDaysA =
    "(dateadd(mi, %ld,(dateadd(mi, %ld,(dateadd(mi, -(datepart(mi,(dateadd(mi,%ld,getdate())))),(dateadd(hh, "
    "-(datepart(hh,(dateadd(mi, %ld,getdate())))),(dateadd(mi,%ld,getdate()))))))))))";
constexpr const char* kOleHoursA = "(dateadd(mi, %ld,(dateadd(mi,%ld,(dateadd(mi, %ld,getdate()))))))";
constexpr const char* kOleHoursB = "(dateadd(mi, %ld,(dateadd(mi,%ld,getdate())))))";

// The SQL Server dialect's forms (to the millisecond).
constexpr const char* kMsTodayA =
    "(dateadd(ms,%ld,(dateadd(ms, -(datepart(ms,(dateadd(ms,%ld,getdate())))),(dateadd(ss,%ld,(dateadd(ss, "
    "-(datepart(ss,(dateadd(ss,%ld,getdate())))),(dateadd(mi,%ld,(dateadd(mi, -(datepart(mi,(dateadd(mi,%ld,getdate()))"
    ")),(dateadd(hh, -(datepart(hh,(dateadd(mi, %ld,getdate())))),(dateadd(mi,%ld,getdate()))))))))))))))))";
// Takes eight numbers, the first being the shift of the end of the range. The order and count of
// arguments in the calls below must follow the placeholders exactly, since the text is filled in
// printf style.
constexpr const char* kMsTodayB =
    "(dateadd(mi, %ld,(dateadd(ms,%ld,(dateadd(ms, -(datepart(ms,(dateadd(ms,%ld,getdate())))),(dateadd(ss,%ld,"
    "(dateadd(ss, -(datepart(ss,(dateadd(ss,%ld,getdate())))),(dateadd(mi, -(datepart(mi,(dateadd(mi,%ld,getdate())))),"
    "(dateadd(hh, -(datepart(hh,(dateadd(mi, %ld,getdate())))),(dateadd(mi,%ld,getdate())))))))))))))))))";
constexpr const char* kMsYesterdayA =
    "(dateadd(mi, -1440,(dateadd(ms,%ld,(dateadd(ms,-(datepart(ms,(dateadd(ms,%ld,getdate())))),(dateadd(ss,%ld,"
    "(dateadd(ss, -(datepart(ss,(dateadd(ss,%ld,getdate())))),(dateadd(mi, %ld,(dateadd(mi, -(datepart(mi,(dateadd(mi,"
    "%ld,getdate())))),(dateadd(hh, -(datepart(hh,(dateadd(mi, %ld,getdate())))),(dateadd(mi,%ld,getdate()))))))))))"
    "))))))))";
constexpr const char* kMsYesterdayB =
    "(dateadd(ms,%ld,(dateadd(ms,-(datepart(ms,(dateadd(ms,%ld,getdate())))),(dateadd(ss,%ld,(dateadd(ss, "
    "-(datepart(ss,(dateadd(ss,%ld,getdate())))),(dateadd(mi,%ld,(dateadd(mi, -(datepart(mi,(dateadd(mi,%ld,getdate()))"
    ")),(dateadd(hh, -(datepart(hh,(dateadd(mi, %ld,getdate())))),(dateadd(mi,%ld,getdate())))))))))))))))))";
// Nine numbers: the distance back in minutes, then the eight that the lower bound for yesterday
// also takes.
constexpr const char* kMsDaysA =
    "(dateadd(mi, %ld,(dateadd(ms,%ld,(dateadd(ms,-(datepart(ms,(dateadd(ms,%ld,getdate())))),(dateadd(ss,%ld,"
    "(dateadd(ss, -(datepart(ss,(dateadd(ss,%ld,getdate())))),(dateadd(mi, %ld,(dateadd(mi, -(datepart(mi,(dateadd(mi,"
    "%ld,getdate())))),(dateadd(hh, -(datepart(hh,(dateadd(mi, %ld,getdate())))),(dateadd(mi,%ld,getdate()))))))))))"
    "))))))))";
constexpr const char* kMsDaysB =
    "(dateadd(mi,%ld,(dateadd(ms,%ld,(dateadd(ms,-(datepart(ms,(dateadd(ms,%ld,getdate())))),(dateadd(ss,%ld,"
    "(dateadd(ss, -(datepart(ss,(dateadd(ss,%ld,getdate())))),(dateadd(mi, -(datepart(mi,(dateadd(mi,%ld,getdate())))),"
    "(dateadd(hh, -(datepart(hh,(dateadd(mi, %ld,getdate())))),(dateadd(mi,%ld,getdate())))))))))))))))))";

// The column the condition tests (q, s, f: qualifier, separator, field).
long column_of(const char* q, const char* s, const char* f, std::string* out) {
  return adp_pwr_column_text(q, s, f, out);
}

// Joins the two halves of a range. The bracket opened here is closed by the upper-bound text, so
// one of those texts has to be appended next.
long tail(char** end, const std::string& column, const char* cmp) {
  return adp_pwr_string_append_five(end, "AND", "(", column.c_str(), cmp, nullptr);
}

// An Oracle text: the lower bound's four numbers, the column, the upper
// bound's four.
long ora_text(char** end, const ora_form& form, const double (&low)[4], const std::string& column,
              const double (&high)[4]) {
  // The column is appended on its own between the two formatted texts, so a percent sign in its
  // name is never read as a placeholder.
  if (long st = ora_number_append(end, form.low, low[0], low[1], low[2], low[3])) return st;
  if (long st = adp_pwr_string_append(end, column.c_str())) return st;
  return ora_number_append(end, form.high, high[0], high[1], high[2], high[3]);
}

// The SQL Server offsets in whole minutes (quotients truncated toward
// zero) and the value's count.
struct minutes {
  // The offsets are already negated, ready to be added to the server's time, while n is the count
  // as it was read from the value.
  long a = 0;
  long b = 0;
  long n = 0;
};

// The value is read for every operator, so a nonzero status from adp_pwr_count_value also stops a
// condition such as "today" that has no use for the count.
long minute_offsets(const char* value, minutes* m) {
  diffs d;
  if (long st = clock_diffs(&d)) return st;
  if (long st = adp_pwr_count_value(value, &m->n)) return st;
  // Division comes before the sign change: 90 seconds become -1 minute, -90 become 1, and anything
  // under a minute becomes 0.
  m->a = -(d.a / 60);
  m->b = -(d.b / 60);
  return 0;
}

// Shared by both SQL Server writers. The range runs from n hours before the adjusted current time
// up to that time, inclusive: n = 3 gives -180 minutes for the lower bound.
long last_hours(char** end, const minutes& m, const std::string& c) {
  if (long st = adp_pwr_sprintf_append(end, kOleHoursA, -kMinutesPerHour * m.n, m.b, m.a)) return st;
  if (long st = tail(end, c, "<=")) return st;
  return adp_pwr_sprintf_append(end, kOleHoursB, m.b, m.a);
}

}  // namespace

long adp_pwr_reldate_oracle(char** end, long op, const char* value, const char* q, const char* s, const char* f) {
  diffs d;
  if (long st = clock_diffs(&d)) return st;
  long n = 0;
  if (long st = adp_pwr_count_value(value, &n)) return st;
  // Keeps a missing value apart from a count that was really given, because the day and hour cases
  // below treat the two differently.
  const bool given = value != nullptr && value[0] != '\0';
  // The offset becomes a negated fraction of a day: 3600 seconds give about -0.041667. Zero is
  // handled apart because 0 divided by a negative number is -0.0, which would be printed as
  // "-0.000000".
  const double d1 = d.a != 0 ? d.a / -kSecondsPerDay : 0.0;
  const double d2 = d.b != 0 ? d.b / -kSecondsPerDay : 0.0;
  std::string c;
  if (long st = column_of(q, s, f, &c)) return st;
  switch (op) {
    // The upper bound adds a day to the time before it is cut to midnight. With zero offsets on
    // the 5th, the range runs from the 5th 00:00 to before the 6th 00:00.
    case ADP_PWR_TODAY: return ora_text(end, kOraToday, {d1, d1, d1, d2}, c, {d1 + 1, d1 + 1, d1 + 1, d2});
    case ADP_PWR_YESTERDAY:
      // The day is taken off the fourth number of both bounds, after the cut to midnight, which
      // moves the whole range for today back by one day.
      return ora_text(end, kOraYesterday, {d1, d1, d1, d2 - 1}, c, {d1 + 1, d1 + 1, d1 + 1, d2 - 1});
    case ADP_PWR_LAST_DAYS: {
      // Today counts as one of the days: n = 3 on the 5th goes back two days and starts at the 3rd
      // 00:00. Without a value the range is today alone.
      const double e = given ? d1 - static_cast<double>(n - 1) : d1;
      return ora_text(end, kOraDays, {e, e, e, d2}, c, {d1 + 1, d1 + 1, d1 + 1, d2});
    }
    default: {
      // Hours as a fraction of a day.
      const double t = given ? static_cast<double>(n) / kHoursPerDay - (d1 + d2) : d2;
      if (long st = ora_number_append(end, kOraHours.low, t)) return st;
      if (long st = adp_pwr_string_append(end, c.c_str())) return st;
      return ora_number_append(end, kOraHours.high, d1 + d2);
    }
  }
}

long adp_pwr_reldate_oledb(char** end, long op, const char* value, const char* q, const char* s, const char* f) {
  minutes m;
  if (long st = minute_offsets(value, &m)) return st;
  std::string c;
  if (long st = column_of(q, s, f, &c)) return st;
  const long a = m.a, b = m.b;
  long st = 0;
  switch (op) {
    case ADP_PWR_TODAY:
      // The second append runs only if the first returned 0, and st holds the status of whichever
      // one failed. The same pattern is used in the cases below.
      if ((st = adp_pwr_sprintf_append(end, kOleTodayA, b, a, a, a)) || (st = tail(end, c, "<="))) return st;
      // The end of the range is the start of today moved on by 1440 minutes.
      return adp_pwr_sprintf_append(end, kOleTodayB, b + kMinutesPerDay, a, a, a);
    case ADP_PWR_YESTERDAY:
      if ((st = adp_pwr_sprintf_append(end, kOleYesterdayA, b, a, a, a)) || (st = tail(end, c, "<="))) return st;
      return adp_pwr_sprintf_append(end, kOleYesterdayB, b, a, a, a);
    case ADP_PWR_LAST_DAYS:
      // n = 3 gives -2880 minutes, two days before today's start. A count of zero is caught
      // because the formula would give +1440 and start the range tomorrow.
      if ((st = adp_pwr_sprintf_append(end, kOleDaysA, m.n != 0 ? -kMinutesPerDay * (m.n - 1) : 0, b, a, a, a)) ||
          (st = tail(end, c, "<=")))
        return st;
      return adp_pwr_sprintf_append(end, kOleYesterdayB, b + kMinutesPerDay, a, a, a);
    default: return last_hours(end, m, c);
  }
}

long adp_pwr_reldate_quill(char** end, long op, const char* value, const char* q, const char* s, const char* f) {
  diffs d;
  if (long st = clock_diffs(&d)) return st;
  std::string c;
  if (long st = column_of(q, s, f, &c)) return st;
  if (op == ADP_PWR_TODAY || op == ADP_PWR_YESTERDAY) {
    // For yesterday a day is taken off the seconds added after the cut to midnight. This value is
    // used in both bounds, so the whole range moves.
    const long g = op == ADP_PWR_TODAY ? d.b : d.b - 86400;
    // The clock difference goes in as seconds with its sign unchanged, unlike in the other
    // writers. The upper bound adds 86400 before the date is taken, so it lands on the following
    // midnight.
    return adp_pwr_sqlf_append(end,
                               "(timestamp(date(current timestamp + %ld seconds), '00.00.00')) + %ld seconds \n"
                               "                    AND (%s < (timestamp(date(current timestamp + %ld "
                               "seconds), '00.00.00')) + %ld seconds)",
                               d.a, g, c, d.a + 86400, g);
  }
  // The count is read only here, so the value plays no part in "today" and "yesterday". Days are
  // counted back from the present moment: 3 days reach back to the same time of day, not to
  // midnight.
  long n = 0;
  if (long st = adp_pwr_count_value(value, &n)) return st;
  return adp_pwr_sqlf_append(end, "(current timestamp - %ld %s) and (%s < current timestamp)", n,
                             op == ADP_PWR_LAST_DAYS ? "days" : "hours", c);
}

long adp_pwr_reldate_mssql_dialect(char** end, long op, const char* value, const char* q, const char* s,
                                   const char* f) {
  // Same order of work as the whole-minute writer, with the longer texts. Day ranges here exclude
  // their upper bound, while "last hours" comes from the shared helper and includes it.
  minutes m;
  if (long st = minute_offsets(value, &m)) return st;
  std::string c;
  if (long st = column_of(q, s, f, &c)) return st;
  const long a = m.a, b = m.b;
  long st = 0;
  switch (op) {
    case ADP_PWR_TODAY:
      if ((st = adp_pwr_sprintf_append(end, kMsTodayA, b, a, b, a, b, a, a, a)) || (st = tail(end, c, "<")))
        return st;
      return adp_pwr_sprintf_append(end, kMsTodayB, b + kMinutesPerDay, a, a, a, a, a, a, a);
    case ADP_PWR_YESTERDAY:
      if ((st = adp_pwr_sprintf_append(end, kMsYesterdayA, b, a, a, a, b, a, a, a)) || (st = tail(end, c, "<")))
        return st;
      // Both bounds for yesterday take the same eight numbers; the day between them comes from the
      // -1440 in the lower text.
      return adp_pwr_sprintf_append(end, kMsYesterdayB, b, a, a, a, b, a, a, a);
    case ADP_PWR_LAST_DAYS:
      // The distance back is worked out as in the whole-minute writer, so n = 1 gives 0 and the
      // range starts today.
      if ((st = adp_pwr_sprintf_append(end, kMsDaysA, m.n != 0 ? -kMinutesPerDay * (m.n - 1) : 0, b, a, a, a, b, a,
                                       a, a)) ||
          (st = tail(end, c, "<")))
        return st;
      // The extra 1440 minutes set the end at the start of tomorrow, so today is part of the
      // range.
      return adp_pwr_sprintf_append(end, kMsDaysB, b + kMinutesPerDay, a, a, a, a, a, a, a);
    default: return last_hours(end, m, c);
  }
}
