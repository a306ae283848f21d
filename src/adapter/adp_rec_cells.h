// Local objects filled straight from a row the data service reads in place
// (ReadNextRow), without copying the row into a record first. Each field gets
// the value FillObjectCollection would give it from the same row moved into
// the record: the plan is made only where that holds for every field.
#pragma once

#include <vector>

#include "adapter/adp_dsvc.h"

class KAdpUtlRecord;
struct dbs_ty_lobj;
struct typ_sch_srec;

// How a field's value is read from its cell.
enum class adp_cell_kind : char { whole, real, dbl, date, decimal, text };

// The kinds of the schema's fields over the record's declared columns (made
// once per query, after SetColTypesFromSchema); false, and the plan empty,
// when some field is read only through the record.
bool adp_cells_plan(const KAdpUtlRecord& rec, const typ_sch_srec* schema, std::vector<adp_cell_kind>& plan);

// Sets every planned field of the object from the row (cells past count read
// as NULL), then clears the object's changed marks.
long adp_cells_fill_object(dbs_ty_lobj* object, const std::vector<adp_cell_kind>& plan,
                           const KCLASSIC::tagPpmCell* cells, long count);
