// Dates read from CRM fields: the CRM's unknown and open-ended dates, which
// it writes as placeholders in the region's date form, reach the broker as
// the dates they stand for in that form, in every form ORBISAN_DATE_FORMAT
// and ORBISAN_TIME_FORMAT may choose; any other text is left as it is.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "client/cpi_utl.h"
#include "conn_fixture.h"
#include "connector/conn_dates.h"
#include "connector/conn_map.h"
#include "core/clk/clk_text.h"
#include "core/clk/clk_tz.h"
#include "core/loc/loc_reg.h"
#include "core/osl/osl_loc.h"

namespace {

// One region: its locale and forms (nullptr: not set), the site's fixed
// "%d-%m-%y" form, the placeholders the CRM writes in it and the texts the
// broker is to get for them.
struct date_form {
  const char* locale;
  const char* date;
  const char* time;
  bool fixed;
  const char* unknown_mark;
  const char* unknown_date;
  const char* open_mark;
  const char* open_date;
};

const date_form kForms[] = {
    {"C.UTF-8", nullptr, nullptr, false, "?/?/? ?:?:?", "01/01/1753 00:00:00", "*/*/* *:*:*", "12/31/4712 00:00:00"},
    {"C.UTF-8", "%d.%m.%Y", nullptr, false, "?.?.? ?:?:?", "01.01.1753 00:00:00", "*.*.* *:*:*",
     "31.12.4712 00:00:00"},
    {"C.UTF-8", "%Y-%m-%d", "%H:%M:%S", false, "?-?-? ?:?:?", "1753-01-01 00:00:00", "*-*-* *:*:*",
     "4712-12-31 00:00:00"},
    {"de_DE.UTF-8", "%d-%b-%Y", nullptr, false, "?-?-? ?:?:?", "01-Jan-1753 00:00:00", "*-*-* *:*:*",
     "31-Dez-4712 00:00:00"},
    {"C.UTF-8", "%B %d %y", "%I:%M:%S %p", false, "? ? ? ?:?:?", "January 01 1753 12:00:00 AM", "* * * *:*:*",
     "December 31 4712 12:00:00 AM"},
    {"C.UTF-8", "%d.%m.%y", "%H.%M.%S", false, "?.?.? ?.?.?", "01.01.1753 00.00.00", "*.*.* *.*.*",
     "31.12.4712 00.00.00"},
    {"C.UTF-8", nullptr, nullptr, true, "?-?-? ?:?:?", "01-01-1753 00:00:00", "*-*-* *:*:*", "31-12-4712 00:00:00"},
};

std::string form_name(const date_form& f) {
  return std::string(f.locale) + " " + (f.date ? f.date : "-") + " " + (f.time ? f.time : "-") +
         (f.fixed ? " fixed" : "");
}

void set_or_unset(const char* name, const char* value) {
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

class conn_dates_test : public conn_test {
 protected:
  void SetUp() override {
    conn_test::SetUp();
    region_was_set_ = loc_reg_is_inited() != 0;
  }
  void TearDown() override {
    clk_time_zone_diff_set(0);
    unsetenv("ORBISAN_DATE_FORMAT");
    unsetenv("ORBISAN_TIME_FORMAT");
    osl_loc_clear_dt_fmts();
    std::setlocale(LC_ALL, "C");
    loc_reg_reset();
    if (!region_was_set_) loc_reg_term();
    conn_test::TearDown();
  }

  // The process region as the connector's start sets it for the form.
  static void use_region(const date_form& f) {
    set_or_unset("ORBISAN_DATE_FORMAT", f.date);
    set_or_unset("ORBISAN_TIME_FORMAT", f.time);
    osl_loc_clear_dt_fmts();
    const long fixed = OSL_LOC_FIXED_DATE;
    if (f.fixed) osl_loc_set_date_format(&fixed);
    ASSERT_EQ(loc_reg_reset(), 0);
    ASSERT_EQ(osl_loc_init_region_option(loc_reg_get_region(), f.locale), 0);
    ASSERT_STREQ(std::setlocale(LC_TIME, nullptr), f.locale) << "the locale is not installed";
  }

  bool region_was_set_ = false;
};

TEST_F(conn_dates_test, placeholders_become_their_dates_in_the_regions_form) {
  for (const date_form& f : kForms) {
    SCOPED_TRACE(form_name(f));
    use_region(f);
    EXPECT_EQ(conn_date_deliver(f.unknown_mark), f.unknown_date);
    EXPECT_EQ(conn_date_deliver(f.open_mark), f.open_date);
    // The default form's placeholders, which a field may hold in any region.
    EXPECT_EQ(conn_date_deliver("?/?/? ?:?:?"), f.unknown_date);
    EXPECT_EQ(conn_date_deliver("*/*/* *:*:*"), f.open_date);
    // The dates themselves, and texts that are no placeholder, stay.
    for (const char* same : {f.unknown_date, f.open_date, "?", "*", "?.?.?", "?/?/?", "", "06.05.2004 10:11:12"})
      EXPECT_EQ(conn_date_deliver(same), same);
  }
}

TEST_F(conn_dates_test, without_a_region_only_the_default_forms_placeholders_are_known) {
  loc_reg_reset();
  loc_reg_term();
  EXPECT_EQ(conn_date_deliver("?/?/? ?:?:?"), CONN_NULL_DATE);
  EXPECT_EQ(conn_date_deliver("*/*/* *:*:*"), CONN_MAX_DATE);
  EXPECT_EQ(conn_date_deliver("?.?.? ?:?:?"), "?.?.? ?:?:?");
}

// What a record read from a CRM object gives its attributes.
TEST_F(conn_dates_test, a_loaded_record_gives_the_dates_in_the_regions_form) {
  conn_define("T_Dates", "", {{"Unknown", "case:start_date"}, {"Open", "case:end_date"}, {"Plain", "case:seen"}});
  for (const date_form& f : kForms) {
    SCOPED_TRACE(form_name(f));
    use_region(f);
    BusinessObject bo("T_Dates");
    Map map(&bo);
    cpi_double_obj* o = cpi_double::make("case");
    o->set("start_date", f.unknown_mark);
    o->set("end_date", f.open_mark);
    o->set("seen", "06.05.2004 10:11:12");
    ASSERT_EQ(map.load_record(o, "case", nullptr, false), 0);
    EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(0)), f.unknown_date);
    EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(1)), f.open_date);
    EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(2)), "06.05.2004 10:11:12");
  }
}

// An event's date key is the CRM's text of the stored time, in the
// server's clock: it is moved into the agent's clock, as every time read
// is, so that the look-up it drives (which moves it back) finds the stored
// time. Server on UTC, agent five hours behind (America/New_York in winter).
TEST_F(conn_dates_test, an_events_date_moves_from_the_servers_clock_to_the_agents) {
  use_region(kForms[0]);
  constexpr long kBehind = -5L * 3600 * CLK_TICKS_PER_SEC;
  const struct {
    const char* event;
    const char* given;
  } kCases[] = {
      {"12/31/4712 05:00:00", "12/31/4712 00:00:00"},  // the open-ended day keeps its time
      {"12/31/4712 23:59:59", "12/31/4712 18:59:59"},
      {"05/06/2004 10:11:12", "05/06/2004 05:11:12"},
      {"01/01/2005 02:00:00", "12/31/2004 21:00:00"},  // across a year's end
      {"01/02/1753 03:00:00", "01/01/1753 22:00:00"},
      // Left as they are: the unknown date, placeholders, what the form does not read.
      {"01/01/1753 00:00:00", "01/01/1753 00:00:00"},
      {"*/*/* *:*:*", "*/*/* *:*:*"},
      {"?/?/? ?:?:?", "?/?/? ?:?:?"},
      {"not a date", "not a date"},
      {"", ""},
  };
  ASSERT_EQ(clk_time_zone_diff_set(kBehind), 0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.event);
    std::string given, why;
    EXPECT_TRUE(conn_date_from_server(c.event, &given, &why)) << why;
    EXPECT_EQ(given, c.given);
    clktime stored{}, looked_up{};
    if (clk_time_str_to_clk_adj(0, c.event, &stored) != 0 || clk_time_is_null(stored)) continue;
    // The look-up takes the agent's text back to the stored time.
    ASSERT_EQ(clk_time_str_to_clk_adj(1, given.c_str(), &looked_up), 0);
    EXPECT_EQ(looked_up.day, stored.day);
    EXPECT_EQ(looked_up.ticks, stored.ticks);
  }
  // With no difference, every text stays.
  ASSERT_EQ(clk_time_zone_diff_set(0), 0);
  for (const auto& c : kCases) {
    std::string given, why;
    EXPECT_TRUE(conn_date_from_server(c.event, &given, &why)) << why;
    EXPECT_EQ(given, c.event);
  }
}

// The calendar's ends are the server's: a text is shifted into the
// server's clock and its bounds checked after, so that a time of the last
// day handed out in a clock ahead of the server's (1 January 4713) is read
// back, one carried past 4712 by a clock behind it is refused; the
// open-ended and the unknown dates stay those dates in both. Server on UTC.
TEST_F(conn_dates_test, the_calendars_ends_are_checked_in_the_servers_clock) {
  use_region(kForms[0]);
  constexpr long kHour = 3600L * CLK_TICKS_PER_SEC;
  const struct {
    long diff;          // the agent's clock ahead of the server's
    const char* event;  // a time stored (the CRM's text)
    const char* given;  // as the agent's clock writes it
  } kCases[] = {
      {kHour, "12/31/4712 23:59:59", "01/01/4713 00:59:59"},
      {kHour * 11 / 2, "12/31/4712 23:00:00", "01/01/4713 04:30:00"},
      {-5 * kHour, "01/01/1753 00:00:01", "12/31/1752 19:00:01"},
      {-5 * kHour, "12/31/4712 18:59:59", "12/31/4712 13:59:59"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.event);
    ASSERT_EQ(clk_time_zone_diff_set(c.diff), 0);
    std::string given, why;
    EXPECT_TRUE(conn_date_from_server(c.event, &given, &why)) << why;
    EXPECT_EQ(given, c.given);
    clktime stored{}, looked_up{};
    ASSERT_EQ(clk_time_str_to_clk_adj(0, c.event, &stored), 0);
    ASSERT_EQ(clk_time_str_to_clk_adj(1, c.given, &looked_up), 0);
    EXPECT_EQ(looked_up.day, stored.day);
    EXPECT_EQ(looked_up.ticks, stored.ticks);
  }
  const struct {
    long diff;
    const char* sent;
    long day, ticks;  // the time stored; day 0: refused
  } kSent[] = {
      {-5 * kHour, "12/31/4712 23:59:59", 0, 0},
      {-5 * kHour, "12/31/4712 19:00:00", 0, 0},
      {kHour, "01/01/4713 01:00:00", 0, 0},
      {kHour, "12/31/4712 00:00:00", CLK_FAR_FUTURE_DAY, 0},
      {kHour * 11 / 2, "12/31/4712", CLK_FAR_FUTURE_DAY, 0},
      {-5 * kHour, "12/31/4712 00:00:00", CLK_FAR_FUTURE_DAY, 5 * kHour},
      {kHour, "01/01/1753 00:00:00", CLK_NULL_DAY, 0},
      {-5 * kHour, "01/01/1753 00:00:00", CLK_NULL_DAY, 0},
  };
  for (const auto& c : kSent) {
    SCOPED_TRACE(c.sent);
    ASSERT_EQ(clk_time_zone_diff_set(c.diff), 0);
    clktime read{7, 7};
    const long st = clk_time_str_to_clk_adj(1, c.sent, &read);
    cpi_alert_clear();
    if (c.day == 0) {
      EXPECT_NE(st, 0);
      EXPECT_EQ(read.day, 7);
      continue;
    }
    ASSERT_EQ(st, 0);
    EXPECT_EQ(read.day, c.day);
    EXPECT_EQ(read.ticks, c.ticks);
  }
}

// Under a zone other than the server's (on UTC), one stored time near each
// of the calendar's ends is written in the agent's clock as the open-ended
// or the unknown date's text, which reads back as that date, a row of its
// own: such a text is no key of the time (nor an event's key), while its
// neighbours' texts, those dates' own included, find their times.
TEST_F(conn_dates_test, a_time_the_zone_writes_as_the_open_ended_or_unknown_dates_text_is_no_key) {
  use_region(kForms[0]);
  constexpr long kHour = 3600L * CLK_TICKS_PER_SEC;
  const struct {
    const char* zone;
    long diff;           // the agent's clock ahead of the server's
    const char* stored;  // the CRM's text of the time stored
    const char* named;   // the date its agent's text names; nullptr: its own time
  } kCases[] = {
      {"Europe/Berlin", kHour, "12/30/4712 23:00:00", "open-ended"},
      {"Europe/Berlin", kHour, "12/30/4712 23:00:01", nullptr},
      {"Europe/Berlin", kHour, "12/30/4712 22:59:59", nullptr},
      {"Europe/Berlin", kHour, "12/31/4712 00:00:00", nullptr},
      {"Europe/Berlin", kHour, "01/01/1753 00:00:00", nullptr},
      {"Asia/Kolkata", kHour * 11 / 2, "12/30/4712 18:30:00", "open-ended"},
      {"Asia/Kolkata", kHour * 11 / 2, "12/30/4712 19:30:00", nullptr},
      {"Asia/Kolkata", kHour * 11 / 2, "12/31/4712 00:00:00", nullptr},
      {"America/New_York", -5 * kHour, "01/01/1753 05:00:00", "unknown"},
      {"America/New_York", -5 * kHour, "01/01/1753 05:00:01", nullptr},
      {"America/New_York", -5 * kHour, "01/01/1753 00:00:00", nullptr},
      {"America/New_York", -5 * kHour, "01/01/1753 00:00:01", nullptr},
      {"America/New_York", -5 * kHour, "12/31/4712 05:00:00", nullptr},
      {"America/New_York", -5 * kHour, "12/31/4712 00:00:00", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.stored);
    ASSERT_EQ(clk_time_zone_diff_set(c.diff), 0);
    clktime stored{};
    ASSERT_EQ(clk_time_str_to_clk_adj(0, c.stored, &stored), 0);
    // The key's text as a read gives it: the field's text in the agent's
    // clock, with its time on the last day.
    char text[CLK_TEXT_SIZE] = {};
    const long flags = clk_time_is_far(stored) ? CLK_STR_ADJUST | CLK_STR_NO_FAR : CLK_STR_ADJUST;
    ASSERT_EQ(clk_time_clk_to_str_option(flags, &stored, text, sizeof text), 0);
    const std::string why = conn_date_names_other(text, stored);
    std::string given = "untouched", event_why;
    const bool event_given = conn_date_from_server(c.stored, &given, &event_why);
    if (c.named == nullptr) {
      EXPECT_EQ(why, "") << text;
      EXPECT_TRUE(event_given) << event_why;
      EXPECT_EQ(conn_date_deliver(given), conn_date_deliver(text));
      continue;
    }
    EXPECT_NE(why.find(std::string("the ") + c.named + " date's text"), std::string::npos) << why;
    EXPECT_NE(why.find(conn_date_deliver(text)), std::string::npos) << why;
    EXPECT_FALSE(event_given) << given;
    EXPECT_EQ(given, "untouched");
    EXPECT_EQ(event_why, why);
  }
}

}  // namespace
