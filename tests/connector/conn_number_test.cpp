// Numbers in the broker's form ('.' as the point, no grouping): read and
// written the same under a locale whose decimal point is ','.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "connector/conn_number.h"
#include "connector/conn_read_number.h"
#include "connector/conn_map.h"
#include "core/cmn_whole_text_cases.h"

namespace {

// The process runs under de_DE.UTF-8 (numbers "2,5") for the test's length.
class conn_number_test : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the locale de_DE.UTF-8 is not installed";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 2.5);
    ASSERT_STREQ(text, "2,5");
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, old_.c_str()); }

 private:
  std::string old_;
};

// The shared table of the one whole-number rule, and the broker's empty
// text, which reads as 0.
TEST_F(conn_number_test, whole_numbers_within_their_bounds) {
  for (const cmn_whole_text_case& c : kCmnWholeTextCases) {
    long value = kCmnWholeUntouched;
    EXPECT_EQ(conn_num_read_whole(c.text, INT32_MIN, INT32_MAX, &value), c.fault) << '"' << c.text << '"';
    EXPECT_EQ(value, c.fault == conn_num_fault::none ? c.value : kCmnWholeUntouched) << '"' << c.text << '"';
  }
  for (const char* blank : {"", "   ", "\t"}) {
    long value = kCmnWholeUntouched;
    EXPECT_EQ(conn_num_read_whole(blank, INT32_MIN, INT32_MAX, &value), conn_num_fault::none);
    EXPECT_EQ(value, 0);
  }
  long value = kCmnWholeUntouched;
  EXPECT_EQ(conn_num_read_whole("", 1, 9, &value), conn_num_fault::out_of_range);
  EXPECT_EQ(value, kCmnWholeUntouched);
}

// Within a long's bounds every digit counts: beyond 2^53 a double would
// read 9007199254740993 as its neighbour.
TEST_F(conn_number_test, whole_numbers_as_wide_as_a_long_keep_every_digit) {
  struct Case {
    const char* text;
    conn_num_fault fault;
    long value;
  } cases[] = {
      {"9007199254740993.00", conn_num_fault::none, 9007199254740993L},
      {"9007199254740993e0", conn_num_fault::none, 9007199254740993L},
      {"9223372036854775807.0", conn_num_fault::none, LONG_MAX},
      {"-9223372036854775808", conn_num_fault::none, LONG_MIN},
      {"-922337203685477580.8e1", conn_num_fault::none, LONG_MIN},
      {"9223372036854775808.0", conn_num_fault::out_of_range, 0},
      {"-9223372036854775809", conn_num_fault::out_of_range, 0},
      {"1e19", conn_num_fault::out_of_range, 0},
      {"9007199254740993.5", conn_num_fault::not_whole, 0},
  };
  for (const Case& c : cases) {
    long value = -99;
    EXPECT_EQ(conn_num_read_whole(c.text, LONG_MIN, LONG_MAX, &value), c.fault) << '"' << c.text << '"';
    EXPECT_EQ(value, c.fault == conn_num_fault::none ? c.value : -99) << '"' << c.text << '"';
  }
}

TEST_F(conn_number_test, real_numbers_within_their_magnitude) {
  struct Case {
    const char* text;
    bool single;
    conn_num_fault fault;
    double value;
  } cases[] = {
      {"2.5", false, conn_num_fault::none, 2.5},
      {"-1234.5", false, conn_num_fault::none, -1234.5},
      {".5", false, conn_num_fault::none, 0.5},
      {"5.", false, conn_num_fault::none, 5.0},
      // Too small for a double: never read as the 0 it rounds to. A
      // subnormal the double holds reads as itself; zero in any form is 0.
      {"1e-400", false, conn_num_fault::out_of_range, 0},
      {"2e-324", false, conn_num_fault::out_of_range, 0},
      {"-1e-330", false, conn_num_fault::out_of_range, 0},
      {"1e-400", true, conn_num_fault::out_of_range, 0},
      {"4.9e-324", false, conn_num_fault::none, 4.9e-324},
      {"-1e-310", false, conn_num_fault::none, -1e-310},
      {"0e-400", false, conn_num_fault::none, 0.0},
      {"-0.000", true, conn_num_fault::none, 0.0},
      {"1e39", false, conn_num_fault::none, 1e39},
      {"3e38", true, conn_num_fault::none, 3e38},
      // The largest float's shortest text reads as a double a little above
      // it, and rounds to it.
      {"3.4028235e38", true, conn_num_fault::none, 3.4028235e38},
      {"-3.4028235e38", true, conn_num_fault::none, -3.4028235e38},
      {"3.40282356e38", true, conn_num_fault::none, 3.40282356e38},
      {"3.4028236e38", true, conn_num_fault::out_of_range, 0},
      {"1e39", true, conn_num_fault::out_of_range, 0},
      {"1e-50", true, conn_num_fault::out_of_range, 0},
      {"1e-50", false, conn_num_fault::none, 1e-50},
      {"1e-45", true, conn_num_fault::none, 1e-45},
      {"1e400", false, conn_num_fault::out_of_range, 0},
      {"2,5", false, conn_num_fault::not_a_number, 0},
      {"nan", false, conn_num_fault::not_a_number, 0},
      {"infinity", false, conn_num_fault::not_a_number, 0},
      {"1.2.3", false, conn_num_fault::not_a_number, 0},
  };
  for (const Case& c : cases) {
    double value = -99;
    EXPECT_EQ(conn_num_read_real(c.text, c.single, &value), c.fault) << c.text;
    EXPECT_EQ(value, c.fault == conn_num_fault::none ? c.value : -99) << c.text;
  }
}

// A decimal rounded to a field's scale as its column rounds: half away
// from zero, carrying into the digits before the point.
TEST_F(conn_number_test, decimals_rounded_to_a_scale) {
  struct Case {
    const char* plain;
    long scale;
    bool rounded;
    const char* text;
  } cases[] = {
      {"0.12345678901234567890123456789012345678901234", 10, true, "0.1234567890"},
      {"0.12345678905", 10, true, "0.1234567891"},
      {"-0.12345678905", 10, true, "-0.1234567891"},
      {"9.995", 2, true, "10.00"},
      {"-99.5", 0, true, "-100"},
      {"12.5", 4, true, "12.5"},
      {"7", 2, true, "7"},
      {"-0.000000000001", 4, true, "0.0000"},
      {"0.125", -1, false, ""},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(conn_num_round_decimal(c.plain, c.scale, &text), c.rounded) << c.plain;
    EXPECT_EQ(text, c.text) << c.plain;
  }
}

// A number text past a column's scale is rounded as the column stores it;
// one with no digit other than 0 past it names the column's number already.
TEST_F(conn_number_test, decimals_past_a_scale) {
  struct Case {
    const char* text;
    long scale;
    const char* rounded;  // null: not past the scale
  } cases[] = {
      {"3.14159", 4, "3.1416"},
      {"-2.71825", 4, "-2.7183"},
      {"314159e-5", 4, "3.1416"},
      {"2.5", 0, "3"},
      {"-2.5", 0, "-3"},
      {"0.99999", 4, "1.0000"},
      {"-0.00001", 4, "0.0000"},
      {"3.14160", 4, nullptr},
      {"3.1416", 4, nullptr},
      {"7", 0, nullptr},
      {"1e3", 0, nullptr},
      {"3.14159", -1, nullptr},
      {"abc", 2, nullptr},
  };
  for (const Case& c : cases) {
    std::string rounded = "unchanged";
    EXPECT_EQ(conn_num_past_scale(c.text, c.scale, &rounded), c.rounded != nullptr) << c.text;
    EXPECT_EQ(rounded, c.rounded ? c.rounded : "unchanged") << c.text;
  }
}

// The whole digits a column of precision p and scale s holds: p - s; a
// number past them is no value of it, leading zeros and a sign aside. A
// precision of 0 or below is none stated (the schema writes no digits for
// it), as the client's write takes it: any number, whatever the scale.
TEST_F(conn_number_test, decimals_within_a_columns_digits) {
  const std::string digits38(38, '9'), digits39 = "1" + std::string(38, '0');
  struct Case {
    std::string plain;
    long precision, scale;
    bool fits;
  } cases[] = {
      {digits38, 38, 0, true},
      {digits39, 38, 0, false},
      {"-" + digits39, 38, 0, false},
      {"00" + digits38, 38, 0, true},
      {"12345678901234567.25", 19, 2, true},
      {"123456789012345678", 19, 2, false},
      {"0.125", 2, 2, true},
      {"1.5", 2, 2, false},
      {"-0", 1, 0, true},
      {digits39, -1, -1, true},
      {"5", 0, 0, true},
      {"-12.5", 0, 0, true},
      {digits39, 0, 0, true},
      {"123.25", 0, 2, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(conn_num_fits_digits(c.plain, c.precision, c.scale), c.fits) << c.plain << " " << c.precision;
}

TEST_F(conn_number_test, decimals_as_plain_digits) {
  struct Case {
    const char* text;
    conn_num_fault fault;
    const char* plain;
  } cases[] = {
      {"1234.50", conn_num_fault::none, "1234.50"},
      {"-0.125", conn_num_fault::none, "-0.125"},
      {"+007", conn_num_fault::none, "7"},
      {".5", conn_num_fault::none, "0.5"},
      {"5.", conn_num_fault::none, "5"},
      {"-1.25e2", conn_num_fault::none, "-125"},
      {"1.5E-3", conn_num_fault::none, "0.0015"},
      {"12e0", conn_num_fault::none, "12"},
      {"0.000e5", conn_num_fault::none, "0"},
      {"-0", conn_num_fault::none, "0"},
      {"", conn_num_fault::none, "0"},
      {"1e65", conn_num_fault::out_of_range, ""},
      {"1,5", conn_num_fault::not_a_number, ""},
      {"1.2.3", conn_num_fault::not_a_number, ""},
  };
  for (const Case& c : cases) {
    std::string plain;
    EXPECT_EQ(conn_num_plain_decimal(c.text, &plain), c.fault) << c.text;
    EXPECT_EQ(plain, c.plain) << c.text;
  }
}

// Two texts name the same number only when every digit agrees, whatever
// their form: a read rounded to fewer digits names another number.
TEST_F(conn_number_test, the_same_decimal_digit_for_digit) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"1.5", "1.50", true},
      {"1.5", "15e-1", true},
      {"+001.500", "1.5", true},
      {"1.79769313486231e+308", "1.79769313486231e308", true},
      {"0", "-0.000", true},
      {"120", "1.2e2", true},
      {"-2.5", "2.5", false},
      {"0.1", "0.10000000000000001", false},
      {"1.23456789012346", "1.2345678901234567", false},
      {"1.2e2", "1.2e3", false},
      {"1,5", "1,5", false},
      {"N/A", "1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(conn_num_same_decimal(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(conn_num_same_decimal(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST_F(conn_number_test, written_with_a_point_whatever_the_locale) {
  struct Case {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {2.5, 6, "2.5"},
      {3.14159265358979, 6, "3.14159"},
      {3.14159265358979, 15, "3.14159265358979"},
      {-1234.5, 15, "-1234.5"},
      {12.0, 6, "12"},
      {1e300, 15, "1e+300"},
      {0.0001, 6, "0.0001"},
      {1.5e-5, 6, "1.5e-05"},
      {2.5, 0, "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(conn_num_write_real(c.value, c.digits), c.text) << c.value;
  EXPECT_EQ(conn_num_prefix("2.5 rest"), 2.5);
}

// At the top of the range the nearest text of few digits lies beyond the
// largest double: the digits are cut toward zero there, and every text
// written reads back as a number; elsewhere the rounding stays to nearest.
TEST_F(conn_number_test, written_text_reads_back_at_the_top_of_the_range) {
  const double max = std::numeric_limits<double>::max();
  struct Case {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {max, 15, "1.79769313486231e+308"},
      {-max, 15, "-1.79769313486231e+308"},
      {std::nextafter(max, 0.0), 15, "1.79769313486231e+308"},
      {max, 16, "1.797693134862315e+308"},
      {max, 17, "1.7976931348623157e+308"},
      {max, 3, "1.79e+308"},
      {max, 2, "1.7e+308"},
      {max, 1, "1e+308"},
      {-max, 1, "-1e+308"},
      {1e308, 15, "1e+308"},
      {1.5e308, 1, "1e+308"},
      {1.4e308, 1, "1e+308"},
      {std::numeric_limits<double>::min(), 15, "2.2250738585072e-308"},
      {-std::numeric_limits<double>::min(), 17, "-2.2250738585072014e-308"},
      {0.1234567890123456, 15, "0.123456789012346"},
      {1.2345678901234567e300, 15, "1.23456789012346e+300"},
      {-9.999999999999999e307, 15, "-1e+308"},
  };
  for (const Case& c : cases) {
    const std::string text = conn_num_write_real(c.value, c.digits);
    EXPECT_EQ(text, c.text) << c.value << " to " << c.digits;
    double back = 0;
    EXPECT_EQ(conn_num_read_real(text.c_str(), false, &back), conn_num_fault::none) << text;
  }
  EXPECT_EQ(conn_num_prefix("none"), 0.0);
}

// A field's number read with a float or a double code: the float code gives
// what rounds to a float other than 0 (or 0 itself) with its digits, and
// refuses any other value as out of range, never writing it with a double's
// digits or as the 0 it rounds to.
TEST_F(conn_number_test, a_number_read_with_the_float_code_is_a_float_or_refused) {
  const double max = std::numeric_limits<double>::max();
  const struct Case {
    double value;
    int code;
    conn_num_fault fault;
    const char* text;
  } cases[] = {
      {3.14159265358979, CONN_TC_FLOAT, conn_num_fault::none, "3.14159"},
      {3.4028235e38, CONN_TC_FLOAT, conn_num_fault::none, "3.40282e+38"},
      {-2.5, CONN_TC_FLOAT, conn_num_fault::none, "-2.5"},
      {0.0, CONN_TC_FLOAT, conn_num_fault::none, "0"},
      {1e-45, CONN_TC_FLOAT, conn_num_fault::none, "1.4013e-45"},
      {1e39, CONN_TC_FLOAT, conn_num_fault::out_of_range, nullptr},
      {-1e39, CONN_TC_FLOAT, conn_num_fault::out_of_range, nullptr},
      {max, CONN_TC_FLOAT, conn_num_fault::out_of_range, nullptr},
      {1e-50, CONN_TC_FLOAT, conn_num_fault::out_of_range, nullptr},
      {-1e-50, CONN_TC_FLOAT, conn_num_fault::out_of_range, nullptr},
      {std::numeric_limits<double>::infinity(), CONN_TC_FLOAT, conn_num_fault::out_of_range, nullptr},
      {std::nan(""), CONN_TC_FLOAT, conn_num_fault::not_a_number, nullptr},
      {1e39, CONN_TC_DOUBLE, conn_num_fault::none, "1e+39"},
      {max, CONN_TC_DOUBLE, conn_num_fault::none, "1.79769313486231e+308"},
      {1e-50, CONN_TC_DOUBLE, conn_num_fault::none, "1e-50"},
      {std::numeric_limits<double>::infinity(), CONN_TC_DOUBLE, conn_num_fault::out_of_range, nullptr},
  };
  const conn_read_digits digits;
  for (const Case& c : cases) {
    std::string text = "untouched";
    EXPECT_EQ(conn_read_number_as(c.value, c.code, digits, &text), c.fault) << c.value << " code " << c.code;
    EXPECT_EQ(text, c.text ? c.text : "untouched") << c.value << " code " << c.code;
  }
  // A text field's number is held to the same.
  std::string text = "untouched";
  EXPECT_EQ(conn_read_text_as("1e39", CONN_TC_FLOAT, digits, &text), conn_num_fault::out_of_range);
  EXPECT_EQ(conn_read_text_as("1e-50", CONN_TC_FLOAT, digits, &text), conn_num_fault::out_of_range);
  EXPECT_EQ(text, "untouched");
  EXPECT_EQ(conn_read_text_as("1e-50", CONN_TC_DOUBLE, digits, &text), conn_num_fault::none);
  EXPECT_EQ(text, "1e-50");
}

}  // namespace
