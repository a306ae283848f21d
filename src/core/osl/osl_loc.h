// OS side of localisation: filling the region record from the process locale
// and ORBISAN_DATE_FORMAT / ORBISAN_TIME_FORMAT, the date order, time-stamp
// formats, parsing dates and times, and the client locale (ORB_LOC).
//
// Threads: not safe from several threads: the region record, the forced formats and
// the client locale are process-wide and unguarded.
#pragma once

#include <cstddef>
#include <ctime>

#include "core/osl/osl_loc_region.h"
#include "orb_api.h"

// The US defaults every fill starts from.
extern const loc_ty_region osl_loc_us_defaults;

// Date-format flags.
constexpr long OSL_LOC_SITE_TS = 1;
constexpr long OSL_LOC_FIXED_DATE = 2;  // "%d-%m-%y", "-" separator
constexpr long OSL_LOC_TS = 4;
constexpr long OSL_LOC_FLAGS_NOT_SET = 128;

ORB_API long osl_loc_init_region(loc_ty_region* region);
ORB_API long osl_loc_init_region_option(loc_ty_region* region, const char* locale);
ORB_API long osl_loc_reset_region(loc_ty_region* region);
ORB_API long osl_loc_disable_loc_region(loc_ty_region* region);
ORB_API long osl_loc_enable_loc_region();
ORB_API long osl_loc_get_spellings(loc_ty_region* region);
// format may be null (not given).
ORB_API long osl_loc_extract_date(const char* format, loc_ty_region* region);
ORB_API long osl_loc_extract_time(const char* format, loc_ty_region* region);
// 0 m-d-y, 1 d-m-y, 2 y-m-d, 3 m-y-d, 4 d-y-m, 5 y-d-m; -1 before any date
// format was examined.
ORB_API long osl_loc_dt_orient(long* order);
ORB_API long osl_loc_force_date_format(loc_ty_region* region, const char* format);
ORB_API long osl_loc_set_date_format(const long* flags);
ORB_API long osl_loc_get_date_format(long* flags);
ORB_API long osl_loc_set_dt_fmts(const long* flags, const char* ts_format, const char* site_format);
ORB_API const char* osl_loc_get_dt_fmt(long flags);
// Puts the date-format flags, time-stamp formats and date order back to
// their start-up state.
ORB_API long osl_loc_clear_dt_fmts();
// out: size bytes; the text is cut to fit.
ORB_API long osl_loc_unknown_date(char* out, long size, const char* placeholder, long date_only,
                                  const loc_ty_region* region);
ORB_API long osl_loc_month_atol(const loc_ty_region* region, const char* text);
// am and pm: at least 11 bytes each (10 characters and the NUL).
ORB_API long osl_loc_get_ampm(char* am, char* pm);
// The text of a broken-down time in a form, its tm_year the full year (a
// year below 100 is taken as years since 1900): "%y" writes a year outside
// 1930..2029 in full. Returns the length, 0 (and "") when it does not fit.
ORB_API size_t osl_loc_write_time(const char* format, const struct tm* time, char* out, size_t size);
// The year a number read from a text names, `digits` the digits the text
// writes it with (leading zeros counted): one of one or two digits is 19YY
// from 30 on and 20YY below, one of three from 100 to 199 has 1900 added,
// any other is the year as written ("0001" is the year 1, "0099" the year
// 99, "150" 2050). A negative year stays. Every reader of an operator's
// date widens its year by this rule alone.
ORB_API long osl_loc_full_year(long value, long digits);
// The same for a year held as a number: its digits are the number's own.
ORB_API long osl_loc_full_year_of(long value);
// Reads a text in a form (osl_loc_read.h, which gives the rule for what
// stands between two fields) into the broken-down time. Parts not given
// read second, minute, hour 0, day 32, month 15, year -1. A number out of
// its part's range is stored as read, so the caller's range check names
// it. Returns 0 when the text is read whole; OSL_LOC_TEXT_LEFT when it
// holds what the form does not read (a word that is no number where the
// form has one, letters after a number, an unknown mark, a half with no
// hour before it, a word after the last field, a separator doubled, of
// another part, before the first field or after the last, a fraction of a
// number); OSL_LOC_NOTHING_READ when it holds no field; OSL_LOC_HALF_HOUR
// when a day's half follows an hour outside 1 to 12 (the hour is kept as
// written). Texts of 80 characters or more and forms of 40 or more are not
// read (OSL_LOC_NOTHING_READ).
constexpr long OSL_LOC_TEXT_LEFT = 1;
constexpr long OSL_LOC_NOTHING_READ = 2;
constexpr long OSL_LOC_HALF_HOUR = 3;
ORB_API long osl_loc_strptime(const char* text, const char* format, long unused,
                              const loc_ty_region* region, loc_ty_tm* time);
ORB_API long osl_loc_get_locale_info();
ORB_API long osl_loc_map_locale_info(long n);
ORB_API long osl_loc_is_double_byte(long locale_id);
ORB_API struct tm* osl_loc_localtime(const time_t* t);
ORB_API struct tm* osl_loc_gmtime(const time_t* t);
ORB_API const char* osl_loc_newline();
ORB_API long osl_loc_set_no_convert(long flag);
ORB_API long osl_loc_set_no_locale(long flag);
ORB_API long osl_loc_no_locale();
ORB_API long osl_loc_is_ascii();
// The locale last used for filling ("" before any fill).
ORB_API const char* osl_loc_locale_name();
