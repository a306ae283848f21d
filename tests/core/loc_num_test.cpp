/*
 * Checks how numbers, dates and times are turned into the region's written form and read back. The
 * tests work on one region record shared by the whole process: they edit it through its pointer,
 * drop the number cache, then compare converted text with exact strings. The fixture resets the
 * record around each of its tests, so an edit does not reach the next one. The last test stands
 * outside the fixture, because it ends and starts the whole locale layer from environment
 * variables and has to put the process state back itself.
 */
#include "core/loc/loc_num.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstring>
#include <string>

#include "core/core_fixture.h"
#include "core/loc/loc_reg.h"
#include "core/osl/osl_loc.h"

namespace {

// Each test starts with the region record reset to the US defaults.
class LocNum : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(loc_reg_reset(), 0);
    ASSERT_TRUE(msgs.start());
  }
  void TearDown() override { loc_reg_reset(); }
  // The record with ',' as decimal symbol and '.' as group symbol.
  void swap_symbols(long neg_format = 1) {
    // This points at the live record, so the writes below take effect in place, with no call that
    // stores them.
    loc_ty_region* r = loc_reg_get_region();
    std::strcpy(r->dec_sym, ",");
    std::strcpy(r->group_sym, ".");
    std::strcpy(r->grouping, "\3");
    r->neg_format = static_cast<signed char>(neg_format);
    // The number routines keep symbols taken from the record. After a direct write the cache has
    // to be dropped, or a conversion could still use the earlier symbols.
    loc_st_num_cache_reset();
  }
  core_msg_capture msgs;
};

std::string s(const char* p) { return p ? p : "(null)"; }

TEST_F(LocNum, LocalizeByNegativeFormatAndGrouping) {
  struct {
    const char* text;
    // Each byte is a group size counted from the right, and the last one repeats. With "\3\2",
    // 12345678 splits into 678, 45, 23 and 1.
    const char* grouping;
    const char* neg;
    // 0 encloses the number in parentheses, 1 and 2 put the sign in front, 3 and 4 behind, with 2
    // and 4 adding a space. The value 9 is laid out like 1.
    long format;
    // With 0 the leading zeros go, so 0.5 gives .5, but 000 still keeps one digit.
    long lz;
    // -1 leaves the fraction as it is. Otherwise the first dropped digit decides: -0.145 to one
    // place sees the 4 and gives -0.1. Rounding comes before grouping, as 999.96 gains a digit and
    // then needs a mark: 1,000.0.
    long decimals;
    const char* want;
  } cases[] = {
      {"-1234567.891", "\3", "-", 0, 1, -1, "(1,234,567.891)"},
      {"-1234567.891", "\3", "-", 1, 1, -1, "-1,234,567.891"},
      {"-1234567.891", "\3", "-", 2, 1, -1, "- 1,234,567.891"},
      {"-1234567.891", "\3", "-", 3, 1, -1, "1,234,567.891-"},
      {"-1234567.891", "\3", "-", 4, 1, -1, "1,234,567.891 -"},
      {"-1234567.891", "\3", "~", 9, 1, -1, "~1,234,567.891"},
      {"1234567", "\3\2", "-", 1, 1, -1, "12,34,567"},         // 3, then 2 repeated
      {"12345678", "\3\2\0", "-", 1, 1, -1, "1,23,45,678"},
      {"1234567", "\2\177", "-", 1, 1, -1, "12345,67"},        // 127 ends grouping
      {"1234567", "", "-", 1, 1, -1, "1234567"},
      {"1234567", "\0\3", "-", 1, 1, -1, "1234567"},           // first size 0: none
      {"123", "\3", "-", 1, 1, -1, "123"},
      {"99.96", "\3", "-", 1, 1, 1, "100.0"},
      {"999.96", "\3", "-", 1, 1, 1, "1,000.0"},
      {"-0.145", "\3", "-", 1, 1, 1, "-0.1"},
      {"2.345", "\3", "-", 1, 1, 2, "2.35"},
      {"7", "\3", "-", 1, 1, 2, "7.00"},
      {"7.99", "\3", "-", 1, 1, 0, "7"},                         // 0 cuts, no rounding
      {"0.5", "\3", "-", 1, 0, -1, ".5"},
      {"000", "\3", "-", 1, 0, -1, "0"},
      {"007", "\3", "-", 1, 1, -1, "007"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(s(loc_st_localize_number(c.text, ".", ",", c.grouping, c.neg, c.format, c.lz, c.decimals)),
              c.want)
        << c.text << " format " << c.format;
  }
  // Multi-byte symbols and an empty decimal symbol.
  EXPECT_EQ(s(loc_st_localize_number("1234.5", "", "''", "\3", "-", 1, 1, -1)), "1''2345");
}

TEST_F(LocNum, RegionWrappersWithSwappedSymbols) {
  swap_symbols();
  EXPECT_EQ(s(loc_st_localize_decimal_prec("-1234.5", 2)), "-1.234,50");
  EXPECT_EQ(s(loc_st_localize_long("1234567")), "1.234.567");
  EXPECT_EQ(s(loc_st_localize_decimal("1234.5")), "1.234,5");  // precision -1
  EXPECT_EQ(s(loc_st_localize_QBdecimal("-1234.5")), "-1.234,5");
  EXPECT_EQ(s(loc_st_delocalize_decimal("1.234,5")), "1234.5");
  EXPECT_EQ(s(loc_st_delocalize_decimal("(12)")), "-12");
  EXPECT_EQ(s(loc_st_delocalize_decimal("1 234,5-")), "-1234.5");
  // The text ends at the group symbol here: 1,5 becomes 1.5 and the .25 is dropped.
  EXPECT_EQ(s(loc_st_delocalize_decimal_sybase("1,5.25")), "1.5");
  EXPECT_DOUBLE_EQ(loc_st_localize_atof("-1.234,5"), -1234.5);
  // This one reads the plain form with '.', whatever the region says. Read as region text, the
  // point would be a group mark.
  EXPECT_DOUBLE_EQ(loc_st_localize_dectof("1234.25"), 1234.25);
  EXPECT_EQ(loc_st_isreal("1.234,5"), 1);
  EXPECT_EQ(loc_st_isreal("1,234.5"), 0);
  swap_symbols(0);
  EXPECT_EQ(s(loc_st_localize_decimal_prec("-5", 1)), "(5,0)");
  // '(' counts as numeric under negative format 0. The Grammars test gets 0 for the same character
  // with the record as reset.
  EXPECT_EQ(loc_st_isnumeric('('), 1);
}

// The region's decimal form in a given room: grouped when that fits, else
// every digit without group marks, else refused; read back by the region's
// delocaliser.
TEST_F(LocNum, DecimalInARoomKeepsEveryDigit) {
  swap_symbols();
  struct {
    const char* text;
    // Counted in characters without the terminator: -1.234,5 needs 8 and -1234,5 needs 7, so 6 is
    // refused. The long number has 39 characters and would need 9 marks more, which is over 44.
    long room;
    const char* want;  // null: refused
  } cases[] = {
      {"-1234.5", 8, "-1.234,5"},
      {"-1234.5", 7, "-1234,5"},
      {"-1234.5", 6, nullptr},
      {"1234567890123456789012345678.1234567891", 44, "1234567890123456789012345678,1234567891"},
      {"123456.25", 10, "123.456,25"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.room));
    const char* got = loc_st_localize_QBdecimal_in(c.text, c.room);
    if (c.want == nullptr) {
      EXPECT_EQ(got, nullptr);
      continue;
    }
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, c.want);
    // Both forms must read back to the exact input, so leaving out the group marks loses nothing.
    EXPECT_EQ(s(loc_st_delocalize_QBdecimal(got)), c.text);
  }
}

// Blanks are dropped even when the group symbol is empty, and parentheses mean negative whatever
// the sign is. The text is not validated: --3 gives -3, while loc_st_isinteger refuses --1.
TEST_F(LocNum, DelocalizeWithGivenSymbols) {
  struct {
    const char* text;
    const char* dec;
    const char* grp;
    const char* neg;
    const char* want;
  } cases[] = {
      {"1.234,5", ",", ".", "-", "1234.5"},   {"(12)", ",", ".", "-", "-12"},
      {"1,234.5", ".", ",", "-", "1234.5"},   {"~7", ".", ",", "~", "-7"},
      {"12 345", ".", "", "-", "12345"},      {"--3", ".", ",", "-", "-3"},
  };
  for (auto& c : cases) EXPECT_EQ(s(loc_st_delocalize_number(c.text, c.dec, c.grp, c.neg)), c.want) << c.text;
}

TEST_F(LocNum, OverlongResultsAreRefused) {
  std::string digits(300, '1');
  EXPECT_EQ(loc_st_localize_number(digits.c_str(), ".", ",", "\3", "-", 1, 1, -1), nullptr);
  std::string fits(200, '1');  // grouping would make it 266 bytes
  // 200 digits take 66 marks. The same digits pass below without grouping, so it is the length of
  // the result that is refused here.
  EXPECT_EQ(loc_st_localize_number(fits.c_str(), ".", ",", "\3", "-", 1, 1, -1), nullptr);
  EXPECT_NE(loc_st_localize_number(fits.c_str(), ".", "", "", "-", 1, 1, -1), nullptr);
  EXPECT_EQ(loc_st_delocalize_number(digits.c_str(), ".", ",", "-"), nullptr);
  EXPECT_NE(msgs.text().find("too long"), std::string::npos);
  char buf[8] = "9.99";
  long point = 1;
  EXPECT_EQ(loc_st_round_numeric_string(buf, sizeof buf, &point, 5), -1);
  // A refused rounding leaves the text untouched.
  EXPECT_STREQ(buf, "9.99");
  EXPECT_EQ(loc_st_round_numeric_string(buf, sizeof buf, &point, 1), 0);
  EXPECT_STREQ(buf, "10.0");
  // The carry turns 9.99 into 10.0, so the index of the point moves from 1 to 2 and the caller's
  // variable is updated.
  EXPECT_EQ(point, 2);
}

// Blank text and a lone sign pass both tests, and group marks may stand anywhere. A sign may lead
// or trail but not both, and parentheses count as a sign. A decimal point makes the text real but
// not integer.
TEST_F(LocNum, Grammars) {
  struct {
    const char* text;
    long integer;
    long real;
  } cases[] = {
      {"", 1, 1},        {"   ", 1, 1},      {"12", 1, 1},        {" -1,234 ", 1, 1},
      {"+12", 1, 1},     {"(12)", 1, 1},     {"( 12 )", 1, 1},     {"(12", 0, 0},
      {"12-", 1, 1},     {"-12-", 0, 0},     {"(12)-", 0, 0},      {"12.5", 0, 1},
      {"-.5", 0, 1},     {"12.5.1", 0, 0},   {"1 2", 0, 0},        {"12a", 0, 0},
      {"--1", 0, 0},     {",,1,", 1, 1},     {"1.", 0, 1},         {"-", 1, 1},
  };
  for (auto& c : cases) {
    EXPECT_EQ(loc_st_isinteger(c.text), c.integer) << "'" << c.text << "'";
    EXPECT_EQ(loc_st_isreal(c.text), c.real) << "'" << c.text << "'";
  }
  struct {
    const char* text;
    long hex;
  } hex[] = {{"0x1F", 1}, {"0XaB", 1}, {"ff", 1}, {"0x", 1}, {"0xg", 0}, {"1x2", 0}};
  for (auto& h : hex) EXPECT_EQ(loc_st_ishexnum(h.text), h.hex) << h.text;
  EXPECT_EQ(loc_st_isnumeric('('), 0);
  EXPECT_EQ(loc_st_isnumeric(','), 1);
  // The comma belongs to the region's form, so it is not part of a delocalised number.
  EXPECT_EQ(loc_st_isnumeric_deloc(','), 0);
  EXPECT_EQ(loc_st_isintch('.'), 0);
  EXPECT_EQ(loc_st_isintch(')'), 1);
  EXPECT_EQ(loc_st_isodigit('8'), 0);
  EXPECT_EQ(loc_st_isfmtprefix('l'), 1);
}

TEST_F(LocNum, CacheWithoutARegionHoldsTheDefaults) {
  loc_reg_get_region()->dec_sym[0] = ',';
  loc_st_num_cache_reset();
  EXPECT_EQ(s(loc_st_localize_decimal("1.5")), "1,5");
  ASSERT_EQ(loc_reg_term(), 0);
  // The test drops no cache here: ending the region module is enough for the next conversion to
  // use the default point.
  EXPECT_EQ(s(loc_st_localize_decimal("1.5")), "1.5");
  EXPECT_EQ(loc_reg_term(), -1);
  EXPECT_NE(msgs.text().find("loc_reg_term: LOC REG module not initialized (call loc_reg_init)\n"),
            std::string::npos);
  EXPECT_EQ(loc_reg_get_region(), nullptr);
}

// 1929 and 2030 are written with four digits because 29 and 30 alone could also mean 2029 and
// 1930. Reading follows the same window, so 31 comes back as 1931.
TEST_F(LocNum, RegionDatesAndTimes) {
  loc_ty_region* r = loc_reg_get_region();
  std::strcpy(r->short_date, "%d.%m.%y");
  struct {
    int year;
    const char* want;
  } years[] = {{1931, "02.03.31"}, {1929, "02.03.1929"}, {2029, "02.03.29"}, {2030, "02.03.2030"}};
  for (auto& y : years) {
    struct tm t{};
    // The region calls take the full year here, not the C library's years since 1900. The month
    // still counts from 0, so 2 prints as 03.
    t.tm_year = y.year;
    t.tm_mon = 2;
    t.tm_mday = 2;
    const char* text = nullptr;
    ASSERT_EQ(loc_reg_datetime(&t, 1, &text), 0);
    EXPECT_STREQ(text, y.want);
  }
  loc_ty_tm t{};
  std::strcpy(r->short_date, "%d/%m/%y");
  ASSERT_EQ(loc_reg_str_to_time("02/03/31", 1, &t), 0);
  EXPECT_EQ(t.day, 2);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.year, 1931);
  char out[32];
  loc_reg_unknown_date(out, sizeof out, "?", 1);
  // Each field of the short date becomes the given mark, and the separators stay.
  EXPECT_STREQ(out, "?/?/?");
  loc_reg_force_date_format("%Y-%m-%d");
  EXPECT_STREQ(loc_reg_get_dt_format(6), "%Y-%m-%d %H:%M:%S");
  EXPECT_STREQ(loc_reg_get_dt_format(1), "%Y-%m-%d");
  loc_reg_reset_mon_thsnds_sep();
  EXPECT_STREQ(r->group_sym, "");
  // An empty group symbol switches grouping off.
  EXPECT_EQ(s(loc_st_localize_long("1234567")), "1234567");
}

}  // namespace

namespace {

TEST(LocMain, StartFromTheEnvironmentAndEnd) {
  core_msg_capture msgs;
  ASSERT_TRUE(msgs.start());
  // Formats read earlier are dropped first, so that the start below takes them from the variables
  // set here.
  osl_loc_clear_dt_fmts();
  setenv("ORBISAN_DATE_FORMAT", "%d.%m.%Y", 1);
  setenv("ORBISAN_TIME_FORMAT", "%I:%M", 1);
  loc_main_term();  // whatever an earlier test left
  // Ending a layer that was not running may print a message, which would spoil the exact
  // comparison below.
  msgs.restart();
  ASSERT_EQ(loc_main_init(), 0);
  EXPECT_EQ(loc_main_is_inited(), 1);
  EXPECT_EQ(loc_reg_is_inited(), 1);
  EXPECT_STREQ(loc_reg_get_dt_format(1), "%d.%m.%Y");
  // A time form without seconds cannot give the CRM's seconds back.
  EXPECT_STREQ(loc_reg_get_dt_format(6), "%d.%m.%Y %H:%M:%S");
  EXPECT_STREQ(loc_reg_date_separator(), ".");
  EXPECT_STREQ(loc_reg_time_separator(), ":");
  // The format is first extended with %p, then still replaced, as it has no seconds.
  EXPECT_EQ(msgs.text(),
            "time format %I:%M is ambiguous, appending AM/PM: %p\n"
            "time format %I:%M cannot be read back, using default: %H:%M:%S\n");
  EXPECT_STREQ(loc_reg_get_dt_format(4), "");  // no time-stamp format stored
  ASSERT_EQ(loc_main_term(), 0);
  EXPECT_EQ(loc_main_is_inited(), 0);
  msgs.restart();
  const char* text = nullptr;
  struct tm t{};
  EXPECT_EQ(loc_reg_datetime(&t, 1, &text), -1);
  EXPECT_EQ(msgs.text(), "loc_reg_datetime: LOC REG module not initialized (call loc_reg_init)\n");
  unsetenv("ORBISAN_DATE_FORMAT");
  unsetenv("ORBISAN_TIME_FORMAT");
  osl_loc_clear_dt_fmts();
  // The C locale is process-wide, so it is put back for later tests, as are the variables, the
  // formats and the region record.
  std::setlocale(LC_ALL, "C");
  loc_reg_reset();
}

}  // namespace
