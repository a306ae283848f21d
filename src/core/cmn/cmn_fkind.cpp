// The kinds of field value and their limits.
#include "core/cmn/cmn_fkind.h"

namespace {

// Maps a field type to the kind of value it holds by searching a constant table, and tests whole
// numbers against the bounds in the row found.
constexpr cmn_ty_fkind cmn_fkind_table[] = {
    {CMN_TYP_LONG, cmn_fkind::whole, CMN_FKIND_LONG_MIN, CMN_FKIND_LONG_MAX},
    {CMN_TYP_SHORT, cmn_fkind::whole, CMN_FKIND_SHORT_MIN, CMN_FKIND_SHORT_MAX},
    {CMN_TYP_FLOAT, cmn_fkind::single, 0, 0},
    {CMN_TYP_DOUBLE, cmn_fkind::real, 0, 0},
    {CMN_TYP_MONEY, cmn_fkind::real, 0, 0},
    {CMN_TYP_DECIMAL, cmn_fkind::decimal, 0, 0},
    {CMN_TYP_CHAR, cmn_fkind::text, 0, 0},
    {CMN_TYP_CHAR_P, cmn_fkind::text, 0, 0},
    {CMN_TYP_CLK_TIME, cmn_fkind::date, 0, 0},
    {CMN_TYP_DATE_ONLY, cmn_fkind::date, 0, 0},
};

constexpr cmn_ty_fkind cmn_fkind_none = {0, cmn_fkind::other, 0, 0};

}  // namespace

const cmn_ty_fkind& cmn_fkind_of(long field_type) {
  for (const cmn_ty_fkind& row : cmn_fkind_table)
    if (row.field_type == field_type) return row;
  return cmn_fkind_none;
}

bool cmn_fkind_holds(const cmn_ty_fkind& kind, long value) {
  // The zero bounds of the other kinds are never compared. With the short row 32767 passes and
  // 32768 fails; with the float row both pass.
  return kind.kind != cmn_fkind::whole || (value >= kind.low && value <= kind.high);
}
