// Dropping indexes: a declared index of a type (its physical index, on
// Oracle also its search index, and its adp_sch_index row), one physical
// index by name, the catalogue records of a table. A DROP only runs when the
// server has the index, and a failing one is forgotten so that a missing
// index never stops a schema change.
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_ind.h"
#include "adapter/adp_ind_row.h"
#include "adapter/adp_qry_run.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sch_cache.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_sql_texts.h"
#include "adapter/dialects/adp_dbop_name.h"
#include "core/cmn/cmn_alrt.h"
#include "schema/typ_rec.h"

namespace {

// Most drops follow one path: check the name, ask the server whether the index exists, form the
// text, run it through adp_ind_run and cut the alerts back if it fails. adp_ind_drop_an_index adds
// the mapping from logical to physical names and the row delete. adp_ind_drop_named_index stands
// apart: it does not ask first, uses its own statement and reports its errors.
constexpr long kRowDeleteIndent = 35;  // blanks between "where" and "type_id" of the row delete

// Taken before a step whose failure is to be forgotten, so that only newer alerts are removed:
// with 2 alerts before and 3 after a failing DROP, the stack goes back to 2 and the earlier ones
// survive.
long alert_depth() {
  long n = 0;
  cmn_alrt_num(nullptr, &n);
  return n;
}

std::string phys(KAdpConnId* con, const char* logical, KAdpNameMapper::convert_type kind, typ_sch_srec* type) {
  return static_cast<const char*>(
      con->GetPhys(logical, kind, 0, type));
}

// The statement that drops a physical index; 0 with an empty text when the
// server has no such index.
long drop_text(KAdpConnId* con, typ_sch_srec* type, const char* name, std::string* text) {
  // Callers read an empty text with status 0 as nothing to drop, so leftovers must not remain.
  text->clear();
  if (long st = adp_dbop_check_name(name, false)) return st;
  if (adp_ind_exists(con, name) == 0) return 0;
  // Here the index name is enough; SQL Server's statement below also needs the table, looked up by
  // type id, or by -1 for a null type.
  if (adp_db_is_db_mssql() == 0) {
    return adp_sqlf(text, "DROP INDEX %I\n", name);
  }
  const char* table = nullptr;
  if (long st = adp_sch_tbl_find(type != nullptr ? type->type_id : -1, &table)) return st;
  return adp_sqlf(text, "DROP INDEX %I.%I\n", table, name);
}

}  // namespace

// A failed query looks the same as a missing index, so drop_text then skips the DROP.
long adp_ind_exists(KAdpConnId* con, const char* name) {
  const long depth = alert_depth();
  long count = 0;
  char found = 0;
  long st = adp_db_check_conn(con);
  if (st == 0) {
    st = adp_sqlf_parse_now(con,
                            adp_db_is_db_mssql() != 0
                                ? "select count(*) from sysindexes where lower(name) = lower(%Q)"
                                : "select count(*) from user_indexes where lower(index_name) = lower(%Q)",
                            name);
  }
  // The count must be bound before the execute, since the fetch writes into it.
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(count));
  if (st == 0) st = adp_sql_exec_and_fetch(con, &found);
  if (st != 0) {
    adp_qry_drop_alerts_above(depth);
    return 0;
  }
  return found != 0 && count > 0 ? 1 : 0;
}

long adp_ind_do_drop_an_index(KAdpConnId* con, typ_sch_srec* type, const char* name, FILE* stream,
                              long options) {
  if (long st = adp_db_check_conn(con)) return st;
  std::string text;
  // A rejected name or a failed table lookup is still returned; only an error from running the
  // DROP is swallowed.
  if (long st = drop_text(con, type, name, &text)) return st;
  if (text.empty()) return 0;
  const long depth = alert_depth();
  if (adp_ind_run(con, text, true, stream, options) != 0) adp_qry_drop_alerts_above(depth);
  return 0;
}

long adp_ind_drop_an_index(KAdpConnId* con, long type_id, const char* name, FILE* stream, long options,
                           long delete_row) {
  if (long st = adp_db_check_conn(con)) return st;
  // Stays -1 when the lookup finds no type. The physical drops are then skipped, but the row can
  // still be deleted.
  long at = -1;
  adp_sch_find_type(type_id, &at);
  typ_sch_srec* type = at >= 0 ? adp_sch_types[at].schema : nullptr;
  const char* table = at >= 0 ? adp_sch_types[at].table_name : nullptr;
  if (type != nullptr && table != nullptr && *table != '\0') {
    const std::string index = phys(con, name, adp_name::kIndex, type);
    // An error here returns before the row delete, so the adp_sch_index row stays.
    if (long st = adp_ind_do_drop_an_index(con, type, index.c_str(), stream, options)) return st;
    if (adp_db_is_db_oracle() != 0) {
      // One logical name maps to two physical names on Oracle, and each is checked for existence
      // and dropped separately.
      const std::string search = phys(con, name, adp_name::kSearchIndex, type);
      if (long st = adp_ind_do_drop_an_index(con, type, search.c_str(), stream, options)) return st;
    }
  }
  if (delete_row == 0) return 0;
  std::string condition;
  if (long st = adp_sqlf(&condition, "type_id = %ld and lower(index_name) = lower(%Q)\n", type_id, name)) return st;
  // For type 7 and name By_Name the condition reads type_id = 7 and lower(index_name) =
  // lower('By_Name'), so the case of the stored name does not matter.
  const std::string text = "delete adp_sch_index where" + std::string(kRowDeleteIndent, ' ') + condition;
  const long depth = alert_depth();
  // A failing row delete is forgotten too, and the call still returns 0.
  if (adp_ind_run(con, text, false, stream, options) != 0) adp_qry_drop_alerts_above(depth);
  return 0;
}

long adp_ind_drop_index(KAdpConnId* con, long type_id, const char* name) {
  return adp_ind_drop_an_index(con, type_id, name, nullptr, 0, 1);
}

long adp_ind_drop_named_index(KAdpConnId* con, const char* table, const char* name, long /*unused*/,
                              long options) {
  if (long st = adp_db_check_conn(con)) return st;
  const bool mssql = adp_db_is_db_mssql() != 0;
  // The table is checked only where it becomes part of the statement; Oracle's text leaves it out.
  if (mssql) {
    if (long st = adp_dbop_check_name(table, false)) return st;
  }
  if (long st = adp_dbop_check_name(name, false)) return st;
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  long st = mssql ? adp_sqlf_append(con, stmt, "DROP INDEX %I.%I", table, name)
                  : adp_sqlf_append(con, stmt, "DROP INDEX %I", name);
  if (st == 0) st = adp_sql_parse_ddl_opt(con, stmt, 0, options);
  // The statement is freed whether or not the append and parse worked. The earlier error takes
  // precedence, and a failing free is reported only when there was none.
  const long freed = adp_sql_free(con, stmt);
  return st != 0 ? st : freed;
}

long adp_ind_drop_table_index(KAdpConnId* con, typ_sch_srec* type, utl_ty_col* records, FILE* stream,
                              long options) {
  // Only physical indexes are dropped; the records and the adp_sch_index rows are left as they
  // are.
  for (adp_ty_index_info* r : adp_ind_records(records)) {
    if (long st = adp_ind_do_drop_an_index(con, type, r->name, stream, options)) return st;
  }
  return 0;
}
