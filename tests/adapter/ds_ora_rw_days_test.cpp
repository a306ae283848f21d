// The Oracle-dialect service's relative dates (sysdate plus or minus a
// number of days, and the midnight form) whatever the process locale: the
// days are written with a '.', and a decimal comma in LC_NUMERIC must not
// cut "0.125" to 0.
#include <gtest/gtest.h>

#include <string>

#include "core/core_num_locale.h"
#include "platform/dataservice/ora/ora_rw.h"

namespace {

// The midnight form the power query writes for "from the day of sysdate+a,
// moved by b days".
std::string midnight(const std::string& a, const std::string& b) {
  return "((sysdate+" + a + ")-((sysdate+ " + a + ")-(to_date(to_char((sysdate + " + a +
         "),'DD/MM/YYYY'),'DD/MM/YYYY')))+ " + b + ")";
}

class OraRewriteDays : public ::testing::TestWithParam<const char*> {};

TEST_P(OraRewriteDays, FractionsOfADayBecomeTheirSeconds) {
  core_num_locale locale(GetParam());
  ASSERT_TRUE(locale.taken());
  const struct {
    std::string in;
    std::string out;
  } rows[] = {
      {"WHERE d > sysdate - 0.125", "WHERE d > sysdate - INTERVAL 10800 SECOND"},
      {"WHERE d > (sysdate-0.500000)", "WHERE d > (sysdate-INTERVAL 43200 SECOND)"},
      {"WHERE d < sysdate+-1.500000", "WHERE d < sysdate+INTERVAL -129600 SECOND"},
      {"WHERE d < sysdate + 2", "WHERE d < sysdate + INTERVAL 172800 SECOND"},
      {"WHERE d < sysdate + 2.", "WHERE d < sysdate + INTERVAL 172800 SECOND"},
      {"WHERE d >= sysdate - (0.041667)", "WHERE d >= sysdate - INTERVAL 3600 SECOND"},
      {"WHERE d >= sysdate - 0.000012", "WHERE d >= sysdate - INTERVAL 1 SECOND"},
      {"WHERE d >= " + midnight("-1.500000", "0.250000"),
       "WHERE d >= (CAST(DATE(sysdate + INTERVAL -129600 SECOND) AS DATETIME)+ INTERVAL 21600 SECOND)"},
      {"WHERE d >= " + midnight("0.750000", "-0.125"),
       "WHERE d >= (CAST(DATE(sysdate + INTERVAL 64800 SECOND) AS DATETIME)+ INTERVAL -10800 SECOND)"},
  };
  for (const auto& r : rows) EXPECT_EQ(ora_rw::rewrite(r.in).sql, r.out) << r.in;
}

// A number the rule cannot read whole, or whose seconds do not fit, is
// left as written (the server then answers for it) instead of becoming a
// wrong interval.
TEST_P(OraRewriteDays, NumbersNotReadWholeAreLeftAsWritten) {
  core_num_locale locale(GetParam());
  ASSERT_TRUE(locale.taken());
  const char* const rows[] = {
      "WHERE d > sysdate - 1.2.5",
      "WHERE d > sysdate - (0.5.1)",
      "WHERE d > sysdate + 999999999999999999999",
  };
  for (const char* r : rows) EXPECT_EQ(ora_rw::rewrite(r).sql, r) << r;
  // The midnight form with an unreadable day keeps its text too.
  const std::string odd = "WHERE d >= " + midnight("1.2.3", "0.5");
  const std::string got = ora_rw::rewrite(odd).sql;
  EXPECT_EQ(got.find("CAST(DATE("), std::string::npos) << got;
  EXPECT_NE(got.find("1.2.3"), std::string::npos) << got;
}

INSTANTIATE_TEST_SUITE_P(Locales, OraRewriteDays, ::testing::ValuesIn(kCoreNumLocales),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param).rfind("de_DE", 0) == 0 ? "German" : "C";
                         });

}  // namespace
