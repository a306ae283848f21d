// The recording step of an index rebuild: the adp_sch_index rows of the
// catalogue records that the schema declares. SQL Server hands the records
// to its dialect; Oracle writes them here, each under the name its index
// has after the type-name prefix.
#include <strings.h>

#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_ind.h"
#include "adapter/adp_ind_row.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "schema/typ_rec.h"
#include "store/dbs_db.h"

namespace {

// Each record that passes the filters becomes two statements, a delete of its row and an insert of
// the new one, both run through adp_ind_run with the caller's stream and options. The entry point
// picks the records and works out the logical name; ora_row forms and runs the SQL. The first
// non-zero status ends the loop, and rows handled before it are not undone here.
constexpr long kDeleteRowPhrase = 62;

// The delete runs before the insert, so a repeated rebuild replaces the row instead of adding a
// second one for the same type and name.
long ora_row(KAdpConnId* con, typ_sch_srec* type, const adp_ty_index_info* r, const std::string& logical,
             bool roamer, FILE* stream, long options) {
  KAdpDbOperation* op = con->GetDbOperation();
  long count = 0;
  // The joined text and the count come from one call, so field_names and field_count agree:
  // columns a and b give "a:b" and 2.
  const std::string fields = adp_ind_join(r->fields, ":", &count);
  const long flags = strcasecmp(r->uniqueness, "UNIQUE") == 0 ? 1 : 0;
  // The dialect's phrase is in printf form and is converted for adp_sqlf; it must take the type id
  // first and the logical name second.
  const std::string remove_format =
      adp_sqlf_of_printf(op->GetDbSpecificStr(static_cast<KAdpDbOperation::str_type>(kDeleteRowPhrase)));
  std::string remove;
  if (long st = adp_sqlf(&remove, remove_format.c_str(), type->type_id, logical)) return st;
  if (long st = adp_ind_run(con, remove, false, stream, options)) return st;
  std::string insert;
  long st = 0;
  if (roamer) {
    long objid = 0;
    if ((st = adp_ind_row_objid(con, &objid)) != 0) return st;
    st = adp_sqlf(&insert,
                  "insert into adp_sch_index (objid, dev, type_id, index_name, flags, field_count, field_names, "
                  "comments) \n values(%ld, 1, %ld, lower(%Q), %ld, %ld, lower(%Q), '')\n",
                  objid, type->type_id, logical, flags, count, fields);
  } else {
    st = adp_sqlf(&insert,
                  "insert into adp_sch_index (type_id, index_name, flags, field_count, field_names, comments) values "
                  "(%ld, lower(%Q), %ld, %ld, lower(%Q), '')",
                  type->type_id, logical, flags, count, fields);
  }
  if (st != 0) return st;
  return adp_ind_run(con, insert, false, stream, options);
}

}  // namespace

long adp_ind_build_adp_index(KAdpConnId* con, typ_sch_srec* type, utl_ty_col* records, FILE* stream,
                             long options) {
  if (long st = adp_db_check_conn(con)) return st;
  if (adp_db_is_db_mssql()) return con->GetDbOperation()->IndBuildAdpIndex(type, records, stream, options);
  // This test follows the SQL Server branch, so that dialect receives even a null type.
  if (type == nullptr || type->info == nullptr) return 0;
  const std::string type_name = type->info->name;
  const std::string objid_index = static_cast<const char*>(
      con->GetPhys("objid", adp_name::kIndex, 0, type));
  char roamer = 0;
  for (adp_ty_index_info* r : adp_ind_records(records)) {
    // The index on objid gets no row even when its record is marked as declared; the comparison
    // ignores case.
    if (strcasecmp(r->name, objid_index.c_str()) == 0 || r->in_schema == 0) continue;
    const std::string logical = adp_ind_logical_name(r->name, type_name.c_str());
    if (logical.empty()) continue;
    // Asked only once a record needs a row, because the answer picks the insert with or without
    // objid and dev.
    if (long st = dbs_db_if_roamer_enabled(con, &roamer)) return st;
    if (long st = ora_row(con, type, r, logical, roamer != 0, stream, options)) return st;
  }
  return 0;
}
