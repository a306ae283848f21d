// Select lists and FROM clauses of object, id, count, alias and aggregate
// queries, and the choice of the statement they are written into.
#include "adapter/adp_batch.h"
#include "adapter/adp_msg.h"
#include "core/cmn/cmn_alrt.h"
#include "adapter/adp_qry_rec.h"
#include "adapter/adp_qry_util.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop_mssql.h"

using namespace adp_qry;

namespace {

// Indexed by an aggregate entry's code, so the order is part of the interface: code 0 writes the
// bare column and code 2 gives max(col). New forms belong at the end.
constexpr const char* kAggFormats[] = {"%s", "min(%s)", "max(%s)", "avg(%s)", "sum(%s)", "count(%s)"};
constexpr long kNumAggFormats = sizeof(kAggFormats) / sizeof(kAggFormats[0]);

KAdpSqlBatch* batch(void* stmt) { return static_cast<KAdpSqlBatch*>(stmt); }

// On SQL Server an open query batch is the statement; else a new one.
long take_statement(KAdpConnId* con, void** stmt) {
  if (is_mssql(con)) {
    if (auto* op = dynamic_cast<KAdpMssqlOperation*>(con->GetDbOperation()); op && op->GetBatch()) {
      *stmt = op->GetBatch();
      return 0;
    }
  }
  return adp_sql_create(con, stmt);
}

struct looked_up {
  const char* table = nullptr;
  typ_sch_srec* schema = nullptr;
};

// Checks the connection before the lookups, so the functions using it need no check of their own.
// On failure out may be only partly filled.
long look_up(KAdpConnId* con, long type_id, looked_up& out) {
  if (long st = adp_db_check_conn(con)) return st;
  if (long st = adp_sch_tbl_find(type_id, &out.table)) return st;
  return adp_sch_shandle_find(type_id, &out.schema);
}

// Such columns are selected through TO_CHAR with the dialect's date format, so that they arrive as
// text in a known form.
bool oracle_date(KAdpConnId* con, const typ_sch_frec& f) { return is_oracle(con) && f.data_type == ADP_VT_CLK; }

// The no-lock flag has an effect only on SQL Server, where the hint exists; other dialects ignore
// it.
long from_clause(KAdpConnId* con, KAdpSqlBatch* b, const char* table, long flags) {
  if ((flags & ADP_QRY_NO_LOCK) != 0 && is_mssql(con)) return b->AppendSqlf("\n from %I (NOLOCK) ", table);
  return b->AppendSqlf("\n from %I ", table);
}

}  // namespace

// The schema argument is ignored and looked up again from type_id, as in the other prepare
// functions here. Table and schema are found before a statement is taken, so an unknown type
// creates none.
long adp_qry_prepare(KAdpConnId* con, long type_id, typ_sch_srec*, long flags, void** stmt) {
  if ((flags & ADP_QRY_IDS_ONLY) != 0) return adp_qry_prepare_id(con, type_id, nullptr, flags, 1, stmt);
  const char* date_format = phrase(con, kPhraseDateFormat);
  looked_up t;
  if (long st = look_up(con, type_id, t)) return st;
  if (long st = take_statement(con, stmt)) return st;
  KAdpSqlBatch* b = batch(*stmt);
  *b << "select ";
  if ((flags & ADP_QRY_DISTINCT) != 0) *b << "DISTINCT ";
  // Columns are written in the order of schema->fields, so result column i is field i; a reader
  // relies on that match.
  for (long i = 0; i < t.schema->nfields; ++i) {
    const typ_sch_frec& f = t.schema->fields[i];
    if (i > 0) *b << ",";
    if (oracle_date(con, f)) b->AppendSqlf(" TO_CHAR(%I, %Q)", f.name, date_format);
    else b->AppendSqlf(" %I", f.name);
  }
  from_clause(con, b, t.table, flags);
  // Results of the single appends are not tested; the batch's status is returned once at the end.
  return b->GetStatus();
}

// Appends to a statement the caller already has. No connection is used, so dates are selected as
// plain columns and no lock hint is written.
long adp_qry_prepare_sql(KAdpConnId*, void* stmt, long type_id, typ_sch_srec*, long flags) {
  const char* table = nullptr;
  typ_sch_srec* schema = nullptr;
  if (long st = adp_sch_tbl_find(type_id, &table)) return st;
  if (long st = adp_sch_shandle_find(type_id, &schema)) return st;
  KAdpSqlBatch* b = batch(stmt);
  *b << "select ";
  if ((flags & ADP_QRY_DISTINCT) != 0) *b << "DISTINCT ";
  if ((flags & ADP_QRY_IDS_ONLY) != 0) {
    typ_sch_frec* id = nullptr;
    if (long st = objid_of(schema, &id)) return st;
    b->AppendSqlf("%I", id->name);
  } else {
    for (long i = 0; i < schema->nfields; ++i) {
      if (i > 0) *b << ",";
      b->AppendSqlf(i == 0 ? "%I" : " %I", schema->fields[i].name);
    }
  }
  b->AppendSqlf("\n from %I ", table);
  return b->GetStatus();
}

// Writes the select list only; the caller must add a FROM clause that defines alias. In flags only
// ADP_QRY_IDS_ONLY is looked at.
long adp_qry_prepare_with_tbl_name(KAdpConnId* con, long type_id, typ_sch_srec*, const char* alias, void** stmt,
                                   long flags) {
  const char* date_format = phrase(con, kPhraseDateFormat);
  looked_up t;
  if (long st = look_up(con, type_id, t)) return st;
  if (long st = take_statement(con, stmt)) return st;
  KAdpSqlBatch* b = batch(*stmt);
  *b << "select ";
  if ((flags & ADP_QRY_IDS_ONLY) != 0) {
    typ_sch_frec* id = nullptr;
    if (long st = objid_of(t.schema, &id)) return st;
    b->AppendSqlf("%I.%I", alias, id->name);
    return b->GetStatus();
  }
  for (long i = 0; i < t.schema->nfields; ++i) {
    const typ_sch_frec& f = t.schema->fields[i];
    if (i > 0) *b << ",";
    if (oracle_date(con, f)) b->AppendSqlf(" TO_CHAR(%I.%I, %Q)", alias, f.name, date_format);
    else b->AppendSqlf(" %I.%I", alias, f.name);
  }
  return b->GetStatus();
}

long adp_qry_prepare_num(KAdpConnId* con, long type_id, typ_sch_srec*, void** stmt) {
  looked_up t;
  if (long st = look_up(con, type_id, t)) return st;
  // A count gets its own statement even when a batch is open, so that it can be run and read at
  // once.
  if (long st = adp_sql_create(con, stmt)) return st;
  KAdpSqlBatch* b = batch(*stmt);
  *b << "select count(*)";
  b->AppendSqlf("\n from %I ", t.table);
  return b->GetStatus();
}

// With new_stmt 0, *stmt must already hold a statement and the select is appended to it. Otherwise
// one is taken and stored there.
long adp_qry_prepare_id(KAdpConnId* con, long type_id, typ_sch_srec*, long flags, char new_stmt, void** stmt) {
  looked_up t;
  if (long st = look_up(con, type_id, t)) return st;
  typ_sch_frec* id = nullptr;
  if (long st = objid_of(t.schema, &id)) return st;
  if (new_stmt != 0) {
    if (long st = take_statement(con, stmt)) return st;
  }
  KAdpSqlBatch* b = batch(*stmt);
  *b << "select ";
  if ((flags & ADP_QRY_DISTINCT) != 0) *b << "DISTINCT ";
  b->AppendSqlf("%I", id->name);
  b->AppendSqlf("\n from %I ", t.table);
  return b->GetStatus();
}

// Writes aggregates first and group fields after them, the order in which adp_qry_aggregate lays
// out its types and sizes.
long adp_qry_gen_select_list(KAdpConnId* con, void* stmt, long type_id, long n, const adp_ty_qry_agg* aggregates,
                             long ngroup, const long* group) {
  if (long st = adp_db_check_conn(con)) return st;
  const char* date_format = phrase(con, kPhraseDateFormat);
  looked_up t;
  if (long st = look_up(con, type_id, t)) return st;
  KAdpSqlBatch* b = batch(stmt);
  *b << "select ";
  for (long i = 0; i < n; ++i) {
    const adp_ty_qry_agg& a = aggregates[i];
    if (i > 0) *b << ", ";
    // Must come before kAggFormats is indexed with the code. The text written so far stays in the
    // statement, so after this error it cannot be run.
    if (a.code < 0 || a.code >= kNumAggFormats) {
      long rc = cmn_alrt_push(nullptr, nullptr, ADP_BAD_VALUE_TYPE, 1, a.code);
      (void)rc;
      return ADP_BAD_VALUE_TYPE;
    }
    // An entry with its own column text (the adapter's callers' expression)
    // is written as given; a field of the type by its checked name.
    std::string col = a.column != nullptr ? a.column : "";
    typ_sch_frec* f = nullptr;
    if (a.column == nullptr) {
      if (long st = field_of(t.schema, a.field, &f)) return st;
      if (long st = adp_sqlf(&col, "%I", f->name)) return st;
    }
    // f stays null for an entry with its own column text, so such an expression is not wrapped.
    // For a date field TO_CHAR goes around the aggregate, as in TO_CHAR(max(col),format): the
    // comparison is then made on dates and not on their text.
    if (f != nullptr && oracle_date(con, *f)) {
      *b << "TO_CHAR(";
      b->AppendSqlf(kAggFormats[a.code], col);
      b->AppendSqlf(",%Q)", date_format);
    } else {
      b->AppendSqlf(kAggFormats[a.code], col);
    }
  }
  for (long g = 0; g < ngroup; ++g) {
    typ_sch_frec* f = nullptr;
    if (long st = field_of(t.schema, group[g], &f)) return st;
    // The comma depends on n as well, because the first group field follows the aggregates when
    // there are some and opens the list when there are none.
    if (n > 0 || g > 0) *b << ", ";
    b->AppendSqlf("%I", f->name);
  }
  b->AppendSqlf("\nfrom %I ", t.table);
  return b->GetStatus();
}
