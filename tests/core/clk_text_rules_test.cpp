// The time reader's rules as one table: each text and what every reader
// gives for it: the date-and-time reader (clk_time_str_to_clk), the date
// reader (clk_time_str_to_date, which reads a time written after the date
// and checks it as the first does) and the region's reader on its time form
// alone (osl_loc_strptime on "%H:%M:%S"). A text is read whole or refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/clk/clk_text.h"
#include "core/clk_fixture.h"
#include "core/loc/loc_reg.h"
#include "core/osl/osl_loc.h"

namespace {

using ClkTextRules = clk_test;

constexpr const char* kRefused = "refused";

// What the date-and-time reader gives: "yyyy-mm-dd hh:mm:ss", or refused.
std::string date_and_time(const char* text) {
  clktime t{};
  clk_ty_cmp c{};
  if (clk_time_str_to_clk(text, &t) != 0 || clk_time_to_cmp_adj(0, &t, &c) != 0) return kRefused;
  char out[80];
  std::snprintf(out, sizeof out, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld", c.year, c.month + 1, c.day, c.hour,
                c.minute, c.second);
  return out;
}

// What the date reader gives: "yyyy-mm-dd" at midnight, or refused.
std::string date_alone(const char* text) {
  clktime t{};
  clk_ty_cmp c{};
  if (clk_time_str_to_date(text, &t) != 0 || clk_time_to_cmp_adj(0, &t, &c) != 0) return kRefused;
  if (c.hour != 0 || c.minute != 0 || c.second != 0) return "a time kept";
  char out[80];
  std::snprintf(out, sizeof out, "%04ld-%02ld-%02ld", c.year, c.month + 1, c.day);
  return out;
}

// What the region's reader gives on its time form: "hh:mm:ss" and nothing
// else read, or refused (text the form does not read).
std::string time_alone(const char* text) {
  const loc_ty_region* region = loc_reg_get_region();
  loc_ty_tm parts{};
  if (osl_loc_strptime(text, region->time_fmt, 0, region, &parts) != 0) return kRefused;
  if (parts.day != 32 || parts.month != 15 || parts.year != -1) return "a date read";
  char out[80];
  std::snprintf(out, sizeof out, "%02d:%02d:%02d", parts.hour, parts.minute, parts.second);
  return out;
}

// A year of one or two digits is 19YY or 20YY, one of three from 100 to 199
// has 1900 added, any other is the year as written, leading zeros counted:
// before 1753, refused. A gap between two fields holds blanks and at most
// one separator; a separator before the first field or after the last is
// refused. A day's half is read after the hour, whatever fields of the
// time stand before it, glued or after a blank, and nowhere else. A time
// written after a date is checked by every reader that reads it.
TEST_F(ClkTextRules, EveryReaderReadsTheWholeTextOrRefusesIt) {
  const char* const no = kRefused;
  struct {
    const char* text;
    const char* date_time;
    const char* date;
    const char* time;
  } cases[] = {
      // Years.
      {"01/01/0001 00:00:00", no, no, no},
      {"01/01/0000", no, no, no},
      {"01/01/000", no, no, no},
      {"12/31/0099", no, no, no},
      {"06/15/0150", no, no, no},
      {"06/15/01753", "1753-06-15 00:00:00", "1753-06-15", no},
      {"12/31/99", "1999-12-31 00:00:00", "1999-12-31", no},
      {"01/01/29 10:11:12", "2029-01-01 10:11:12", "2029-01-01", no},
      {"06/15/150", "2050-06-15 00:00:00", "2050-06-15", no},
      {"01/02/1753", "1753-01-02 00:00:00", "1753-01-02", no},
      // Separators and blanks.
      {"02/03/2011 10:00:00/", no, no, no},
      {"02//03//2011 11::00::00 ::", no, no, no},
      {"02/03/2011 10:00:00 pm //", no, no, no},
      {"02/03/2011 10:00:00 xyz", no, no, no},
      {"02//03/2011", no, no, no},
      {"/02/03/2011", no, no, no},
      {"02/03/2011/", no, no, no},
      {"02/03/2011 10::00:00", no, no, no},
      {" 02/03/2011  10:00:00 ", "2011-02-03 10:00:00", "2011-02-03", no},
      {"02 / 03 / 2011 10 : 01 : 02", "2011-02-03 10:01:02", "2011-02-03", no},
      {"10:00:00/", no, no, no},
      {"11::00::00", no, no, no},
      {":10:00:00", no, no, no},
      {"10:00:00 pm :", no, no, no},
      {"01/02/03", "2003-01-02 00:00:00", "2003-01-02", no},
      // Day halves.
      {"02/03/2011 10:00pm", "2011-02-03 22:00:00", "2011-02-03", no},
      {"02/03/2011 10:00 PM", "2011-02-03 22:00:00", "2011-02-03", no},
      {"02/03/2011 12:30 am", "2011-02-03 00:30:00", "2011-02-03", no},
      {"02/03/2011 10 pm", "2011-02-03 22:00:00", "2011-02-03", no},
      {"02/03/2011 10:00:00 PM", "2011-02-03 22:00:00", "2011-02-03", no},
      {"02/03/2011 10:00 PM PM", no, no, no},
      {"02/03/2011 10:00 PM 05", no, no, no},
      {"02/03/2011 PM", no, no, no},
      {"12:30 am", no, no, "00:30:00"},
      {"10:00 PM", no, no, "22:00:00"},
      {"10:00pm", no, no, "22:00:00"},
      {"10:01:02 pm", no, no, "22:01:02"},
      {"10:00 PM x", no, no, no},
      {"PM 10:00", no, no, no},
      // A time out of range after a date.
      {"02/03/2011 25:00:00 xyz", no, no, no},
      {"02/03/2011 10:99:99 garbage", no, no, no},
      {"03/03/2000/0410", no, no, no},
      {"02/03/2011 10:00:60", no, no, no},
      {"02/03/2011 23:59:59", "2011-02-03 23:59:59", "2011-02-03", no},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(date_and_time(c.text), c.date_time);
    EXPECT_EQ(date_alone(c.text), c.date);
    EXPECT_EQ(time_alone(c.text), c.time);
  }
}

}  // namespace
