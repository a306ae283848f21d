// Numbers read and written in the C locale while the process runs in one
// with a decimal comma.
#include "core/cmn/cmn_cnum.h"

#include <gtest/gtest.h>

#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_cnum_exact.h"
#include "core/cmn/cmn_fkind.h"
#include "core/cmn_float_text_cases.h"
#include "core/cmn_whole_text_cases.h"
#include "core/core_fixture.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class CmnCnum : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "locale de_DE.UTF-8 is not installed";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    ASSERT_STREQ(buf, "1,5");  // the process really writes a decimal comma
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, previous_.c_str()); }

 private:
  std::string previous_;
};

TEST_F(CmnCnum, ReadsThePointWhateverTheProcessLocale) {
  struct Case {
    const char* text;
    double value;
    size_t used;
  };
  const Case cases[] = {{"2.5", 2.5, 3}, {"-0.125", -0.125, 6}, {"1e3", 1000.0, 3}, {"2,5", 2.0, 1}, {"x", 0.0, 0}};
  for (const Case& c : cases) {
    char* end = nullptr;
    EXPECT_EQ(cmn_cnum_strtod(c.text, &end), c.value) << c.text;
    EXPECT_EQ(size_t(end - c.text), c.used) << c.text;
    EXPECT_EQ(cmn_cnum_strtof(c.text, nullptr), float(c.value)) << c.text;
  }
}

TEST_F(CmnCnum, WritesThePointAndNeverCuts) {
  char buf[32];
  EXPECT_EQ(cmn_cnum_snprintf(buf, sizeof buf, "%f|%g|%.2e", 1.5, 0.25, 1234.5), 22);
  EXPECT_STREQ(buf, "1.500000|0.25|1.23e+03");
  EXPECT_EQ(cmn_cnum_snprintf(buf, 4, "%f", 1.5), 8);  // cut as snprintf cuts
  EXPECT_STREQ(buf, "1.5");
  std::string big;
  ASSERT_EQ(cmn_cnum_format(&big, "%f", 1e300), 0);
  EXPECT_EQ(big.size(), 301u + 7u);
  EXPECT_EQ(big.substr(0, 2), "10");
  EXPECT_EQ(big.substr(big.size() - 7), ".000000");
  std::string empty = "left over";
  EXPECT_EQ(cmn_cnum_format(&empty, "%s", ""), 0);  // an empty text written is no failure
  EXPECT_EQ(empty, "");
  // The thread's own locale is back afterwards.
  std::snprintf(buf, sizeof buf, "%.1f", 2.5);
  EXPECT_STREQ(buf, "2,5");
}

// atoi / atol as a property or a file's field is read: the leading whole
// number, the rest ignored, held at the bounds instead of overflowing.
TEST(CmnCnumWhole, ReadsTheLeadingNumberAndHoldsItInBounds) {
  struct Case {
    const char* text;
    long as_long;
    int as_int;
  };
  const Case cases[] = {
      {"42", 42, 42},
      {"  -7x", -7, -7},
      {"+15 rows", 15, 15},
      {"", 0, 0},
      {"abc", 0, 0},
      {nullptr, 0, 0},
      {"99999999999", 99999999999L, INT_MAX},
      {"-99999999999", -99999999999L, INT_MIN},
      {"999999999999999999999999", LONG_MAX, INT_MAX},
      {"-999999999999999999999999", LONG_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cmn_cnum_atol(c.text), c.as_long) << (c.text ? c.text : "(null)");
    EXPECT_EQ(cmn_cnum_atoi(c.text), c.as_int) << (c.text ? c.text : "(null)");
  }
}

// A text the C library cannot write (here a wide character the C locale has
// no byte for) is a failure the caller sees: the status and its alert, and
// no text to take for a number.
TEST_F(CmnCnum, AFormatThatFailsIsReportedNotReadAsAnEmptyNumber) {
  core_start_cmn();
  cmn_alrt_clear(nullptr);
  std::string out = "1.5";
  EXPECT_EQ(cmn_cnum_format(&out, "%f %ls", 2.5, L"\u00e9"), CMN_ALRT_UNEXPECTED);
  EXPECT_EQ(out, "");
  EXPECT_EQ(core_top_alert_code(), CMN_ALRT_UNEXPECTED);
  EXPECT_EQ(core_top_alert_text(), "A number text cannot be written with the format '%f %ls'.");
  cmn_alrt_clear(nullptr);
  // The next format is written as before, in the C locale.
  EXPECT_EQ(cmn_cnum_format(&out, "%.2f", 0.5), 0);
  EXPECT_EQ(out, "0.50");
}

// A float's text by the one rule (the table of cmn_float_text_cases.h),
// read the same under the process's decimal comma.
TEST_F(CmnCnum, AFloatIsReadFromItsWholeTextOrRefused) {
  for (const cmn_float_text_case& c : kCmnFloatTextCases) {
    float v = kCmnFloatUntouched;
    EXPECT_EQ(cmn_cnum_read_float(c.text, &v), c.read) << cmn_float_text_shown(c);
    EXPECT_EQ(v, c.read ? c.value : kCmnFloatUntouched) << cmn_float_text_shown(c);
  }
}

// A whole number's text by the one rule (the table of
// cmn_whole_text_cases.h), and bounds of each kind of the table of limits.
TEST_F(CmnCnum, AWholeNumberIsReadFromItsDigitsOrRefused) {
  for (const cmn_whole_text_case& c : kCmnWholeTextCases) {
    long v = kCmnWholeUntouched;
    EXPECT_EQ(cmn_cnum_whole_text(c.text, CMN_FKIND_LONG_MIN, CMN_FKIND_LONG_MAX, &v), c.fault) << '"' << c.text << '"';
    EXPECT_EQ(v, c.fault == cmn_whole_fault::none ? c.value : kCmnWholeUntouched) << '"' << c.text << '"';
  }
  const struct {
    const char* text;
    long low, high;
    cmn_whole_fault fault;
  } bounded[] = {
      {"", LONG_MIN, LONG_MAX, cmn_whole_fault::not_a_number},
      {" ", LONG_MIN, LONG_MAX, cmn_whole_fault::not_a_number},
      {nullptr, LONG_MIN, LONG_MAX, cmn_whole_fault::not_a_number},
      {"32767", CMN_FKIND_SHORT_MIN, CMN_FKIND_SHORT_MAX, cmn_whole_fault::none},
      {"32768", CMN_FKIND_SHORT_MIN, CMN_FKIND_SHORT_MAX, cmn_whole_fault::out_of_range},
      {"-32769", CMN_FKIND_SHORT_MIN, CMN_FKIND_SHORT_MAX, cmn_whole_fault::out_of_range},
      {"3000000000", LONG_MIN, LONG_MAX, cmn_whole_fault::none},
      {"-9223372036854775808", LONG_MIN, LONG_MAX, cmn_whole_fault::none},
      {"9223372036854775808", LONG_MIN, LONG_MAX, cmn_whole_fault::out_of_range},
  };
  for (const auto& c : bounded) {
    long v = kCmnWholeUntouched;
    EXPECT_EQ(cmn_cnum_whole_text(c.text, c.low, c.high, &v), c.fault) << (c.text ? c.text : "(null)");
  }
}

// A double fits a float when it rounds to a finite one: the largest float's
// shortest text is just above FLT_MAX and still fits.
TEST(CmnCnumFloat, FitsWhatRoundsToAFiniteFloat) {
  struct Case {
    double value;
    bool fits;
  };
  const Case cases[] = {
      {0.0, true},
      {3.4028235e38, true},
      {-3.4028235e38, true},
      {double(FLT_MAX), true},
      {0x1.fffffefp127, true},   // just below the midpoint to 2^128
      {0x1.ffffffp127, false},   // the midpoint rounds to infinity
      {3.5e38, false},
      {-3.5e38, false},
      {HUGE_VAL, false},
      {std::nan(""), false},
  };
  for (const Case& c : cases) EXPECT_EQ(cmn_cnum_fits_float(c.value), c.fits) << c.value;
}

}  // namespace

namespace {

// A column's text against the float or double a field reads from it: the
// field's own number in any form, or a longer number it only rounds.
TEST(CmnCnumExact, ATextNamesTheFieldsNumberOrALongerOne) {
  const struct {
    const char* text;
    bool is_float, is_double;
  } cases[] = {
      {"0.1", true, true},          {"0.10", true, true},        {" 1e-1 ", true, true},
      {"0.1000000001", false, true}, {"123456.7", true, true},   {"123456.703", false, true},
      {"-2.5", true, true},         {"1.401298464324817e-45", false, true},
      {"0.12345678901234568", false, true}, {"0.1234567890123456789", false, false},
      {"16777217", false, true},    {"abc", false, false},       {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char* end = nullptr;
    const double d = cmn_cnum_strtod(c.text, &end);
    EXPECT_EQ(cmn_cnum_text_is_float(c.text, static_cast<float>(d)), c.is_float);
    EXPECT_EQ(cmn_cnum_text_is_double(c.text, d), c.is_double);
  }
}

// A text sent for a float or double field against the field's number it
// reads as: that number at the text's own digits, as a read of that many
// digits gives it, or another number the field cannot hold.
TEST(CmnCnumExact, ATextIsTheFieldsNumberAtItsOwnDigitsOrAnother) {
  const struct {
    const char* text;
    bool single;
    bool names;
  } cases[] = {
      {"2.50", true, true},          {"+2.5e0", true, true},          {"0.3", true, true},
      {"0.30000001", true, true},    {"0.300000012", true, true},     {"123456.703", true, true},
      {"123457", true, true},        {"2.5000001", true, false},      {"0.1000000001", true, false},
      {"0.100000001490116119384765625", true, true},                  {"-0", true, true},
      {"9876543.2109876536", false, true}, {"9876543.210987654", false, true},
      {"0.79118126984287207", false, true}, {"0.12345678901234567", false, false},
      {"4.94065645841247e-324", false, true}, {"5e-324", false, true}, {"4.9406564584124e-324", false, false},
      {"1e0000001", true, true},     {"1e-0000001", false, true},     {"25e-00000000001", true, true},
      {"1e1234567", false, false},   {"1e", true, false},
      {"abc", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char* end = nullptr;
    const double d = cmn_cnum_strtod(c.text, &end);
    EXPECT_EQ(cmn_cnum_text_is_digits_of(c.text, c.single ? static_cast<float>(d) : d), c.names);
  }
}

}  // namespace
