// Whether the catalogue has a table (on SQL Server any object: procedures
// are found too) of a given name.
#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sch_cache.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"

#include <string>

namespace {

// Asks the catalogue for one name and reports whether a row came back; the name that is read is
// bound but not looked at. Outside SQL Server the name is upper-cased in the query, so orders is
// looked up as ORDERS.
constexpr long kNameSize = 256;

}  // namespace

long adp_sch_does_tbl_exist(KAdpConnId* con, const char* name, char* exists) {
  // Cleared first, so a failed call leaves 0 here; the return value alone tells an error from an
  // absent table.
  if (exists != nullptr) *exists = 0;
  if (long st = adp_db_is_db_mssql()
                    ? adp_sqlf_parse_now(con, "select name from sysobjects where name=%Q", name)
                    : adp_sqlf_parse_now(con, "select table_name from %s_tables where table_name= UPPER(%Q)",
                                         adp_sch_use_snapshot() == 1 ? "orbisan" : "user", name)) {
    return st;
  }
  char found_name[kNameSize] = "";
  if (long st = adp_sql_define(con, KAdpBindCol(found_name, kNameSize))) return st;
  char found = 0;
  if (long st = adp_sql_exec_and_fetch(con, &found)) return st;
  if (exists != nullptr) *exists = found != 0 ? 1 : 0;
  return 0;
}
