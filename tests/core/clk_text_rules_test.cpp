// The time readers' rules as one table: each text under a region's forms,
// and what every reader gives for it: the date-and-time reader
// (clk_time_str_to_clk), the date reader (clk_time_str_to_date, which
// reads a time written after the date and checks it as the first does,
// then drops it) and the region's reader on its time form alone
// (osl_loc_read). A text is read whole or refused, and the readers agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/clk/clk_text.h"
#include "core/clk_fixture.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"
#include "core/loc/loc_reg.h"
#include "core/osl/osl_loc_read.h"

namespace {

// Why a reader refuses a text.
constexpr const char* kForm = "refused: not the form";          // text the form does not read
constexpr const char* kRange = "refused: out of range";         // a part out of its range
constexpr const char* kHalf = "refused: hour of no half";       // AM or PM after an hour outside 1 to 12
constexpr const char* kFraction = "refused: fraction";          // the CRM holds whole seconds

class ClkTextRules : public clk_test {
 protected:
  void TearDown() override {
    clk_clear_forms();
    clk_test::TearDown();
  }
};

bool is_refusal(const std::string& answer) { return answer.rfind("refused:", 0) == 0; }

// Why the clock's reader refused, by the alert it pushed.
std::string clock_refusal() {
  const std::string said = core_alert_texts_joined("|");
  cmn_alrt_clear(nullptr);
  if (said.find("the region reads the form") != std::string::npos) return kForm;
  if (said.find("whole seconds") != std::string::npos) return kFraction;
  if (said.find("AM and PM name the hours 1 to 12") != std::string::npos) return kHalf;
  return kRange;
}

// "yyyy-mm-dd hh:mm:ss" of any clock time, before the calendar's first
// day too (the Gregorian calendar repeats every 400 years).
std::string text_of(clktime t) {
  constexpr long kCycleDays = 146097, kCycleYears = 400;
  long cycles = 0;
  for (; t.day < CLK_NULL_DAY; ++cycles) t.day += kCycleDays;
  clk_ty_cmp c{};
  if (clk_time_to_cmp_adj(0, &t, &c) != 0) return "not a time";
  char out[80];
  std::snprintf(out, sizeof out, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld", c.year - cycles * kCycleYears,
                c.month + 1, c.day, c.hour, c.minute, c.second);
  return out;
}

std::string date_and_time(const char* text) {
  cmn_alrt_clear(nullptr);
  clktime t{};
  return clk_time_str_to_clk(text, &t) != 0 ? clock_refusal() : text_of(t);
}

// "yyyy-mm-dd", the time dropped.
std::string date_alone(const char* text) {
  cmn_alrt_clear(nullptr);
  clktime t{};
  if (clk_time_str_to_date(text, &t) != 0) return clock_refusal();
  return t.ticks != 0 ? "a time kept" : text_of(t).substr(0, 10);
}

// "hh:mm:ss", from the region's time form.
std::string time_alone(const char* text) {
  osl_loc_parts parts;
  switch (osl_loc_read(text, loc_reg_get_region()->time_fmt, loc_reg_get_region(), &parts)) {
    case osl_loc_end::whole: break;
    case osl_loc_end::half_hour: return kHalf;
    case osl_loc_end::fraction: return kFraction;
    default: return kForm;
  }
  const int hour = parts[osl_loc_part::hour].value, minute = parts[osl_loc_part::minute].value,
            second = parts[osl_loc_part::second].value;
  if (hour > 23 || minute > 59 || second > 59) return kRange;
  char out[80];
  std::snprintf(out, sizeof out, "%02d:%02d:%02d", hour, minute, second);
  return out;
}

// The forms the readers are tried under.
struct region_form {
  const char* date;
  const char* time;
};
constexpr region_form kUs{"%m/%d/%Y", "%H:%M:%S"};
constexpr region_form kGerman{"%d.%m.%Y", "%H:%M:%S"};
constexpr region_form kIso{"%Y-%m-%d", "%H:%M:%S"};
constexpr region_form kTwelve{"%m/%d/%Y", "%I:%M:%S %p"};
constexpr region_form kSideBySide{"%Y%m%d", "%H%M%S"};
constexpr region_form kDotted{"%Y. %m. %d.", "%H:%M:%S"};  // a date ending in its separator

// The rule for what stands between two fields: any blanks and at most one
// separator, the date's between fields of the date, the time's between
// fields of the time, blanks only between the date and the time (and one
// date separator where the form writes one after its date) and before the
// first field; after the last, blanks and once a day's half
// (after a blank or glued on) where the form has none. A year of one or
// two digits is 19YY or 20YY, one of three from 100 to 199 has 1900 added,
// any other is the year as written, leading zeros counted (the reader reads
// a year before 1753; its callers refuse it). AM and PM name the hours 1
// to 12. The date reader reads the date-and-time reader's date; a text
// the time reader reads, they refuse, and the other way round.
TEST_F(ClkTextRules, EveryReaderReadsTheWholeTextOrRefusesIt) {
  const char* const no = kForm;
  struct {
    region_form form;
    const char* text;
    const char* date_time;
    const char* date;
    const char* time;
  } cases[] = {
      // Years.
      {kUs, "01/01/0001 00:00:00", "0001-01-01 00:00:00", "0001-01-01", no},
      {kUs, "12/31/0099", "0099-12-31 00:00:00", "0099-12-31", no},
      {kUs, "06/15/0150", "0150-06-15 00:00:00", "0150-06-15", no},
      {kUs, "06/15/150", "2050-06-15 00:00:00", "2050-06-15", no},
      {kUs, "06/15/01753", "1753-06-15 00:00:00", "1753-06-15", no},
      {kUs, "12/31/99", "1999-12-31 00:00:00", "1999-12-31", no},
      {kUs, "01/01/29 10:11:12", "2029-01-01 10:11:12", "2029-01-01", no},
      {kUs, "01/02/03", "2003-01-02 00:00:00", "2003-01-02", no},
      {kUs, "12/31/4713", kRange, kRange, no},
      {kIso, "0099-12-31", "0099-12-31 00:00:00", "0099-12-31", no},
      {kIso, "99-12-31", "1999-12-31 00:00:00", "1999-12-31", no},
      // Blanks, and one separator of the part's own between two fields.
      {kUs, " 02/03/2011  10:00:00 ", "2011-02-03 10:00:00", "2011-02-03", no},
      {kUs, "02 / 03 / 2011 10 : 01 : 02", "2011-02-03 10:01:02", "2011-02-03", no},
      {kUs, "05/06 2004 10:11:12", "2004-05-06 10:11:12", "2004-05-06", no},
      // Fields parted by blanks alone are taken in the form's order.
      {kUs, "02/03 10 11 12", "2010-02-03 11:12:00", "2010-02-03", no},
      {kGerman, "03.02.2011 10:00:00", "2011-02-03 10:00:00", "2011-02-03", no},
      {kIso, "2011-02-03 10:00:00", "2011-02-03 10:00:00", "2011-02-03", no},
      // A date without its year: the time's separator stands where the
      // date ends, never read as a year and an hour.
      {kUs, "02/03 10 : 11 : 12", no, no, no},
      {kUs, "02/03 10:11:12", no, no, no},
      {kGerman, "02 . 10 : 01 : 02", no, no, no},
      {kUs, "02/03 : 2011", no, no, no},
      {kGerman, "03.02 : 2011", no, no, no},
      // Another part's separator between two fields.
      {kUs, "02/03/2011 12/25", no, no, no},
      {kUs, "05/06/2004 10/11/12", no, no, no},
      {kGerman, "03.02.2011 10.00.00", no, no, no},
      {kGerman, "03/02/2011", no, no, no},
      {kIso, "2011-02-03 10-00-00", no, no, no},
      // Between the date and the time: blanks only, whichever separator.
      {kUs, "02/03/2011:10:00:00", no, no, no},
      {kUs, "02/03/2011/10:00:00", no, no, no},
      {kUs, "02/03/2011 : 10:00:00", no, no, no},
      {kUs, "05/06/2004: 10:11:12", no, no, no},
      {kGerman, "03.02.2011.10:00:00", no, no, no},
      {kIso, "2011-02-03-10:00:00", no, no, no},
      // Where the form writes the date's separator after the date, one may
      // stand there, before the time or at the end; elsewhere none may.
      {kDotted, "2024. 12. 25. 10:11:12", "2024-12-25 10:11:12", "2024-12-25", no},
      {kDotted, "2024. 12. 25.", "2024-12-25 00:00:00", "2024-12-25", no},
      {kDotted, "2024. 12. 25 10:11:12", "2024-12-25 10:11:12", "2024-12-25", no},
      {kDotted, "2024.12.25.10:11:12", "2024-12-25 10:11:12", "2024-12-25", no},
      {kDotted, " 2024. 12. 25 . ", "2024-12-25 00:00:00", "2024-12-25", no},
      {kDotted, "2024. 12. 25.. 10:11:12", no, no, no},
      {kDotted, "2024. 12. 25..", no, no, no},
      {kDotted, "2024. 12. 25: 10:11:12", no, no, no},
      {kDotted, "2024. 12. 25. 10:11:12.", no, no, no},
      {kDotted, "2024. 12. 25. 10:11:12 .", no, no, no},
      {kDotted, ".2024. 12. 25.", no, no, no},
      {kDotted, "10:11:12", no, no, "10:11:12"},
      {kGerman, "03.02.2011. 10:00:00", no, no, no},
      {kGerman, "03.02.2011.", no, no, no},
      // Separators doubled, before the first field or after the last.
      {kUs, "02/03/2011 10:00:00/", no, no, no},
      {kUs, "02//03//2011 11::00::00 ::", no, no, no},
      {kUs, "02/03/2011 10:00:00 pm //", no, no, no},
      {kUs, "02//03/2011", no, no, no},
      {kUs, "/02/03/2011", no, no, no},
      {kUs, "02/03/2011/", no, no, no},
      {kUs, "02/03/2011 10::00:00", no, no, no},
      {kUs, "02/03/2011 10:", no, no, no},
      {kUs, "10:00:00/", no, no, no},
      {kUs, "11::00::00", no, no, no},
      {kUs, ":10:00:00", no, no, no},
      {kUs, "10:00:00 pm :", no, no, no},
      // Text after the fields.
      {kUs, "02/03/2011 10:00:00 xyz", no, no, no},
      {kUs, "02/03/2011x", no, no, no},
      {kUs, "02/03/2011 25:00:00 xyz", no, no, no},
      // A time alone, and texts with no number.
      {kUs, "10:00:00", no, no, "10:00:00"},
      {kUs, "10", no, no, "10:00:00"},
      {kUs, "PM", no, no, no},
      {kUs, "/", no, no, no},
      {kUs, "--", no, no, no},
      {kUs, "\t", no, no, no},
      // Day halves: after a blank or glued on, where the minutes or the
      // seconds would stand, once; AM and PM name the hours 1 to 12.
      {kUs, "02/03/2011 10:00pm", "2011-02-03 22:00:00", "2011-02-03", no},
      {kUs, "02/03/2011 10:00 PM", "2011-02-03 22:00:00", "2011-02-03", no},
      {kUs, "02/03/2011 12:30 am", "2011-02-03 00:30:00", "2011-02-03", no},
      {kUs, "02/03/2011 10 pm", "2011-02-03 22:00:00", "2011-02-03", no},
      {kUs, "02/03/2011 10:00:00 PM", "2011-02-03 22:00:00", "2011-02-03", no},
      {kUs, "02/03/2011 10:pm", no, no, no},
      {kUs, "02/03/2011 10:00 PM PM", no, no, no},
      {kUs, "02/03/2011 10:00 PM 05", no, no, no},
      {kUs, "02/03/2011 PM", no, no, no},
      {kUs, "02/03/2011 13:00:00 pm", kHalf, kHalf, no},
      {kUs, "02/03/2011 13:00:00 am", kHalf, kHalf, no},
      {kUs, "02/03/2011 00:30:00 pm", kHalf, kHalf, no},
      {kUs, "12:30 am", no, no, "00:30:00"},
      {kUs, "10:00pm", no, no, "22:00:00"},
      {kUs, "10:01:02 pm", no, no, "22:01:02"},
      {kUs, "13:00:00 pm", no, no, kHalf},
      {kUs, "10:00 PM x", no, no, no},
      {kUs, "PM 10:00", no, no, no},
      {kTwelve, "02/03/2011 12:00:00 AM", "2011-02-03 00:00:00", "2011-02-03", no},
      {kTwelve, "02/03/2011 11:59:59 PM", "2011-02-03 23:59:59", "2011-02-03", no},
      {kTwelve, "02/03/2011 01:02:03pm", "2011-02-03 13:02:03", "2011-02-03", no},
      {kTwelve, "02/03/2011 10:00:00", "2011-02-03 10:00:00", "2011-02-03", no},
      {kTwelve, "02/03/2011 13:00:00 PM", kHalf, kHalf, no},
      {kTwelve, "02/03/2011 00:30:00 AM", kHalf, kHalf, no},
      {kTwelve, "02/03/2011 10:00:00:PM", no, no, no},
      {kTwelve, "12:00:00 AM", no, no, "00:00:00"},
      // A part out of its range, read whole first.
      {kUs, "13/01/2011", kRange, kRange, no},
      {kUs, "02/30/2011", kRange, kRange, no},
      {kUs, "02/03/2011 25:00:00", kRange, kRange, no},
      {kUs, "02/03/2011 10:00:60", kRange, kRange, no},
      {kUs, "03/03/2000/0410", no, no, no},
      {kUs, "02/03/2011 23:59:59", "2011-02-03 23:59:59", "2011-02-03", no},
      // A fraction of a second.
      {kUs, "02/03/2011 10:11:12.5", kFraction, kFraction, no},
      {kUs, "10:11:12.5", no, no, kFraction},
      // Fields side by side, each read by its width.
      {kSideBySide, "20110203 101112", "2011-02-03 10:11:12", "2011-02-03", no},
      {kSideBySide, "17530102 000001", "1753-01-02 00:00:01", "1753-01-02", no},
      // Eight digits are an hour of 2011 to the time form.
      {kSideBySide, "20110203", "2011-02-03 00:00:00", "2011-02-03", kRange},
      {kSideBySide, "2011 0203 101112", no, no, no},
      {kSideBySide, "20110203 10:11:12", no, no, no},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.form.date) + " " + c.form.time + ": \"" + c.text + "\"");
    clk_set_forms(c.form.date, c.form.time);
    const std::string both = date_and_time(c.text), date = date_alone(c.text), time = time_alone(c.text);
    EXPECT_EQ(both, c.date_time);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
    // The readers agree: the date reader reads the date-and-time reader's
    // date, or refuses as it does; a text the time reader reads the date
    // readers refuse, and the other way round, for the reason stated.
    EXPECT_EQ(date, is_refusal(both) ? both : both.substr(0, 10));
    EXPECT_TRUE(is_refusal(time) || is_refusal(both));
  }
}

}  // namespace
