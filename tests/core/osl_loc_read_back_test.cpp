// Date and time forms whose fields are written side by side ("%Y%m%d",
// "%H%M%S", "%S%p"), and forms that cannot read back what they write
// (without seconds, a day's half the reader cannot find): the reader takes
// side-by-side fields by their widths, and the region uses no form that
// gives another time back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/core_fixture.h"
#include "core/osl/osl_loc.h"

namespace {

class OslLocReadBack : public ::testing::Test {
 protected:
  void SetUp() override {
    osl_loc_clear_dt_fmts();
    ASSERT_TRUE(msgs.start());
  }
  void TearDown() override {
    unsetenv("ORBISAN_DATE_FORMAT");
    unsetenv("ORBISAN_TIME_FORMAT");
    osl_loc_clear_dt_fmts();
  }
  // The region of the "C" locale with these forms (null: not set).
  void region(const char* date, const char* time) {
    if (date) setenv("ORBISAN_DATE_FORMAT", date, 1);
    else unsetenv("ORBISAN_DATE_FORMAT");
    if (time) setenv("ORBISAN_TIME_FORMAT", time, 1);
    else unsetenv("ORBISAN_TIME_FORMAT");
    ASSERT_TRUE(msgs.restart());
    ASSERT_EQ(osl_loc_init_region_option(&r, "C"), 0);
  }
  loc_ty_region r{};
  core_msg_capture msgs;
};

std::string parts(const loc_ty_tm& t) {
  char s[96];
  std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month + 1, t.day, t.hour, t.minute,
                t.second);
  return s;
}

// Fields side by side are read by their widths: a day's half right after
// the seconds, a time or a date without separators, a month name between
// numbers; a year of two digits or written in full.
TEST_F(OslLocReadBack, FieldsSideBySideAreReadByTheirWidths) {
  struct {
    const char* date;
    const char* time;
    const char* text;
    const char* want;
  } cases[] = {
      {"%m/%d/%Y", "%I:%M:%S%p", "02/03/2011 12:00:00AM", "2011-02-03 00:00:00"},
      {"%m/%d/%Y", "%I:%M:%S%p", "02/03/2011 12:00:00PM", "2011-02-03 12:00:00"},
      {"%m/%d/%Y", "%I:%M:%S%p", "02/03/2011 11:59:59PM", "2011-02-03 23:59:59"},
      {"%m/%d/%Y", "%I:%M:%S%p", "02/03/2011 11:59:59AM", "2011-02-03 11:59:59"},
      {"%m/%d/%Y", "%I%M%S%p", "02/03/2011 120001AM", "2011-02-03 00:00:01"},
      {"%m/%d/%Y", "%H%M%S", "05/06/2004 000001", "2004-05-06 00:00:01"},
      {"%m/%d/%Y", "%H%M%S", "05/06/2004 235959", "2004-05-06 23:59:59"},
      {"%m/%d/%Y", "%H%M%S", "05/06/2004 101112", "2004-05-06 10:11:12"},
      {"%Y%m%d", "%H:%M:%S", "20040506 10:11:12", "2004-05-06 10:11:12"},
      {"%Y%m%d", "%H:%M:%S", "17530101 00:00:00", "1753-01-01 00:00:00"},
      {"%Y%m%d", "%H%M%S", "47121231 235959", "4712-12-31 23:59:59"},
      {"%y%m%d", "%H:%M:%S", "040506 10:11:12", "2004-05-06 10:11:12"},
      {"%y%m%d", "%H:%M:%S", "17530101 10:11:12", "1753-01-01 10:11:12"},  // a year written in full
      {"%d%m%Y", "%H:%M:%S", "06052004 10:11:12", "2004-05-06 10:11:12"},
      {"%d%b%Y", "%H:%M:%S", "06May2004 10:11:12", "2004-05-06 10:11:12"},
      {"%b%d%Y", "%H:%M:%S", "Sep012004 10:11:12", "2004-09-01 10:11:12"},
      // Separated fields take all their digits, as they always have.
      {"%m/%d/%Y", "%H:%M:%S", "5/6/2004 1:2:3", "2004-05-06 01:02:03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time + ": " + c.text);
    region(c.date, c.time);
    ASSERT_STREQ(r.short_date, c.date);
    ASSERT_STREQ(r.time_fmt, c.time);
    loc_ty_tm t{-9, -9, -9, -9, -9, -9};
    ASSERT_EQ(osl_loc_strptime(c.text, r.date_time, 0, &r, &t), 0);
    EXPECT_EQ(parts(t), c.want);
  }
  // Side by side, a run of digits too short for its fields is no number.
  region("%Y%m%d", "%H:%M:%S");
  loc_ty_tm t{};
  osl_loc_strptime("2004 10:11:12", r.date_time, 0, &r, &t);
  EXPECT_EQ(t.month, 15);
}

// Every form is tried at the start on midnight, noon, the day's last second
// and the calendar's ends: a form that gives another time or date back is
// named and not used, one that gives each back is kept without a word.
TEST_F(OslLocReadBack, AFormThatCannotReadBackIsNamedAndNotUsed) {
  const char* time_back = "time format %s cannot be read back, using default: %%H:%%M:%%S\n";
  const char* date_back = "date format %s cannot be read back, using default: %%m/%%d/%%Y\n";
  const char* ampm = "time format %s is ambiguous, appending AM/PM: %%p\n";
  struct {
    const char* date;
    const char* time;
    const char* short_date;
    const char* time_fmt;
    const char* message;  // with %s for the form named
    const char* second;   // a second message, for the same form
  } cases[] = {
      {nullptr, "%H:%M", "%m/%d/%Y", "%H:%M:%S", time_back, ""},
      {nullptr, "%I:%M %p", "%m/%d/%Y", "%H:%M:%S", time_back, ""},
      {nullptr, "%I:%M", "%m/%d/%Y", "%H:%M:%S", ampm, time_back},
      {nullptr, "%M:%H", "%m/%d/%Y", "%H:%M:%S", time_back, ""},
      {nullptr, "%H.%M", "%m/%d/%Y", "%H:%M:%S", time_back, ""},
      {"%a %d.%m.%Y", nullptr, "%m/%d/%Y", "%H:%M:%S", date_back, ""},
      {nullptr, "%I:%M:%S%p", "%m/%d/%Y", "%I:%M:%S%p", "", ""},
      {nullptr, "%I:%M:%S %p", "%m/%d/%Y", "%I:%M:%S %p", "", ""},
      {nullptr, "%H%M%S", "%m/%d/%Y", "%H%M%S", "", ""},
      {nullptr, "%S:%M:%H", "%m/%d/%Y", "%S:%M:%H", "", ""},
      {nullptr, "%H.%M.%S", "%m/%d/%Y", "%H.%M.%S", "", ""},
      {"%Y%m%d", nullptr, "%Y%m%d", "%H:%M:%S", "", ""},
      {"%y%m%d", nullptr, "%y%m%d", "%H:%M:%S", "", ""},
      {"%d-%b-%Y", nullptr, "%d-%b-%Y", "%H:%M:%S", "", ""},
      {"%y/%m/%d", nullptr, "%y/%m/%d", "%H:%M:%S", "", ""},
      {"%d.%m.%Y", "%H:%M:%S", "%d.%m.%Y", "%H:%M:%S", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date ? c.date : "-") + " " + (c.time ? c.time : "-"));
    region(c.date, c.time);
    EXPECT_STREQ(r.short_date, c.short_date);
    EXPECT_STREQ(r.time_fmt, c.time_fmt);
    const char* named = c.date != nullptr && std::strcmp(c.date, c.short_date) != 0 ? c.date : c.time;
    char want[512];
    std::snprintf(want, sizeof want, (std::string(c.message) + c.second).c_str(), named, named);
    EXPECT_EQ(msgs.text(), want);
    // What the kept forms write, they read back.
    struct tm t{};
    t.tm_year = 2011;
    t.tm_mon = 1;
    t.tm_mday = 3;
    t.tm_hour = 0;
    t.tm_min = 0;
    t.tm_sec = 1;
    char text[80];
    ASSERT_GT(osl_loc_write_time(r.date_time, &t, text, sizeof text), 0u);
    loc_ty_tm back{};
    osl_loc_strptime(text, r.date_time, 0, &r, &back);
    EXPECT_EQ(parts(back), "2011-02-03 00:00:01") << text;
  }
}

// The writer: "%y" writes a year outside 1930..2029 in full, and a text
// that does not fit is empty.
TEST_F(OslLocReadBack, TheWriterWritesYearsOutsideTheCenturyInFull) {
  struct {
    int year;
    const char* want;
  } cases[] = {{1753, "1753-01-02"}, {1930, "30-01-02"}, {2029, "29-01-02"}, {2030, "2030-01-02"}};
  for (const auto& c : cases) {
    struct tm t{};
    t.tm_year = c.year;
    t.tm_mon = 0;
    t.tm_mday = 2;
    char out[32];
    EXPECT_GT(osl_loc_write_time("%y-%m-%d", &t, out, sizeof out), 0u);
    EXPECT_STREQ(out, c.want);
  }
  struct tm t{};
  t.tm_year = 2004;
  char small[4] = "xyz";
  EXPECT_EQ(osl_loc_write_time("%Y-%m-%d", &t, small, sizeof small), 0u);
  EXPECT_STREQ(small, "");
}

}  // namespace
