// The data services' shared number reader (ora_cnum, built into the
// Oracle-dialect and the scripted service, which cannot link the core): a
// float's and a whole number's text by the core's one rules, whatever the
// process locale.
#include <gtest/gtest.h>

#include <string>

#include "core/cmn_float_text_cases.h"
#include "core/cmn_whole_text_cases.h"
#include "core/core_num_locale.h"
#include "platform/dataservice/ora/ora_cnum.h"

namespace {

class DsOraCnum : public ::testing::TestWithParam<const char*> {};

TEST_P(DsOraCnum, AFloatIsReadFromItsWholeTextOrRefused) {
  core_num_locale locale(GetParam());
  ASSERT_TRUE(locale.taken());
  for (const cmn_float_text_case& c : kCmnFloatTextCases) {
    if (c.text == nullptr) continue;  // a service's text is never null
    float v = kCmnFloatUntouched;
    EXPECT_EQ(ora_cnum::read_float(c.text, &v), c.read) << cmn_float_text_shown(c);
    EXPECT_EQ(v, c.read ? c.value : kCmnFloatUntouched) << cmn_float_text_shown(c);
  }
}

// A whole-number cell ("3.00" from a decimal column) by the one rule within
// the CRM's 32 bits: a fraction is no whole number, never its whole part.
TEST_P(DsOraCnum, AWholeNumberIsReadFromItsDigitsOrRefused) {
  core_num_locale locale(GetParam());
  ASSERT_TRUE(locale.taken());
  for (const cmn_whole_text_case& c : kCmnWholeTextCases) {
    long v = kCmnWholeUntouched;
    EXPECT_EQ(ora_cnum::read_whole(c.text, &v), c.fault) << '"' << c.text << '"';
    EXPECT_EQ(v, c.fault == cmn_whole_fault::none ? c.value : kCmnWholeUntouched) << '"' << c.text << '"';
  }
  long v = kCmnWholeUntouched;
  EXPECT_EQ(ora_cnum::read_whole("", &v), cmn_whole_fault::not_a_number);
  EXPECT_EQ(v, kCmnWholeUntouched);
}

INSTANTIATE_TEST_SUITE_P(Locales, DsOraCnum, ::testing::ValuesIn(kCoreNumLocales),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param).rfind("de_DE", 0) == 0 ? "German" : "C";
                         });

}  // namespace
