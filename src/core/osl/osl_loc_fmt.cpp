// Examining date and time formats, the date order and the time-stamp
// formats.
#include <cstdio>
#include <cstring>

#include "core/osl/osl_loc.h"
#include "core/osl/osl_loc_int.h"
#include "core/osl/osl_print.h"

namespace {

// Position in osl_loc_extract_date's code table, shared by the whole process: the last date format
// examined sets it, whichever region it was examined for, and -1 means none was examined since the
// start or since osl_loc_clear_dt_fmts.
long osl_loc_order = -1;
long osl_loc_flags = OSL_LOC_FLAGS_NOT_SET;
char osl_loc_ts_format[81] = "";
char osl_loc_site_format[81] = "";

constexpr size_t kFormatField = 32;

// A character that may stand between '%' and the conversion letter.
bool is_fmt_prefix(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '#' || c == 'l'; }

// What a scan collects. code holds the digits of the counted conversions in the order they appear,
// so "%d-%m-%y" gives 213 with separator '-'; twelve and ampm are set by the time's digit function
// alone.
struct fmt_scan {
  long code = 0;
  char separator = '\0';
  bool twelve = false;
  bool ampm = false;
};

// Walks the conversions of a format; digit(letter) gives the letter's digit
// (0 for none).
template <class Digit>
fmt_scan scan_format(const char* format, Digit digit, fmt_scan s = {}) {
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    ++p;
    while (is_fmt_prefix(*p)) ++p;
    // The format ended inside a conversion ("%-"); without the break the loop's own step would
    // move past the NUL.
    if (*p == '\0') break;
    long d = digit(*p, s);
    // A code beyond three digits is refused anyway; keep it from growing.
    if (d > 0) s.code = s.code > 1000 ? s.code : s.code * 10 + d;
    // Takes the first character that directly follows a conversion once a counted one was seen: in
    // "%a, %d/%m/%y" the comma is passed over, because %a adds no digit, and '/' is kept.
    if (s.code > 0 && s.separator == '\0' && p[1] != '\0' && p[1] != '%') s.separator = p[1];
  }
  return s;
}

// Whether the process locale writes two different, non-empty marks for
// the two halves of the day: a 12-hour form read and written without them
// would put every afternoon time twelve hours back.
bool locale_has_ampm() {
  char am[11], pm[11];
  osl_loc_get_ampm(am, pm);
  return am[0] != '\0' && pm[0] != '\0' && std::strcmp(am, pm) != 0;
}

bool accepted(long code, const long* codes, int n, int* index) {
  for (int i = 0; i < n; ++i)
    if (codes[i] == code) {
      *index = i;
      return true;
    }
  return false;
}

}  // namespace

bool osl_loc_date_flags_have(long bit) {
  return osl_loc_flags != OSL_LOC_FLAGS_NOT_SET && (osl_loc_flags & bit) != 0;
}

// Falls back to "%m/%d/%Y" with "/" and order 0 for a format that is null, too long or without
// exactly one month, day and year. format must not point into region, whose fields are reset
// before it is read.
long osl_loc_extract_date(const char* format, loc_ty_region* region) {
  region->short_date[0] = '\0';
  std::strcpy(region->date_sep, "/");
  // The index of a code is the order number osl_loc_dt_orient reports, so the sequence must stay:
  // "%d.%m.%Y" gives 213, index 1, d-m-y.
  static const long codes[] = {123, 213, 312, 132, 231, 321};
  fmt_scan s;
  int order = -1;
  // A format of 32 characters or more is not scanned; its code stays 0, which the table does not
  // hold.
  if (format != nullptr && std::strlen(format) < kFormatField) {
    s = scan_format(format, [](char c, fmt_scan&) -> long {
      if (c == 'm' || c == 'b' || c == 'B') return 1;
      if (c == 'd') return 2;
      if (c == 'y' || c == 'Y') return 3;
      return 0;
    });
  }
  if (format != nullptr && accepted(s.code, codes, 6, &order)) {
    std::strcpy(region->short_date, format);
    if (s.separator != '\0') {
      region->date_sep[0] = s.separator;
      region->date_sep[1] = '\0';
    }
    osl_loc_order = order;
    return 0;
  }
  if (format != nullptr) osl_print_mes("date format %s is unusable, using default: %%m/%%d/%%Y\n", format);
  std::strcpy(region->short_date, "%m/%d/%Y");
  osl_loc_order = 0;
  return 0;
}

long osl_loc_extract_time(const char* format, loc_ty_region* region) {
  region->time_fmt[0] = '\0';
  std::strcpy(region->time_sep, ":");
  // Hour and minute are required, seconds are optional: "%H:%M" gives 12. The index found is not
  // used here.
  static const long codes[] = {12, 21, 123, 132, 213, 231, 312, 321};
  // Leaves time_sep alone, so a caller that has already replaced it must put ":" back first.
  auto use_default = [&](const char* message) {
    if (message != nullptr && format != nullptr) osl_print_mes(message, format);
    std::strcpy(region->time_fmt, "%H:%M:%S");
    region->hour12 = 0;
    return 0;
  };
  if (format == nullptr) return use_default(nullptr);
  fmt_scan s = scan_format(format, [](char c, fmt_scan& st) -> long {
    if (c == 'H') return 1;
    if (c == 'I') {
      st.twelve = true;
      return 1;
    }
    if (c == 'M') return 2;
    if (c == 'S') return 3;
    if (c == 'p') st.ampm = true;
    return 0;
  });
  int index = 0;
  const char* unusable = "time format %s is unusable, using default: %%H:%%M:%%S\n";
  if (!accepted(s.code, codes, 8, &index)) return use_default(unusable);
  // An AM/PM mark beside a 24-hour %H is refused.
  if (s.ampm && !s.twelve) return use_default(unusable);
  if (s.twelve && !locale_has_ampm())
    return use_default("time format %s has no AM/PM marks in this locale, using default: %%H:%%M:%%S\n");
  size_t len = std::strlen(format);
  if (s.separator != '\0') {
    region->time_sep[0] = s.separator;
    region->time_sep[1] = '\0';
  }
  if (s.twelve && !s.ampm && len < kFormatField) {
    // " %p" adds three characters and the NUL needs one more: 28 characters still fit in 32, 29
    // take the default.
    if (len + 3 < kFormatField) {
      osl_print_mes("time format %s is ambiguous, appending AM/PM: %%p\n", format);
      std::strcpy(region->time_fmt, format);
      std::strcat(region->time_fmt, " %p");
      region->hour12 = 1;
      return 0;
    }
    std::strcpy(region->time_sep, ":");
    return use_default("time format %s is ambiguous, using default: %%H:%%M:%%S\n");
  }
  if (len < kFormatField) {
    std::strcpy(region->time_fmt, format);
    region->hour12 = s.twelve ? 1 : 0;
    return 0;
  }
  std::strcpy(region->time_sep, ":");
  return use_default("time format %s is too long, using default: %%H:%%M:%%S\n");
}

long osl_loc_dt_orient(long* order) {
  *order = osl_loc_order;
  return 0;
}

long osl_loc_set_date_format(const long* flags) {
  // The first flags given win; later ones are ignored until osl_loc_clear_dt_fmts.
  if (osl_loc_flags == OSL_LOC_FLAGS_NOT_SET && flags != nullptr) osl_loc_flags = *flags;
  return 0;
}

long osl_loc_get_date_format(long* flags) {
  *flags = osl_loc_flags == OSL_LOC_FLAGS_NOT_SET ? 0 : osl_loc_flags;
  return 0;
}

long osl_loc_set_dt_fmts(const long* flags, const char* ts_format, const char* site_format) {
  osl_loc_set_date_format(flags);
  // Tests the flags passed in, not the stored ones, so the formats can still be replaced after the
  // flags are fixed.
  if (flags == nullptr || (*flags & OSL_LOC_TS) == 0) return 0;
  if (ts_format != nullptr && *ts_format != '\0')
    osl_loc_copy(osl_loc_ts_format, sizeof osl_loc_ts_format - 1, ts_format);
  if ((*flags & OSL_LOC_SITE_TS) != 0 && site_format != nullptr && *site_format != '\0')
    osl_loc_copy(osl_loc_site_format, sizeof osl_loc_site_format - 1, site_format);
  return 0;
}

// Null without the OSL_LOC_TS bit; 4 gives the time-stamp format and 5 the site format. The
// pointer is to a shared buffer that later set or clear calls overwrite.
const char* osl_loc_get_dt_fmt(long flags) {
  if ((flags & OSL_LOC_TS) == 0) return nullptr;
  return (flags & OSL_LOC_SITE_TS) != 0 ? osl_loc_site_format : osl_loc_ts_format;
}

long osl_loc_clear_dt_fmts() {
  osl_loc_flags = OSL_LOC_FLAGS_NOT_SET;
  osl_loc_ts_format[0] = '\0';
  osl_loc_site_format[0] = '\0';
  osl_loc_order = -1;
  return 0;
}

long osl_loc_unknown_date(char* out, long size, const char* p, long date_only, const loc_ty_region* region) {
  if (out == nullptr || size <= 0) return 0;
  // The fixed-date flag overrides the region's separator, as its form is written with "-".
  const char* s = osl_loc_date_flags_have(OSL_LOC_FIXED_DATE) ? "-" : region->date_sep;
  const char* t = region->time_sep;
  if (date_only == 1)
    std::snprintf(out, static_cast<size_t>(size), "%s%s%s%s%s", p, s, p, s, p);
  else
    std::snprintf(out, static_cast<size_t>(size), "%s%s%s%s%s %s%s%s%s%s", p, s, p, s, p, p, t, p, t, p);
  return 0;
}
