// Both dialects' relate by id: a link row, or the foreign key of the row
// that records the relation (with its change row while offline), then the
// change date of that row, in a transaction of its own.
#include <string>
#include <strings.h>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_rel_int.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_trn.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_ora.h"
#include "core/osl/osl_sys_cfg.h"
#include "schema/typ_rec.h"
#include "store/dbs_db.h"
#include "store/dbs_ids.h"
#include "store/dbs_main.h"

namespace {

// Used both to draw the number and to fill row.type, so a link row's id carries the type its
// number was drawn for.
constexpr long kLinkRowType = 100000002;
// Room for "rl_", 27 characters of the relation's name and the terminator: 3 + 27 + 1 = 31 bytes,
// so nothing is cut here.
constexpr long kProcNameSize = 40;

using writer = long (*)(KAdpConnId* con, obj_id* first, typ_sch_rrec* r, obj_id* second, const adp_rel_parts& p);

// Callers test *status before they touch the result, since the pointer can be null after a
// failure.
KAdpSqlBatch* new_statement(KAdpConnId* con, long* status) {
  void* stmt = nullptr;
  *status = adp_sql_create(con, &stmt);
  return static_cast<KAdpSqlBatch*>(stmt);
}

// The batch's own status is read first: the calls that built its text are not checked one by one,
// so this stops a half-built statement before the parse.
long run_dml(KAdpConnId* con, KAdpSqlBatch* b) {
  if (long st = b->GetStatus()) return st;
  if (long st = adp_sql_parse(con, b)) return st;
  if (long st = b->ExecuteDMLBatch()) return st;
  return adp_sql_free(con, b);
}

// The link row: with the offline feature a new id of the link-row type.
long link_row(KAdpConnId* con, obj_id* first, typ_sch_rrec* r, obj_id* second, const adp_rel_parts& p) {
  // Without the offline feature the id stays all zero and is still passed on to the link-row SQL.
  obj_id row{};
  if (p.roamer) {
    const long type = kLinkRowType;
    long number = 0;
    if (long st = dbs_obj_ids_create(con, 1, &type, &number)) return st;
    row.type = kLinkRowType;
    dbs_main_id_site_set(&row, adp_db_get_site_id());
    dbs_main_id_number_set(&row, number);
  }
  long st = 0;
  KAdpSqlBatch* b = new_statement(con, &st);
  if (st != 0) return st;
  if (long s2 = adp_rel_relate_mtm_sql(con, first, r, second, &row, b)) return s2;
  return run_dml(con, b);
}

// The frame both dialects share.
long relate_in_transaction(KAdpConnId* con, obj_id* first, typ_sch_rrec* r, obj_id* second, writer by_key) {
  // The connection and the relation's parts are settled before begin(), so a failure there returns
  // with no transaction started.
  if (long st = adp_db_check_conn(con)) return st;
  char roamer = 0;
  if (long st = dbs_db_if_roamer_enabled(con, &roamer)) return st;
  adp_rel_parts p;
  if (long st = adp_rel_parts_of(con, r, &p)) return st;
  // A failing step below returns without commit(), which leaves ending the transaction to this
  // scope object.
  adp_trn_scope trn(con);
  if (long st = trn.begin()) return st;
  // A link-row relation is handled the same way for both servers; by_key runs just for relations
  // kept in a foreign key.
  long st = p.mtm ? link_row(con, first, r, second, p) : by_key(con, first, r, second, p);
  if (st != 0) return st;
  // The change date goes to the row that records the relation.
  KAdpSqlBatch* b = new_statement(con, &st);
  if (st != 0) return st;
  // Runs before the commit, so the relation and its change date are committed together.
  if (long s2 = adp_rel_update_sync_field(con, b, second, r, 0, 0)) return s2;
  return trn.commit();
}

// Writes the first object's number into the foreign key of the second object's row. With first 7
// and second 42 the plain case becomes "update table set column = 7 where id = 42".
long mssql_by_key(KAdpConnId* con, obj_id* first, typ_sch_rrec* r, obj_id* second, const adp_rel_parts& p) {
  const long P = first->num;
  const long F = second->num;
  const char* column = p.focus ? r->phys_name : r->fname;
  if (!p.roamer && !p.focus) {
    return adp_sqlf_exec_query(con, "update %I set %I = %ld where %I = %ld", p.table, column, P, p.id_col, F);
  }
  long st = 0;
  KAdpSqlBatch* b = new_statement(con, &st);
  if (st != 0) return st;
  // The change row is written from the row's own table, filtered by the same id as the update that
  // follows in this batch.
  if (p.roamer) {
    *b << con->GetDbOperation()->GetDbSpecificStr(adp_phrase::kChangeRow)
       << KAdpBindParam(p.table) << ", " << KAdpBindParam(adp_obj_keep_text(adp_rel_relate_detail(r, P, p.ptype)));
    b->AppendSqlf("\n from %I where %I = ", p.table, p.id_col);
    *b << KAdpBindParam(F) << "; \n";
    b->AppendSqlf(adp_sqlf_of_name_phrase(con->GetDbOperation()->GetDbSpecificStr(adp_phrase::kDevStep)).c_str(),
                       p.table);
    // Both branches stop right after "column = ", so the shared code below can add the value and
    // the where clause.
    b->AppendSqlf("%I = ", column);
  } else {
    b->AppendSqlf("update %I set %I = ", p.table, column);
  }
  *b << KAdpBindParam(P);
  // The focus field is set in the same update as the key, so the two cannot get out of step.
  if (p.focus) {
    b->AppendSqlf(" , %I = ", r->focus_field);
    *b << KAdpBindParam(p.ptype);
  }
  b->AppendSqlf(" where %I = ", p.id_col);
  *b << KAdpBindParam(F);
  if (!p.roamer) {
    *b << ";\n";
    if (long s2 = b->GetStatus()) return s2;
    if (long s2 = adp_sql_parse(con, b)) return s2;
    return adp_sql_execute(con, b);
  }
  return run_dml(con, b);
}

long ora_by_key(KAdpConnId* con, obj_id* first, typ_sch_rrec* r, obj_id* second, const adp_rel_parts& p) {
  if (p.roamer) {
    char* stp = nullptr;
    if (long st = osl_sys_get_config_string("oracle_stp_on", &stp)) return st;
    // An unset option counts as off, and the comparison ignores case.
    if (stp != nullptr && strcasecmp(stp, "TRUE") == 0) {
      char name[kProcNameSize];
      // At most 3 + 27 = 30 characters, the classic limit for an Oracle identifier; a relation
      // name of 35 characters keeps its first 27.
      std::snprintf(name, sizeof name, "rl_%.27s", r->pname);
      return adp_sqlf_exec_query(con, "begin\n%I(%ld,%ld);\nend;", name, first->num, second->num);
    }
  }
  // Without the relate procedures the journaled foreign-key update.
  long st = 0;
  KAdpSqlBatch* b = new_statement(con, &st);
  if (st != 0) return st;
  *b << "BEGIN\n";
  // The generated text lands between BEGIN and END, so the server receives it as one PL/SQL block.
  if (long s2 = adp_rel_relate_remote_id_sql(con, b, r, first, second)) return s2;
  *b << "END;";
  return run_dml(con, b);
}

}  // namespace

long KAdpMssqlOperation::RelRelateRemoteId(obj_id* first, typ_sch_rrec* relation, obj_id* second) {
  // An operation without a connection of its own falls back to adp_db_get_conn().
  KAdpConnId* con = GetConnection() != nullptr ? GetConnection() : adp_db_get_conn();
  return relate_in_transaction(con, first, relation, second, mssql_by_key);
}

long KAdpOraOperation::RelRelateRemoteId(obj_id* first, typ_sch_rrec* relation, obj_id* second) {
  KAdpConnId* con = GetConnection() != nullptr ? GetConnection() : adp_db_get_conn();
  return relate_in_transaction(con, first, relation, second, ora_by_key);
}
