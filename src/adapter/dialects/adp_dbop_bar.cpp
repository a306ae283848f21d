// Binary-array tables: one row per slice of an array (objid, seq_num, data)
// with a unique index on (objid, seq_num) named by the name mapper.
#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_usr.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_ora.h"

// SQL Server's statement texts (formats of adp_sqlf).
namespace NAdpSqlStmts {
// A row holds at most 253 bytes, so a longer array spans several rows told apart by seq_num, whose
// smallint type ends at 32767.
constexpr const char CreBinArrTbl[] = "CREATE TABLE %I (objid int, seq_num smallint, data varbinary(253) )";
constexpr const char CreBinArrIdx[] = "CREATE UNIQUE INDEX %I ON %I (objid, seq_num) ";
}  // namespace NAdpSqlStmts

namespace {


KCLASSIC::KZString index_name(KAdpConnId* con, const char* table) {
  return con->GetPhys(table, adp_name::kArrayIndex, 0, nullptr);
}

// Runs the batch's text as DDL and resets it.
long run_ddl(KAdpSqlBatch* b) {
  // The callers do not check what AppendSqlf returns, so a status already held by the batch stops
  // the text here before it is executed.
  if (long st = b->GetStatus()) return st;
  long st = b->ExecDdl();
  b->Reset();
  return st;
}

}  // namespace

// Creates the table, then its grants, then the index, which needs the table to exist. The first
// failing step returns its status, and no step undoes an earlier one.
long KAdpMssqlOperation::BarCreateWithName(char* table_name, long) {
  KAdpConnId* con = GetConnection();
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  KAdpSqlBatch* b = con->GetSqlBatch(0);
  b->Reset();
  b->AppendSqlf(NAdpSqlStmts::CreBinArrTbl, table_name);
  if (long st = run_ddl(b)) return st;
  if (long st = adp_usr_table_grant(con, table_name, 0, 0)) return st;
  b->Reset();
  // The local string keeps the mapped name alive while its character pointer is being formatted.
  KCLASSIC::KZString index = index_name(con, table_name);
  b->AppendSqlf(NAdpSqlStmts::CreBinArrIdx, static_cast<const char*>(index), table_name);
  return run_ddl(b);
}

long KAdpOraOperation::BarCreateWithName(char* table_name, long) {
  KAdpConnId* con = GetConnection();
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  if (long st = adp_sqlf_append(con, stmt, "create table %I (objid number, seq_num number, data raw(253))",
                                table_name)) {
    return st;
  }
  if (long st = adp_sql_parse_ddl(con, stmt)) return st;
  adp_sql_free(con, stmt);
  // The public synonym lets other users name the table without its owner's prefix; it conveys no
  // access rights by itself.
  if (long st = adp_sqlf_parse_ddl_now(con, "create public synonym %I for %I", table_name, table_name)) return st;
  // The first statement has been freed, so the index needs a new handle.
  if (long st = adp_sql_create(con, &stmt)) return st;
  KCLASSIC::KZString index = index_name(con, table_name);
  if (long st = adp_sqlf_append(con, stmt, "create unique index %I on %I(objid, seq_num)",
                                static_cast<const char*>(index), table_name)) {
    return st;
  }
  if (long st = adp_sql_parse_ddl(con, stmt)) return st;
  adp_sql_free(con, stmt);
  return 0;
}
