// The field kinds and their limits: each field type's kind, the bounds of
// the whole-number kinds, and what each holds.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/cmn/cmn_fkind.h"

namespace {

TEST(CmnFkind, EachFieldTypeHasItsKind) {
  const struct {
    long type;
    cmn_fkind kind;
  } cases[] = {
      {CMN_TYP_LONG, cmn_fkind::whole},    {CMN_TYP_SHORT, cmn_fkind::whole},    {CMN_TYP_FLOAT, cmn_fkind::single},
      {CMN_TYP_DOUBLE, cmn_fkind::real},   {CMN_TYP_MONEY, cmn_fkind::real},     {CMN_TYP_DECIMAL, cmn_fkind::decimal},
      {CMN_TYP_CHAR, cmn_fkind::text},     {CMN_TYP_CHAR_P, cmn_fkind::text},    {CMN_TYP_CLK_TIME, cmn_fkind::date},
      {CMN_TYP_DATE_ONLY, cmn_fkind::date}, {CMN_TYP_VOID_P, cmn_fkind::other},  {0, cmn_fkind::other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(cmn_fkind_of(c.type).kind, c.kind);
    EXPECT_EQ(cmn_fkind_of(c.type).field_type, c.kind == cmn_fkind::other ? 0 : c.type);
  }
}

// A long field holds 32 bits and a short one 16, though their values
// cross as a long; the other kinds set no bounds.
TEST(CmnFkind, WholeKindsHoldTheirBitsOnly) {
  const struct {
    long type;
    long value;
    bool holds;
  } cases[] = {
      {CMN_TYP_LONG, 2147483647L, true},   {CMN_TYP_LONG, -2147483648L, true},
      {CMN_TYP_LONG, 2147483648L, false},  {CMN_TYP_LONG, -2147483649L, false},
      {CMN_TYP_LONG, 3000000000L, false},  {CMN_TYP_LONG, LONG_MAX, false},
      {CMN_TYP_SHORT, 32767, true},        {CMN_TYP_SHORT, -32768, true},
      {CMN_TYP_SHORT, 32768, false},       {CMN_TYP_SHORT, -32769, false},
      {CMN_TYP_DOUBLE, LONG_MAX, true},    {CMN_TYP_CHAR_P, LONG_MIN, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.value));
    EXPECT_EQ(cmn_fkind_holds(cmn_fkind_of(c.type), c.value), c.holds);
  }
}

}  // namespace
