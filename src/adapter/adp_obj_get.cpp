// Object SQL: reading object rows (one, many by number, the SQL Server
// multi-object batch) with the lock bracket, and the existence test.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_pass.h"
#include "adapter/adp_rec.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sch_cache.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_trn.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "core/cmn/cmn_typ.h"
#include "core/osl/osl_sys_cfg.h"
#include "core/utl/utl_col.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"
#include "store/dbs_main.h"

namespace {

// Reads object rows by number, one at a time or in chunks, and tests whether rows exist. A read
// finds its target (schema, table, objid field), may open a nested transaction to lock the row,
// builds a select over the schema's fields and fills objects that were made beforehand. On SQL
// Server with an open batch the single read only queues its select. The _sql forms hand back
// collections of objects, which adp_obj_get_from_buf passes on one collection per call. The
// existence tests select the objid column alone.
constexpr long kObjState = 6;
constexpr long kNoLockSuperFlag = 8;
constexpr long kInListSize = 8;
// The numbers of one existence statement when the dialect sets no list size.
constexpr long kExistChunk = 500;

// Where a type's rows live. find_target fills it, and oid_index is an index into schema->fields,
// so oid_name may be called only after find_target has succeeded.
struct read_target {
  typ_sch_srec* schema = nullptr;
  const char* table = nullptr;
  long oid_index = -1;
};

// The schema must come first, since the objid field is looked up in it.
long find_target(long type_id, read_target* t) {
  if (long st = adp_sch_shandle_find(type_id, &t->schema)) return st;
  if (long st = adp_sch_tbl_find(type_id, &t->table)) return st;
  return typ_sch_gen_to_sp(t->schema, TYP_GENERIC | ADP_GEN_OBJID, &t->oid_index);
}

const char* oid_name(const read_target& t) { return t.schema->fields[t.oid_index].name; }

// Returns the status of the pushed alert, which adp_obj_get_sql_batch recognises as
// ADP_OBJ_NOT_FOUND and takes back.
long not_found(long type_id, long number) {
  const char* name = "";
  adp_sch_type_name_find(type_id, &name);
  return adp_obj_push(ADP_OBJ_NOT_FOUND, 2, name != nullptr ? name : "", number);
}

// Reads the statement's rows into the objects of col from first on.
long read_rows(KAdpSqlBatch* b, typ_sch_srec* schema, utl_ty_col* col, long first, long* rows) {
  KAdpUtlRecord rec;
  if (long st = rec.SetColTypesFromSchema(schema)) return st;
  if (long st = b->GetNextResult(rec)) return st;
  *rows = 0;
  rec.GetCount(*rows);
  // With no rows the objects are left untouched and the status is 0; it is for the caller to judge
  // *rows.
  long st = *rows > 0 ? rec.FillObjectCollection(col, schema, first, -1) : 0;
  rec.Purge();
  // The fill status is held back until the record has been emptied, so a failed fill cleans up as
  // well.
  rec.RemoveAll();
  return st;
}

// Reads one row, or queues its select when a SQL Server batch is open. In the queued case status 0
// says that the text was added, not that the row exists or that object is filled.
long get_one(KAdpConnId* con, long type_id, long number, long options, dbs_ty_lobj* object, const read_target& t,
             bool locked) {
  const bool mssql = adp_db_is_db_mssql() != 0;
  auto* mop = mssql ? dynamic_cast<KAdpMssqlOperation*>(con->GetDbOperation()) : nullptr;
  KAdpSqlBatch* b = mop != nullptr ? mop->GetBatch() : nullptr;
  const bool queued = b != nullptr;
  void* stmt = b;
  if (!queued) {
    if (long st = adp_sql_create(con, &stmt)) return st;
    b = static_cast<KAdpSqlBatch*>(stmt);
  }
  adp_obj_select_list(b, t.schema);
  // SQL Server takes the lock as a hint after the table name; the other dialects take "for update"
  // at the end of the statement.
  b->AppendSqlf(mssql && locked ? "\n from %I HOLDLOCK" : "\n from %I ", t.table);
  b->AppendSqlf("\n where %I = ", oid_name(t));
  *b << KAdpBindParam(number);
  if (!mssql && locked) *b << " for update";
  if (queued) {
    // The type is noted along with the queued select, because the batch's results come back later,
    // away from this call.
    mop->GetBatchTypes().Add(static_cast<unsigned>(type_id));
    *b << KAdpSqlBatch::kEndStmt;
    return b->GetStatus();
  }
  (void)options;
  if (long st = adp_sql_parse(con, stmt)) return st;
  utl_ty_col* col = nullptr;
  // read_rows fills a collection, so the single object is wrapped in one. Freeing the wrapper
  // leaves the object with the caller.
  if (long st = utl_col_make("adp_obj_get", CMN_TYP_VOID_P, 1, 1, 0, 0, &col)) return st;
  long rows = 0;
  long st = utl_col_push(col, &object, nullptr);
  if (st == 0) st = read_rows(b, t.schema, col, 0, &rows);
  utl_col_free("adp_obj_get", col);
  if (st != 0) return st;
  adp_sql_free(con, stmt);
  return rows > 0 ? 0 : not_found(type_id, number);
}

// A missing setting counts as off, and so does any value other than TRUE in upper or lower case.
bool stp_on() {
  char* v = nullptr;
  if (osl_sys_get_config_string("oracle_stp_on", &v) != 0) return false;
  return v != nullptr && strcasecmp(v, "TRUE") == 0;
}

// The select list appended piece by piece, as the formatter writes a
// missing name.
void select_list_by_parts(KAdpSqlBatch* b, const typ_sch_srec* schema, bool oracle, const char* format) {
  *b << "select ";
  for (long i = 0; i < schema->nfields; ++i) {
    const typ_sch_frec& f = schema->fields[i];
    if (i > 0) *b << ",";
    if (oracle && f.data_type == ADP_VT_CLK) {
      b->AppendSqlf(" TO_CHAR(%I, %Q)", f.name, format);
    } else {
      b->AppendSqlf(" %I", f.name);
    }
  }
}

}  // namespace

// Writes the fields in schema order. Oracle dates are selected as text in the dialect's date
// format, so a field d gives TO_CHAR(d, 'format').
void adp_obj_select_list(KAdpSqlBatch* b, const typ_sch_srec* schema) {
  const bool oracle = adp_db_is_db_oracle() != 0;
  const char* format = "";
  if (oracle) {
    KAdpConnId* con = b->GetCid();
    KAdpDbOperation* op = con != nullptr ? con->GetDbOperation() : nullptr;
    if (op != nullptr) format = op->GetDbSpecificStr(adp_phrase::kDateFormat);
  }
  // The list is written whole and appended once while every name is plain
  // (the formatter's own test); any other name takes the formatter's way.
  if (format == nullptr || std::strchr(format, '\'') != nullptr) return select_list_by_parts(b, schema, oracle, format);
  std::string list = "select ";
  for (long i = 0; i < schema->nfields; ++i) {
    const typ_sch_frec& f = schema->fields[i];
    if (i > 0) list += ",";
    const bool date = oracle && f.data_type == ADP_VT_CLK;
    list += date ? " TO_CHAR(" : " ";
    // Nothing has reached b yet, so the half-built list can be dropped and the select started
    // afresh.
    if (!adp_sqlf_append_plain_name(&list, f.name)) return select_list_by_parts(b, schema, oracle, format);
    if (date) list.append(", '").append(format).append("')");
  }
  *b << list.c_str();
}

// Begins a nested transaction when bit 1 of options asks for a lock, the application already has a
// transaction open and super flag 8 is off. False means no lock or a failed begin; *status tells
// them apart. After true the caller has to adopt and commit the transaction.
bool adp_obj_lock_begin(KAdpConnId* con, long options, long* status) {
  *status = 0;
  if (!(options & 1)) return false;
  long level = 0;
  adp_trn_appl_level(&level);
  // A row lock lasts as long as its transaction, so without an outer one it would be gone as soon
  // as the read was committed.
  if (level <= 0 || (dbs_main_get_super_flag() & kNoLockSuperFlag)) return false;
  *status = adp_trn_begin(con);
  return *status == 0;
}

namespace {

// The type's table and objid field, then the lock bracket; *locked when a
// nested transaction was begun.
long read_start(KAdpConnId* con, long type_id, long options, read_target* t, bool* locked) {
  // The target is found before the transaction begins, so an unknown type leaves nothing to undo.
  if (long st = find_target(type_id, t)) return st;
  long st = 0;
  *locked = adp_obj_lock_begin(con, options, &st);
  return st;
}

}  // namespace

long adp_obj_get(KAdpConnId* con, long type_id, long number, long options, dbs_ty_lobj* object) {
  return adp_err_guard([&]() -> long {
    read_target t;
    bool locked = false;
    long st = read_start(con, type_id, options, &t, &locked);
    if (st != 0) return st;
    adp_trn_scope trn(con);
    // The transaction was begun in read_start; adopting it lets trn close it. Without a lock there
    // is nothing to adopt.
    if (locked) trn.adopt();
    if (adp_db_is_db_oracle() && stp_on() && t.schema->fields[t.oid_index].db_type == 0) {
      // The dialect's procedure read; the row is read here all the same.
      if ((st = con->GetDbOperation()->ObjGet(type_id, number, options, object, t.schema)) != 0) return st;
    }
    if ((st = get_one(con, type_id, number, options, object, t, locked)) != 0) return st;
    if ((st = trn.commit()) != 0) return st;
    // The flags change after the commit has succeeded. State bits 2 and 4 are cleared and the
    // others kept, so 7 keeps its bit 1.
    object->flags = (object->flags | DBS_OBJ_PERM) & ~kObjState;
    return 0;
  });
}

// Adds a collection for one request to results: one object, or none when the row is missing. SQL
// Server adds nothing here.
long adp_obj_get_sql_batch(KAdpConnId* con, utl_ty_col* results, long type_id, long number, long options) {
  utl_ty_col* col = nullptr;
  if (long st = utl_col_make("adp_obj_get_sql_batch", CMN_TYP_VOID_P, 10, 10, 0, 0, &col)) return st;
  dbs_ty_lobj* object = nullptr;
  if (long st = dbs_obj_make(nullptr, type_id, &object)) return st;
  long st = adp_obj_get(con, type_id, number, options, object);
  // With an open batch the select was only queued, so this object has no row in it and goes again
  // with its collection.
  if (adp_db_is_db_mssql()) {
    // The row arrives through the open batch.
    dbs_obj_free_local("adp_obj_get_sql_batch", object);
    utl_col_free("adp_obj_get_sql_batch", col);
    return st;
  }
  // A missing row is an answer here, not an error. The alert raised by not_found is taken back and
  // an empty collection is pushed, so the request still has its place in results.
  if (st == ADP_OBJ_NOT_FOUND) {
    long code = 0;
    const char* text = nullptr;
    cmn_alrt_pop(nullptr, &code, &text);
    dbs_obj_free_local("adp_obj_get_sql_batch", object);
    return utl_col_push(results, &col, nullptr);
  }
  if (st != 0) {
    dbs_obj_free_local("adp_obj_get_sql_batch", object);
    utl_col_free("adp_obj_get_sql_batch", col);
    return st;
  }
  if ((st = utl_col_push(col, &object, nullptr)) != 0) return st;
  return utl_col_push(results, &col, nullptr);
}

// Moves the objects of the next collection into objects and frees that collection. An empty one
// adds nothing and gives 0; ADP_OBJ_BUF_END comes when the list is missing or used up.
long adp_obj_get_from_buf(void* buffer, long, void*, utl_ty_col* objects) {
  auto* buf = static_cast<adp_ty_obj_buf*>(buffer);
  long type = 0, count = 0, cap = 0, ext = 0;
  if (buf->list != nullptr) utl_col_info(buf->list, &type, &count, &cap, &ext, nullptr, nullptr);
  if (buf->list == nullptr || buf->next >= count) return adp_obj_push(ADP_OBJ_BUF_END, 0);
  void* e = nullptr;
  if (long st = utl_col_ith(buf->list, buf->next, &e)) return st;
  auto* col = *static_cast<utl_ty_col**>(e);
  long n = 0;
  utl_col_info(col, &type, &n, &cap, &ext, nullptr, nullptr);
  for (long i = 0; i < n; ++i) {
    void* item = nullptr;
    if (long st = utl_col_ith(col, i, &item)) return st;
    if (long st = utl_col_push(objects, item, nullptr)) return st;
  }
  utl_col_free("adp_obj_get_from_buf", col);
  // The list entry still holds the freed collection's pointer, so next must never be set back.
  ++buf->next;
  return 0;
}

namespace {

// The number of the i-th entry of ids: an object id's number or, with
// flag 1, a bare number.
long number_at(utl_ty_col* ids, long i, long flag, long* number) {
  void* e = nullptr;
  if (long st = utl_col_ith(ids, i, &e)) return st;
  *number = flag == 1 ? *static_cast<long*>(e) : static_cast<obj_id*>(e)->num;
  return 0;
}

// The column-wise read: each chunk of numbers in one statement, its rows
// into the objects from the chunk's offset on; filled[k] tells whether
// object k got a row.
long read_col(KAdpConnId* con, long type_id, utl_ty_col* ids, long count, long options, utl_ty_col* objects,
              long flag, std::vector<bool>* filled) {
  read_target t;
  bool locked = false;
  long st = read_start(con, type_id, options, &t, &locked);
  if (st != 0) return st;
  adp_trn_scope trn(con);
  if (locked) trn.adopt();
  const bool mssql = adp_db_is_db_mssql() != 0;
  // A dialect size of 0 or less gives chunks of one number. With count 10 and size 4 the
  // statements cover places 0-3, 4-7 and 8-9.
  const long chunk = std::max(1L, con->GetDbOperation()->GetDbSpecificLong(
                                      static_cast<KAdpDbOperation::long_type>(kInListSize)));
  filled->assign(static_cast<size_t>(std::max(0L, count)), false);
  for (long first = 0; first < count; first += chunk) {
    void* stmt = nullptr;
    if ((st = adp_sql_create(con, &stmt)) != 0) return st;
    auto* b = static_cast<KAdpSqlBatch*>(stmt);
    adp_obj_select_list(b, t.schema);
    b->AppendSqlf(mssql && locked ? "\n from %I HOLDLOCK" : "\n from %I", t.table);
    const long last = std::min(count, first + chunk);
    for (long i = first; i < last; ++i) {
      long number = 0;
      if ((st = number_at(ids, i, flag, &number)) != 0) return st;
      if (i == first) b->AppendSqlf(" where %I in (%ld", oid_name(t), number);
      else b->AppendSqlf(", %ld", number);
    }
    *b << (!mssql && locked ? ") for update\n" : ")\n");
    if ((st = adp_sql_parse(con, stmt)) != 0) return st;
    long rows = 0;
    // Rows fill the chunk's objects in the order the server sends them, not in the order of ids.
    // Two rows for places 4-7 fill objects 4 and 5, and 6 and 7 stay empty. A number listed twice
    // in a chunk yields one row.
    if ((st = read_rows(b, t.schema, objects, first, &rows)) != 0) return st;
    for (long k = first; k < first + rows && k < count; ++k) (*filled)[static_cast<size_t>(k)] = true;
    adp_sql_free(con, stmt);
  }
  return trn.commit();
}

// count new objects of the type into col.
long make_objects(long type_id, long count, utl_ty_col* col) {
  for (long i = 0; i < count; ++i) {
    dbs_ty_lobj* object = nullptr;
    if (long st = dbs_obj_make(nullptr, type_id, &object)) return st;
    if (long st = utl_col_push(col, &object, nullptr)) {
      // This object did not get into col, so it is freed here; those already in col are left to
      // the caller.
      dbs_obj_free_local("adp_obj_get_col_sql", object);
      return st;
    }
  }
  return 0;
}

// Frees the objects of col (all, or those without a row), and the
// collection when all go; the found ones stay, marked as stored.
void free_objects(utl_ty_col* col, const std::vector<bool>* filled) {
  long n = 0;
  utl_col_num(col, &n);
  // Going from the back keeps the places still to be visited unchanged when an entry is removed.
  for (long i = n - 1; i >= 0; --i) {
    void* e = nullptr;
    if (utl_col_ith(col, i, &e) != 0) continue;
    auto* object = *static_cast<dbs_ty_lobj**>(e);
    const bool found = filled != nullptr && static_cast<size_t>(i) < filled->size() && (*filled)[size_t(i)];
    if (found) {
      object->flags = (object->flags | DBS_OBJ_PERM) & ~kObjState;
      continue;
    }
    dbs_obj_free_local("adp_obj_get_col_sql", object);
    utl_col_remove(col, nullptr, i);
  }
  if (filled == nullptr) utl_col_free("adp_obj_get_col_sql", col);
}

}  // namespace

// The caller owns objects and gets just the status; the record of which places were filled stays
// inside.
long adp_obj_get_col(KAdpConnId* con, long type_id, utl_ty_col* ids, long count, long options, utl_ty_col* objects,
                     long flag) {
  return adp_err_guard([&]() -> long {
    std::vector<bool> filled;
    return read_col(con, type_id, ids, count, options, objects, flag, &filled);
  });
}

// Makes count objects, reads into them, then drops those without a row, so the pushed collection
// can hold fewer than count. On failure the objects and the collection are freed and results is
// left alone.
long adp_obj_get_col_sql(KAdpConnId* con, utl_ty_col* results, long type_id, utl_ty_col* ids, long count,
                         long options, long flag) {
  utl_ty_col* col = nullptr;
  if (long st = utl_col_make("adp_obj_get_col_sql", CMN_TYP_VOID_P, 10, 10, 0, 0, &col)) return st;
  std::vector<bool> filled;
  long st = make_objects(type_id, count, col);
  if (st == 0) st = adp_err_guard([&]() -> long { return read_col(con, type_id, ids, count, options, col, flag, &filled); });
  if (st != 0) {
    free_objects(col, nullptr);
    return st;
  }
  free_objects(col, &filled);
  return utl_col_push(results, &col, nullptr);
}

// The answer goes to *out and a missing row is no error. The selected number is bound because the
// fetch needs a place for it, and is not looked at afterwards.
long adp_obj_exist(KAdpConnId* con, long type_id, long number, long options, char* out) {
  read_target t;
  bool locked = false;
  long st = read_start(con, type_id, options, &t, &locked);
  if (st != 0) return st;
  adp_trn_scope trn(con);
  if (locked) trn.adopt();
  void* stmt = nullptr;
  if ((st = adp_sql_create(con, &stmt)) != 0) return st;
  const char* name = oid_name(t);
  if (locked && adp_db_is_db_oracle()) {
    st = adp_sqlf_append(con, stmt, "select %I from %I where %I = %ld for update", name, t.table, name, number);
  } else if (locked) {
    st = adp_sqlf_append(con, stmt, "select %I from %I HOLDLOCK where %I = %ld", name, t.table, name, number);
  } else {
    st = adp_sqlf_append(con, stmt, "select %I from %I where %I = %ld", name, t.table, name, number);
  }
  long found_number = 0;
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(found_number));
  if (st == 0) st = adp_sql_parse(con, stmt);
  if (st == 0) st = adp_sql_exec_and_fetch(con, out);
  if (st != 0) return st;
  adp_sql_free(con, stmt);
  return trn.commit();
}

// Sets found[i] to 1 for each numbers[i] that has a row and to 0 for the rest. It takes no lock,
// and numbers may be unsorted and hold duplicates.
long adp_obj_exist_many(KAdpConnId* con, long type_id, const long* numbers, long count, char* found) {
  return adp_err_guard([&]() -> long {
    read_target t;
    if (long st = find_target(type_id, &t)) return st;
    std::fill(found, found + std::max(0L, count), 0);
    const long listed = con->GetDbOperation()->GetDbSpecificLong(static_cast<KAdpDbOperation::long_type>(kInListSize));
    const long chunk = listed > 0 ? listed : kExistChunk;
    std::vector<long> first_at;  // the numbers' places, sorted by number
    for (long i = 0; i < count; ++i) first_at.push_back(i);
    // Sorting places instead of numbers keeps the way back to found. For 30, 10, 30, 20 the places
    // of 10 and 20 come first (1, 3), then the two of 30 (0 and 2).
    std::sort(first_at.begin(), first_at.end(), [&](long a, long b) { return numbers[a] < numbers[b]; });
    for (long first = 0; first < count; first += chunk) {
      const long last = std::min(count, first + chunk);
      void* stmt = nullptr;
      if (long st = adp_sql_create(con, &stmt)) return st;
      long st = adp_sqlf_append(con, stmt, "select %I from %I where %I in (", oid_name(t), t.table, oid_name(t));
      for (long i = first; st == 0 && i < last; ++i)
        st = adp_sqlf_append(con, stmt, i == first ? "%ld" : ", %ld", numbers[first_at[static_cast<size_t>(i)]]);
      if (st == 0) st = adp_sqlf_append(con, stmt, ")");
      long row = 0;
      char more = 0;
      if (st == 0) st = adp_sql_define(con, KAdpBindCol(row));
      if (st == 0) st = adp_sql_parse(con, stmt);
      if (st == 0) st = adp_sql_exec_and_fetch(con, &more);
      for (; st == 0 && more; st = adp_sql_nextrow(con, nullptr, &more)) {
        // The search stays within this chunk's places, as the row can match nothing else in this
        // statement. When equal numbers fall into two chunks, both statements list the number and
        // mark their own places.
        auto at = std::lower_bound(first_at.begin() + first, first_at.begin() + last, row,
                                   [&](long place, long number) { return numbers[place] < number; });
        // Duplicates stand next to each other after the sort, so one row for 30 marks both
        // found[0] and found[2].
        for (; at != first_at.begin() + last && numbers[*at] == row; ++at) found[*at] = 1;
      }
      if (st != 0) return st;
      adp_sql_free(con, stmt);
    }
    return 0;
  });
}
