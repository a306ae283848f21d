// Date-and-time texts of regions whose date separator is not '/': their
// words are counted at the region's own separator.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>

#include "core/core_fixture.h"
#include "core/osl/osl_loc.h"

namespace {

// Builds a region from the two environment variables for each case. They belong to the whole
// process, so TearDown unsets them for later tests.
class OslLocSeparator : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed date format left by an earlier test would win over the environment variables.
    osl_loc_clear_dt_fmts();
    ASSERT_TRUE(msgs.start());
  }
  void TearDown() override {
    unsetenv("ORBISAN_DATE_FORMAT");
    unsetenv("ORBISAN_TIME_FORMAT");
    osl_loc_clear_dt_fmts();
  }
  // The region of the "C" locale with these formats.
  void region(const char* date, const char* time) {
    setenv("ORBISAN_DATE_FORMAT", date, 1);
    setenv("ORBISAN_TIME_FORMAT", time, 1);
    ASSERT_TRUE(msgs.restart());
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(osl_loc_init_region_option(&r, "C"), 0);
  }
  loc_ty_region r{};
  core_msg_capture msgs;
};

TEST_F(OslLocSeparator, TextsAreReadAtTheRegionsOwnDateSeparator) {
  struct {
    const char* date_format;
    char separator;
    const char* text;
    const char* format;
    // Months count from 0, so "13.02" gives month 1; a year not in the text is -1, a time not in
    // it 0.
    loc_ty_tm want;  // second, minute, hour, day, month, year
  } cases[] = {
      {"%d.%m.%Y", '.', "13.02.2024 10:20:30", "%d.%m.%Y %H:%M:%S", {30, 20, 10, 13, 1, 2024}},
      {"%d.%m.%Y", '.', "13.02.2024", "%d.%m.%Y", {0, 0, 0, 13, 1, 2024}},
      {"%d.%m.%Y", '.', "13.02 10:20", "%d.%m %H:%M", {0, 20, 10, 13, 1, -1}},
      {"%d.%m.%Y", '.', "13.02", "%d.%m", {0, 0, 0, 13, 1, -1}},
      {"%Y-%m-%d", '-', "2024-02-13 10:20:30", "%Y-%m-%d %H:%M:%S", {30, 20, 10, 13, 1, 2024}},
      {"%Y-%m-%d", '-', "2024-02-13", "%Y-%m-%d", {0, 0, 0, 13, 1, 2024}},
      {"%m/%d/%Y", '/', "02/13/2024 10:20:30", "%m/%d/%Y %H:%M:%S", {30, 20, 10, 13, 1, 2024}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    region(c.date_format, "%H:%M:%S");
    // A refused date format would leave the default '/', so the '.' and '-' cases would stop here.
    ASSERT_EQ(r.date_sep[0], c.separator);
    // No wanted field is -9, so one the reader leaves unwritten fails the comparison.
    loc_ty_tm t{-9, -9, -9, -9, -9, -9};
    ASSERT_EQ(osl_loc_strptime(c.text, c.format, 0, &r, &t), 0);
    EXPECT_EQ(std::memcmp(&t, &c.want, sizeof t), 0)
        << t.second << " " << t.minute << " " << t.hour << " " << t.day << " " << t.month << " " << t.year;
  }
}

}  // namespace
