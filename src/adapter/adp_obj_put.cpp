// Object SQL: updates of stored rows (plain, stamp-checked, many at once)
// with their change rows and row-version steps.
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_time.h"
#include "adapter/adp_trn.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/clk/clk_text.h"
#include "core/utl/utl_col.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "schema/typ_write.h"
#include "store/dbs_db.h"

namespace {

// Turns the changed fields of local objects into SQL updates and runs them. The single-object
// calls fill an adp_obj_ctx, open a transaction and, when roamer is on, write change rows ahead of
// the update. The counter k links these parts: the plain detail row sets it,
// adp_obj_increment_rows raises it and update_text steps the row version by it. The collection
// call does the same for its changed objects in one batch. Detail texts are bound from a kept-text
// store that is cleared as a call starts, and the commit comes last, after the batch has run.
constexpr long kStampOption = 32;
constexpr long kPlainRowPhrase = 27;
constexpr long kIncrRowPhrase = 23;
constexpr long kDevReadPhrase = 25;
constexpr long kDevInsertPhrase = 26;
constexpr long kPlainRowColPhrase = 20;
constexpr long kStaleRowPhrase = 36;

bool any_dirty(const dbs_ty_lobj* o) {
  for (long i = 0; i < o->schema->nfields; ++i) {
    if (adp_obj_dirty(o, i)) return true;
  }
  return false;
}

const char* oid_name(const adp_obj_ctx& c) { return c.schema->fields[c.oid_index].name; }

// The SET list and WHERE of an update; search: the S_ copies. Every value
// is rendered with the field's own flag byte: an incremented field's slot
// holds the amount, so it is written as a step of the column ("count+2"),
// the new value its change row computes, never as the amount itself.
long update_text(KAdpSqlBatch* b, const adp_obj_ctx& c, long rows, const char* plain_head, bool search) {
  bool first = true;
  for (long i = 0; i < c.schema->nfields; ++i) {
    const typ_sch_frec& f = c.schema->fields[i];
    // objid is matched in the WHERE and dev is stepped by the roamer head, so neither may appear
    // among the assignments, even when marked dirty.
    if (!adp_obj_dirty(c.object, i) || adp_obj_is_key(f)) continue;
    // The version moves by one for each change row: a plain row plus two stepped fields give 3.
    // With no change row it still moves by 1.
    const int steps = static_cast<int>(rows > 0 ? rows : 1);
    if (first && c.roamer) b->AppendSqlf(adp_sqlf_of_name_phrase(adp_obj_phrase(c.con, adp_phrase::kDevSteps)).c_str(), c.table, steps);
    else if (first) b->AppendSqlf(adp_sqlf_of_name_phrase(plain_head).c_str(), c.table);
    else *b << ",";
    first = false;
    b->AppendSqlf("%I = ", f.name);
    if (long st = adp_obj_field_save_it(b, &f, &c.object->slots[i], c.object->dirty[i], nullptr)) return st;
    if (search && c.search && (f.flags & ADP_FLD_SEARCHABLE)) {
      b->AppendSqlf(", S_%I = ", f.name);
      if (long st = adp_obj_field_save_it_in_upcase(b, &f, &c.object->slots[i], nullptr)) return st;
    }
  }
  // The statement is left open after the number, so that the caller can add a stamp condition
  // before closing it.
  b->AppendSqlf("\n where %I = ", oid_name(c));
  *b << KAdpBindParam(adp_obj_number(c));
  return b->GetStatus();
}

// The Oracle block's refusal of a stale row (raised by phrase 36, or the
// dev read finding no row): the database alerts are popped.
bool stale_row_refused() {
  long n = 0;
  cmn_alrt_num(nullptr, &n);
  bool stale = false;
  for (long i = 0; i < n; ++i) {
    long code = 0;
    const char* text = nullptr;
    cmn_alrt_ith(nullptr, i, &code, &text);
    if (code == ADP_DB_ERROR && text != nullptr &&
        (std::strstr(text, "20899") || std::strstr(text, "may have been changed") || std::strstr(text, "ORA-01403")))
      stale = true;
  }
  // Without a match the alerts stay in place, and the caller returns the original error with its
  // texts intact.
  if (!stale) return false;
  adp_obj_pop_db_errors();
  return true;
}

// The update's application transaction and batch.
long begin_update(KAdpConnId* con, adp_trn_scope& trn, KAdpSqlBatch** b) {
  if (long st = trn.begin()) return st;
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  *b = static_cast<KAdpSqlBatch*>(stmt);
  return 0;
}

long stale(const adp_obj_ctx& c) {
  return adp_obj_push(ADP_OBJ_NOT_FOUND, 2, c.schema->info->name, adp_obj_number(c));
}

}  // namespace

// Letter case is ignored, so DEV counts too. The SET list and the change rows both use this test
// to leave the two columns out.
bool adp_obj_is_key(const typ_sch_frec& f) {
  return strcasecmp(f.name, "dev") == 0 || strcasecmp(f.name, "objid") == 0;
}
bool adp_obj_dirty(const dbs_ty_lobj* o, long i) { return (o->dirty[i] & ADP_OBJ_DIRTY) != 0; }
bool adp_obj_stepped(const dbs_ty_lobj* o, long i) { return (o->dirty[i] & (ADP_OBJ_INCR | ADP_OBJ_DECR)) != 0; }
// A field flagged ADP_FLD_NO_DETAIL is still updated in its row; it just leaves no trace in the
// change rows.
bool adp_obj_in_detail(const dbs_ty_lobj* o, long i) {
  const typ_sch_frec& f = o->schema->fields[i];
  return adp_obj_dirty(o, i) && !(f.flags & ADP_FLD_NO_DETAIL) && !adp_obj_is_key(f);
}
long adp_obj_number(const adp_obj_ctx& c) { return c.object->slots[c.oid_index].l; }

// Names and sizes collect in head while the values run together behind it, so only the sizes tell
// where one value ends. Extras x=ab and y=c alone give "2 x 2 y 1 abc". With nothing to report the
// text is empty, and the callers then write no plain row and leave k at 0.
long adp_obj_plain_detail(const dbs_ty_lobj* o, const std::vector<adp_obj_detail_extra>& extra, std::string* detail) {
  std::string head, values;
  long n = 0;
  for (long i = 0; i < o->schema->nfields; ++i) {
    if (!adp_obj_in_detail(o, i) || adp_obj_stepped(o, i)) continue;
    if (long st = adp_obj_field_set_tx_detail(&o->schema->fields[i], o->dirty[i], &o->slots[i], 0, &head, &values))
      return st;
    ++n;
  }
  for (const adp_obj_detail_extra& e : extra) {
    head += " " + std::string(e.name) + " " + std::to_string(e.value.size());
    values += e.value;
    ++n;
  }
  *detail = n > 0 ? std::to_string(n) + head + " " + values : "";
  return 0;
}

// Each stepped field gets its own statement, numbered by *k, which is then raised. Starting at 1
// with two such fields, the statements carry 1 and 2 and *k ends at 3, the count update_text
// needs. A stamp condition, when given, keeps a row changed meanwhile from matching, so it yields
// no change row.
long adp_obj_increment_rows(KAdpSqlBatch* b, const adp_obj_ctx& c, long* k, const std::string& stamp) {
  const bool oracle = adp_db_is_db_oracle() != 0;
  for (long i = 0; i < c.schema->nfields; ++i) {
    if (!adp_obj_in_detail(c.object, i) || !adp_obj_stepped(c.object, i)) continue;
    std::string expr;
    if (long st = adp_obj_set_tx_detail2(&c.schema->fields[i], c.object->dirty[i], &c.object->slots[i], 0, &expr))
      return st;
    b->AppendSqlf(adp_sqlf_of_name_phrase(adp_obj_phrase(c.con, kIncrRowPhrase)).c_str(), *k, *k);
    *b << KAdpBindParam(c.table) << ", " << adp_obj_keep_text(expr) << " \n";
    b->AppendSqlf("FROM %I WHERE %I = ", c.table, oid_name(c));
    *b << KAdpBindParam(adp_obj_number(c));
    if (!stamp.empty()) b->AppendSqlf(" and %s", stamp);
    *b << " \n";
    if (oracle) *b << " ; ";
    else *b << KAdpSqlBatch::kEndStmt;
    ++*k;
  }
  return b->GetStatus();
}

// Bit 32 alone decides: 33 takes the stamp-checked path, 31 the plain one.
long adp_obj_put_options(KAdpConnId* con, dbs_ty_lobj* object, long options) {
  if (options & kStampOption) return adp_obj_put_commit(con, object, options);
  return adp_obj_put(con, object);
}

long adp_obj_put(KAdpConnId* con, dbs_ty_lobj* object) {
  adp_obj_ctx c;
  if (long st = adp_obj_prologue(con, object, false, ADP_OBJ_CHECK_CONN, &c)) return st;
  // Nothing marked is success, without a transaction or a statement.
  if (!any_dirty(object)) return 0;
  KAdpSqlBatch* b = nullptr;
  adp_trn_scope trn(con);
  if (long st = begin_update(con, trn, &b)) return st;
  adp_obj_bind_switch binding(con, c.roamer != 0, 1);
  const bool oracle = adp_db_is_db_oracle() != 0;
  long k = 0;
  if (c.roamer) {
    // With roamer the change rows and the update form one Oracle block, closed by END below; a
    // lone update needs neither word.
    if (oracle) *b << "BEGIN \n";
    // This string ends with the block while the batch runs later, so the text bound is the one
    // adp_obj_keep_text returns.
    std::string detail;
    if (long st = adp_obj_plain_detail(object, {}, &detail)) return st;
    if (!detail.empty()) {
      *b << adp_obj_phrase(con, kPlainRowPhrase) << KAdpBindParam(c.table) << " , "
         << KAdpBindParam(adp_obj_keep_text(detail));
      // On SQL Server the @@error test governs just the one statement after it, which is skipped
      // when the change row's statement fails.
      b->AppendSqlf(" from %I where objid = ", c.table);
      *b << KAdpBindParam(adp_obj_number(c)) << (oracle ? " ; " : "\n if (@@error=0)\n");
      k = 1;
    }
    if (long st = adp_obj_increment_rows(b, c, &k, "")) return st;
  }
  if (long st = update_text(b, c, k, "update %s \n set ", true)) return st;
  if (!oracle) *b << KAdpSqlBatch::kEndStmt;
  else if (c.roamer) *b << "; END;\n";
  if (long st = b->GetStatus()) return st;
  binding.restore();
  long rows = 0;
  if (long st = adp_obj_run_all(con, b, &rows)) return st;
  adp_sql_free(con, b);
  return trn.commit();
}

namespace {

// The old stamp: its text (SQL Server and Oracle's change rows) and clock.
struct old_stamp {
  const typ_sch_frec* field = nullptr;
  clktime clock{};
  char text[ADP_OBJ_SVR_CLK_SIZE] = {};
};

long keep_stamp(const adp_obj_ctx& c, bool oracle, old_stamp* s) {
  long index = -1;
  if (long st = typ_sch_gen_to_sp(c.schema, TYP_GENERIC | ADP_GEN_MOD_STAMP, &index)) return st;
  // A type without a modification stamp cannot be checked for staleness, so the call ends before
  // the prologue touches the object.
  if (index < 0) return adp_obj_push(ADP_OBJ_NO_STAMP, 1, ADP_GEN_MOD_STAMP);
  s->field = &c.schema->fields[index];
  // Copied by value: the prologue refreshes the slot later, and a mere pointer would then compare
  // the row with the new stamp.
  s->clock = *static_cast<const clktime*>(c.object->slots[index].p);
  if (!oracle) return adp_time_clk_to_str(&s->clock, s->text);
  if (c.roamer) return adp_obj_gen_svr_clk_str(&s->clock, 1, s->text);
  return 0;
}

}  // namespace

long adp_obj_put_commit(KAdpConnId* con, dbs_ty_lobj* object, long) {
  adp_obj_kept_texts().clear();
  const bool oracle = adp_db_is_db_oracle() != 0;
  adp_obj_ctx c;
  c.con = con;
  c.object = object;
  c.schema = object->schema;
  // The stamp's old value is kept before the prologue refreshes it.
  if (long st = adp_db_check_conn(con)) return st;
  if (c.schema->flags & ADP_SCH_STRUCTURE) return adp_obj_push(ADP_OBJ_STRUCTURE, 1, object);
  if (long st = typ_sch_gen_to_sp(c.schema, TYP_GENERIC | ADP_GEN_OBJID, &c.oid_index)) return st;
  // keep_stamp needs this switch to choose Oracle's stamp text, so it is looked up here although
  // the prologue sets it again.
  dbs_db_if_roamer_enabled(con, &c.roamer);
  old_stamp s;
  if (long st = keep_stamp(c, oracle, &s)) return st;
  if (long st = adp_obj_prologue(con, object, false, 0, &c)) return st;
  c.search = 0;
  if (!any_dirty(object)) return 0;
  KAdpSqlBatch* b = nullptr;
  adp_trn_scope trn(con);
  if (long st = begin_update(con, trn, &b)) return st;
  adp_obj_bind_switch binding(con, c.roamer != 0, 1);
  if (oracle) *b << "BEGIN\n";
  long k = 0;
  if (c.roamer) {
    std::string detail;
    if (long st = adp_obj_plain_detail(object, {}, &detail)) return st;
    if (!detail.empty()) {
      // The detail row takes its version from the stored row, read under the old stamp: a stored
      // dev of 4 is written as 5 and 4.
      b->AppendSqlf(adp_sqlf_of_name_phrase(adp_obj_phrase(con, kDevReadPhrase)).c_str(), c.table);
      *b << KAdpBindParam(adp_obj_number(c));
      b->AppendSqlf(" AND %I = ", s.field->name);
      if (oracle) *b << KAdpBindParam(s.clock) << " ; \n ";
      else *b << KAdpBindParam(adp_obj_keep_text(s.text));
      *b << adp_obj_phrase(con, kDevInsertPhrase) << KAdpBindParam(adp_obj_number(c)) << (oracle ? ", dev+1, dev, " : ", @dev+1, @dev, ")
         << KAdpBindParam(c.table) << ", " << KAdpBindParam(adp_obj_keep_text(detail)) << " ); \n END;\n";
      k = 1;
    }
    // Oracle's stamp text is the adapter's own TO_DATE call; SQL Server's a
    // date literal.
    std::string cond;
    if (long st = adp_sqlf(&cond, oracle ? "%I = %s" : "%I = %Q", s.field->name, s.text)) return st;
    if (long st = adp_obj_increment_rows(b, c, &k, cond)) return st;
  }
  if (long st = update_text(b, c, k, " update %s\n set ", false)) return st;
  *b << "\n";
  // The stamp test completes the WHERE that update_text left open. Oracle compares with the bound
  // clock, SQL Server with the stamp's text.
  if (oracle) {
    b->AppendSqlf(" and %I = ", s.field->name);
    *b << KAdpBindParam(s.clock) << "\n";
    if (c.roamer) *b << adp_obj_phrase(con, kStaleRowPhrase);
    *b << " ; " << "END;";
  } else {
    b->AppendSqlf(" and %I = %Q\n", s.field->name, s.text);
    *b << KAdpSqlBatch::kEndStmt;
  }
  if (long st = b->GetStatus()) return st;
  binding.restore();
  long rows = 0;
  long st = adp_obj_run_all(con, b, &rows);
  // The rollback is sent only while an application transaction is still open, that is at a level
  // above 0.
  if (st == DBS_NOT_UNIQUE) {
    adp_obj_alert2();
    long level = 0;
    adp_trn_appl_level(&level);
    if (level > 0) adp_trn_rollback(con);
    return st;
  }
  // stale_row_refused pops alerts, so it is asked only after a failed run, and only in the setup
  // whose block raises an error for a stale row.
  if (st != 0 && oracle && c.roamer && stale_row_refused()) return stale(c);
  if (st != 0) return st;
  // Elsewhere a stale row is no error but an update of 0 rows. The update is the last statement,
  // so its count is the one adp_obj_run_all leaves in rows.
  if (!(oracle && c.roamer) && rows == 0) return stale(c);
  adp_sql_free(con, b);
  return trn.commit();
}

// All objects share one transaction and one batch, which runs once after the loop.
long adp_obj_put_col(KAdpConnId* con, utl_ty_col* objects) {
  if (long st = adp_db_check_conn(con)) return st;
  long type = 0, n = 0, cap = 0, ext = 0;
  utl_col_info(objects, &type, &n, &cap, &ext, nullptr, nullptr);
  if (n == 0) return 0;
  adp_obj_kept_texts().clear();
  KAdpSqlBatch* b = nullptr;
  adp_trn_scope trn(con);
  if (long st = begin_update(con, trn, &b)) return st;
  bool any = false;
  for (long j = 0; j < n; ++j) {
    void* e = nullptr;
    if (long st = utl_col_ith(objects, j, &e)) return st;
    auto* o = *static_cast<dbs_ty_lobj**>(e);
    if (o->schema->flags & ADP_SCH_STRUCTURE) return 0;
    // Tested ahead of the timestamp calls, so an untouched object keeps its stamps and adds no
    // statement.
    if (!any_dirty(o)) continue;
    adp_obj_ctx c;
    c.con = con;
    c.object = o;
    c.schema = o->schema;
    dbs_db_if_roamer_enabled(con, &c.roamer);
    adp_db_is_header_flags_set(adp_db_get_head_addr(), ADP_HDR_SEARCH, &c.search);
    if (long st = typ_sch_gen_to_sp(c.schema, TYP_GENERIC | ADP_GEN_OBJID, &c.oid_index)) return st;
    if (long st = adp_sch_dest_tbl_find(o, &c.table)) return st;
    if (long st = typ_sch_put_dirty_timestamp(con, o, 0)) return st;
    if (long st = typ_sch_dirty_update_timestamp(con, o, 1, 0)) return st;
    // Counted afresh for each object; a count carried over would step this row's version too far.
    long k = 0;
    if (c.roamer) {
      std::string detail;
      if (long st = adp_obj_plain_detail(o, {}, &detail)) return st;
      if (!detail.empty()) {
        *b << adp_obj_phrase(con, kPlainRowColPhrase) << KAdpBindParam(c.table) << ", "
           << KAdpBindParam(adp_obj_keep_text(detail));
        b->AppendSqlf("\n from %I where %I = ", c.table, oid_name(c));
        *b << KAdpBindParam(adp_obj_number(c)) << "; \n";
        k = 1;
      }
      if (long st = adp_obj_increment_rows(b, c, &k, "")) return st;
    }
    if (long st = update_text(b, c, k, " update %s \n set ", true)) return st;
    *b << "\n" << KAdpSqlBatch::kEndStmt;
    any = true;
  }
  // If no object was changed there is nothing to run, but the transaction is still closed by the
  // commit.
  if (any) {
    long rows = 0;
    if (long st = adp_obj_run_all(con, b, &rows)) return st;
  }
  adp_sql_free(con, b);
  return trn.commit();
}
