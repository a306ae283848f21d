// The clock's texts in the forms ORBISAN_DATE_FORMAT and ORBISAN_TIME_FORMAT
// choose: what the region's form writes, the clock reads back to the same
// time, midnight, noon and the day's last second included; a form that
// could not is not the region's.
#include <gtest/gtest.h>

#include <string>

#include "core/clk/clk_text.h"
#include "core/clk_fixture.h"
#include "core/loc/loc_reg.h"
#include "core/osl/osl_loc.h"

namespace {

class ClkTextForms : public clk_test {
 protected:
  void TearDown() override {
    clk_clear_forms();
    clk_test::TearDown();
  }
};

TEST_F(ClkTextForms, EveryFormReadsBackTheTimeItWrites) {
  const char* forms_tried[][2] = {
      {"%m/%d/%Y", "%H:%M"},       {"%m/%d/%Y", "%I:%M %p"},  {"%m/%d/%Y", "%I:%M"},
      {"%m/%d/%Y", "%I:%M:%S%p"},  {"%m/%d/%Y", "%H%M%S"},    {"%Y%m%d", "%H:%M:%S"},
      {"%y%m%d", "%H%M%S"},        {"%d-%b-%Y", "%I:%M:%S %p"}, {"%d.%m.%Y", "%H.%M.%S"},
      {"%y/%m/%d", "%I:%M:%S"},    {"%Y. %m. %d.", "%H:%M:%S"},
  };
  const clktime times[] = {
      clk_at(2011, 2, 3, 0, 0, 0),     clk_at(2011, 2, 3, 0, 0, 1),   clk_at(2011, 2, 3, 12, 0, 0),
      clk_at(2011, 2, 3, 11, 59, 59),  clk_at(2011, 2, 3, 23, 59, 59), clk_at(2004, 5, 6, 10, 11, 12),
      clk_at(2010, 1, 1, 8, 0, 30),    clk_at(1753, 1, 1, 0, 0, 1),   clk_at(4712, 12, 30, 23, 59, 59),
  };
  for (const auto& f : forms_tried) {
    clk_set_forms(f[0], f[1]);
    for (const auto& t : times) {
      char text[CLK_TEXT_SIZE] = "";
      ASSERT_EQ(clk_time_clk_to_str_option(4, &t, text, sizeof text), 0);
      clktime back{-1, -1};
      SCOPED_TRACE(std::string(f[0]) + " " + f[1] + " (region " + loc_reg_get_region()->date_time + "): " + text);
      ASSERT_EQ(clk_time_str_to_clk_adj(0, text, &back), 0);
      EXPECT_EQ(back.day, t.day);
      EXPECT_EQ(back.ticks, t.ticks);
    }
  }
}

// A date form that ends with its separator ("2024. 12. 25. 10:11:12")
// reads what it writes, so the start keeps it and the time form after it.
TEST_F(ClkTextForms, ADateFormEndingInItsSeparatorIsKept) {
  clk_set_forms("%Y. %m. %d.", "%H:%M:%S");
  EXPECT_STREQ(loc_reg_get_region()->short_date, "%Y. %m. %d.");
  EXPECT_STREQ(loc_reg_get_region()->time_fmt, "%H:%M:%S");
  const clktime t = clk_at(2024, 12, 25, 10, 11, 12);
  char text[CLK_TEXT_SIZE] = "";
  ASSERT_EQ(clk_time_clk_to_str_option(4, &t, text, sizeof text), 0);
  EXPECT_STREQ(text, "2024. 12. 25. 10:11:12");
}

}  // namespace
