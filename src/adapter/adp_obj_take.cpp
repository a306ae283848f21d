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
  if (f->data_type != ADP_VT_STRING) {
    // The type's number alone would not say which field: the line under it
    // names the field and its type.
    const long st = adp_obj_push(ADP_BAD_VALUE_TYPE, 1, type_id);
    const long named = adp_obj_push(ADP_FIELD_NOT_TEXT, 2, f->name, schema->info->name);
    return named != ADP_FIELD_NOT_TEXT ? named : st;
  }
  long oid_index = -1;
  if (long st = typ_sch_gen_to_sp(schema, TYP_GENERIC | ADP_GEN_OBJID, &oid_index)) return st;
  t->oid_column = schema->fields[oid_index].name;
  t->field = f->name;
  return 0;
}

// The row's object number: a long, or the key's text as the database holds
// it (compared by the server as a number); the empty text names a row
// whose key is NULL or empty.
void append_key(KAdpSqlBatch* b, const take_target& t, long key) {
  b->AppendSqlf(" where %I = ", t.oid_column);
  *b << KAdpBindParam(key);
}
void append_key(KAdpSqlBatch* b, const take_target& t, const char* key) {
  if (*key == '\0') {
    // An empty text is NULL to the Oracle dialect: its TRIM of "" is NULL.
    b->AppendSqlf(" where trim(%I) is null", t.oid_column);
    return;
  }
  b->AppendSqlf(" where %I = ", t.oid_column);
  *b << KAdpBindParam(key);
}

template <class Key>
long run_take(KAdpConnId* con, const take_target& t, const Key& key, const char* from, const char* to, long* rows) {
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  auto* b = static_cast<KAdpSqlBatch*>(stmt);
  b->AppendSqlf("update %I set %I = ", t.table, t.field);
  *b << KAdpBindParam(to);
  append_key(b, t, key);
  b->AppendSqlf(" and %I = ", t.field);
  *b << KAdpBindParam(from) << KAdpSqlBatch::kEndStmt;
  long st = b->GetStatus();
  if (st == 0) st = adp_obj_run_all(con, b, rows);
  long freed = adp_sql_free(con, b);
  return st != 0 ? st : freed;
}

long run_drop(KAdpConnId* con, const take_target& t, const char* key, const char* value, long* rows) {
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  auto* b = static_cast<KAdpSqlBatch*>(stmt);
  b->AppendSqlf("delete from %I", t.table);
  append_key(b, t, key);
  b->AppendSqlf(" and %I = ", t.field);
  *b << KAdpBindParam(value) << KAdpSqlBatch::kEndStmt;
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
// top n <objid> ..." on SQL Server, the field's value bound. `cell` is the
// destination of the one column; `keep` takes each row fetched, up to
// max_rows.
template <class Keep>
long run_first(KAdpConnId* con, const take_target& t, const std::vector<std::string>& order, const char* value,
               long max_rows, const KAdpBindCol& cell, Keep keep) {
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
  long st = b->GetStatus();
  if (st == 0) st = adp_sql_parse(con, b);
  if (st == 0) st = adp_sql_define(con, cell);
  char more = 0;
  if (st == 0) st = adp_sql_exec_and_fetch(con, &more);
  for (long kept = 0; st == 0 && more != 0 && kept < max_rows; ++kept) {
    keep();
    st = adp_sql_nextrow(con, nullptr, &more);
  }
  long freed = adp_sql_free(con, b);
  return st != 0 ? st : freed;
}

// The arguments of a first-rows read checked, its table and order columns
// found, then run_first.
template <class Keep>
long first_rows(KAdpConnId* con, long type_id, const char* field, const char* value, long norder,
                const char* const* order_fields, long max_rows, bool slots_given, const KAdpBindCol& cell, Keep keep) {
  if (long st = adp_db_check_conn(con)) return st;
  if (!slots_given || value == nullptr || max_rows <= 0 || norder < 0 || (norder > 0 && order_fields == nullptr))
    return adp_obj_push(ADP_BAD_VALUE_TYPE, 1, type_id);
  return adp_err_guard([&]() -> long {
    take_target t;
    if (long st = find_target(type_id, field, &t)) return st;
    typ_sch_srec* schema = nullptr;
    if (long st = typ_sch_find_handle(type_id, nullptr, &schema)) return st;
    std::vector<std::string> order(static_cast<size_t>(norder));
    for (long i = 0; i < norder; ++i)
      if (long st = column_of(schema, type_id, order_fields[i], &order[static_cast<size_t>(i)])) return st;
    return run_first(con, t, order, value, max_rows, cell, keep);
  });
}

// The checks of a take or a drop, its target found, then `run` (the number
// of rows it changed), whose count becomes *out_done (1 or 0).
template <class Run>
long change_row(KAdpConnId* con, long type_id, const char* field, bool args_ok, long* out_done, Run run) {
  if (out_done != nullptr) *out_done = 0;
  if (long st = adp_db_check_conn(con)) return st;
  if (out_done == nullptr || field == nullptr || !args_ok) return adp_obj_push(ADP_BAD_VALUE_TYPE, 1, type_id);
  return adp_err_guard([&]() -> long {
    take_target t;
    if (long st = find_target(type_id, field, &t)) return st;
    // One statement: outside a transaction the server commits it on its
    // own (all or nothing), inside one it is part of the caller's.
    long rows = 0;
    if (long st = run(t, &rows)) return st;
    *out_done = rows > 0 ? 1 : 0;
    return 0;
  });
}

bool take_args_ok(const char* from, const char* to) {
  return from != nullptr && to != nullptr && std::strcmp(from, to) != 0;
}

}  // namespace

long adp_obj_first_numbers(KAdpConnId* con, long type_id, const char* field, const char* value, long norder,
                           const char* const* order_fields, long max_rows, long* numbers, long* out_count) {
  if (out_count != nullptr) *out_count = 0;
  long number = 0;
  return first_rows(con, type_id, field, value, norder, order_fields, max_rows,
                    out_count != nullptr && numbers != nullptr, KAdpBindCol(number),
                    [&] { numbers[(*out_count)++] = number; });
}

long adp_obj_first_keys(KAdpConnId* con, long type_id, const char* field, const char* value, long norder,
                        const char* const* order_fields, long max_rows, std::vector<std::string>* keys) {
  if (keys != nullptr) keys->clear();
  char* text = nullptr;
  return first_rows(con, type_id, field, value, norder, order_fields, max_rows, keys != nullptr,
                    KAdpBindCol(&text, 0), [&] { keys->emplace_back(text != nullptr ? text : ""); });
}

long adp_obj_take_field(KAdpConnId* con, long type_id, long number, const char* field, const char* from,
                        const char* to, long* out_taken) {
  return change_row(con, type_id, field, take_args_ok(from, to), out_taken,
                    [&](const take_target& t, long* rows) { return run_take(con, t, number, from, to, rows); });
}

long adp_obj_take_key(KAdpConnId* con, long type_id, const char* key, const char* field, const char* from,
                      const char* to, long* out_taken) {
  return change_row(con, type_id, field, key != nullptr && take_args_ok(from, to), out_taken,
                    [&](const take_target& t, long* rows) { return run_take(con, t, key, from, to, rows); });
}

long adp_obj_drop_key(KAdpConnId* con, long type_id, const char* key, const char* field, const char* value,
                      long* out_dropped) {
  return change_row(con, type_id, field, key != nullptr && value != nullptr, out_dropped,
                    [&](const take_target& t, long* rows) { return run_drop(con, t, key, value, rows); });
}
