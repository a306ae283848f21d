// Simple queries over one object type: objects, counts, ids and objects by
// a list of ids, each re-run on a deadlock outside a transaction.
#include <cstdint>
#include <cstdio>

#include "adapter/adp_batch.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_pwr.h"
#include "adapter/adp_qry.h"
#include "adapter/adp_qry_rec.h"
#include "adapter/adp_qry_run.h"
#include "adapter/adp_qry_util.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sql_log.h"
#include "adapter/adp_trn.h"
#include "adapter/adp_sqlf.h"
#include "core/cmn/cmn_alrt.h"
#include "core/utl/utl_col.h"
#include "store/dbs_main.h"

using namespace adp_qry;

namespace {

constexpr long kServerNoLock = 4;  // server type bit that allows reads without locks

KAdpSqlBatch* batch(void* stmt) { return static_cast<KAdpSqlBatch*>(stmt); }

// The public functions take the description and the order arguments as void pointers, and these
// three helpers turn them back into their types.
const adp_ty_qry* desc_of(void* d) { return static_cast<const adp_ty_qry*>(d); }
// The number of order terms travels in the pointer value itself, so a caller passing 2 cast to a
// pointer means two terms. It must not be treated as an address.
long norder_of(void* order) { return static_cast<long>(reinterpret_cast<intptr_t>(order)); }
const qry_order* orders_of(void* orders) { return static_cast<const qry_order*>(orders); }

// Returns the code it pushes, so a caller can refuse in a single return statement.
long refuse(const char* text) {
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_QRY_REFUSED, 1, text);
  (void)rc;
  return ADP_QRY_REFUSED;
}

// Just the value 1 selects the parsed form; every other value takes the plain one.
long where(KAdpConnId* con, void* stmt, typ_sch_srec* schema, const adp_ty_qry* d, char parsed) {
  return parsed == 1 ? adp_qry_where_parsed(con, stmt, schema, d) : adp_qry_where(con, stmt, schema, d, 1, 0);
}

// The id of an id collection's element: a long, or an object id's number.
long id_at(utl_ty_col* ids, long i, long* out) {
  long elem = 0, n = 0, cap = 0, ext = 0;
  if (long st = utl_col_info(ids, &elem, &n, &cap, &ext, nullptr, nullptr)) return st;
  void* slot = nullptr;
  if (long st = utl_col_ith(ids, i, &slot)) return st;
  *out = elem == ADP_VT_LONG ? *static_cast<long*>(slot) : static_cast<obj_id*>(slot)->num;
  return 0;
}

}  // namespace

// The text check and the schema lookup happen once, ahead of the retry. The statement is built
// anew inside each attempt, because adp_qry_process frees the one it ran.
long adp_qry_simple_with_cond(KAdpConnId* con, void* desc, void* conds, void* order, void* order_flags, long limit,
                              long option, char parsed, utl_ty_col* objects) {
  const adp_ty_qry* d = desc_of(desc);
  const char* extra = static_cast<const char*>(conds);
  // Checked before a statement exists, since the text is later written into the SQL as it stands
  // rather than bound.
  if (extra != nullptr && !adp_qry_sql_text_is_safe(extra)) return refuse(extra);
  typ_sch_srec* schema = nullptr;
  if (long st = adp_sch_shandle_find(d->type_id, &schema)) return st;
  return adp_qry_with_retry(con, [&]() -> long {
    void* stmt = nullptr;
    if (long st = adp_qry_prepare(con, d->type_id, schema, option, &stmt)) return st;
    KAdpSqlBatch* b = batch(stmt);
    // Three shapes come out of this: conditions alone give "WHERE c", conditions with extra text
    // give "WHERE c and (extra)", and extra text alone gives " where (extra)". The parentheses
    // keep an OR inside the extra text from changing how it combines with the conditions.
    if (d->count > 0) {
      *b << "\n WHERE ";
      if (long st = where(con, stmt, schema, d, parsed)) return st;
      adp_qry_row_keys(con, stmt, schema, d, parsed);
      if (extra != nullptr) b->AppendSqlf("%s (%s) ", "and ", extra);
    } else if (extra != nullptr) {
      b->AppendSqlf("%s (%s) ", " where ", extra);
    }
    if (long st = adp_qry_order(con, stmt, schema, norder_of(order), orders_of(order_flags))) return st;
    // A statement that is the open batch is only ended and recorded here. It is not run, so
    // objects stays as it was and limit is not applied.
    if (adp_qry_join_open_batch(con, stmt, d->type_id, nullptr)) return b->GetStatus();
    return adp_qry_process(con, stmt, d->type_id, schema, limit, objects);
  });
}

long adp_qry_simple(KAdpConnId* con, void* desc, void* order, void* order_flags, long limit, long option,
                    char parsed, utl_ty_col* objects) {
  return adp_qry_simple_with_cond(con, desc, nullptr, order, order_flags, limit, option, parsed, objects);
}

// The count comes from adp_qry_process_num, which sets it to 0 again in each attempt and fails
// when no row is found.
long adp_qry_simple_num(KAdpConnId* con, void* desc, long* count) {
  const adp_ty_qry* d = desc_of(desc);
  typ_sch_srec* schema = nullptr;
  if (long st = adp_sch_shandle_find(d->type_id, &schema)) return st;
  return adp_qry_with_retry(con, [&]() -> long {
    void* stmt = nullptr;
    if (long st = adp_qry_prepare_num(con, d->type_id, schema, &stmt)) return st;
    if (d->count > 0) {
      *batch(stmt) << "\n where ";
      if (long st = adp_qry_where(con, stmt, schema, d, 1, 0)) return st;
    }
    return adp_qry_process_num(con, stmt, d->type_id, schema, count);
  });
}

long adp_qry_simple_for_id(KAdpConnId* con, void* desc, void* order, void* order_flags, long limit, long option,
                           utl_ty_col* ids) {
  const adp_ty_qry* d = desc_of(desc);
  typ_sch_srec* schema = nullptr;
  if (long st = adp_sch_shandle_find(d->type_id, &schema)) return st;
  // Duplicates are removed here rather than by the server.
  const bool distinct = (option & ADP_QRY_DISTINCT) != 0;
  const long flags = distinct ? option & ~ADP_QRY_DISTINCT : 0;
  long st = adp_qry_with_retry(con, [&]() -> long {
    void* stmt = nullptr;
    if (long s = adp_qry_prepare_id(con, d->type_id, schema, flags, 1, &stmt)) return s;
    if (d->count > 0) {
      *batch(stmt) << "\n where ";
      if (long s = adp_qry_where(con, stmt, schema, d, 1, 0)) return s;
    }
    if (long s = adp_qry_order(con, stmt, schema, norder_of(order), orders_of(order_flags))) return s;
    return adp_qry_process_id(con, stmt, d->type_id, schema, limit, ids);
  });
  // Runs once, after the retries have succeeded, on the whole collection. The limit was already
  // applied to the rows, so a limit of 5 over rows 4, 4, 7, 7, 9 can leave three ids.
  if (st == 0 && distinct) st = adp_pwr_eliminate_dup_id(ids);
  return st;
}

namespace {

// What stays the same for all chunks of one call. The pointers are borrowed, and last is an
// inclusive index into ids. Since run changes no member, the same chunk can be run again.
struct id_chunk_query {
  KAdpConnId* con;
  const adp_ty_qry* d;
  typ_sch_srec* schema;
  const typ_sch_frec* objid;
  long norder;
  const qry_order* orders;
  utl_ty_col* ids;
  long last;
  long flags;
  utl_ty_col* objects;

  // One statement over the ids from position (at most dialect number 8).
  long run(long position, long chunk, long limit) const {
    void* stmt = nullptr;
    if (long st = adp_qry_prepare(con, d->type_id, schema, flags, &stmt)) return st;
    KAdpSqlBatch* b = batch(stmt);
    b->AppendSqlf("\n where %I IN ( ", objid->name);
    // Stops at the chunk size or at last, whichever comes first: position 8, chunk 4 and last 9
    // bind two ids. The caller keeps position <= last, so the list is never empty.
    for (long i = position; i < position + chunk && i <= last; ++i) {
      long id = 0;
      if (long st = id_at(ids, i, &id)) return st;
      if (i > position) *b << ", ";
      *b << KAdpBindParam(id);
    }
    *b << ")";
    if (d->count > 0) {
      *b << "\n AND ";
      if (long st = adp_qry_where(con, stmt, schema, d, 1, 0)) return st;
      adp_qry_row_keys(con, stmt, schema, d, 0);
    }
    // The order holds within one statement only. Chunks are appended one after another, so objects
    // from different chunks are not sorted against each other.
    if (long st = adp_qry_order(con, stmt, schema, norder, orders)) return st;
    return adp_qry_process(con, stmt, d->type_id, schema, limit, objects);
  }
};

}  // namespace

// Has its own retry loop instead of adp_qry_with_retry, so that a deadlock repeats just the
// current chunk and not those already read.
long adp_qry_simple_with_id2(KAdpConnId* con, void* desc, void* order, void* order_flags, utl_ty_col* ids,
                             long first, long last, long limit, utl_ty_col* objects, long mode) {
  adp_sql_print_out(con, "Entering adp_qry_simple_with_id!");
  if (long st = adp_db_check_conn(con)) return st;
  const adp_ty_qry* d = desc_of(desc);
  const long server = dbs_main_server_type();
  typ_sch_srec* schema = nullptr;
  if (long st = adp_sch_shandle_find(d->type_id, &schema)) return st;
  typ_sch_frec* objid = nullptr;
  if (long st = objid_of(schema, &objid)) return st;
  long count = 0;
  if (ids != nullptr) utl_col_num(ids, &count);
  // Null or empty ids leave count at 0, which makes every range fail here.
  if (first < 0 || first > last || last > count - 1) {
    long rc = cmn_alrt_push(nullptr, nullptr, ADP_QRY_BAD_RANGE, 2, first, last);
    (void)rc;
    return ADP_QRY_BAD_RANGE;
  }
  const long flags = (mode == 1 && (server & kServerNoLock) != 0) ? ADP_QRY_NO_LOCK : 0;
  id_chunk_query q{con, d, schema, objid, norder_of(order), orders_of(order_flags), ids, last, flags, objects};
  long level = 0;
  adp_trn_appl_level(&level);
  // The alerts present at entry are the caller's; a retry removes only those above this number.
  long alerts = 0;
  cmn_alrt_num(nullptr, &alerts);
  // Objects already in the collection do not count towards the limit.
  long start = 0;
  utl_col_num(objects, &start);
  // Shared by all chunks: the retry maximum holds for the whole call.
  long retries = 0;
  for (long position = first; position <= last;) {
    // A chunk of at least 1 keeps the loop moving forward.
    const long chunk = number(con, kNumberInChunk) > 0 ? number(con, kNumberInChunk) : 1;
    // With 5 objects at entry, 12 now and a limit of 10, left is 10 - (12 - 5) = 3.
    long made = 0;
    utl_col_num(objects, &made);
    // The row limit counts over the whole call.
    const long left = limit < 0 ? -1 : limit - (made - start);
    if (left == 0) break;
    long st = q.run(position, chunk, left);
    char line[128];
    std::snprintf(line, sizeof(line), "status=%lx trans_level=%ld retry_count=%ld ", st, level, retries);
    adp_sql_print_out(con, line);
    if (st == DBS_DEADLOCK) {
      if (level != 0 || retries >= ADP_QRY_MAX_RETRIES) return st;
      adp_sql_print_out(con, "RETRY!");
      adp_qry_drop_alerts_above(alerts);
      ++retries;
      // position has not moved, so the same ids are queried again.
      continue;
    }
    if (st != 0) return st;
    position += chunk;
  }
  return 0;
}
