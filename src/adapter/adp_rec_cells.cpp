// Local objects filled straight from the service's row (see adp_rec_cells.h).
#include "adapter/adp_rec_cells.h"

#include <cstring>
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_rec.h"
#include "adapter/adp_rec_store.h"
#include "core/cmn/cmn_cnum.h"
#include "core/cmn/cmn_cnum_exact.h"
#include "schema/typ_rec.h"

namespace {

using KCLASSIC::UTL_CELL_LONG;
using KCLASSIC::UTL_CELL_STRING;

constexpr char kFloatLetter = 'A' + KCLASSIC::UTL_DB_FLOAT;
constexpr char kDoubleLetter = 'A' + KCLASSIC::UTL_DB_DOUBLE;

// The kind of a field over its declared column, as FillObjectCollection
// reads that column; false for a pairing the record converts itself (or
// refuses), and for byte strings, which the record decodes.
bool kind_of(long data_type, long cell, char letter, adp_cell_kind& kind) {
  const bool text_cell = cell == UTL_CELL_STRING;
  switch (data_type) {
    case ADP_VT_LONG:
    case ADP_VT_SHORT: kind = adp_cell_kind::whole; return cell == UTL_CELL_LONG && letter != kFloatLetter;
    case ADP_VT_FLOAT: kind = adp_cell_kind::real; return cell == UTL_CELL_LONG && letter == kFloatLetter;
    case ADP_VT_DOUBLE:
    case ADP_VT_MONEY: kind = adp_cell_kind::dbl; return text_cell && letter == kDoubleLetter;
    case ADP_VT_CLK: kind = adp_cell_kind::date; return text_cell;
    case ADP_VT_DECIMAL: kind = adp_cell_kind::decimal; return text_cell;
    case ADP_VT_STRING:
    case 515: kind = adp_cell_kind::text; return text_cell;
    default: return false;
  }
}

// Sets a float or double field read from its column's text; `rounded`:
// the text names a longer number than the field's, which the field's
// number only rounds (marked, so that a key read from it is not handed out
// as the key of its row).
long set_number(dbs_ty_lobj* object, long field, const void* value, bool rounded) {
  if (long st = dbs_fld_set_local(object, field, value, 1)) return st;
  return rounded ? dbs_fld_mark_rounded(object, field) : 0;
}

// Reads one cell into the field's value and sets the field. A long is given
// as a long, every other value through a pointer to it.
long set_field(dbs_ty_lobj* object, long field, adp_cell_kind kind, const KCLASSIC::tagPpmCell& cell) {
  const char* text = cell.text;
  const void* boxed = nullptr;
  switch (kind) {
    case adp_cell_kind::whole: {
      long v = text != nullptr ? cell.number : 0;
      return dbs_fld_set_local(object, field, &v, 1);
    }
    case adp_cell_kind::real: {
      float v = 0.0f;
      // The service's text in the C locale; a text that is no number or
      // beyond a float is refused (it would read as another number).
      if (text != nullptr && !cmn_cnum_read_float(text, &v))
        return adp_rec_refuse(ADP_REC_NO_FIT, (std::string("value does not fit a float: ") + text).c_str());
      boxed = &v;
      return set_number(object, field, &boxed, text != nullptr && !cmn_cnum_text_is_float(text, v));
    }
    case adp_cell_kind::dbl: {
      double v = 0;
      if (long st = adp_rec_text_to_double(text, v)) return st;
      boxed = &v;
      return set_number(object, field, &boxed, text != nullptr && *text != '\0' && !cmn_cnum_text_is_double(text, v));
    }
    case adp_cell_kind::date: {
      clktime v{-53690, 0};
      if (long st = adp_rec_text_to_clk(text, v, nullptr)) return st;
      boxed = &v;
      return dbs_fld_set_local(object, field, &boxed, 1);
    }
    case adp_cell_kind::decimal: {
      cmn_ty_decimal v{};
      if (long st = adp_rec_text_to_decimal(text, v, nullptr)) return st;
      boxed = &v;
      return dbs_fld_set_local(object, field, &boxed, 1);
    }
    case adp_cell_kind::text: {
      const char* v = text != nullptr ? text : "";
      return dbs_fld_set_local(object, field, &v, 1);
    }
  }
  return 0;
}

}  // namespace

bool adp_cells_plan(const KAdpUtlRecord& rec, const typ_sch_srec* schema, std::vector<adp_cell_kind>& plan) {
  plan.clear();
  for (long j = 0; j < schema->nfields; ++j) {
    adp_cell_kind kind = adp_cell_kind::text;
    const bool declared = j < rec.GetColumns();
    if (!declared || !kind_of(schema->fields[j].data_type, rec.GetColCellType(j), rec.GetColLetter(j), kind)) {
      plan.clear();
      return false;
    }
    plan.push_back(kind);
  }
  return true;
}

long adp_cells_fill_object(dbs_ty_lobj* object, const std::vector<adp_cell_kind>& plan,
                           const KCLASSIC::tagPpmCell* cells, long count, const typ_sch_srec& schema) {
  static const KCLASSIC::tagPpmCell kNull{};
  for (size_t j = 0; j < plan.size(); ++j) {
    const auto field = static_cast<long>(j);
    const KCLASSIC::tagPpmCell& cell = field < count ? cells[j] : kNull;
    if (long st = set_field(object, field, plan[j], cell)) {
      return plan[j] == adp_cell_kind::date ? adp_rec_refuse_date(cell.text, schema, field, st)
                                            : adp_rec_name_field(st, schema, field);
    }
  }
  return dbs_obj_mark_dirty(object, 0);
}
