// Relation reads outside the write batch: the objects related to an object
// (through the link table, the rows whose key points to it, the row its key
// points to), with row locks inside a transaction, and the ids of related
// objects, also for a list of foreign rows.
#include <functional>
#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_qry_rec.h"
#include "adapter/adp_qry_run.h"
#include "adapter/adp_rel_int.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_trn.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "store/dbs_main.h"

namespace {

// Bits of the options argument, which can be combined: 17 asks for a lock and also sets the exists
// bit.
constexpr long kLockOption = 1;
constexpr long kExistsOption = 16;
constexpr long kNoRowLocks = 8;  // the store's super flag
constexpr long kInListNumber = 8;

KAdpSqlBatch* batch(void* stmt) { return static_cast<KAdpSqlBatch*>(stmt); }

// Falls back to "objid" when there is no schema or the schema has no field marked as object id, so
// callers can put the result into SQL without a test.
const char* id_column(typ_sch_srec* s) {
  long index = -1;
  if (s == nullptr || typ_sch_gen_to_sp(s, TYP_GENERIC | ADP_GEN_OBJID, &index) != 0 || index < 0) return "objid";
  return s->fields[index].name;
}

// The relation entry of the object's type and the object's id.
long entry_and_id(dbs_ty_lobj* object, long rel_id, typ_sch_rrec** r, obj_id* id) {
  // The side byte is read and dropped: the calling method itself fixes which side the object
  // stands on.
  char side = 0;
  if (long st = adp_rel_entry_of(object->schema->type_id, rel_id, r, &side)) return st;
  return adp_rel_oid_of(object, id);
}

// The read's lock step: begun when wanted, committed after a good read.
class lock_step {
 public:
  // The decision is taken once, at construction, so the transaction level and the lock text in the
  // SQL cannot disagree during one read.
  lock_step(KAdpConnId* con, long options) : m_trn(con), m_on(adp_rel_lock_wanted(options)) {}
  bool on() const { return m_on; }
  long begin() { return m_on ? m_trn.begin() : 0; }
  // A failed read ends the level when the step goes out of scope.
  long end(long status) {
    // The first error is passed through unchanged and the commit is skipped.
    if (status != 0) return status;
    return m_trn.commit();
  }

 private:
  adp_trn_scope m_trn;
  bool m_on;
};

// Runs one read of whole objects. The preparation writes the select up to the table name, and the
// text callback continues directly behind it, which is why the callbacks begin with the SQL Server
// hint and then add the where clause.
long read_objects(KAdpConnId* con, long options, typ_sch_srec* target, utl_ty_col* out,
                  const std::function<long(KAdpSqlBatch*, bool)>& text) {
  lock_step lock(con, options);
  if (long st = lock.begin()) return st;
  void* stmt = nullptr;
  long st = adp_qry_prepare(con, target->type_id, target, 0, &stmt);
  // Each step runs only if the one before succeeded, and lock.end gets the first failure, so the
  // level is closed on one path.
  if (st == 0) st = text(batch(stmt), lock.on());
  if (st == 0) st = adp_qry_process(con, stmt, target->type_id, target, -1, out);
  return lock.end(st);
}

// The id counterpart of read_objects for queries with a single key column. Conditions on two
// columns do not fit its arguments, so adp_rel_get_fk_oid writes those itself.
long read_ids(KAdpConnId* con, long options, long type_id, utl_ty_col* out, const char* column, const char* table,
              const char* key_column, long key) {
  lock_step lock(con, options);
  if (long st = lock.begin()) return st;
  void* stmt = nullptr;
  long st = adp_sql_create(con, &stmt);
  if (st == 0) st = batch(stmt)->BuildOidQuery(column, table, key_column, key, lock.on() ? 1 : 0, options & kExistsOption);
  if (st == 0) st = adp_qry_process_id(con, stmt, type_id, nullptr, -1, out);
  return lock.end(st);
}

}  // namespace

long adp_rel_oid_of(dbs_ty_lobj* object, obj_id* id) {
  adp_ty_oid_get_proc get = adp_obj_get_oid_get_proc();
  // Without a registered hook the store's own function reads the id.
  if (get == nullptr) get = dbs_obj_oid_get;
  return get(object, id);
}

bool adp_rel_lock_wanted(long options) {
  long level = 0;
  adp_trn_appl_level(&level);
  // All three must hold. With options 17, level 1 and super flag 0 the answer is true; with
  // options 16, or at level 0, it is false. Outside a transaction a row lock would not last beyond
  // the statement, so none is asked for.
  return (options & kLockOption) != 0 && level > 0 && (dbs_main_get_super_flag() & kNoRowLocks) == 0;
}

// Joins three tables: the object's own, the link table and the one of the wanted objects. A
// nonzero primary says that the given object is on the primary side.
long adp_rel_get_obj_mtm(KAdpConnId* con, dbs_ty_lobj* object, typ_sch_srec* schema, typ_sch_srec* other,
                         long rel_id, long options, char primary, utl_ty_col* objects) {
  typ_sch_rrec* r = nullptr;
  char side = 0;
  if (long st = adp_rel_entry_of(schema->type_id, rel_id, &r, &side)) return st;
  obj_id id{};
  if (long st = adp_rel_oid_of(object, &id)) return st;
  const char* from_table = nullptr;
  const char* target_table = nullptr;
  if (long st = adp_sch_tbl_find(schema->type_id, &from_table)) return st;
  if (long st = adp_sch_tbl_find(other->type_id, &target_table)) return st;
  // T1 is always the given object's table and T2 the wanted one. From the primary side the link's
  // primary column is therefore joined to T1 and its foreign column to T2; from the foreign side
  // the two aliases change places.
  const char* palias = primary ? "T1" : "T2";
  const char* falias = primary ? "T2" : "T1";
  const bool mssql = adp_db_is_db_mssql() != 0;
  lock_step lock(con, options);
  if (long st = lock.begin()) return st;
  void* stmt = nullptr;
  // The select list is built for alias T2, so the from clause below must give that alias to the
  // target table.
  long st = adp_qry_prepare_with_tbl_name(con, other->type_id, other, "T2", &stmt, 0);
  if (st == 0) {
    KAdpSqlBatch* b = batch(stmt);
    // On SQL Server the hint applies to one table reference, so it is repeated for all three.
    b->AppendSqlf(lock.on() && mssql ? "\n from %I %I HOLDLOCK, %I %I HOLDLOCK, %I HOLDLOCK"
                                          : "\n from %I %I, %I %I, %I ",
                       target_table, "T2", from_table, "T1", r->mtm_table);
    b->AppendSqlf("\n where %I.%I = %I.%I ", palias, id_column(r->pschema), r->mtm_table, r->pname);
    b->AppendSqlf("AND %I.%I = %I.%I ", falias, id_column(r->fschema), r->mtm_table, r->fname);
    // Narrows the join to the one object; without this line it would return the related objects of
    // every row in T1.
    b->AppendSqlf("AND %I.%I = %ld ", "T1", id_column(schema), id.num);
    if (lock.on() && !mssql) *b << " for update";
    st = adp_qry_process(con, stmt, other->type_id, other, -1, objects);
  }
  return lock.end(st);
}

// Treats the object as the primary side and reads the foreign rows whose key holds its number, so
// the result can have many objects.
long adp_rel_get_fk_obj(KAdpConnId* con, dbs_ty_lobj* object, long rel_id, long options, utl_ty_col* objects) {
  typ_sch_rrec* r = nullptr;
  obj_id id{};
  if (long st = entry_and_id(object, rel_id, &r, &id)) return st;
  const bool focus = adp_rel_has_focus(r);
  const bool mssql = adp_db_is_db_mssql() != 0;
  return read_objects(con, options, r->fschema, objects, [&](KAdpSqlBatch* b, bool locked) {
    // Has to come before the where clause, directly behind the table name left by the preparation.
    if (locked && mssql) *b << " HOLDLOCK ";
    b->AppendSqlf("\n where %I = ", focus ? r->phys_name : r->fname);
    *b << KAdpBindParam(id.num);
    // The number alone could also belong to an object of another primary type, so the type id is
    // compared too.
    if (focus) {
      b->AppendSqlf(" AND %I = ", r->focus_field);
      *b << KAdpBindParam(r->pschema->type_id);
    }
    if (locked && !mssql) *b << " for update";
    // Reports an error met while the text was put together, so that read_objects does not run a
    // broken statement.
    return b->GetStatus();
  });
}

// Goes the other way from adp_rel_get_fk_obj: the object is the foreign row, and a subselect takes
// the key from it to find the primary row.
long adp_rel_get_pk_obj(KAdpConnId* con, dbs_ty_lobj* object, long rel_id, long options, utl_ty_col* objects) {
  typ_sch_rrec* r = nullptr;
  obj_id id{};
  if (long st = entry_and_id(object, rel_id, &r, &id)) return st;
  const char* ftable = nullptr;
  if (long st = adp_sch_tbl_find(r->fschema->type_id, &ftable)) return st;
  const bool focus = adp_rel_has_focus(r);
  const bool mssql = adp_db_is_db_mssql() != 0;
  // The whole read lies inside the retried function, so each run makes its own statement and its
  // own transaction level.
  return adp_qry_with_retry(con, [&] {
    return read_objects(con, options, r->pschema, objects, [&](KAdpSqlBatch* b, bool locked) {
      if (locked && mssql) *b << "HOLDLOCK";
      // For foreign row 9 holding key 7 the subselect yields 7, and the outer query reads the
      // primary row with id 7. The inner where names the foreign id column, the outer one the
      // primary id column.
      b->AppendSqlf("\n where %I = (select %I from %I ", id_column(r->pschema), focus ? r->phys_name : r->fname,
                         ftable);
      b->AppendSqlf("where %I = ", id_column(r->fschema));
      *b << KAdpBindParam(id.num);
      // Placed inside the subselect: if the row points to another primary type, the subselect is
      // empty and no object is found.
      if (focus) {
        b->AppendSqlf(" AND %I = ", r->focus_field);
        *b << KAdpBindParam(r->pschema->type_id);
      }
      *b << " )";
      if (locked && !mssql) *b << " for update";
      return b->GetStatus();
    });
  });
}

long adp_rel_get_oid_mtm(KAdpConnId* con, obj_id* id, typ_sch_srec* schema, typ_sch_srec* other, long rel_id,
                         long options, char primary, utl_ty_col* ids) {
  typ_sch_rrec* r = nullptr;
  char side = 0;
  if (long st = adp_rel_entry_of(schema->type_id, rel_id, &r, &side)) return st;
  // The link table already holds both ids, so no object table is joined. From the primary side
  // with id 7 it selects the fname column where the pname column is 7; from the foreign side the
  // columns change places.
  const char* column = primary ? r->fname : r->pname;
  const char* where = primary ? r->pname : r->fname;
  return read_ids(con, options, other->type_id, ids, column, r->mtm_table, where, id->num);
}

long adp_rel_get_fk_oid(KAdpConnId* con, obj_id* id, typ_sch_srec* schema, long rel_id, long options,
                        utl_ty_col* ids) {
  typ_sch_rrec* r = nullptr;
  char side = 0;
  if (long st = adp_rel_entry_of(schema->type_id, rel_id, &r, &side)) return st;
  const char* table = nullptr;
  if (long st = adp_sch_tbl_find(r->fschema->type_id, &table)) return st;
  const bool focus = adp_rel_has_focus(r);
  // A plain key is one condition, which read_ids can write. The ids found are those of foreign
  // rows and get the foreign type.
  if (!focus) return read_ids(con, options, r->fschema->type_id, ids, id_column(r->fschema), table, r->fname, id->num);
  // The pair form: the key column and the focus column of the primary type.
  lock_step lock(con, options);
  if (long st = lock.begin()) return st;
  void* stmt = nullptr;
  long st = adp_sql_create(con, &stmt);
  // A failed create leaves stmt unusable, so the text is skipped and lock.end returns the error.
  if (st == 0) {
    KAdpSqlBatch* b = batch(stmt);
    b->AppendSqlf("SELECT %I FROM %I WHERE %I = ", id_column(r->fschema), table, r->phys_name);
    *b << KAdpBindParam(id->num);
    b->AppendSqlf(" AND %I = ", r->focus_field);
    *b << KAdpBindParam(r->pschema->type_id);
    if (lock.on() && adp_db_is_db_oracle()) *b << " FOR UPDATE ";
    *b << KAdpSqlBatch::kEndStmt;
    st = adp_qry_process_id(con, stmt, r->fschema->type_id, nullptr, -1, ids);
  }
  return lock.end(st);
}

// Answers for many foreign rows with one statement. The numbers must be longs and must all belong
// to rows of the relation's foreign table.
long adp_rel_pk_oid_col(KAdpConnId* con, utl_ty_col* numbers, typ_sch_rrec* r, utl_ty_col* out, long options) {
  const char* table = nullptr;
  if (long st = adp_sch_tbl_find(r->fschema->type_id, &table)) return st;
  const bool focus = adp_rel_has_focus(r);
  const bool mssql = adp_db_is_db_mssql() != 0;
  const char* column = focus ? r->phys_name : r->fname;
  const char* idc = id_column(r->fschema);
  const bool lock = adp_rel_lock_wanted(options);
  long n = 0;
  utl_col_num(numbers, &n);
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  KAdpSqlBatch* b = batch(stmt);
  // An empty IN list is not valid SQL. The condition 1=2 keeps the statement valid and yields no
  // rows.
  if (n == 0) {
    b->AppendSqlf(lock && mssql ? "SELECT %I FROM %I HOLDLOCK WHERE 1=2" : "SELECT %I FROM %I WHERE 1=2", column,
                       table);
  } else {
    // Several foreign rows can point to the same primary object; DISTINCT returns its id once.
    b->AppendSqlf(lock && mssql ? "SELECT DISTINCT %I FROM %I HOLDLOCK WHERE %I IN ("
                                     : "SELECT DISTINCT %I FROM %I WHERE %I IN (",
                       column, table, idc);
    // The dialect limits how many values one IN list takes. A limit of 0 or less means that the
    // list is not split.
    const long chunk = con->GetDbOperation()->GetDbSpecificLong(static_cast<KAdpDbOperation::long_type>(kInListNumber));
    for (long i = 0; i < n; ++i) {
      void* e = nullptr;
      if (long st = utl_col_ith(numbers, i, &e)) return st;
      // Starts a new list at each multiple of the limit. With limit 3 and the numbers 1 to 7 the
      // lists are (1, 2, 3), (4, 5, 6) and (7), joined by OR. The test i > 0 keeps a separator
      // from standing before the first number.
      if (i > 0 && chunk > 0 && i % chunk == 0) b->AppendSqlf(") OR %I IN (", idc);
      else if (i > 0) *b << ", ";
      b->AppendSqlFormat("%ld", *static_cast<const long*>(e));
    }
    *b << ") ";
  }
  if (focus) b->AppendSqlf(" AND %I = %ld", r->focus_field, r->pschema->type_id);
  if (lock && !mssql) *b << "for update";
  *b << KAdpSqlBatch::kEndStmt;
  // The selected key column holds numbers of primary objects, so the ids are built with the
  // primary type although the foreign table was read.
  return adp_qry_process_id(con, stmt, r->pschema->type_id, nullptr, -1, out);
}

// A list of one number lets the single read use the same query as the list form.
long adp_rel_get_pk_oid(KAdpConnId* con, obj_id* id, typ_sch_srec* schema, long rel_id, long options,
                        utl_ty_col* ids) {
  typ_sch_rrec* r = nullptr;
  char side = 0;
  if (long st = adp_rel_entry_of(schema->type_id, rel_id, &r, &side)) return st;
  utl_ty_col* numbers = nullptr;
  if (long st = utl_col_make("adp_rel_get_pk_oid", CMN_TYP_LONG, 1, 1, 0, 0, &numbers)) return st;
  long before = 0;
  // The caller's collection may already hold ids, so the count before the read is needed to tell
  // how many this call added.
  utl_col_num(ids, &before);
  long st = utl_col_push(numbers, &id->num, nullptr);
  if (st == 0) st = adp_rel_pk_oid_col(con, numbers, r, ids, options);
  // Freed before the status is tested, so the helper list is released on success and on failure
  // alike.
  utl_col_free("adp_rel_get_pk_oid", numbers);
  if (st != 0) return st;
  long after = 0;
  utl_col_num(ids, &after);
  // A foreign row points to one primary object at most.
  if (after - before > 1) return adp_obj_push(ADP_REL_MANY_PRIMARIES, 2, r->fschema->info->name, id->num);
  return 0;
}

long adp_rel_get_pk_oid_col(KAdpConnId* con, utl_ty_col* ids, long rel_id, utl_ty_col* out, long option) {
  // The foreign rows come as object ids: the relation is looked up on the
  // type of the first.
  long n = 0;
  long type = 0;
  long slot = 0;
  utl_col_info(ids, &type, &n, nullptr, nullptr, &slot, nullptr);
  if (n == 0) return 0;  // no foreign row, no primary id
  // The elements are cast to obj_id below, so a collection with another element size is refused
  // before the first one is touched.
  if (slot != static_cast<long>(sizeof(obj_id))) return adp_obj_push(ADP_REL_BAD_SIDE, 2, rel_id, "");
  void* first = nullptr;
  if (long st = utl_col_ith(ids, 0, &first)) return st;
  typ_sch_rrec* r = nullptr;
  char side = 0;
  // Only the first id's type is looked at. The ids must all be of one type, because just their
  // numbers are passed on and one foreign table is searched.
  if (long st = adp_rel_entry_of(static_cast<obj_id*>(first)->type, rel_id, &r, &side)) return st;
  utl_ty_col* numbers = nullptr;
  if (long st = utl_col_make("adp_rel_get_pk_oid_col", CMN_TYP_LONG, n, 10, 0, 0, &numbers)) return st;
  long st = 0;
  // The loop ends at the first failure without returning, so that the helper list is still freed
  // below.
  for (long i = 0; i < n && st == 0; ++i) {
    void* e = nullptr;
    st = utl_col_ith(ids, i, &e);
    if (st == 0) st = utl_col_push(numbers, &static_cast<obj_id*>(e)->num, nullptr);
  }
  if (st == 0) st = adp_rel_pk_oid_col(con, numbers, r, out, option);
  utl_col_free("adp_rel_get_pk_oid_col", numbers);
  return st;
}
