// Taking one stored row: a conditional update whose row count says whether
// this session won the row; and the numbers of the first rows to take.
#include "adapter/adp_obj_take.h"

#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"

namespace {

// The table, the object-number column and the text field of the take.
struct take_target {
  const char* table = nullptr;
  const char* oid_column = nullptr;
  const char* field = nullptr;
};

long find_target(long type_id, const char* field, take_target* t) {
  if (long st = adp_sch_tbl_find(type_id, &t->table)) return st;
  typ_sch_srec* schema = nullptr;
  if (long st = typ_sch_find_handle(type_id, nullptr, &schema)) return st;
  typ_sch_frec* f = nullptr;
  if (long st = typ_sch_field_get_by_name(schema, field, &f)) return st;
  if (f->data_type != ADP_VT_STRING) return adp_obj_push(ADP_BAD_VALUE_TYPE, 1, type_id);
  long oid_index = -1;
  if (long st = typ_sch_gen_to_sp(schema, TYP_GENERIC | ADP_GEN_OBJID, &oid_index)) return st;
  t->oid_column = schema->fields[oid_index].name;
  t->field = f->name;
  return 0;
}

long run_take(KAdpConnId* con, const take_target& t, long number, const char* from, const char* to, long* rows) {
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  auto* b = static_cast<KAdpSqlBatch*>(stmt);
  b->AppendSqlf("update %I set %I = ", t.table, t.field);
  *b << KAdpBindParam(to);
  b->AppendSqlf(" where %I = ", t.oid_column);
  *b << KAdpBindParam(number);
  b->AppendSqlf(" and %I = ", t.field);
  *b << KAdpBindParam(from) << KAdpSqlBatch::kEndStmt;
  long st = b->GetStatus();
  if (st == 0) st = adp_obj_run_all(con, b, rows);
  long freed = adp_sql_free(con, b);
  return st != 0 ? st : freed;
}

// The name of a field of the type (by its name, any letter case).
long column_of(typ_sch_srec* schema, long type_id, const char* name, std::string* column) {
  typ_sch_frec* f = nullptr;
  if (name == nullptr) return adp_obj_push(ADP_BAD_VALUE_TYPE, 1, type_id);
  if (long st = typ_sch_field_get_by_name(schema, name, &f)) return st;
  *column = f->name;
  return 0;
}

// "select <objid> from (<query ordered>) where rownum <= n" on Oracle, "select
// top n <objid> ..." on SQL Server, the field's value bound.
long run_first(KAdpConnId* con, const take_target& t, const std::vector<std::string>& order, const char* value,
               long max_rows, long* numbers, long* count) {
  const bool oracle = adp_db_is_db_mssql() == 0;
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  auto* b = static_cast<KAdpSqlBatch*>(stmt);
  if (oracle)
    b->AppendSqlf("select %I from (select %I from %I where %I = ", t.oid_column, t.oid_column, t.table, t.field);
  else
    b->AppendSqlf("select top %ld %I from %I where %I = ", max_rows, t.oid_column, t.table, t.field);
  *b << KAdpBindParam(value);
  for (size_t i = 0; i < order.size(); ++i) b->AppendSqlf(i == 0 ? " order by %I asc" : ", %I asc", order[i].c_str());
  if (oracle) b->AppendSqlFormat(") where rownum <= %ld", max_rows);
  long number = 0;
  long st = b->GetStatus();
  if (st == 0) st = adp_sql_parse(con, b);
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(number));
  char more = 0;
  if (st == 0) st = adp_sql_exec_and_fetch(con, &more);
  while (st == 0 && more != 0 && *count < max_rows) {
    numbers[(*count)++] = number;
    st = adp_sql_nextrow(con, nullptr, &more);
  }
  long freed = adp_sql_free(con, b);
  return st != 0 ? st : freed;
}

}  // namespace

long adp_obj_first_numbers(KAdpConnId* con, long type_id, const char* field, const char* value, long norder,
                           const char* const* order_fields, long max_rows, long* numbers, long* out_count) {
  if (out_count != nullptr) *out_count = 0;
  if (long st = adp_db_check_conn(con)) return st;
  if (out_count == nullptr || numbers == nullptr || value == nullptr || max_rows <= 0 || norder < 0 ||
      (norder > 0 && order_fields == nullptr))
    return adp_obj_push(ADP_BAD_VALUE_TYPE, 1, type_id);
  return adp_err_guard([&]() -> long {
    take_target t;
    if (long st = find_target(type_id, field, &t)) return st;
    typ_sch_srec* schema = nullptr;
    if (long st = typ_sch_find_handle(type_id, nullptr, &schema)) return st;
    std::vector<std::string> order(static_cast<size_t>(norder));
    for (long i = 0; i < norder; ++i)
      if (long st = column_of(schema, type_id, order_fields[i], &order[static_cast<size_t>(i)])) return st;
    return run_first(con, t, order, value, max_rows, numbers, out_count);
  });
}

long adp_obj_take_field(KAdpConnId* con, long type_id, long number, const char* field, const char* from,
                        const char* to, long* out_taken) {
  if (out_taken != nullptr) *out_taken = 0;
  if (long st = adp_db_check_conn(con)) return st;
  if (out_taken == nullptr || field == nullptr || from == nullptr || to == nullptr || std::strcmp(from, to) == 0)
    return adp_obj_push(ADP_BAD_VALUE_TYPE, 1, type_id);
  return adp_err_guard([&]() -> long {
    take_target t;
    if (long st = find_target(type_id, field, &t)) return st;
    // One statement: outside a transaction the server commits it on its
    // own (all or nothing), inside one it is part of the caller's.
    long rows = 0;
    if (long st = run_take(con, t, number, from, to, &rows)) return st;
    *out_taken = rows > 0 ? 1 : 0;
    return 0;
  });
}
