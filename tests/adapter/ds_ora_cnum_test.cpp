// The data services' shared number reader (ora_cnum, built into the
// Oracle-dialect and the scripted service, which cannot link the core): a
// float's text by the core's one rule, whatever the process locale.
#include <gtest/gtest.h>

#include <string>

#include "core/cmn_float_text_cases.h"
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

INSTANTIATE_TEST_SUITE_P(Locales, DsOraCnum, ::testing::ValuesIn(kCoreNumLocales),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param).rfind("de_DE", 0) == 0 ? "German" : "C";
                         });

}  // namespace
