// Whether the region's date and time forms read back what they write: a
// form that writes a time the reader takes for another (no seconds, a
// day's half that the reader cannot find) is not used.
#include <cstring>
#include <ctime>

#include "core/osl/osl_loc.h"
#include "core/osl/osl_loc_int.h"
#include "core/osl/osl_print.h"

namespace {

struct osl_probe_day {
  int year, month, day;  // month 0..11
};
struct osl_probe_clock {
  int hour, minute, second;
};

// The calendar's ends, years written in two digits at both ends of their
// century window and beyond it, months and days of one and two digits.
constexpr osl_probe_day kProbeDays[] = {{1753, 0, 1},  {1929, 11, 31}, {1930, 0, 1}, {2004, 4, 6},
                                        {2011, 1, 3},  {2029, 9, 28},  {2030, 0, 1}, {4712, 11, 31}};
// Midnight, a second after, both sides of noon, the day's last second.
constexpr osl_probe_clock kProbeClocks[] = {{0, 0, 0},   {0, 0, 1},    {1, 0, 0},    {10, 11, 12}, {11, 59, 59},
                                            {12, 0, 0},  {12, 59, 59}, {13, 1, 2},   {23, 59, 59}};

// One instant written in the form and read back with it.
bool osl_probe_one(const char* format, const loc_ty_region* region, const osl_probe_day& d,
                   const osl_probe_clock& c, bool with_time) {
  struct tm t{};
  t.tm_year = d.year - 1900;
  t.tm_mon = d.month;
  t.tm_mday = d.day;
  t.tm_hour = with_time ? c.hour : 0;
  t.tm_min = with_time ? c.minute : 0;
  t.tm_sec = with_time ? c.second : 0;
  struct tm norm = t;
  if (timegm(&norm) != static_cast<time_t>(-1)) {
    t.tm_wday = norm.tm_wday;
    t.tm_yday = norm.tm_yday;
  }
  t.tm_year = d.year;  // the writer takes the full year
  char text[80];
  if (osl_loc_write_time(format, &t, text, sizeof text) == 0) return false;
  loc_ty_tm back{};
  return osl_loc_strptime(text, format, 0, region, &back) == 0 && back.year == d.year && back.month == d.month && back.day == d.day && back.hour == t.tm_hour &&
         back.minute == t.tm_min && back.second == t.tm_sec;
}

bool osl_probe_date(const loc_ty_region* region) {
  for (const auto& d : kProbeDays)
    if (!osl_probe_one(region->short_date, region, d, kProbeClocks[0], false)) return false;
  return true;
}

bool osl_probe_date_time(const loc_ty_region* region, const char* format) {
  for (const auto& c : kProbeClocks)
    if (!osl_probe_one(format, region, kProbeDays[3], c, true)) return false;
  for (const auto& d : kProbeDays)
    if (!osl_probe_one(format, region, d, kProbeClocks[3], true)) return false;
  return true;
}

}  // namespace

size_t osl_loc_write_time(const char* format, const struct tm* time, char* out, size_t size) {
  if (out == nullptr || size == 0) return 0;
  out[0] = '\0';
  if (format == nullptr) return 0;
  char f[96];
  osl_loc_copy(f, sizeof f, format);
  struct tm t = *time;
  const int year = time->tm_year;
  if (std::strstr(f, "%y") != nullptr && !(year >= 1930 && year <= 2029))
    for (char* p = f; *p != '\0'; ++p)
      if (*p == 'y') *p = 'Y';
  if (year >= 100) t.tm_year = year - 1900;
  const size_t n = std::strftime(out, size, f, &t);
  if (n == 0) out[0] = '\0';
  return n;
}

void osl_loc_check_read_back(loc_ty_region* region, const char* date_format, const char* time_format) {
  if (!osl_probe_date(region)) {
    if (date_format != nullptr)
      osl_print_mes("date format %s cannot be read back, using default: %%m/%%d/%%Y\n", date_format);
    osl_loc_extract_date(nullptr, region);
  }
  char format[2 * sizeof region->time_fmt + 2];
  std::strcpy(format, region->short_date);
  std::strcat(format, " ");
  std::strcat(format, region->time_fmt);
  if (osl_probe_date_time(region, format)) return;
  if (time_format != nullptr)
    osl_print_mes("time format %s cannot be read back, using default: %%H:%%M:%%S\n", time_format);
  osl_loc_extract_time(nullptr, region);
}
