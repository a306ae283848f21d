// Condition values from broker texts: read as the broker writes them, by the
// type of the field they are compared with, and handed on in the form the
// client's query reader takes back as the same number, whether it reads
// plain texts, the US region's or a region with ',' as its decimal mark and
// '.' as its group mark; what a write refuses is refused.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "connector/conn_cond.h"
#include "connector/conn_map.h"
#include "core/cmn/cmn_cnum.h"
#include "core/cmn/cmn_dec.h"
#include "core/cmn/cmn_typ.h"
#include "core/cmn/cmn_typ_conv.h"
#include "core/loc/loc_num.h"
#include "core/loc/loc_reg.h"

namespace {

enum class conn_form { plain, us_region, german_region };

// The process runs under de_DE.UTF-8; the conversions read plain texts or
// the region's, as the parameter says.
class ConnCond : public ::testing::TestWithParam<conn_form> {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the locale de_DE.UTF-8 is not installed";
    region_was_set_ = loc_reg_is_inited() != 0;
    ASSERT_EQ(loc_reg_reset(), 0);
    if (GetParam() == conn_form::german_region) {
      loc_ty_region* region = loc_reg_get_region();
      std::strcpy(region->dec_sym, ",");
      std::strcpy(region->group_sym, ".");
      std::strcpy(region->grouping, "\3");
    }
    loc_st_num_cache_reset();
    cmn_typ_conv_reset();
    cmn_typ_set_localize(GetParam() == conn_form::plain ? 0 : 1);
  }
  void TearDown() override {
    cmn_typ_conv_reset();
    loc_reg_reset();
    if (!region_was_set_) loc_reg_term();
    loc_st_num_cache_reset();
    std::setlocale(LC_NUMERIC, "C");
  }
  bool region_was_set_ = false;
};

// The number the client's query reader takes from a condition's text for a
// field of that type (a whole-number field as a long, as the query does).
double conn_read_back(long field_type, const std::string& text, long* status) {
  const char* t = text.c_str();
  long allocated = 0;
  if (field_type == CMN_TYP_DECIMAL) {
    cmn_ty_decimal d{};
    void* slot = &d;
    *status = cmn_typ_convert(-1, CMN_TYP_CHAR_P, &t, CMN_TYP_DECIMAL, &slot, sizeof d, &allocated);
    double v = cmn_cnum_strtod(static_cast<cmn_ty_decimal*>(slot)->text, nullptr);
    if (allocated) cmn_typ_dealloc("conn_cond_test", slot);
    return v;
  }
  if (field_type == CMN_TYP_FLOAT) {
    float f = 0;
    void* slot = &f;
    *status = cmn_typ_convert(-1, CMN_TYP_CHAR_P, &t, CMN_TYP_FLOAT, &slot, sizeof f, &allocated);
    return f;
  }
  if (field_type == CMN_TYP_DOUBLE) {
    double d = 0;
    void* slot = &d;
    *status = cmn_typ_convert(-1, CMN_TYP_CHAR_P, &t, CMN_TYP_DOUBLE, &slot, sizeof d, &allocated);
    return d;
  }
  long l = 0;
  void* slot = &l;
  *status = cmn_typ_convert(-1, CMN_TYP_CHAR_P, &t, CMN_TYP_LONG, &slot, sizeof l, &allocated);
  return static_cast<double>(l);
}

TEST_P(ConnCond, ANumberReadsBackAsTheSameNumber) {
  const struct {
    long field_type;
    int type_code;
    const char* sent;
    double number;
  } cases[] = {
      {CMN_TYP_LONG, CONN_TC_STRING, "900240", 900240},
      {CMN_TYP_LONG, CONN_TC_STRING, "-5", -5},
      {CMN_TYP_LONG, CONN_TC_STRING, "7.0", 7},
      {CMN_TYP_LONG, CONN_TC_STRING, "1e3", 1000},
      {CMN_TYP_LONG, CONN_TC_STRING, " 2147483647 ", 2147483647},
      {CMN_TYP_LONG, CONN_TC_STRING, "900240.000", 900240},
      {CMN_TYP_LONG, CONN_TC_STRING, "9.0024e5", 900240},
      {CMN_TYP_SHORT, CONN_TC_STRING, "-32768", -32768},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "2.5", 2.5},
      {CMN_TYP_DOUBLE, CONN_TC_DOUBLE, "25", 25},
      {CMN_TYP_DOUBLE, CONN_TC_FLOAT, "1234.5", 1234.5},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "-1234567.125", -1234567.125},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "0.1", 0.1},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "1e-5", 1e-5},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "3.14159265358979", 3.14159265358979},
      // Subnormals, whose digits written out would not fit the converter.
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "4.9e-324", 4.9e-324},
      {CMN_TYP_DOUBLE, CONN_TC_DOUBLE, "1e-310", 1e-310},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "-2.5e-320", -2.5e-320},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "2.2250738585072014e-308", 2.2250738585072014e-308},
      // The reader's own bounds of a double.
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "9999999.5", 9999999.5},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "-9999999.25", -9999999.25},
      {CMN_TYP_FLOAT, CONN_TC_STRING, "2.5", 2.5f},
      {CMN_TYP_FLOAT, CONN_TC_STRING, "0.1", 0.1f},
      {CMN_TYP_DECIMAL, CONN_TC_STRING, "12.5", 12.5},
      {CMN_TYP_DECIMAL, CONN_TC_STRING, "-1234567.25", -1234567.25},
      {CMN_TYP_DECIMAL, CONN_TC_STRING, "1.25e2", 125},
      // A field the client does not know: the attribute's code decides.
      {0, CONN_TC_LONG, "42", 42},
      {0, CONN_TC_DOUBLE, "1234.5", 1234.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.field_type) + " " + c.sent);
    std::string handed;
    ASSERT_EQ(conn_cond_text(c.field_type, c.type_code, c.sent, &handed), conn_num_fault::none);
    long field_type = c.field_type ? c.field_type : c.type_code == CONN_TC_LONG ? CMN_TYP_LONG : CMN_TYP_DOUBLE;
    long status = -1;
    double back = conn_read_back(field_type, handed, &status);
    EXPECT_EQ(status, 0) << handed;
    if (field_type == CMN_TYP_FLOAT)
      EXPECT_EQ(static_cast<float>(back), static_cast<float>(c.number)) << handed;
    else
      EXPECT_EQ(back, c.number) << handed;
  }
}

TEST_P(ConnCond, TextsAndDatesAreHandedOnAsTheyAre) {
  const struct {
    long field_type;
    int type_code;
    const char* sent;
  } cases[] = {
      {CMN_TYP_CHAR_P, CONN_TC_LONG, "2,5"},
      {CMN_TYP_CHAR, CONN_TC_DOUBLE, "1.234"},
      {CMN_TYP_CLK_TIME, CONN_TC_STRING, "07/04/2026 13:45:10"},
      {CMN_TYP_DATE_ONLY, CONN_TC_LONG, "07/04/2026"},
      {0, CONN_TC_STRING, "S-0002"},
  };
  for (const auto& c : cases) {
    std::string handed;
    EXPECT_EQ(conn_cond_text(c.field_type, c.type_code, c.sent, &handed), conn_num_fault::none);
    EXPECT_EQ(handed, c.sent);
  }
}

TEST_P(ConnCond, ANumberTheFieldCannotHoldIsRefused) {
  const std::string decimal_too_long(44, '9');
  const struct {
    long field_type;
    int type_code;
    const char* sent;
    conn_num_fault fault;
  } cases[] = {
      {CMN_TYP_LONG, CONN_TC_STRING, "900,240", conn_num_fault::not_a_number},
      {CMN_TYP_LONG, CONN_TC_STRING, "900.240", conn_num_fault::not_whole},
      {CMN_TYP_LONG, CONN_TC_STRING, "900240.5", conn_num_fault::not_whole},
      {CMN_TYP_LONG, CONN_TC_STRING, "900239.99999999999999999", conn_num_fault::not_whole},
      {CMN_TYP_LONG, CONN_TC_STRING, "900240.0000000000000001", conn_num_fault::not_whole},
      {CMN_TYP_LONG, CONN_TC_STRING, "1.0000000000000001", conn_num_fault::not_whole},
      {0, CONN_TC_LONG, "900239.99999999999999999", conn_num_fault::not_whole},
      {CMN_TYP_LONG, CONN_TC_STRING, "(5)", conn_num_fault::not_a_number},
      {CMN_TYP_LONG, CONN_TC_STRING, "5-", conn_num_fault::not_a_number},
      {CMN_TYP_LONG, CONN_TC_STRING, "2147483648", conn_num_fault::out_of_range},
      {CMN_TYP_SHORT, CONN_TC_STRING, "40000", conn_num_fault::out_of_range},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "2,5", conn_num_fault::not_a_number},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "1.234,5", conn_num_fault::not_a_number},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "1e400", conn_num_fault::out_of_range},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "nan", conn_num_fault::not_a_number},
      // Written out, beyond what the region's converter holds.
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "1e300", conn_num_fault::out_of_range},
      {CMN_TYP_FLOAT, CONN_TC_STRING, "1e39", conn_num_fault::out_of_range},
      {CMN_TYP_FLOAT, CONN_TC_STRING, "3.4028236e38", conn_num_fault::out_of_range},
      {CMN_TYP_DECIMAL, CONN_TC_STRING, "1.2.3", conn_num_fault::not_a_number},
      {CMN_TYP_DECIMAL, CONN_TC_STRING, decimal_too_long.c_str(), conn_num_fault::out_of_range},
      {0, CONN_TC_LONG, "12abc", conn_num_fault::not_a_number},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.field_type) + " " + c.sent);
    std::string handed = "unchanged";
    EXPECT_EQ(conn_cond_text(c.field_type, c.type_code, c.sent, &handed), c.fault);
    EXPECT_EQ(handed, "unchanged");
  }
}

// What the attribute's code could not read back from the field is refused
// before it is written or looked for: a float code's number past a float or
// below its least over a double or decimal field, a whole-number code's
// fraction or number past a long over a float, double or decimal field.
// What the code reads back is taken.
TEST(ConnCodeTakes, WhatTheCodeCannotReadBackFromTheFieldIsRefused) {
  const conn_num_fault none = conn_num_fault::none, range = conn_num_fault::out_of_range,
                       whole = conn_num_fault::not_whole;
  const struct {
    long field_type;
    int type_code;
    const char* sent;
    conn_num_fault fault;
  } cases[] = {
      {CMN_TYP_DOUBLE, CONN_TC_FLOAT, "1e39", range},
      {CMN_TYP_DOUBLE, CONN_TC_FLOAT, "-1e39", range},
      {CMN_TYP_DOUBLE, CONN_TC_FLOAT, "3.5e38", range},
      {CMN_TYP_DOUBLE, CONN_TC_FLOAT, "1e-50", range},
      {CMN_TYP_DECIMAL, CONN_TC_FLOAT, "1e39", range},
      {CMN_TYP_DOUBLE, CONN_TC_LONG, "2.5", whole},
      {CMN_TYP_DOUBLE, CONN_TC_LONG, "1e300", range},
      {CMN_TYP_FLOAT, CONN_TC_LONG, "0.5", whole},
      {CMN_TYP_DECIMAL, CONN_TC_LONG, "63.5", whole},
      // Taken: what the code reads back, or no number code at all.
      {CMN_TYP_DOUBLE, CONN_TC_FLOAT, "3.4028235e38", none},
      {CMN_TYP_DOUBLE, CONN_TC_FLOAT, "-1.4e-45", none},
      {CMN_TYP_DOUBLE, CONN_TC_FLOAT, "0", none},
      {CMN_TYP_DECIMAL, CONN_TC_FLOAT, "12.25", none},
      {CMN_TYP_DOUBLE, CONN_TC_LONG, "-9e18", none},
      {CMN_TYP_FLOAT, CONN_TC_LONG, "16777216", none},
      {CMN_TYP_DOUBLE, CONN_TC_DOUBLE, "1e300", none},
      {CMN_TYP_DOUBLE, CONN_TC_STRING, "1e39", none},
      {CMN_TYP_LONG, CONN_TC_FLOAT, "2147483647", none},
      // The field's own reader refuses what the field cannot hold.
      {CMN_TYP_FLOAT, CONN_TC_FLOAT, "1e39", none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.field_type) + " " + std::to_string(c.type_code) + " " + c.sent);
    EXPECT_EQ(conn_code_takes(c.field_type, c.type_code, c.sent), c.fault);
  }
}

// The largest float's shortest text is a float's value: handed on as the
// exact value of the largest float.
TEST_P(ConnCond, TheLargestFloatIsTaken) {
  for (const char* sent : {"3.4028235e38", "-3.4028235e38"}) {
    SCOPED_TRACE(sent);
    std::string handed;
    ASSERT_EQ(conn_cond_text(CMN_TYP_FLOAT, CONN_TC_STRING, sent, &handed), conn_num_fault::none);
    std::string digits;
    for (char c : handed)
      if (c >= '0' && c <= '9') digits += c;
    EXPECT_EQ(digits, "340282346638528859811704183484516925440");
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, ConnCond,
                         ::testing::Values(conn_form::plain, conn_form::us_region, conn_form::german_region),
                         [](const ::testing::TestParamInfo<conn_form>& info) {
                           switch (info.param) {
                             case conn_form::plain: return std::string("Plain");
                             case conn_form::us_region: return std::string("UsRegion");
                             case conn_form::german_region: return std::string("GermanRegion");
                           }
                           return std::string("Unknown");
                         });

}  // namespace
