// Relations written and tested one at a time, outside the write batch: the
// relate through the dialect, whether two objects are related, and whether
// any foreign row points to an object; by ids or by local objects.
#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_rel_int.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_trn.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "schema/typ_rec.h"

namespace {

KAdpSqlBatch* batch(void* stmt) { return static_cast<KAdpSqlBatch*>(stmt); }

// Alert arguments come from here, so a missing schema or info record yields an empty name instead
// of a null pointer.
const char* name_of(const typ_sch_srec* s) { return s != nullptr && s->info != nullptr ? s->info->name : ""; }

// One long column of one row; *found 1 when the row came.
long fetch_longs(KAdpConnId* con, void* stmt, long* values, long n, char* found) {
  // The columns are defined in the order of the select list, and before the statement runs, so
  // that the fetch has a place for each value. The caller must pass n equal to the number of
  // selected columns.
  for (long i = 0; i < n; ++i) {
    values[i] = 0;
    if (long st = adp_sql_define(con, KAdpBindCol(values[i]))) return st;
  }
  if (long st = adp_sql_exec_and_fetch(con, found)) return st;
  return adp_sql_free(con, stmt);
}

// Answers from the link table alone: with P 7 and F 9 it looks for one row holding 7 in the pname
// column and 9 in the fname column. The fetched value itself is not looked at, since the row's
// presence is the answer. Unlike related_by_key, a missing row here is a plain 0 and no alert.
long related_mtm(KAdpConnId* con, const typ_sch_rrec* r, long P, long F, bool lock, char* related) {
  const bool mssql = adp_db_is_db_mssql() != 0;
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  KAdpSqlBatch* b = batch(stmt);
  // SQL Server takes the lock as a hint directly behind the table name, so it has to be chosen
  // before the where clause is written. The other dialect locks with a clause at the very end of
  // the statement.
  b->AppendSqlf(lock && mssql ? "select %I from %I HOLDLOCK" : "select %I from %I ", r->pname, r->mtm_table);
  b->AppendSqlf("\n where %I = ", r->pname);
  *b << KAdpBindParam(P);
  b->AppendSqlf(" AND %I = ", r->fname);
  *b << KAdpBindParam(F);
  if (lock && !mssql) *b << " for update";
  long value = 0;
  char found = 0;
  if (long st = fetch_longs(con, stmt, &value, 1, &found)) return st;
  *related = found ? 1 : 0;
  return 0;
}

// The foreign row's key (with relation flags also its focus column): a
// missing row is an alert, a key of another object or type is no relation.
long related_by_key(KAdpConnId* con, const typ_sch_rrec* r, long P, long F, bool lock, char* related) {
  adp_rel_parts p;
  if (long st = adp_rel_parts_of(con, r, &p)) return st;
  const bool mssql = !p.oracle;
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  KAdpSqlBatch* b = batch(stmt);
  // With focus columns the key alone does not say which type it refers to, so the type id is read
  // beside it. The order of the two columns fixes the meaning of values[0] and values[1] below.
  if (p.focus) b->AppendSqlf("select %I, %I from %I", r->phys_name, r->focus_field, p.table);
  else b->AppendSqlf("select %I from %I", r->fname, p.table);
  if (lock && mssql) *b << " HOLDLOCK";
  b->AppendSqlf(" where %I = ", p.id_col);
  *b << KAdpBindParam(F);
  if (lock && !mssql) *b << " for update ";
  long values[2] = {0, 0};
  char found = 0;
  // The count follows the select list: two values in the focus form, one otherwise. With P 7 and
  // primary type 52, a row holding (7, 52) is related, while (7, 60) is not, because that 7 is the
  // number of an object of another type.
  if (long st = fetch_longs(con, stmt, values, p.focus ? 2 : 1, &found)) return st;
  // No row came, so there is no key to compare. *related keeps the 0 that
  // adp_rel_related_remote_id stored before the call.
  if (!found) return adp_obj_push(ADP_REL_NOT_RELATED_ROW, 4, name_of(r->pschema), P, name_of(r->fschema), F);
  *related = values[0] == P && (!p.focus || values[1] == p.ptype) ? 1 : 0;
  return 0;
}

}  // namespace

// The const char* argument is not read, which is why adp_rel_relate_remote can pass nullptr for
// it.
long adp_rel_new_relate_remote_id(KAdpConnId* con, obj_id* primary, const char*, long rel_id, obj_id* foreign) {
  typ_sch_rrec* r = nullptr;
  if (long st = adp_rel_record_of(primary, rel_id, foreign, &r)) return st;
  return con->GetDbOperation()->RelRelateRemoteId(primary, r, foreign);
}

// The answer is set to 0 before anything can fail, so a caller that gets an error status does not
// read an old value.
long adp_rel_related_remote_id(KAdpConnId* con, obj_id* primary, long rel_id, obj_id* foreign, long options,
                               char* related) {
  *related = 0;
  typ_sch_rrec* r = nullptr;
  if (long st = adp_rel_record_of(primary, rel_id, foreign, &r)) return st;
  const bool lock = adp_rel_lock_wanted(options);
  // The scope must outlive the read below: an early return with an error leaves without commit,
  // and the scope's end then closes the level. A lock is wanted only when an application
  // transaction is already open, so this begin is nested in it.
  adp_trn_scope trn(con);
  if (lock) {
    if (long st = trn.begin()) return st;
  }
  // A many-to-many pair lives in a link table, every other kind in a column of the foreign row, so
  // the two need different tables and treat a missing row differently.
  long st = adp_rel_kind(r) == ADP_REL_MTM ? related_mtm(con, r, primary->num, foreign->num, lock, related)
                                           : related_by_key(con, r, primary->num, foreign->num, lock, related);
  if (st != 0) return st;
  return trn.commit();
}

// Looks from the primary side and needs no foreign id: it searches the foreign table for a key
// equal to the object's number.
long adp_rel_pk_related_id_non_mtm(KAdpConnId* con, obj_id* id, long rel_id, char* related) {
  *related = 0;
  typ_sch_rrec* r = nullptr;
  char side = 0;
  if (long st = adp_rel_entry_of(id->type, rel_id, &r, &side)) return st;
  // The object must be the primary side of a foreign-key relation: only
  // then do foreign rows point to it.
  if (side != 'p' || adp_rel_kind(r) == ADP_REL_MTM) {
    // The alert names the type on the object's own side: the primary schema when the relation was
    // refused for being many-to-many from side 'p', the foreign schema otherwise.
    return adp_obj_push(ADP_REL_BAD_SIDE, 2, rel_id, name_of(side == 'p' ? r->pschema : r->fschema));
  }
  adp_rel_parts p;
  if (long st = adp_rel_parts_of(con, r, &p)) return st;
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  KAdpSqlBatch* b = batch(stmt);
  const char* column = p.focus ? r->phys_name : r->fname;
  // The column that is filtered is also the one selected, because any matching row answers the
  // question and its content does not matter.
  b->AppendSqlf("select %I from %I where %I = ", column, p.table, column);
  *b << KAdpBindParam(id->num);
  // Object numbers can repeat between types, so the focus form must match the type as well.
  // Without it a row pointing to number 7 of type 60 would count for number 7 of type 52.
  if (p.focus) {
    b->AppendSqlf(" AND %I = ", r->focus_field);
    *b << KAdpBindParam(p.ptype);
  }
  long value = 0;
  char found = 0;
  // One fetch is enough even when many foreign rows match.
  if (long st = fetch_longs(con, stmt, &value, 1, &found)) return st;
  *related = found ? 1 : 0;
  return 0;
}

long adp_rel_pk_related_non_mtm(KAdpConnId* con, dbs_ty_lobj* object, long rel_id, char* related) {
  *related = 0;
  // The local object is turned into an id first, so the id form does the checks and the query for
  // both entry points.
  obj_id id{};
  if (long st = adp_rel_oid_of(object, &id)) return st;
  return adp_rel_pk_related_id_non_mtm(con, &id, rel_id, related);
}

// Both ids are read before the relate starts, so an object whose id cannot be read stops the call
// before any statement runs.
long adp_rel_relate_remote(KAdpConnId* con, dbs_ty_lobj* primary, long rel_id, dbs_ty_lobj* foreign) {
  obj_id p{};
  obj_id f{};
  if (long st = adp_rel_oid_of(primary, &p)) return st;
  if (long st = adp_rel_oid_of(foreign, &f)) return st;
  return adp_rel_new_relate_remote_id(con, &p, nullptr, rel_id, &f);
}

long adp_rel_related_remote(KAdpConnId* con, dbs_ty_lobj* primary, long rel_id, dbs_ty_lobj* foreign, long options,
                            char* related) {
  *related = 0;
  obj_id p{};
  obj_id f{};
  if (long st = adp_rel_oid_of(primary, &p)) return st;
  if (long st = adp_rel_oid_of(foreign, &f)) return st;
  return adp_rel_related_remote_id(con, &p, rel_id, &f, options, related);
}
