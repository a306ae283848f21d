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
// Parts not given read second, minute, hour 0, day 32, month 15, year -1.
// A number out of its part's range is stored before the parse stops, so the
// caller's range check reports it. A year of one or two digits is 19YY from
// 30 on and 20YY below, one of three from 100 to 199 has 1900 added, any
// other is the year as written, leading zeros counted among its digits. A
// day's half is the locale's mark or the English AM or PM in any letters'
// case, with a blank before it or none, after the hour: it ends the time.
// Fields are parted by blanks and the form's separators (the date's where
// the form holds a date, the time's where it holds a time): between two
// fields any blanks and at most one separator.
// Returns 0, or OSL_LOC_TEXT_LEFT when the text holds what the form does
// not read (a word that is no number where the form has one, letters after
// a number, an unknown mark, a half with no hour before it, a word after
// the last field, a separator doubled, before the first field or after the
// last).
constexpr long OSL_LOC_TEXT_LEFT = 1;
ORB_API long osl_loc_strptime(const char* text, const char* format, long unused,
                              const loc_ty_region* region, loc_ty_tm* time);
// The word of the text that osl_loc_strptime reads for the form's first
// conversion whose letter is in `conversions` ("mBb": the month), as the
// text writes it, copied into out (size bytes, cut to fit); false when the
// text has no word for it.
ORB_API bool osl_loc_strptime_word(const char* text, const char* format, const loc_ty_region* region,
                                   const char* conversions, char* out, size_t size);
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
