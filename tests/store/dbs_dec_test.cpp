// A decimal brought to its column's form: rounded, padded, signed and
// counted as a read of the row gives it, and untouched where it cannot be.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "store/dbs_dec.h"

namespace {

cmn_ty_decimal decimal_of(const char* text) {
  cmn_ty_decimal d{};
  std::strncpy(d.text, text, sizeof d.text - 1);
  return d;
}

struct column_case {
  const char* text;
  long scale;
  const char* held;
  long precision;
  long held_scale;
};

const column_case k_cases[] = {
    {"12345678901234567.891", 2, "12345678901234567.89", 19, 2},  // a 19-digit column, finer
    {"12345678901234567.895", 2, "12345678901234567.90", 19, 2},  // half away from zero
    {"99999999999999999.999", 2, "100000000000000000.00", 20, 2}, // a carry into a new digit
    {"-0.004", 2, "0.00", 3, 2},                                  // no sign on a zero
    {"-0.005", 2, "-0.01", 3, 2},
    {"0007.5", 3, "7.500", 4, 3},                                 // leading zeros, places padded
    {".25", 1, "0.3", 2, 1},
    {"-.5", 0, "-1", 1, 0},
    {"42", 2, "42.00", 4, 2},
    {"12.345", -1, "12.345", 5, 3},                               // no scale: the digits kept
    {"", 2, "0.0", 2, 1},                                         // NULL reads as 0.0
};

TEST(DbsDecAsColumn, ADecimalReadsAsItsColumnHoldsIt) {
  for (const column_case& c : k_cases) {
    cmn_ty_decimal d = decimal_of(c.text);
    dbs_dec_as_column(&d, c.scale);
    EXPECT_STREQ(d.text, c.held) << c.text << " at scale " << c.scale;
    EXPECT_EQ(d.precision, c.precision) << c.text;
    EXPECT_EQ(d.scale, c.held_scale) << c.text;
  }
}

TEST(DbsDecAsColumn, ATextThatWouldNotFitOrIsNoNumberIsLeftAsItIs) {
  // 40 whole digits at 10 places: 51 characters, past the record's text.
  const std::string wide(40, '7');
  const char* const kept[] = {wide.c_str(), "12a.5", "1.2.3"};
  const long scales[] = {10, 2, 2};
  for (size_t i = 0; i < std::size(kept); ++i) {
    cmn_ty_decimal d = decimal_of(kept[i]);
    d.precision = -7;
    dbs_dec_as_column(&d, scales[i]);
    EXPECT_STREQ(d.text, kept[i]);
    EXPECT_EQ(d.precision, -7) << kept[i];
  }
}

}  // namespace
