// The change rows' detail of real numbers: the six-place form with a '.',
// whatever the process locale, and every digit of a large value (the
// detail names the length it wrote, so a cut text would be a wrong value).
#include <gtest/gtest.h>

#include <string>

#include "adapter/adp_obj_int.h"
#include "core/core_num_locale.h"
#include "schema/typ_rec.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kFloat = 514, kDouble = 613, kMoney = 614;

class AdpObjDetailNumbers : public ::testing::TestWithParam<const char*> {};

TEST_P(AdpObjDetailNumbers, RealsAreWrittenWholeWithAPoint) {
  core_num_locale locale(GetParam());
  ASSERT_TRUE(locale.taken());
  static const double kHuge = 1e300, kNegative = -0.25, kPrice = 2.75, kMillions = 1234567.5;
  static const float kHalf = 1.5f, kLargestFloat = 3e38f;
  // 1e300 as a double, every digit of it (what printf's %f writes).
  const std::string huge =
      "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443"
      "8328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689532349707999450811"
      "19038967640880074652742780142494579258788820056842838115669472196386865459400540160.000000";
  const struct {
    long type;
    const void* value;
    std::string text;
  } rows[] = {
      {kDouble, &kHuge, huge},
      {kDouble, &kNegative, "-0.250000"},
      {kMoney, &kPrice, "2.750000"},
      {kDouble, &kMillions, "1234567.500000"},
      {kFloat, &kHalf, "1.500000"},
      {kFloat, &kLargestFloat, "300000000549775575777803994281145270272.000000"},
  };
  for (const auto& r : rows) {
    typ_sch_frec f{};
    f.name = const_cast<char*>("amount");
    f.data_type = r.type;
    dbs_ty_slot slot{};
    slot.p = const_cast<void*>(r.value);
    std::string head, values;
    ASSERT_EQ(adp_obj_field_set_tx_detail(&f, 1, &slot, 0, &head, &values), 0) << r.text;
    EXPECT_EQ(values, r.text);
    EXPECT_EQ(values.find(','), std::string::npos) << values;
    EXPECT_EQ(head, " amount " + std::to_string(r.text.size())) << r.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, AdpObjDetailNumbers, ::testing::ValuesIn(kCoreNumLocales),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param).rfind("de_DE", 0) == 0 ? "German" : "C";
                         });

}  // namespace
