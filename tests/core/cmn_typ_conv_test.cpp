/*
 * Checks cmn_typ_convert pair by pair over numbers, text, booleans and decimals, then the dispatch
 * that picks a converter by owner type. Most tests go through convert(), which offers a 64-byte
 * buffer under a stated size, copies out the result and frees what was allocated. The conversions
 * depend on settings that last between calls (localising, region, precision, one-shot currency
 * flags), so the fixture resets them around each test. Methods and lookups that a test installs in
 * the registry are taken out again by that test.
 */
#include "core/cmn/cmn_typ_conv.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_dec.h"
#include "core/cmn/cmn_typ.h"
#include "core/core_fixture.h"
#include "core/loc/loc_num.h"
#include "core/loc/loc_reg.h"

namespace {

// Each test: registry and alerts started, US region, conversion settings at
// their start values, localised unless the test says otherwise.
class CmnTypConv : public ::testing::Test {
 protected:
  // The conversion settings are reset after the region, because the conversions keep hold of the
  // region they fetched and would otherwise go on using the earlier one.
  void SetUp() override {
    core_start_cmn();
    cmn_alrt_clear(nullptr);
    ASSERT_EQ(loc_reg_reset(), 0);
    cmn_typ_conv_reset();
  }
  // One test edits the region in place and another shuts it down, so the region is rebuilt here as
  // well as in SetUp.
  void TearDown() override {
    cmn_typ_conv_reset();
    loc_reg_reset();
  }
  // Gives 0 when there is no alert, so a failure that raised none shows up as a mismatch with the
  // expected code.
  long top_code() {
    long code = 0;
    if (core_num_alerts() > 0) cmn_alrt_top(nullptr, &code, nullptr);
    return code;
  }
};

// Converts into a buffer of `size` bytes; the text (or value) is read from
// wherever the slot ends up pointing; allocated storage is freed.
struct result {
  long rc;
  long allocated;
  std::string text;
  // Raw bytes of the converted value, to be read with value_of() using the type that matches the
  // destination.
  char bytes[64];
};

// src is the address of a cell. For a long or boolean the cell is the value itself; for text, and
// for reals being changed to another type, it holds a pointer to the value, so callers pass &pf
// and not &f. size is what the converter is told and may be smaller than the real buffer, to force
// an allocation, but must not exceed 64.
result convert(long src_type, void* src, long dst_type, long size) {
  result r{};
  alignas(16) char buffer[64] = {};
  void* slot = buffer;
  // 7 is neither of the two answers, 0 and 1, so a conversion that forgets to set the flag is
  // noticed.
  r.allocated = 7;
  r.rc = cmn_typ_convert(-1, src_type, src, dst_type, &slot, size, &r.allocated);
  if (slot != nullptr) {
    if (dst_type == CMN_TYP_CHAR_P && r.rc == 0) r.text = static_cast<const char*>(slot);
    // Only as many bytes as the destination type has are copied, since the slot may point at a
    // static text or a small allocation where reading 8 bytes would run past the end.
    size_t n = dst_type == CMN_TYP_CHAR_P || dst_type == CMN_TYP_BOOLEAN ? 1 : dst_type == CMN_TYP_FLOAT ? 4 : 8;
    std::memcpy(r.bytes, slot, n);
  }
  // This has to come after the copies above, because the slot points into the storage being freed.
  if (r.allocated == 1) cmn_typ_dealloc("test", slot);
  return r;
}

template <class T>
T value_of(const result& r) {
  // Copying the bytes avoids reading a char array through a pointer to another type, which
  // alignment and aliasing rules forbid.
  T v;
  std::memcpy(&v, r.bytes, sizeof v);
  return v;
}

// The size decides who supplies the storage. LONG_MIN has 20 characters and needs 21 bytes, so a
// size of 11 leads to an allocation, and a double with a size of 19 does too. Reals show which
// form was used: plain gives two decimals, the US region gives six.
TEST_F(CmnTypConv, NumbersToText) {
  long l = -1234567, big = LONG_MIN;
  float f = 1234.5f;
  double d = -1234.5678;
  float* pf = &f;
  double* pd = &d;
  struct {
    long localized;
    long src_type;
    void* src;
    long size;
    const char* text;
    long allocated;
  } cases[] = {
      {1, CMN_TYP_LONG, &l, 64, "-1234567", 0},  // the US grouping string is empty
      {0, CMN_TYP_LONG, &l, 64, "-1234567", 0},
      {0, CMN_TYP_LONG, &l, 10, "-1234567", 1},  // below 11 bytes: allocated
      {1, CMN_TYP_LONG, &big, 11, "-9223372036854775808", 1},
      {0, CMN_TYP_FLOAT, &pf, 64, "1234.50", 0},
      {1, CMN_TYP_FLOAT, &pf, 64, "1234.500000", 0},  // the US precision -1 keeps "%f"
      {0, CMN_TYP_DOUBLE, &pd, 64, "-1234.57", 0},
      {1, CMN_TYP_DOUBLE, &pd, 19, "-1234.567800", 1},
  };
  for (auto& c : cases) {
    cmn_typ_set_localize(c.localized);
    result r = convert(c.src_type, c.src, CMN_TYP_CHAR_P, c.size);
    EXPECT_EQ(r.rc, 0) << c.text;
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.allocated, c.allocated) << c.text;
  }
  // A "%.2f" text of 1e300 does not fit 20 bytes: it is measured.
  cmn_typ_no_localize();
  double huge = 1e300;
  double* ph = &huge;
  result r = convert(CMN_TYP_DOUBLE, &ph, CMN_TYP_CHAR_P, 64);
  EXPECT_EQ(r.allocated, 1);
  // 1e300 has 301 digits before the point; the point and two decimals make 304. The text is
  // allocated although 64 bytes were offered.
  EXPECT_EQ(r.text.size(), 304u);
}

TEST_F(CmnTypConv, CurrencyTextWithSwappedSymbolsAndPrecisionFlags) {
  // This is the live region, so the edits below take effect in place. Results already derived from
  // it have to be dropped, which is why two resets follow the edits.
  loc_ty_region* reg = loc_reg_get_region();
  std::strcpy(reg->dec_sym, ",");
  std::strcpy(reg->group_sym, ".");
  std::strcpy(reg->grouping, "\3");
  reg->precision = 2;
  reg->mon_precision = 3;
  loc_st_num_cache_reset();
  cmn_typ_conv_reset();  // the next conversion fetches the region again
  // 1234567.125 is exact in binary, so two decimals is a true tie, and the region's form rounds it
  // up to ,13. The read flag switches to the monetary precision 3 and gives ,125; the write flag
  // gives four decimals.
  double d = 1234567.125;
  double* pd = &d;
  EXPECT_EQ(convert(CMN_TYP_DOUBLE, &pd, CMN_TYP_CHAR_P, 64).text, "1.234.567,13");
  cmn_typ_set_read_cur_flag(1);
  EXPECT_EQ(convert(CMN_TYP_DOUBLE, &pd, CMN_TYP_CHAR_P, 64).text, "1.234.567,125");
  // The read flag is set again because the conversion before used it up. When both are set, one
  // conversion spends both: the one after it is back at two decimals.
  cmn_typ_set_read_cur_flag(1);
  cmn_typ_set_write_cur_flag(1);  // the write flag wins
  EXPECT_EQ(convert(CMN_TYP_DOUBLE, &pd, CMN_TYP_CHAR_P, 64).text, "1.234.567,1250");
  EXPECT_EQ(convert(CMN_TYP_DOUBLE, &pd, CMN_TYP_CHAR_P, 64).text, "1.234.567,13");  // one-shot
  long l = 1234567;
  EXPECT_EQ(convert(CMN_TYP_LONG, &l, CMN_TYP_CHAR_P, 64).text, "1.234.567");
  EXPECT_EQ(cmn_typ_get_dec_precision(), 2);
  EXPECT_EQ(cmn_typ_get_reg_cur_prec(), 3);
  // Texts typed with the region's symbols.
  const char* t = "-1.234,5";
  result r = convert(CMN_TYP_CHAR_P, &t, CMN_TYP_DOUBLE, 64);
  EXPECT_EQ(r.rc, 0);
  EXPECT_DOUBLE_EQ(value_of<double>(r), -1234.5);
  t = "1.234";
  r = convert(CMN_TYP_CHAR_P, &t, CMN_TYP_LONG, 64);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(value_of<long>(r), 1234);
  t = "(12,5)";
  r = convert(CMN_TYP_CHAR_P, &t, CMN_TYP_DECIMAL, 64);
  ASSERT_EQ(r.rc, 0);
}

// Reals must stay below 10000000 in size: 9999999.99 passes and 10000000 is refused. Which code a
// bad text gets depends on the form in use: "1.2.3" is CMN_TYP_TWO_POINTS in plain form but
// CMN_TYP_BAD_REAL in the region's. An exponent must have digits, and a result too small for even
// a subnormal, such as 2e-400, is refused instead of becoming 0.
TEST_F(CmnTypConv, TextToNumbers) {
  struct {
    long localized;
    const char* text;
    long dst;
    long rc;
    double value;
  } cases[] = {
      {1, " 12 ", CMN_TYP_LONG, 0, 12},
      {0, " 12 ", CMN_TYP_LONG, 0, 12},
      {1, "12a", CMN_TYP_LONG, CMN_TYP_BAD_INTEGER, 0},
      {0, "1,234", CMN_TYP_LONG, CMN_TYP_BAD_INTEGER, 0},  // not a silent 1
      {1, "", CMN_TYP_LONG, 0, 0},
      {1, "99999999999999999999", CMN_TYP_LONG, CMN_TYP_BAD_INTEGER, 0},
      {1, "(1,234)", CMN_TYP_LONG, 0, -1234},
      {1, "1.5", CMN_TYP_FLOAT, 0, 1.5},
      {0, "1.5", CMN_TYP_FLOAT, 0, 1.5},
      {0, "1.2.3", CMN_TYP_FLOAT, CMN_TYP_TWO_POINTS, 0},
      {0, "1x", CMN_TYP_FLOAT, CMN_TYP_BAD_REAL, 0},
      {1, "1x", CMN_TYP_FLOAT, CMN_TYP_BAD_REAL, 0},
      {1, "  ", CMN_TYP_FLOAT, 0, 0},
      {1, "10000000", CMN_TYP_DOUBLE, CMN_TYP_TOO_LARGE, 1e7},
      {0, "-10000000", CMN_TYP_MONEY, CMN_TYP_TOO_SMALL, -1e7},
      {0, "9999999.99", CMN_TYP_DOUBLE, 0, 9999999.99},
      {0, "abc", CMN_TYP_DOUBLE, CMN_TYP_NO_REAL, 0},
      {0, "   ", CMN_TYP_DOUBLE, 0, 0},
      {1, "", CMN_TYP_MONEY, 0, 0},
      {1, "1.2.3", CMN_TYP_DOUBLE, CMN_TYP_BAD_REAL, 0},
      // A power of ten after the region's number: a subnormal's form.
      {1, "4.9406564584124654e-324", CMN_TYP_DOUBLE, 0, 4.9406564584124654e-324},
      {1, "-2.5E-320", CMN_TYP_DOUBLE, 0, -2.5e-320},
      {1, "1.5e+3", CMN_TYP_DOUBLE, 0, 1500},
      {1, "1,500.5e-2", CMN_TYP_DOUBLE, 0, 15.005},
      {1, "1e", CMN_TYP_DOUBLE, CMN_TYP_BAD_REAL, 0},
      {1, "1e-", CMN_TYP_DOUBLE, CMN_TYP_BAD_REAL, 0},
      {1, "e5", CMN_TYP_DOUBLE, CMN_TYP_BAD_REAL, 0},
      {1, "1e5x", CMN_TYP_DOUBLE, CMN_TYP_BAD_REAL, 0},
      {1, "2e-400", CMN_TYP_DOUBLE, CMN_TYP_BAD_REAL, 0},
  };
  for (auto& c : cases) {
    cmn_alrt_clear(nullptr);
    cmn_typ_set_localize(c.localized);
    const char* t = c.text;
    result r = convert(CMN_TYP_CHAR_P, &t, c.dst, 1);  // always too small: allocated
    EXPECT_EQ(r.rc, c.rc) << "'" << c.text << "' to " << c.dst;
    // The storage is allocated even when the text is refused, so a caller has to look at the flag
    // and free it after a failure too.
    EXPECT_EQ(r.allocated, 1) << c.text;
    if (c.rc != 0) {
      EXPECT_EQ(top_code(), c.rc) << c.text;
    }
    // A value outside the limits is still delivered along with its error code, so it is compared
    // here too; after other errors the content is not looked at.
    if (c.rc == 0 || c.rc == CMN_TYP_TOO_LARGE || c.rc == CMN_TYP_TOO_SMALL) {
      double got = c.dst == CMN_TYP_LONG ? static_cast<double>(value_of<long>(r))
                   : c.dst == CMN_TYP_FLOAT ? value_of<float>(r) : value_of<double>(r);
      EXPECT_DOUBLE_EQ(got, c.value) << c.text;
    }
  }
  // The last case fails, so its alert is still standing here.
  EXPECT_NE(core_top_alert_text().size(), 0u);
}

TEST_F(CmnTypConv, NumericPairsAndBooleans) {
  long l = 300;
  float f = 2.5f;
  float* pf = &f;
  double d = 3.75;
  double* pd = &d;
  signed char b = -1;
  EXPECT_FLOAT_EQ(value_of<float>(convert(CMN_TYP_LONG, &l, CMN_TYP_FLOAT, 4)), 300.0f);
  EXPECT_DOUBLE_EQ(value_of<double>(convert(CMN_TYP_LONG, &l, CMN_TYP_DOUBLE, 8)), 300.0);
  // A double needs 8 bytes and only 4 are offered, so the conversion allocates.
  result r = convert(CMN_TYP_LONG, &l, CMN_TYP_DOUBLE, 4);
  EXPECT_EQ(r.allocated, 1);
  EXPECT_EQ(value_of<long>(convert(CMN_TYP_LONG, &l, CMN_TYP_VOID_P, 8)), 300);
  // A long becomes a boolean by its low byte.
  const struct {
    // 300 is 0x12C and leaves 0x2C, while 256 is 0x100 and leaves 0: a long that is not zero can
    // come out as false.
    long value;
    char want;
  } booleans[] = {{300, 0x2C}, {0, 0},   {1, 1},
                  {256, 0},    {-1, static_cast<char>(0xFF)}, {0x1FF, static_cast<char>(0xFF)}};
  for (auto c : booleans)
    EXPECT_EQ(value_of<char>(convert(CMN_TYP_LONG, &c.value, CMN_TYP_BOOLEAN, 8)), c.want) << c.value;
  // With the same type on both sides the cell is the value itself, so &f is passed here and &pf on
  // the next line.
  EXPECT_FLOAT_EQ(value_of<float>(convert(CMN_TYP_FLOAT, &f, CMN_TYP_FLOAT, 4)), 2.5f);
  EXPECT_DOUBLE_EQ(value_of<double>(convert(CMN_TYP_FLOAT, &pf, CMN_TYP_DOUBLE, 8)), 2.5);
  EXPECT_DOUBLE_EQ(value_of<double>(convert(CMN_TYP_DOUBLE, &d, CMN_TYP_DOUBLE, 8)), 3.75);
  EXPECT_FLOAT_EQ(value_of<float>(convert(CMN_TYP_DOUBLE, &pd, CMN_TYP_FLOAT, 4)), 3.75f);
  EXPECT_DOUBLE_EQ(value_of<double>(convert(CMN_TYP_MONEY, &pd, CMN_TYP_DOUBLE, 8)), 3.75);
  EXPECT_FLOAT_EQ(value_of<float>(convert(CMN_TYP_MONEY, &pd, CMN_TYP_FLOAT, 4)), 3.75f);
  // The boolean is a signed char, so -1 widens to the long -1. As text it is still "True", and
  // only 0 gives "False".
  EXPECT_EQ(value_of<long>(convert(CMN_TYP_BOOLEAN, &b, CMN_TYP_LONG, 8)), -1);
  EXPECT_EQ(convert(CMN_TYP_BOOLEAN, &b, CMN_TYP_CHAR_P, 0).text, "True");
  b = 0;
  EXPECT_EQ(convert(CMN_TYP_BOOLEAN, &b, CMN_TYP_CHAR_P, 0).text, "False");
  // Only the word "true", in either case, gives 1. Other texts such as "yes" give 0.
  const char* texts[] = {"true", "TRUE", "yes", ""};
  const char want[] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(value_of<char>(convert(CMN_TYP_CHAR_P, &texts[i], CMN_TYP_BOOLEAN, 1)), want[i]);
  }
  // Text to text hands the source pointer on; long to long the cell.
  const char* t = "abc";
  // A null slot is enough for these pairs, because they repoint it instead of writing through it.
  // The result is the caller's own storage, so allocated is 0 and it must not be freed.
  void* slot = nullptr;
  long allocated = 5;
  ASSERT_EQ(cmn_typ_convert(-1, CMN_TYP_CHAR, &t, CMN_TYP_CHAR_P, &slot, 0, &allocated), 0);
  EXPECT_EQ(slot, t);
  EXPECT_EQ(allocated, 0);
  ASSERT_EQ(cmn_typ_convert(-1, CMN_TYP_LONG, &l, CMN_TYP_LONG, &slot, 0, &allocated), 0);
  EXPECT_EQ(slot, &l);
  EXPECT_EQ(allocated, 0);
}

// The pair is refused by its types alone, which is why one long can serve as the cell for both the
// long and the short. Money converts to double and float but not to text.
TEST_F(CmnTypConv, PairsWithoutAConversion) {
  double m = 1.0;
  double* pm = &m;
  long clock = 0;
  struct {
    long src;
    void* cell;
    long dst;
  } cases[] = {{CMN_TYP_MONEY, &pm, CMN_TYP_CHAR_P},
               {CMN_TYP_LONG, &clock, CMN_TYP_DECIMAL},
               {CMN_TYP_SHORT, &clock, CMN_TYP_LONG}};
  for (auto& c : cases) {
    cmn_alrt_clear(nullptr);
    EXPECT_EQ(convert(c.src, c.cell, c.dst, 64).rc, CMN_TYP_NO_CONV_PROC) << c.src << " to " << c.dst;
    EXPECT_EQ(top_code(), CMN_TYP_NO_CONV_PROC);
  }
  EXPECT_NE(core_top_alert_text().find("No conversion proc for"), std::string::npos);
}

// The text is kept as typed apart from outer blanks, and precision and scale describe the number
// written out. "1.25E1" is 12.5, so 3 digits and 1 decimal; "-1.5E-3" is -0.0015, so scale 4, with
// the precision raised to 4 to cover it. Leading and trailing zeros count: "+007" has precision 3
// and "12.50" has scale 2. Empty text becomes "0.0".
TEST_F(CmnTypConv, TextToDecimal) {
  struct {
    const char* text;
    long rc;
    const char* dec;
    long precision;
    long scale;
  } cases[] = {
      {"-1.5E-3", 0, "-1.5E-3", 4, 4},
      {"  12.50 ", 0, "12.50", 4, 2},
      {"", 0, "0.0", 2, 1},
      {"+007", 0, "+007", 3, 0},
      {"1.25E1", 0, "1.25E1", 3, 1},
      {"1.5E3", 0, "1.5E3", 4, 0},
      {"-1E+2", 0, "-1E+2", 3, 0},
      {"1E2E3", CMN_TYP_BAD_DECIMAL, nullptr, 0, 0},
      {"1.2.3", CMN_TYP_TWO_POINTS, nullptr, 0, 0},
      {"12a", CMN_TYP_BAD_DECIMAL, nullptr, 0, 0},
      {"1-2", CMN_TYP_BAD_DECIMAL, nullptr, 0, 0},
      {"1.5E-3-", CMN_TYP_BAD_DECIMAL, nullptr, 0, 0},
      {"1E2-", CMN_TYP_BAD_DECIMAL, nullptr, 0, 0},
      {".", CMN_TYP_BAD_DECIMAL, nullptr, 0, 0},
      {"12345678901234567890123456789012345678901234", CMN_TYP_DECIMAL_TOO_LONG, nullptr, 0, 0},
  };
  // The US region and the plain form must agree on every row, codes included.
  for (long localized : {1L, 0L}) {
    cmn_typ_set_localize(localized);
    for (auto& c : cases) {
      cmn_alrt_clear(nullptr);
      const char* t = c.text;
      // The storage is a whole cmn_ty_decimal and its true size is passed, so nothing is
      // allocated, on failure either.
      cmn_ty_decimal storage{};
      void* slot = &storage;
      long allocated = 9;
      long rc = cmn_typ_convert(-1, CMN_TYP_CHAR_P, &t, CMN_TYP_DECIMAL, &slot, sizeof storage, &allocated);
      EXPECT_EQ(rc, c.rc) << c.text;
      EXPECT_EQ(allocated, 0);
      if (rc != 0) {
        EXPECT_EQ(top_code(), c.rc);
        continue;
      }
      EXPECT_STREQ(storage.text, c.dec);
      EXPECT_EQ(storage.precision, c.precision) << c.text;
      EXPECT_EQ(storage.scale, c.scale) << c.text;
    }
  }
  // The last row is 44 digits long, and its alert is the one left on top.
  EXPECT_NE(core_top_alert_text().find("is too long"), std::string::npos);
}

TEST_F(CmnTypConv, DecimalToTextAndFloat) {
  cmn_ty_decimal d{"1234.5678", 8, 4};
  cmn_ty_decimal* pd = &d;
  cmn_typ_set_dec_precision(2);
  // Precision 2 cuts the scale 4: localised rounding, plain "%.*f".
  EXPECT_EQ(convert(CMN_TYP_DECIMAL, &pd, CMN_TYP_CHAR_P, 64).text, "1234.57");
  // The write flag lets all four decimals through for one conversion, although the precision is
  // still 2.
  cmn_typ_set_write_cur_flag(1);
  EXPECT_EQ(convert(CMN_TYP_DECIMAL, &pd, CMN_TYP_CHAR_P, 64).text, "1234.5678");
  cmn_typ_no_localize();
  EXPECT_EQ(convert(CMN_TYP_DECIMAL, &pd, CMN_TYP_CHAR_P, 64).text, "1234.57");
  // -1 means no limit, so the decimal keeps its own scale. "1234.5678" needs 10 bytes with its
  // terminator, and the 8 offered below force an allocation.
  cmn_typ_set_dec_precision(-1);
  result r = convert(CMN_TYP_DECIMAL, &pd, CMN_TYP_CHAR_P, 8);
  EXPECT_EQ(r.text, "1234.5678");
  EXPECT_EQ(r.allocated, 1);
  EXPECT_FLOAT_EQ(value_of<float>(convert(CMN_TYP_DECIMAL, &pd, CMN_TYP_FLOAT, 4)), 1234.5678f);
  cmn_typ_set_localize(1);
  EXPECT_EQ(convert(CMN_TYP_DECIMAL, &pd, CMN_TYP_CHAR_P, 64).text, "1234.5678");
  EXPECT_FLOAT_EQ(value_of<float>(convert(CMN_TYP_DECIMAL, &pd, CMN_TYP_FLOAT, 4)), 1234.5678f);
  // The text "(NULL)" marks a decimal without a value. It converts to an empty text that needs no
  // room from the caller: size 0 and still no allocation.
  cmn_ty_decimal n{"(NULL)", 0, 0};
  pd = &n;
  r = convert(CMN_TYP_DECIMAL, &pd, CMN_TYP_CHAR_P, 0);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(r.allocated, 0);
}

// A type with its own convert method takes over; others fall back.
long own_convert(long, long, void*, long, void* slot, long, long* allocated) {
  *static_cast<const char**>(slot) = "own";
  *allocated = 0;
  return 0;
}

TEST_F(CmnTypConv, OwnerDispatch) {
  cmn_ty_method m{CMN_MTH_CONVERT, cmn_typ_proc(own_convert)};
  ASSERT_EQ(cmn_typ_install_methods(700, 1, &m), 0);
  long l = 5;
  void* slot = nullptr;
  long allocated = 0;
  // The slot may start as null because own_convert receives its address and points it at a
  // literal. It reports allocated as 0, so nobody tries to free that literal.
  ASSERT_EQ(cmn_typ_convert(700, CMN_TYP_LONG, &l, CMN_TYP_CHAR_P, &slot, 64, &allocated), 0);
  EXPECT_STREQ(static_cast<const char*>(slot), "own");
  char buf[64];
  slot = buf;
  ASSERT_EQ(cmn_typ_convert(CMN_TYP_CHAR_P, CMN_TYP_LONG, &l, CMN_TYP_CHAR_P, &slot, 64, &allocated), 0);
  EXPECT_STREQ(buf, "5");
  // An owner number that the registry does not accept is an error, not a reason to fall back to
  // the ordinary conversion.
  EXPECT_EQ(cmn_typ_convert(5, CMN_TYP_LONG, &l, CMN_TYP_CHAR_P, &slot, 64, &allocated), CMN_TYP_BAD_CLASS);
  cmn_typ_install_methods(700, 0, nullptr);
  cmn_ty_obj_info info;
  ASSERT_EQ(cmn_typ_get_obj_info(700, &info), 0);
  // info.methods leads to the registry's own table, so clearing the entry here removes the method
  // for type 700, and the next call falls back to the ordinary conversion.
  if (info.methods) info.methods[CMN_MTH_CONVERT] = nullptr;
  slot = buf;
  ASSERT_EQ(cmn_typ_convert(700, CMN_TYP_LONG, &l, CMN_TYP_CHAR_P, &slot, 64, &allocated), 0);
  EXPECT_STREQ(buf, "5");
  // The flag is stored as yes or no: 3 reads back as 1.
  cmn_typ_set_from_db(3);
  EXPECT_EQ(cmn_typ_conv_from_db(), 1);
  // The reporter hands its code back, so a caller can raise the alert and return in one statement.
  EXPECT_EQ(cmn_typ_report_float(CMN_TYP_TOO_LARGE), CMN_TYP_TOO_LARGE);
  EXPECT_EQ(core_top_alert_text(), "The value you entered is too large. The maximum allowed value is 9999999.");
}

}  // namespace

namespace {

// Tells whether the clock's method ran. It is never set back, so the totals 2 and 3 checked below
// count from the start of the process.
long clock_calls = 0;
long clock_convert(long, long src_type, void*, long dst_type, void* slot, long, long* allocated) {
  ++clock_calls;
  *static_cast<const char**>(slot) = src_type == CMN_TYP_CLK_TIME ? "clock text" : "clock value";
  *allocated = dst_type;
  return 0;
}

// Writes the owner number into the storage behind the slot, so the test can see that the owner
// reached the procedure.
long record_conv(long owner, long, void*, long, void* slot, long, long*) {
  *static_cast<long*>(*static_cast<void**>(slot)) = owner;
  return 0;
}

// Gives the three possible outcomes: 10001 fails and its code becomes the result of the
// conversion, 10002 supplies a procedure, and any other type succeeds with null, which sends the
// call on to the ordinary pairs.
long record_lookup(long type, void** proc) {
  if (type == 10001) return CMN_TYP_BAD_TYPE;
  *proc = type == 10002 ? reinterpret_cast<void*>(record_conv) : nullptr;
  return 0;
}

TEST_F(CmnTypConv, ClockTimesAndRecordTypesUseTheirOwnProcedures) {
  cmn_ty_obj_info info;
  ASSERT_EQ(cmn_typ_get_obj_info(CMN_TYP_CLK_TIME, &info), 0);
  cmn_ty_method m{CMN_MTH_CONVERT, cmn_typ_proc(clock_convert)};
  ASSERT_EQ(cmn_typ_install_methods(CMN_TYP_CLK_TIME, 1, &m), 0);
  const char* t = "12/25/03";
  void* slot = nullptr;
  long allocated = 0, clock = 0;
  // The clock's method serves both directions: here the clock time is the destination, in the next
  // conversion it is the source.
  ASSERT_EQ(cmn_typ_convert(-1, CMN_TYP_CHAR_P, &t, CMN_TYP_CLK_TIME, &slot, 8, &allocated), 0);
  EXPECT_STREQ(static_cast<const char*>(slot), "clock value");
  ASSERT_EQ(cmn_typ_convert(-1, CMN_TYP_CLK_TIME, &clock, CMN_TYP_CHAR_P, &slot, 8, &allocated), 0);
  EXPECT_STREQ(static_cast<const char*>(slot), "clock text");
  // A clock time to a long is 0, without the clock's method.
  clock = 12345;
  // 99 shows that the 0 is really written into the caller's storage, and the call count below
  // stays at 2.
  long as_long = 99;
  slot = &as_long;
  EXPECT_EQ(cmn_typ_convert(-1, CMN_TYP_CLK_TIME, &clock, CMN_TYP_LONG, &slot, 8, &allocated), 0);
  EXPECT_EQ(as_long, 0);
  EXPECT_EQ(clock_calls, 2);
  // Owner 653 with two clock times takes the matrix, so the clock's method.
  ASSERT_EQ(cmn_typ_convert(653, CMN_TYP_CLK_TIME, &clock, CMN_TYP_CLK_TIME, &slot, 8, &allocated), 0);
  EXPECT_EQ(clock_calls, 3);
  ASSERT_EQ(cmn_typ_get_obj_info(CMN_TYP_CLK_TIME, &info), 0);
  info.methods[CMN_MTH_CONVERT] = nullptr;  // the clock's method again absent

  cmn_typ_install_dyn_conv_lookup(record_lookup);
  // The 10002 conversion writes through the slot into out. For 10003 the ordinary long to long
  // pair repoints the slot to the source cell instead.
  long out = 0;
  slot = &out;
  long l = 4;
  ASSERT_EQ(cmn_typ_convert(10002, CMN_TYP_LONG, &l, CMN_TYP_LONG, &slot, 8, &allocated), 0);
  EXPECT_EQ(out, 10002);
  EXPECT_EQ(cmn_typ_convert(10001, CMN_TYP_LONG, &l, CMN_TYP_LONG, &slot, 8, &allocated), CMN_TYP_BAD_TYPE);
  ASSERT_EQ(cmn_typ_convert(10003, CMN_TYP_LONG, &l, CMN_TYP_LONG, &slot, 8, &allocated), 0);  // the matrix
  EXPECT_EQ(slot, &l);
  // The lookup is shared by all conversions, so it is removed before other tests use owner types
  // of their own.
  cmn_typ_install_dyn_conv_lookup(nullptr);
}

}  // namespace

namespace {

// Whether the conversions read texts in the region's form: only with
// localising on and the region set up.
TEST_F(CmnTypConv, TheFormOfTextsIsTheRegionsOnlyWhenLocalisingWithARegion) {
  // cmn_typ_get_localize reports the setting in effect, not the one last stored: with localising
  // set to 1 but no region it answers 0.
  const struct {
    long localize;
    bool region;
    long expected;
  } cases[] = {{1, true, 1}, {0, true, 0}, {1, false, 0}, {0, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.localize) + (c.region ? " with a region" : " without a region"));
    // The region is set up anew for each row, because an earlier row may have shut it down.
    ASSERT_EQ(loc_reg_reset(), 0);
    if (!c.region) {
      ASSERT_EQ(loc_reg_term(), 0);
    }
    cmn_typ_set_localize(c.localize);
    EXPECT_EQ(cmn_typ_get_localize(), c.expected);
  }
}

}  // namespace
