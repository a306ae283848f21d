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
// as NULL), then clears the object's changed marks. A value refused names
// its field (schema: the plan's).
long adp_cells_fill_object(dbs_ty_lobj* object, const std::vector<adp_cell_kind>& plan,
                           const KCLASSIC::tagPpmCell* cells, long count, const typ_sch_srec& schema);

// A field's value refused by its reader (`status`, marked: adp_rec_refuse),
// named with its field and table: a stored date the CRM cannot hold, its
// text given; any other value by the reader's own alert, which is replaced
// by the same text naming the field. Any other failure (unmarked) is left as
// it is. Both return status.
long adp_rec_refuse_date(const char* text, const typ_sch_srec& schema, long field, long status);
long adp_rec_name_field(long status, const typ_sch_srec& schema, long field);
