// Object SQL: raising a numeric column by one in the database and reading
// the new value, with its change row while the offline feature is on.
#include <cstring>
#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"
#include "store/dbs_db.h"

namespace {

// Phrase number of the text that opens the change-row statement in by_key; by_number uses the next
// constant.
constexpr long kKeyRowPhrase = 24;
constexpr long kNumberRowPhrase = 21;

// The detail expression of the change row; empty when none is written.
long detail_expr(KAdpConnId* con, long type_id, const char* field, std::string* out) {
  // Cleared first, so each early return of 0 leaves it empty, which by_key and by_number take as
  // "update only, no change row".
  out->clear();
  char roamer = 0;
  dbs_db_if_roamer_enabled(con, &roamer);
  if (!roamer) return 0;
  typ_sch_srec* s = nullptr;
  if (long st = typ_sch_find_handle(type_id, nullptr, &s)) return st;
  typ_sch_frec* f = nullptr;
  if (long st = typ_sch_field_get_by_name(s, field, &f)) return st;
  // A field with this flag is still raised, but leaves no change row.
  if (f->flags & ADP_FLD_NO_DETAIL) return 0;
  // Both forms build "1 name length value" inside the database. For a field f holding 9 the text
  // is "1 f 2 10": the new value 10 has two digits. The +1 is needed because the row is read
  // before the update. Oracle's CONCAT takes two arguments, hence the nesting.
  if (adp_db_is_db_oracle()) {
    return adp_sqlf(out, "CONCAT(CONCAT(CONCAT('1 %q ', TO_CHAR(LENGTH(TO_CHAR(%I+1)))), ' '), TO_CHAR(%I+1))", field,
                    field, field);
  }
  return adp_sqlf(out, "'1 %q ' + convert(varchar, LEN(convert(varchar, %I+1))) + ' '+ convert(varchar, %I+1)", field,
                  field, field);
}

// The field, and the key column when a key chooses the row, must be names
// of the type's schema ("objid" for the key too): they go into the
// statement as names. The schema layer's alert for one that is not.
long check_names(long type_id, const char* field, const char* key_column, bool keyed) {
  typ_sch_srec* s = nullptr;
  if (long st = typ_sch_find_handle(type_id, nullptr, &s)) return st;
  typ_sch_frec* f = nullptr;
  if (long st = typ_sch_field_get_by_name(s, field != nullptr ? field : "", &f)) return st;
  // The key column is looked up only when a key chooses the row. "objid" is accepted without a
  // lookup.
  if (!keyed || (key_column != nullptr && std::strcmp(key_column, "objid") == 0)) return 0;
  return typ_sch_field_get_by_name(s, key_column != nullptr ? key_column : "", &f);
}

// After success the batch has been freed, so callers must return without using it again.
long run_batch(KAdpConnId* con, KAdpSqlBatch* b) {
  if (long st = adp_obj_run_all(con, b, nullptr)) return st;
  return adp_sql_free(con, b);
}

long by_key(KAdpConnId* con, const char* table, const char* field, const char* key, const char* key_column,
            const std::string& expr) {
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  auto* b = static_cast<KAdpSqlBatch*>(stmt);
  // Without a change row a single update is enough. The database does the addition, so no value
  // read earlier by the client can overwrite another session's step.
  if (expr.empty()) {
    b->AppendSqlf("update %I set %I = %I + 1 where %I = ", table, field, field, key_column);
    *b << KAdpBindParam(key) << "\n" << KAdpSqlBatch::kEndStmt;
    return run_batch(con, b);
  }
  const bool oracle = adp_db_is_db_oracle() != 0;
  // On Oracle the change row and the update are wrapped in one block, closed by END below, and go
  // out as a single statement.
  if (oracle) *b << "BEGIN ";
  *b << adp_obj_phrase(con, kKeyRowPhrase) << KAdpBindParam(table) << ", " << expr.c_str();
  b->AppendSqlf(" FROM %I WHERE %I = ", table, key_column);
  *b << KAdpBindParam(key) << "; \n";
  // The update has to follow the change-row statement. The detail expression adds 1 to the stored
  // value itself, so with the update first a field going from 9 to 10 would be recorded as 11.
  b->AppendSqlf(adp_sqlf_of_name_phrase(adp_obj_phrase(con, adp_phrase::kDevStep)).c_str(), table);
  b->AppendSqlf("%I = %I + 1 WHERE %I = ", field, field, key_column);
  *b << KAdpBindParam(key) << (oracle ? " ; END;" : "") << KAdpSqlBatch::kEndStmt;
  return run_batch(con, b);
}

// Same two forms and same order as by_key, with the row chosen by objid. In the change-row form
// the number is written into the text by %ld, which can only produce digits and a sign.
long by_number(KAdpConnId* con, const char* table, const char* field, long number, const std::string& expr) {
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  auto* b = static_cast<KAdpSqlBatch*>(stmt);
  const bool oracle = adp_db_is_db_oracle() != 0;
  if (expr.empty()) {
    b->AppendSqlf("UPDATE %I SET %I = %I + 1 where objid = ", table, field, field);
    *b << KAdpBindParam(number) << KAdpSqlBatch::kEndStmt;
    return run_batch(con, b);
  }
  if (oracle) *b << "BEGIN ";
  *b << adp_obj_phrase(con, kNumberRowPhrase) << KAdpBindParam(table) << ", " << expr.c_str();
  b->AppendSqlf("FROM %I WHERE %I = %ld; \n", table, "objid", number);
  b->AppendSqlf(adp_sqlf_of_name_phrase(adp_obj_phrase(con, adp_phrase::kDevStep)).c_str(), table);
  b->AppendSqlf("%I = %I + 1 WHERE objid = %ld\n", field, field, number);
  *b << (oracle ? "; END;" : "") << KAdpSqlBatch::kEndStmt;
  return run_batch(con, b);
}

}  // namespace

// Checks the names, builds the detail expression, raises the column, then reads the new value with
// a second statement. A null or empty key means the row is chosen by number, and key_column is
// then ignored. *out is written only on success.
long adp_obj_incr_field(KAdpConnId* con, long type_id, const char* key, const char* key_column, long number,
                        const char* field, long* out) {
  if (long st = adp_db_check_conn(con)) return st;
  const char* table = nullptr;
  if (long st = adp_sch_tbl_find(type_id, &table)) return st;
  const bool keyed = key != nullptr && *key != '\0';
  // Must come before any statement is built, since detail_expr and the update helpers put these
  // names straight into SQL text.
  if (long st = check_names(type_id, field, key_column, keyed)) return st;
  std::string expr;
  if (long st = detail_expr(con, type_id, field, &expr)) return st;
  long st = keyed ? by_key(con, table, field, key, key_column, expr) : by_number(con, table, field, number, expr);
  if (st != 0) return st;
  void* stmt = nullptr;
  if ((st = adp_sql_create(con, &stmt)) != 0) return st;
  auto* b = static_cast<KAdpSqlBatch*>(stmt);
  b->AppendSqlf("select %I from %I where ", field, table);
  if (keyed) {
    b->AppendSqlf("%I = ", key_column);
    *b << KAdpBindParam(key) << "\n";
  } else {
    b->AppendSqlFormat("objid = %ld\n", number);
  }
  // The fetch writes here through the bound address, so the variable must stay in place until
  // adp_sql_exec_and_fetch has returned.
  long value = 0;
  if ((st = adp_sql_define(con, KAdpBindCol(value))) != 0) return st;
  if ((st = adp_sql_parse(con, stmt)) != 0) return st;
  char found = 0;
  if ((st = adp_sql_exec_and_fetch(con, &found)) != 0) return st;
  // Freed before the test of found, so that both outcomes release the statement.
  adp_sql_free(con, stmt);
  // An update that matches no row need not fail by itself; a missing object shows up here, when
  // the select finds nothing.
  if (!found) return adp_obj_push(ADP_SQL_NEXTROW_FAIL, 0);
  *out = value;
  return 0;
}
