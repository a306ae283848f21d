// Numbers in schema files, whatever the process locale: a decimal default
// keeps its '.' (under de_DE "%f" would write "1,500000", and atof would
// read "1.5" as 1), and a whole number beyond 32 bits is refused with an
// alert naming the number as written instead of being clamped.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bld_fixture.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_num_locale.h"
#include "schema/typ_bld.h"
#include "schema/typ_lex.h"
#include "schema/typ_rec.h"

namespace {

constexpr long kIntWide = 0x500019, kSizeRange = 0x500027, kGenRange = 0x500026, kFileFailed = 0x50003f;
const std::string kLong = " CMN_DATA_TYPE=\"long integer\" DB_DATA_TYPE=0";

class TypBldNumbers : public bld_test, public ::testing::WithParamInterface<const char*> {
 protected:
  // The text of the first alert with code `want` on the stack, or "".
  static std::string alert_text(long want) {
    long n = 0;
    cmn_alrt_num(nullptr, &n);
    for (long i = 0; i < n; ++i) {
      long code = 0;
      const char* text = nullptr;
      if (cmn_alrt_ith(nullptr, i, &code, &text) == 0 && code == want) return text != nullptr ? text : "";
    }
    return "";
  }
};

TEST_P(TypBldNumbers, DefaultsKeepTheNumberWritten) {
  core_num_locale locale(GetParam());
  ASSERT_TRUE(locale.taken());
  const struct {
    const char* written;
    const char* def;
  } rows[] = {
      {"1.5", "1.500000"},       {"-2.25", "-2.250000"},     {"0.125", "0.125000"},
      {"5.", "5.000000"},        {"+7.75", "7.750000"},      {"1234567.5", "1234567.500000"},
      {"42", "42"},              {"-7", "-7"},               {"2147483647", "2147483647"},
      {"-2147483648", "-2147483648"},
  };
  std::string fields;
  for (size_t i = 0; i < std::size(rows); ++i)
    fields += ",\n f" + std::to_string(i) + kLong + " DEFAULT=" + rows[i].written;
  std::string out;
  ASSERT_EQ(compile(bld_obj("a", 10, fields), 0, &out), 0) << out << core_top_alert_text();
  for (size_t i = 0; i < std::size(rows); ++i) {
    const typ_sch_frec* f = fld("a", ("f" + std::to_string(i)).c_str());
    ASSERT_NE(f, nullptr) << rows[i].written;
    ASSERT_NE(f->def, nullptr) << rows[i].written;
    EXPECT_STREQ(f->def, rows[i].def) << rows[i].written;
  }
}

TEST_P(TypBldNumbers, WholeNumbersBeyond32BitsAreRefusedAsWritten) {
  core_num_locale locale(GetParam());
  ASSERT_TRUE(locale.taken());
  const struct {
    const char* what;
    std::string text;
    long alert;
    std::string says;
  } rows[] = {
      {"default", bld_obj("a", 10, ", x" + kLong + " DEFAULT=99999999999"), kIntWide,
       "The number 99999999999 on line 3 does not fit a signed 32-bit integer.\n"},
      {"negative default", bld_obj("a", 10, ", x" + kLong + " DEFAULT=-2147483649"), kIntWide,
       "The number -2147483649 on line 3 does not fit a signed 32-bit integer.\n"},
      {"schema revision", "SCHEMA_REVISION 99999999999\n" + bld_obj("a", 10), kIntWide,
       "The number 99999999999 on line 1 does not fit a signed 32-bit integer.\n"},
      {"type id", bld_obj("a", 99999999999L), kIntWide,
       "The number 99999999999 on line 1 does not fit a signed 32-bit integer.\n"},
      {"data type id", bld_obj("a", 10, ", x CMN_DATA_TYPE=+4294967808 DB_DATA_TYPE=0"), kIntWide,
       "The number +4294967808 on line 3 does not fit a signed 32-bit integer.\n"},
      {"array size", bld_obj("a", 10, ", x" + kLong + " ARRAY_SIZE=99999999999"), kSizeRange,
       "Invalid ARRAY_SIZE=99999999999 on line 3 (must be in range of 0 to 2000).\n"},
      {"generic id", bld_obj("a", 10, ", x" + kLong + " GEN_FIELD_ID=-4294967293"), kGenRange,
       "Invalid GEN_FIELD_ID=-4294967293 on line 3 (must be in range of 0 to 153).\n"},
      {"array size beyond 64 bits", bld_obj("a", 10, ", x" + kLong + " ARRAY_SIZE=99999999999999999999"), kIntWide,
       "The number 99999999999999999999 on line 3 does not fit a signed 32-bit integer.\n"},
  };
  for (const auto& r : rows) {
    SetUp();
    std::string out;
    EXPECT_NE(compile(r.text, 0, &out), 0) << r.what;
    EXPECT_EQ(core_top_alert_code(), kFileFailed) << r.what;
    EXPECT_EQ(alert_text(r.alert), r.says) << r.what << "\n" << out;
    TearDown();
  }
}

// A decimal default too large for a double is refused, not written "inf".
TEST_P(TypBldNumbers, ADecimalBeyondADoubleIsRefused) {
  core_num_locale locale(GetParam());
  ASSERT_TRUE(locale.taken());
  std::string out;
  EXPECT_NE(compile(bld_obj("a", 10, ", x" + kLong + " DEFAULT=1" + std::string(400, '0') + ".5"), 0, &out), 0);
  EXPECT_NE(out.find("syntax error"), std::string::npos) << out;
}

// The scanner's numbers: a decimal read with its '.', an integer beyond 32
// bits clamped in the value cell and marked wide (the parser refuses it).
TEST_P(TypBldNumbers, TheScannerReadsDecimalsWithAPointAndMarksWideIntegers) {
  core_num_locale locale(GetParam());
  ASSERT_TRUE(locale.taken());
  const struct {
    const char* text;
    int code;
    double dval;
    long ival;
    bool wide;
  } rows[] = {
      {"1.5", TYP_TK_DECIMAL, 1.5, 0, false},
      {"-2.25", TYP_TK_DECIMAL, -2.25, 0, false},
      {"0.125", TYP_TK_DECIMAL, 0.125, 0, false},
      {"2147483647", TYP_TK_INTEGER, 0, 2147483647L, false},
      {"-2147483648", TYP_TK_INTEGER, 0, -2147483648L, false},
      {"2147483648", TYP_TK_INTEGER, 0, 2147483647L, true},
      {"-99999999999", TYP_TK_INTEGER, 0, -2147483648L, true},
      {"99999999999999999999", TYP_TK_INTEGER, 0, 2147483647L, true},
  };
  for (const auto& r : rows) {
    std::string input = r.text;
    FILE* in = fmemopen(input.data(), input.size(), "r");
    ASSERT_NE(in, nullptr);
    typ_lex_set_input(in);
    EXPECT_EQ(ddlex(), r.code) << r.text;
    if (r.code == TYP_TK_DECIMAL) {
      EXPECT_EQ(ddlval.dval, r.dval) << r.text;
    } else {
      EXPECT_EQ(ddlval.ival, r.ival) << r.text;
      EXPECT_EQ(ddlval.wide, r.wide) << r.text;
      EXPECT_STREQ(ddlval.text, r.text);
    }
    typ_lex_set_input(nullptr);
    std::fclose(in);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, TypBldNumbers, ::testing::ValuesIn(kCoreNumLocales),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param).rfind("de_DE", 0) == 0 ? "German" : "C";
                         });

}  // namespace
