// Clock texts: every writer on normal, null and far-future dates, and the
// readers with their checks in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/clk/clk_msg.h"
#include "core/clk/clk_seam.h"
#include "core/clk/clk_text.h"
#include "core/clk/clk_tz.h"
#include "core/clk_fixture.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"
#include "core/loc/loc_reg.h"

namespace {

using ClkText = clk_test;

// Day number of the null date. The writers show it with a question mark in place of each part, so
// no digits of its day reach a text.
const clktime kNull{CLK_NULL_DAY, 0};
// The last day the readers accept, 31 December 4712, at midnight. It is written as asterisks or,
// where the writer or its flags ask for it, as the real date in digits.
const clktime kFar{CLK_FAR_FUTURE_DAY, 0};

// The parts differ from each other, so two swapped parts change the text. Month, day, minute and
// second have one digit and show zero padding, and hour 22 tells a 24-hour text from a 12-hour
// one.
clktime sample() { return clk_at(2003, 1, 5, 22, 7, 9); }

// The text of the alert pushed last; a failed check, not a crash, when
// none was pushed.
std::string last_alert() {
  // The list runs from the oldest alert to the newest, so the last one is at its end. back() on an
  // empty vector is undefined behaviour, hence the test for empty in the return.
  const std::vector<std::string> texts = core_alert_texts();
  return texts.empty() ? "(no alert)" : texts.back();
}

using writer = long (*)(long, const clktime*, char*, long);

// One table drives the writers through a shared function type. In the rows, 2 added to the flags
// leaves the date alone (6 is 4 + 2, 10 is 8 + 2), 8 gives digits without separators, and 16
// writes the far-future date in digits. The "prec" writers do not pad month and day and end with
// milliseconds: 299 ticks at 300 a second are 996.67 ms, cut to 996.
TEST_F(ClkText, WritersOnNormalNullAndFarFutureDates) {
  struct {
    const char* name;
    writer w;
    long flags;
    clktime t;
    const char* want;
  } cases[] = {
      {"str", clk_time_clk_to_str_option, 5, sample(), "01/05/2003 22:07:09"},
      {"str date", clk_time_clk_to_str_option, 6, sample(), "01/05/2003"},
      {"str null", clk_time_clk_to_str_option, 5, kNull, "?/?/? ?:?:?"},
      {"str null date", clk_time_clk_to_str_option, 6, kNull, "?/?/?"},
      {"str far", clk_time_clk_to_str_option, 5, kFar, "*/*/* *:*:*"},
      {"str far 16", clk_time_clk_to_str_option, 16, kFar, "12/31/4712 00:00:00"},
      {"str compact", clk_time_clk_to_str_option, 8, sample(), "20030105220709"},
      {"str compact date", clk_time_clk_to_str_option, 10, sample(), "20030105"},
      {"sstr", clk_time_clk_to_sstr_option, 5, sample(), "01/05/2003 22:07:09"},
      {"sstr date", clk_time_clk_to_sstr_option, 6, sample(), "01/05/2003"},
      {"sstr null", clk_time_clk_to_sstr_option, 5, kNull, "?/?/? ?:?:?"},
      {"sstr null date", clk_time_clk_to_sstr_option, 2, kNull, "?/?/?"},
      {"sstr far", clk_time_clk_to_sstr_option, 1, kFar, "*/*/* *:*:*"},
      {"sstr far date", clk_time_clk_to_sstr_option, 2, kFar, "*/*/*"},
      {"sstr far 16", clk_time_clk_to_sstr_option, 16, kFar, "12/31/4712 00:00:00"},
      {"sstr compact", clk_time_clk_to_sstr_option, 8, sample(), "20030105220709"},
      {"prec", clk_time_clk_to_str_prec_adj, 0, clktime{sample().day, sample().ticks + 299}, "1/5/2003 22:07:09:996"},
      {"prec null", clk_time_clk_to_str_prec_adj, 1, kNull, "?/?/? ?:?:?"},
      {"prec far", clk_time_clk_to_sstr_prec_adj, 0, kFar, "12/31/4712 00:00:00:000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand, so a writer that returns 0 without writing anything fails the comparison
    // below.
    char out[CLK_TEXT_SIZE] = "unchanged";
    // A failed assertion leaves the whole test and not just this row, as a text that was not
    // written is not worth comparing. The trace above names the row.
    ASSERT_EQ(c.w(c.flags, &c.t, out, sizeof out), 0);
    EXPECT_STREQ(out, c.want);
  }
}

TEST_F(ClkText, WrappersChooseTheirFlags) {
  clktime t = sample();
  char out[CLK_TEXT_SIZE];
  // The difference is held in ticks: 3600 seconds at 300 ticks each, 1080000 in all. The wrappers
  // that shift turn 22:07:09 into 23:07:09, so the hour in each text below tells whether its
  // wrapper shifts.
  clk_time_mzone_diff_set(3600L * 300);  // client time is an hour later
  ASSERT_EQ(clk_time_clk_to_str(&t, out, sizeof out), 0);
  EXPECT_STREQ(out, "01/05/2003 23:07:09");
  // The "conv" wrapper leaves out the client shift, so the hour stays 22.
  ASSERT_EQ(clk_time_clk_to_str_conv(&t, out, sizeof out), 0);
  EXPECT_STREQ(out, "01/05/2003 22:07:09");
  ASSERT_EQ(clk_time_clk_to_str_adj(1, &t, out, sizeof out, 1), 0);
  EXPECT_STREQ(out, "01/05/2003");
  ASSERT_EQ(clk_time_clk_to_sstr(&t, out, sizeof out), 0);
  EXPECT_STREQ(out, "01/05/2003 23:07:09");
  // Called with the far-future date, this wrapper writes digits where the plain flags would give
  // asterisks, and the hour's difference does not move the date off midnight.
  ASSERT_EQ(clk_time_clk_to_sstr_conv(&kFar, out, sizeof out), 0);
  EXPECT_STREQ(out, "12/31/4712 00:00:00");
  ASSERT_EQ(clk_time_clk_to_sstr_adj(0, &t, out, sizeof out, 0), 0);
  EXPECT_STREQ(out, "01/05/2003 22:07:09");
  // This form shifts to client time too, but writes month and day without a leading zero. The
  // sample has no ticks beyond its whole second, so the milliseconds are 000.
  ASSERT_EQ(clk_time_clk_to_str_with_msecs(&t, out, sizeof out), 0);
  EXPECT_STREQ(out, "1/5/2003 23:07:09:000");
  // A buffer too short for the text is no error: eight bytes take the first seven characters and
  // the terminating zero, and the call still returns 0.
  char small[8];
  ASSERT_EQ(clk_time_clk_to_sstr(&t, small, sizeof small), 0);
  EXPECT_STREQ(small, "01/05/2");
}

// The conversion travels in two steps. Starting the clock offers its writer to the query side.
// With no seam to take it, the writer is kept, and the later install hands it over and empties the
// kept slot.
TEST_F(ClkText, QueryConversionIsInstalledOrKept) {
  // Started without the query SQL: the conversion waits for it.
  ASSERT_EQ(clk_time_init(), 0);
  EXPECT_EQ(clk_seam_kept_qry_convert(), &clk_time_clk_to_str_prec_adj);
  // Static because the lambda below must convert to a plain function pointer, which rules out
  // captures. A static local can be used without one.
  static clk_ty_qry_convert_proc got = nullptr;
  // Value-initialised, so the seams this test does not set are null.
  clk_ty_seams s{};
  s.qry_install_convert = [](clk_ty_qry_convert_proc p) -> long {
    got = p;
    return 0;
  };
  // The hand-over happens inside this call, so the pointer can be checked right after it.
  ASSERT_EQ(clk_seam_install(&s), 0);
  EXPECT_EQ(got, &clk_time_clk_to_str_prec_adj);
  EXPECT_EQ(clk_seam_kept_qry_convert(), nullptr);
}

// The day of the year counts from 1: the ten months before November 2003 have 304 days, and 5 more
// give 309. Part 2 counts quarters from 0, as the month index divided by three: November is index
// 10, which gives 3. Parts 3 and 10 both name the month, but part 10 takes the name from the
// region record.
TEST_F(ClkText, SinglePartsAsText) {
  clktime t = clk_at(2003, 11, 5, 7, 8, 9);  // a Wednesday
  struct {
    long part;
    const char* want;
  } cases[] = {{1, "2003"}, {2, "3"},      {3, "November"}, {4, "309"}, {5, "05"},
               {6, "Wednesday"}, {7, "07"}, {8, "08"},       {9, "09"}, {10, "NOVEMBER"}};
  for (const auto& c : cases) {
    char out[40];
    ASSERT_EQ(clk_time_clk_to_cmpstr_adjust(&t, c.part, out, sizeof out, 0), 0);
    EXPECT_STREQ(out, c.want) << c.part;
  }
  char out[40] = "x";
  // One past the highest part in the table. The number is refused with its own code, and the alert
  // repeats it.
  EXPECT_EQ(clk_time_clk_to_cmpstr(&t, 11, out, sizeof out), CLK_BAD_DATEPART);
  EXPECT_EQ(last_alert(), "Datepart 11 passed in is invalid.\n");
  // The same parts can be taken from a broken-down time without a day number behind it. Year 29 is
  // widened to 2029, and month index 3, April, falls in quarter 1 counted from 0.
  clk_ty_cmp c{};
  c.year = 29;
  c.month = 3;
  ASSERT_EQ(clk_time_cmpstr(1, out, sizeof out, &c), 0);
  EXPECT_STREQ(out, "2029");
  ASSERT_EQ(clk_time_cmpstr(2, out, sizeof out, &c), 0);
  EXPECT_STREQ(out, "1");
}

// The named-month texts put the day first and end with a space, which belongs to the result and
// must be kept in the expected strings.
TEST_F(ClkText, NamedMonthTextsAndRegionKinds) {
  clktime t = clk_at(2003, 1, 5, 22, 7, 9);
  char out[CLK_TEXT_SIZE];
  ASSERT_EQ(clk_time_clk_to_nstr_adjust(&t, out, sizeof out, 0), 0);
  EXPECT_STREQ(out, "05-JAN-2003 22:07:09 ");
  ASSERT_EQ(clk_time_clk_to_date_nstr(&t, out, sizeof out, 0), 0);
  EXPECT_STREQ(out, "05-JAN-2003 ");
  // The 1 asks for the date alone, this time in the region's form with a numeric month.
  ASSERT_EQ(clk_time_clk_to_cstr_adjust(&t, out, sizeof out, 1, 0), 0);
  EXPECT_STREQ(out, "01/05/2003");
}

// The clock writes and reads with whatever the region record holds.
TEST_F(ClkText, TextsFollowTheRegionRecord) {
  // This is the live record and not a copy: what is stored through the pointer takes effect at the
  // next clock call, with no reload.
  loc_ty_region* r = loc_reg_get_region();
  ASSERT_NE(r, nullptr);
  std::strcpy(r->short_date, "%d.%m.%Y");
  std::strcpy(r->date_time, "%d.%m.%Y %H:%M:%S");
  // Set apart from the forms because the null text is built with the separator itself: without
  // this line it would not come out as "?.?.?".
  std::strcpy(r->date_sep, ".");
  std::strcpy(r->month_names[0], "Januar");
  clktime t = sample();
  char out[CLK_TEXT_SIZE];
  // With flag 4 the writer follows the region's date-time form, and with 6 it follows the short
  // date form, so both fields had to be changed above.
  ASSERT_EQ(clk_time_clk_to_str_option(4, &t, out, sizeof out), 0);
  EXPECT_STREQ(out, "05.01.2003 22:07:09");
  ASSERT_EQ(clk_time_clk_to_str_option(6, &t, out, sizeof out), 0);
  EXPECT_STREQ(out, "05.01.2003");
  ASSERT_EQ(clk_time_clk_to_str_option(4, &kNull, out, sizeof out), 0);
  EXPECT_STREQ(out, "?.?.? ?:?:?");
  ASSERT_EQ(clk_time_clk_to_cmpstr_adjust(&t, 10, out, sizeof out, 0), 0);
  EXPECT_STREQ(out, "Januar");
  // The short month is the first three letters of the region's name in the region's own case,
  // "Jan" from "Januar". The dashes are fixed and do not follow the separator set above.
  ASSERT_EQ(clk_time_clk_to_nstr_adjust(&t, out, sizeof out, 0), 0);
  EXPECT_STREQ(out, "05-Jan-2003 22:07:09 ");
  // The reader counts words split at '/' only (a text of fewer words reads
  // nothing), so day-first texts are read with that separator.
  std::strcpy(r->date_time, "%d/%m/%Y %H:%M:%S");
  std::strcpy(r->date_sep, "/");
  clk_ty_cmp c{};
  EXPECT_EQ(clk_time_clkstr_to_cmp("06.02.2004 01:02:03", &c, 0), CLK_BAD_TEXT);
  // The form decides which number is the day: 06 is read as the day and 02 as the month, stored as
  // 1 because months count from 0.
  ASSERT_EQ(clk_time_clkstr_to_cmp("06/02/2004 01:02:03", &c, 0), 0);
  EXPECT_EQ(c.year, 2004);
  EXPECT_EQ(c.month, 1);
  EXPECT_EQ(c.day, 6);
  EXPECT_EQ(c.hour, 1);
  EXPECT_EQ(c.second, 3);
}

// Each row goes out through the writer and back through the reader. The edges are the two twelves:
// hour 0 is written as 12 AM and hour 12 as 12 PM, while 13 becomes 01 PM and has to come back as
// 13.
TEST_F(ClkText, TwelveHourRegionTextsReadBackAsWritten) {
  loc_ty_region* r = loc_reg_get_region();
  ASSERT_NE(r, nullptr);
  std::strcpy(r->date_time, "%m/%d/%Y %I:%M:%S %p");
  struct {
    int hour;
    const char* text;
  } cases[] = {{0, "01/05/2003 12:07:09 AM"}, {1, "01/05/2003 01:07:09 AM"}, {11, "01/05/2003 11:07:09 AM"},
               {12, "01/05/2003 12:07:09 PM"}, {13, "01/05/2003 01:07:09 PM"}, {23, "01/05/2003 11:07:09 PM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const clktime t = clk_at(2003, 1, 5, c.hour, 7, 9);
    char out[CLK_TEXT_SIZE];
    ASSERT_EQ(clk_time_clk_to_str_option(4, &t, out, sizeof out), 0);
    EXPECT_STREQ(out, c.text);
    clk_ty_cmp cmp{};
    // The reader gets the writer's own output, so both must agree on what the AM or PM mark does
    // to the hour. Dropping the mark would turn 23 into 11.
    ASSERT_EQ(clk_time_clkstr_to_cmp(out, &cmp, 0), 0);
    EXPECT_EQ(cmp.hour, c.hour);
    EXPECT_EQ(cmp.minute, 7);
  }
}

TEST_F(ClkText, YearsBeyondAWordAreRefused) {
  // 4294969296 is 2000 more than 2^32: cut to a word it would read as 2000.
  for (const char* text : {"1/1/4294969296 00:00:00", "1/1/99999999999999999999 00:00:00"}) {
    SCOPED_TRACE(text);
    // A start value that neither text could give, so the day still being 5 shows that a refused
    // text leaves the caller's time alone.
    clktime t{5, 5};
    EXPECT_NE(clk_time_str_to_clk(text, &t), 0);
    EXPECT_EQ(t.day, 5);
  }
}

// A month beyond what the region reader's part holds (ten digits and more)
// is refused and named as the text writes it, in any order of the form's
// parts; a month that fits is named by its number as before. A text the
// form does not read whole is refused as such, naming the form and no part.
TEST_F(ClkText, MonthsBeyondAWordAreNamedAsWritten) {
  struct {
    const char* form;  // the date-time form; its date part is the short date
    const char* text;
    long flags;
    const char* month;  // as the alert names it; null: the form is named alone
  } cases[] = {
      {"%m/%d/%Y %H:%M:%S", " 2200000000 2/%", 0, nullptr},
      {"%m/%d/%Y %H:%M:%S", " 5111115050/\x84/\x84", 0, nullptr},
      {"%m/%d/%Y %H:%M:%S", "02766666666\t2\t-", 0, nullptr},
      {"%m/%d/%Y %H:%M:%S", "2147483648/2/2000 00:00:00", 0, "2147483648"},
      {"%m/%d/%Y %H:%M:%S", "99999999999999999999999/2/2000", CLK_STR_DATE_ONLY, "99999999999999999999999"},
      {"%d/%m/%Y %H:%M:%S", "2/2200000000/2000 00:00:00", 0, "2200000000"},
      {"%Y/%m/%d %H:%M:%S", "3000000000/4400000000/5 00:00:00", 0, "4400000000"},
      {"%d/%m/%Y", "7/13/2000", CLK_STR_DATE_ONLY, "13"},
  };
  loc_ty_region* r = loc_reg_get_region();
  ASSERT_NE(r, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::strcpy(r->date_time, c.form);
    const std::string form(c.form);
    // The short date is the form up to its first space. For a form with no space, find gives npos
    // and substr then takes the whole string, so "%d/%m/%Y" serves as both forms.
    std::strcpy(r->short_date, form.substr(0, form.find(' ')).c_str());
    // The codes are compared as a complete list below, so alerts left by the row before would make
    // this one fail.
    cmn_alrt_clear(nullptr);
    clk_ty_cmp cmp{};
    EXPECT_EQ(clk_time_clkstr_to_cmp(c.text, &cmp, c.flags), CLK_BAD_TEXT);
    if (c.month == nullptr) {
      // A single alert is the point here: a second one would mean that a part had been reported
      // from a text the form did not read.
      EXPECT_EQ(core_alert_codes(), std::vector<long>{CLK_BAD_TEXT});
      EXPECT_NE(last_alert().find("is not valid: the region reads the form"), std::string::npos) << last_alert();
      continue;
    }
    // Order matters: the alert about the whole text comes first, then the one that names the
    // month.
    EXPECT_EQ(core_alert_codes(), (std::vector<long>{CLK_BAD_TEXT, CLK_TEXT_MONTH}));
    EXPECT_EQ(last_alert(), std::string("The month specified in the date/time (") + c.month +
                                ") was invalid (must be between 1 and 12 or Jan to Dec).\n");
  }
}

// The parts arrive as text and the month is cut to three letters. Hours above 12 lose 12 and get
// no padding, so 13 gives "1", while "09" keeps the zero it came with. "00" becomes 12 AM. No
// milliseconds are passed in, and the text shows 000.
TEST_F(ClkText, FormatStrWritesTwelveHourTexts) {
  struct {
    const char* hour;
    const char* want;
  } cases[] = {{"00", "Jan 05 2003 12:07:09:000AM"}, {"09", "Jan 05 2003 09:07:09:000AM"},
               {"12", "Jan 05 2003 12:07:09:000PM"}, {"13", "Jan 05 2003 1:07:09:000PM"},
               {"23", "Jan 05 2003 11:07:09:000PM"}};
  for (const auto& c : cases) {
    char out[40];
    ASSERT_EQ(clk_time_format_str("January", "05", "2003", c.hour, "07", "09", out, sizeof out), 0);
    EXPECT_STREQ(out, c.want) << c.hour;
  }
}

TEST_F(ClkText, HashFormBothWays) {
  // Both conversions rewrite the caller's buffer in place, so it is given the full text size and
  // not just room for the first string.
  char text[CLK_TEXT_SIZE] = "01/05/2003 22:07:09";
  ASSERT_EQ(clk_time_to_iso(text, sizeof text), 0);
  EXPECT_STREQ(text, "#2003-01-05 22:07:09");
  ASSERT_EQ(clk_time_to_loc(text, sizeof text), 0);
  EXPECT_STREQ(text, "01/05/2003 22:07:09");

  // Client time an hour ahead of the server: the "#" form is server time.
  clk_time_mzone_diff_set(3600L * 300);
  std::strcpy(text, "01/05/2003 22:07:09");
  ASSERT_EQ(clk_time_to_iso(text, sizeof text), 0);
  EXPECT_STREQ(text, "#2003-01-05 21:07:09");
  // The way back adds the hour that the way out took off, so 22:07:09 becomes 21:07:09 and then
  // 22:07:09 again.
  ASSERT_EQ(clk_time_to_loc(text, sizeof text), 0);
  EXPECT_STREQ(text, "01/05/2003 22:07:09");

  // The four failures are a missing time, no leading "#", month 13 and a letter within the
  // seconds. Each must leave the buffer as it was, because the conversion works in place and a
  // half-written text would lose the caller's input.
  for (const char* bad : {"#2003-01-05", "no hash", "#2003-13-05 22:07:09", "#2003-01-05 22:07:x9"}) {
    std::strcpy(text, bad);
    EXPECT_EQ(clk_time_to_loc(text, sizeof text), CLK_ADP_BAD_DATE_TEXT) << bad;
    EXPECT_STREQ(text, bad);
  }
}

// A single mark is enough: "?" reads like the full null text and "*" like the far-future one.
// Empty and blank texts count as null and not as errors.
TEST_F(ClkText, ReadersGiveNullAndFarFutureDates) {
  struct {
    const char* text;
    clktime want;
  } cases[] = {{"?", kNull}, {"?/?/? ?:?:?", kNull}, {"", kNull}, {"    ", kNull}, {"*", kFar}, {"*/*/*", kFar}};
  for (const auto& c : cases) {
    // Day 1 is neither the null day nor the far-future one, and tick 1 is not midnight, so both
    // fields must really be set to pass.
    clktime t{1, 1};
    ASSERT_EQ(clk_time_str_to_clk(c.text, &t), 0) << c.text;
    EXPECT_EQ(t.day, c.want.day) << c.text;
    EXPECT_EQ(t.ticks, 0);
    clktime u{1, 1};
    // The second reader must give the same day for these texts as the first.
    ASSERT_EQ(clk_time_inf_str_to_clk(c.text, &u), 0);
    EXPECT_EQ(u.day, c.want.day);
  }
}

// The years follow two limits: below 30 adds 2000, from 30 to below 200 adds 1900, and the rest
// stay as they are. So 29 gives 2029, 30 gives 1930, 199 gives 2099 and 200 stays 200.
TEST_F(ClkText, RegionReaderExpandsTwoDigitYears) {
  struct {
    const char* text;
    long year;
  } cases[] = {{"1/2/29 00:00:00", 2029}, {"1/2/30 00:00:00", 1930}, {"1/2/199 00:00:00", 2099},
               {"1/2/200 00:00:00", 200}, {"1/2/2003 00:00:00", 2003}};
  for (const auto& c : cases) {
    clk_ty_cmp cmp{};
    ASSERT_EQ(clk_time_clkstr_to_cmp(c.text, &cmp, 0), 0) << c.text;
    EXPECT_EQ(cmp.year, c.year);
    // Months count from 0 but days of the year from 1, so 2 January has month 0 and yday 2.
    EXPECT_EQ(cmp.month, 0);
    EXPECT_EQ(cmp.day, 2);
    EXPECT_EQ(cmp.yday, 2);
  }
}

// Each text holds several bad parts, and the last alert tells which check stopped the reading. The
// month is refused ahead of day, year and time, a bad day or year ahead of the time, and then
// hours, minutes and seconds follow in turn. Reordering the checks in the reader changes which
// part the user is told about.
TEST_F(ClkText, RegionReaderChecksInOrder) {
  struct {
    const char* text;
    long flags;
    long code;
    const char* last;  // text of the last alert
  } cases[] = {
      {"13/32/4713 25:61:61", 0, CLK_BAD_TEXT,
       "The month specified in the date/time (13) was invalid (must be between 1 and 12 or Jan to Dec).\n"},
      {"2/29/1900 25:61:61", 0, CLK_BAD_TEXT,
       "The day of the month specified in the date/time (29) was invalid (must be between 1 and 28 in February "
       "1900).\n"},
      {"2/28/4713 25:61:61", 0, CLK_AFTER_4712, "Date time can't be later than Dec. 31, 4712.\n"},
      {"2/28/-5 25:61:61", 0, CLK_INVALID, "Date/time entered is not valid.\n"},
      {"2/28/2000 25:61:61", 0, CLK_BAD_TEXT,
       "The hours specified in the date/time (25) were invalid (must be between 0 and 23).\n"},
      {"2/28/2000 23:61:61", 0, CLK_BAD_TEXT,
       "The minutes specified in the date/time (61) were invalid (must be between 0 and 59).\n"},
      {"2/28/2000 23:59:60", 0, CLK_BAD_TEXT,
       "The seconds specified in the date/time (60) were invalid (must be between 0 and 59).\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The first alert is checked as well as the last, so the list must start empty for each row.
    cmn_alrt_clear(nullptr);
    clk_ty_cmp cmp{};
    EXPECT_EQ(clk_time_clkstr_to_cmp(c.text, &cmp, c.flags), c.code);
    auto texts = core_alert_texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), c.last);
    // With this code a general alert quoting the whole text comes before the one about the part.
    // For the other two codes just the last alert is compared.
    if (c.code == CLK_BAD_TEXT) {
      EXPECT_EQ(texts.front(), std::string("Clock time '") + c.text + "' is not valid.\n");
    }
  }
  // A date read alone with its time: the time is checked as the
  // date-and-time reader checks it, then dropped.
  clk_ty_cmp cmp{};
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(clk_time_clkstr_to_cmp("2/28/2000 25:61:61", &cmp, CLK_STR_DATE_ONLY), CLK_BAD_TEXT);
  EXPECT_EQ(last_alert(),
            "The hours specified in the date/time (25) were invalid (must be between 0 and 23).\n");
  ASSERT_EQ(clk_time_clkstr_to_cmp("2/28/2000 23:59:59", &cmp, CLK_STR_DATE_ONLY), 0);
  EXPECT_EQ(cmp.day, 28);
  // The time was valid and not zero, so zeros here show that the date-only flag drops it after
  // checking it.
  EXPECT_EQ(cmp.hour, 0);
  EXPECT_EQ(cmp.second, 0);
}

// A text the region's form does not read names itself and the form, and
// no part the text does not give is reported with a placeholder value.
TEST_F(ClkText, RegionReaderNamesTheTextAndTheFormItReads) {
  // Taken from the region and not written out, so the expected alerts hold whatever forms the
  // record has. Format 6 is the date-time form and format 1 the date form.
  const std::string date_time = loc_reg_get_dt_format(6), date = loc_reg_get_dt_format(1);
  struct {
    const char* text;
    long flags;
    // A reference to one of the two strings above, which must therefore outlive the table.
    const std::string& form;
  } cases[] = {{"2026-12-11 10:00:00", 0, date_time},
               {"2026-12-11", CLK_STR_DATE_ONLY, date},
               {"11.12.2026", 0, date_time},
               {"soon", 0, date_time},
               // Text after the date or the time that the form does not read.
               {"02/03/2011 10:00:00p", 0, date_time},
               {"02/03/2011 12:30:00 a.m.", 0, date_time},
               {"02/03/2011x", 0, date_time},
               {"02/03/2011x", CLK_STR_DATE_ONLY, date},
               {"02/03/2011 10:00:00 x", CLK_STR_DATE_ONLY, date}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    cmn_alrt_clear(nullptr);
    clk_ty_cmp cmp{};
    EXPECT_EQ(clk_time_clkstr_to_cmp(c.text, &cmp, c.flags), CLK_BAD_TEXT);
    // Comparing the whole list rules out a second alert about a month, day or hour that the text
    // did not give.
    EXPECT_EQ(core_alert_codes(), std::vector<long>{CLK_BAD_TEXT});
    EXPECT_EQ(core_alert_texts(), std::vector<std::string>{std::string("Clock time '") + c.text +
                                                           "' is not valid: the region reads the form '" + c.form +
                                                           "'.\n"});
  }
}

// February 2000 has 29 days, so the 30th is refused. The region reader's own code is CLK_BAD_TEXT,
// but the caller of this function gets CLK_INVALID, which is also pushed as a third alert after
// the reader's two.
TEST_F(ClkText, StrToClkTurnsUnreadableTextIntoInvalidDate) {
  clktime t{5, 5};
  EXPECT_EQ(clk_time_str_to_clk("2/30/2000 00:00:00", &t), CLK_INVALID);
  auto codes = core_alert_codes();
  // Must stop the test on a wrong count, because the lines below index three entries.
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_EQ(codes[0], CLK_BAD_TEXT);
  EXPECT_EQ(codes[1], CLK_TEXT_DAY);
  EXPECT_EQ(codes[2], CLK_INVALID);
  EXPECT_EQ(t.day, 5);
  // This code is passed on as it is and not turned into CLK_INVALID, so a caller can tell a date
  // that is too late from an unreadable one.
  EXPECT_EQ(clk_time_str_to_clk("1/1/4713 00:00:00", &t), CLK_AFTER_4712);
}

TEST_F(ClkText, StrToClkAdjustsClientToServer) {
  clk_time_mzone_diff_set(3600L * 300);
  clktime t{};
  // Client time is an hour ahead, so half past midnight on the 5th is 23:30 on the 4th at the
  // server: the shift has to borrow a day and not leave negative ticks.
  ASSERT_EQ(clk_time_str_to_clk("01/05/2003 00:30:00", &t), 0);
  clktime want = clk_at(2003, 1, 4, 23, 30, 0);
  EXPECT_EQ(t.day, want.day);
  EXPECT_EQ(t.ticks, want.ticks);
  // With 0 the text is taken as it stands: 30 minutes of 60 seconds at 300 ticks are 540000.
  ASSERT_EQ(clk_time_str_to_clk_adj(0, "01/05/2003 00:30:00", &t), 0);
  EXPECT_EQ(t.ticks, 30L * 60 * 300);
  // A date alone is not shifted. Taking an hour off midnight would have moved it to the 4th.
  ASSERT_EQ(clk_time_str_to_date("01/05/2003", &t), 0);
  EXPECT_EQ(t.day, clk_at(2003, 1, 5).day);
  EXPECT_EQ(t.ticks, 0);
}

// This reader allows spaces around the separators and takes a missing time as midnight. A time
// that is given must be complete: "10:00" without seconds is refused, and so are words after it.
TEST_F(ClkText, ShortNumericReader) {
  struct {
    const char* text;
    long year, month, day, yday, hour, minute, second;
  } ok[] = {
      {"12/25/03 10:15:00", 2003, 11, 25, 359, 10, 15, 0},
      {"12 /25 /2003", 2003, 11, 25, 359, 0, 0, 0},
      {" 1/2/29   23 : 59 : 59  ", 2029, 0, 2, 2, 23, 59, 59},
      {"1/2/30", 1930, 0, 2, 2, 0, 0, 0},
      {"1/2/199", 2099, 0, 2, 2, 0, 0, 0},
      {"1/2/200", 200, 0, 2, 2, 0, 0, 0},
      {"2/29/2000", 2000, 1, 29, 60, 0, 0, 0},
      {"12/31/4712 23:59:59", 4712, 11, 31, 366, 23, 59, 59},
  };
  for (const auto& c : ok) {
    SCOPED_TRACE(c.text);
    clk_ty_cmp cmp{};
    // Set to a value the reader must replace: the check for 0 below fails if the field is left
    // alone.
    cmp.word = 7;
    ASSERT_EQ(clk_time_clksstr_to_cmp(c.text, &cmp, 0), 0);
    EXPECT_EQ(cmp.year, c.year);
    EXPECT_EQ(cmp.month, c.month);
    EXPECT_EQ(cmp.day, c.day);
    EXPECT_EQ(cmp.yday, c.yday);
    EXPECT_EQ(cmp.hour, c.hour);
    EXPECT_EQ(cmp.minute, c.minute);
    EXPECT_EQ(cmp.second, c.second);
    EXPECT_EQ(cmp.word, 0);
  }
  struct {
    const char* text;
    long code;
  } bad[] = {{"12/25/03 10:15:00 later", CLK_BAD_TEXT}, {"2/29/1900", CLK_BAD_TEXT}, {"13/1/2000", CLK_BAD_TEXT},
             {"0/1/2000", CLK_BAD_TEXT},  {"1/32/2000", CLK_BAD_TEXT},  {"1/1/2000 24:00:00", CLK_BAD_TEXT},
             {"1/1/2000 10:60:00", CLK_BAD_TEXT}, {"1/1/2000 10:00:60", CLK_BAD_TEXT}, {"1/1/2000 10:00", CLK_BAD_TEXT},
             {"1/1", CLK_BAD_TEXT},       {"", CLK_BAD_TEXT},          {"1/1/4713", CLK_AFTER_4712}};
  for (const auto& c : bad) {
    clk_ty_cmp cmp{};
    EXPECT_EQ(clk_time_clksstr_to_cmp(c.text, &cmp, 0), c.code) << c.text;
  }
  // Alerts are not cleared between rows, so the first one belongs to the first bad text. That also
  // shows that the good rows above raised none.
  EXPECT_EQ(core_alert_texts().front(), "Clock time '12/25/03 10:15:00 later' is not valid.\n");
}

// The year comes first here and the parts are split by dashes, but the result is the same
// broken-down form, with December as 11. The calendar checks hold too: 1900 was no leap year, and
// years after 4712 have their own code.
TEST_F(ClkText, IsoReader) {
  clk_ty_cmp cmp{};
  ASSERT_EQ(clk_time_clkstr_iso_to_cmp("2003-12-25 10:15:00", &cmp, 0), 0);
  EXPECT_EQ(cmp.year, 2003);
  EXPECT_EQ(cmp.month, 11);
  EXPECT_EQ(cmp.day, 25);
  EXPECT_EQ(cmp.hour, 10);
  EXPECT_EQ(clk_time_clkstr_iso_to_cmp("1900-02-29", &cmp, 0), CLK_BAD_TEXT);
  EXPECT_EQ(clk_time_clkstr_iso_to_cmp("4713-01-01", &cmp, 0), CLK_AFTER_4712);
}

// An unknown name is not a failure: the call returns 0 and gives -1 as the month, so callers must
// look at the value. Case does not matter, but the name must have just three letters: "January"
// gives -1.
TEST_F(ClkText, ShortMonthNames) {
  struct {
    const char* name;
    long month;
  } cases[] = {{"jan", 0}, {"JAN", 0}, {"Dec", 11}, {"oCt", 9}, {"January", -1}, {"", -1}};
  for (const auto& c : cases) {
    // Neither a month nor the -1 for an unknown name, so a call that sets nothing is noticed.
    long m = 99;
    ASSERT_EQ(clk_time_monstr_2_mondigit(c.name, &m), 0);
    EXPECT_EQ(m, c.month) << c.name;
  }
}

TEST_F(ClkText, WithoutTheRegionRecordTextsFailClearly) {
  // Ends the region module first, so the calls below find no record to take their forms and names
  // from.
  ASSERT_EQ(loc_reg_term(), 0);
  clktime t = sample();
  char out[CLK_TEXT_SIZE] = "unchanged";
  core_msg_capture msgs;
  ASSERT_TRUE(msgs.start());
  EXPECT_EQ(clk_time_clk_to_str(&t, out, sizeof out), CLK_INVALID);
  // The null date fails as well, because its text also depends on the region.
  EXPECT_EQ(clk_time_clk_to_str(&kNull, out, sizeof out), CLK_INVALID);
  // The refused read leaves the time as it was, and the last check of this test relies on that by
  // writing the same variable again.
  EXPECT_EQ(clk_time_str_to_clk("01/05/2003 00:30:00", &t), CLK_INVALID);
  EXPECT_EQ(clk_time_clk_to_cmpstr(&t, 10, out, sizeof out), CLK_INVALID);
  // One check covers the three failed writers above, as they share this buffer.
  EXPECT_STREQ(out, "unchanged");
  EXPECT_NE(msgs.text().find("loc_reg_datetime: LOC REG module not initialized"), std::string::npos) << msgs.text();
  EXPECT_NE(msgs.text().find("loc_reg_get_region: LOC REG module not initialized"), std::string::npos);
  // The texts that need no region still work.
  ASSERT_EQ(clk_time_clk_to_sstr_option(0, &t, out, sizeof out), 0);
  // This writer has a fixed form of month, day and year, so it gives the same text with or without
  // a region.
  EXPECT_STREQ(out, "01/05/2003 22:07:09");
}

// Both calls are passed to functions installed by another module. Until those are set the caller
// gets CLK_SEAM_MISSING, with an alert naming the function that is needed.
TEST_F(ClkText, AdapterTextsAreHandedOver) {
  char out[40] = "unchanged";
  clktime t{1, 1};
  EXPECT_EQ(clk_time_sqr_str_convert("1/1/2000", out, sizeof out), CLK_SEAM_MISSING);
  EXPECT_NE(last_alert().find("adp_time_sqr_str_convert"), std::string::npos);
  EXPECT_EQ(clk_time_sstr_to_clk("x", &t), CLK_SEAM_MISSING);
  clk_ty_seams s{};
  // The buffer and its size are passed through, so the installed function writes straight into the
  // caller's text.
  s.sqr_str_convert = [](const char* text, char* o, long size) -> long {
    std::snprintf(o, static_cast<size_t>(size), "to_date('%s')", text);
    return 0;
  };
  s.str_to_clk = [](const char*, clktime* o) -> long {
    *o = clktime{42, 43};
    return 0;
  };
  clk_seam_install(&s);
  ASSERT_EQ(clk_time_sqr_str_convert("1/1/2000", out, sizeof out), 0);
  EXPECT_STREQ(out, "to_date('1/1/2000')");
  ASSERT_EQ(clk_time_sstr_to_clk("x", &t), 0);
  // The text "x" is no date, so 42 can have come from the installed function alone.
  EXPECT_EQ(t.day, 42);
}

}  // namespace
