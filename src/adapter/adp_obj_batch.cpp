// Batch texts of object rows for the relation write batch: the insert of a
// new row with the foreign keys the batch folds into it, and the delete of a
// row with the references to it.
#include <cstring>
#include <string>
#include <strings.h>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_rel_int.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"
#include "schema/typ_write.h"
#include "store/dbs_db.h"
#include "store/dbs_main.h"

namespace {

constexpr long kLongTextNumber = 9;
// Keeps the low 17 bits of an object id's type word; the higher bits are dropped before the type
// is looked up or compared.
constexpr long kTypeMask = 0x1FFFF;
constexpr long kNoCascadeFlag = 4;       // the store's super flag: references are left
constexpr long kSkipUserRels = 2;        // delete option: user relations are left
constexpr long kSkipOtherRels = 1;       // delete option: the other relations are left
// Among the extra values, -1 stands for NULL.
constexpr long kNullExtra = -1;

// Ignores case, so a field is recognised however the batch spells its column.
bool listed(const std::vector<const char*>& names, const char* name) {
  for (const char* n : names)
    if (strcasecmp(n, name) == 0) return true;
  return false;
}

bool is_dev(const typ_sch_frec& f) { return strcasecmp(f.name, "dev") == 0; }

// Oracle statements are closed by text inside the batch, the other servers' by the batch's own end
// marker.
void end_statement(KAdpSqlBatch* b, bool oracle) {
  if (oracle) *b << ";\n";
  else *b << KAdpSqlBatch::kEndStmt;
}

// Object number 0 means no object, so it is written as NULL and not as a reference to row 0.
void write_number(KAdpSqlBatch* b, long number) {
  if (number == 0) *b << " NULL ";
  else *b << KAdpBindParam(number);
}

// Tells whether references held in other rows stay as they are. The super flag decides first, then
// membership in the list adp_obj_row_rels gives for the referring type, and last the options: 2
// leaves user relations but clears the others, 3 leaves both. If that list cannot be had, the
// options alone decide.
bool passed_over(const typ_sch_rel_inst& e, long options) {
  if (dbs_main_get_super_flag() & kNoCascadeFlag) return true;
  const typ_sch_rrec* r = e.rel;
  long n = 0;
  typ_sch_rel_inst** kept = nullptr;
  if (r->fschema != nullptr && adp_obj_row_rels(r->fschema, &n, &kept) == 0) {
    for (long i = 0; i < n; ++i)
      if (kept[i]->rel == r) return true;
  }
  return (e.flags & TYP_REL_USER) ? (options & kSkipUserRels) != 0 : (options & kSkipOtherRels) != 0;
}

// The references of one relation entry to the deleted row.
long clear_references(KAdpConnId* con, KAdpSqlBatch* b, const typ_sch_rel_inst& e, const obj_id& id, long options) {
  const typ_sch_rrec* r = e.rel;
  const bool oracle = adp_db_is_db_oracle() != 0;
  // Link rows are removed from either side and before passed_over is asked, so neither the super
  // flag nor the delete options keep them.
  if (adp_rel_kind(r) == ADP_REL_MTM) {
    b->AppendSqlf("DELETE FROM %I WHERE %I = ", r->mtm_table, e.side == 'p' ? r->pname : r->fname);
    *b << KAdpBindParam(id.num);
    end_statement(b, oracle);
    return b->GetStatus();
  }
  if (e.side != 'p' || r->fschema == nullptr || passed_over(e, options)) return 0;
  adp_rel_parts p;
  if (long st = adp_rel_parts_of(con, r, &p)) return st;
  // A focus relation refers by two columns, the number and the type in focus_field; both are set
  // to NULL together.
  const char* column = p.focus ? r->phys_name : r->fname;
  const long type_word = id.type & kTypeMask;
  if (p.roamer) {
    // detail ends with this block, so the batch is given the text returned by adp_obj_keep_text.
    // For a plain column x it reads "1 x 4 NULL".
    const std::string detail = p.focus ? "2 " + std::string(column) + " 4 " + r->focus_field + " 4 NULLNULL"
                                       : "1 " + std::string(column) + " 4 NULL";
    *b << adp_obj_phrase(con, adp_phrase::kChangeRow) << KAdpBindParam(p.table) << ", "
       << KAdpBindParam(adp_obj_keep_text(detail));
    // This statement finds the referring rows by the very column the update below empties, so it
    // has to come first; afterwards it would match none.
    b->AppendSqlf("\n from %I where %I = ", p.table, column);
    *b << KAdpBindParam(id.num) << "; \n";
    // The dialect's phrase must stop inside a SET list, because the column assignments are
    // appended directly to it.
    b->AppendSqlf(adp_sqlf_of_name_phrase(adp_obj_phrase(con, adp_phrase::kDevStep)).c_str(), p.table);
    if (p.focus) b->AppendSqlf("%I = NULL, %I = NULL WHERE %I = ", column, r->focus_field, column);
    else b->AppendSqlf("%I = NULL WHERE %I = ", column, column);
  } else if (p.focus) {
    b->AppendSqlf("UPDATE %I SET %I = NULL, %I = NULL WHERE %I = ", p.table, column, r->focus_field, column);
  } else {
    b->AppendSqlf("UPDATE %I SET %I = NULL WHERE %I = ", p.table, column, column);
  }
  *b << KAdpBindParam(id.num);
  // Numbers repeat across types, so the type must match too: deleting object 12 of type 3 must not
  // clear a reference to object 12 of type 4.
  if (p.focus) {
    b->AppendSqlf(" and %I = ", r->focus_field);
    *b << KAdpBindParam(type_word);
  }
  end_statement(b, oracle);
  return b->GetStatus();
}

}  // namespace

// True means the caller writes NULL in place of the text. This concerns Oracle long-text fields
// whose byte length exceeds the dialect's limit; a null text or one of exactly the limit stays in
// the statement. The answer is the same without a list, but then nothing records the object.
bool adp_obj_defer_long_text(KAdpConnId* con, const typ_sch_frec& f, const dbs_ty_slot& slot, dbs_ty_lobj* object,
                             std::vector<dbs_ty_lobj*>* long_texts) {
  if (!adp_db_is_db_oracle() || f.db_type != ADP_KIND_LONG_TEXT || f.data_type != ADP_VT_STRING) return false;
  const char* text = static_cast<const char*>(slot.p);
  const long limit = con->GetDbOperation()->GetDbSpecificLong(static_cast<KAdpDbOperation::long_type>(kLongTextNumber));
  if (text == nullptr || static_cast<long>(std::strlen(text)) <= limit) return false;
  if (long_texts != nullptr) {
    // An object with several long texts is listed once.
    for (dbs_ty_lobj* x : *long_texts)
      if (x == object) return true;
    long_texts->push_back(object);
  }
  return true;
}

// Builds the column list and the value list in two passes that must agree in fields and order,
// since SQL pairs them by position. For the same reason cols.ids must match cols.id_cols in length
// and order, and extra_values must match extra_cols. A failure while values are written leaves the
// unfinished insert in b.
long adp_obj_create_sql(KAdpConnId* con, KAdpSqlBatch* b, dbs_ty_lobj* object, const adp_obj_batch_cols& cols,
                        std::vector<dbs_ty_lobj*>* long_texts) {
  adp_obj_ctx c;
  if (long st = adp_obj_prologue(con, object, true, ADP_OBJ_KEEP_TEXTS, &c)) return st;
  const bool oracle = adp_db_is_db_oracle() != 0;
  // Columns the batch supplies itself are left out here and appended at the end, as an insert may
  // not name a column twice. "dev" is written only for a roamer.
  auto written = [&](const typ_sch_frec& f) {
    return (c.roamer || !is_dev(f)) && !listed(cols.id_cols, f.name) && !listed(cols.extra_cols, f.name);
  };
  b->AppendSqlf(" insert into %I (", c.table);
  bool first = true;
  for (long i = 0; i < c.schema->nfields; ++i) {
    const typ_sch_frec& f = c.schema->fields[i];
    if (!written(f)) continue;
    b->AppendSqlf(first ? "%I" : ",%I", f.name);
    first = false;
    if (c.search && (f.flags & ADP_FLD_SEARCHABLE)) b->AppendSqlf(",S_%I", f.name);
  }
  // The comma comes first without a test, so at least one field of the type must have been written
  // before.
  for (const char* n : cols.id_cols) b->AppendSqlf(",%I", n);
  for (const char* n : cols.extra_cols) b->AppendSqlf(",%I", n);
  *b << ")\n values(";
  first = true;
  for (long i = 0; i < c.schema->nfields; ++i) {
    const typ_sch_frec& f = c.schema->fields[i];
    if (!written(f)) continue;
    if (!first) *b << ",";
    first = false;
    dbs_ty_slot& slot = object->slots[i];
    if (adp_obj_defer_long_text(con, f, slot, object, long_texts)) {
      *b << "NULL";
    } else if (long st = adp_obj_field_save_it(b, &f, &slot, 1, nullptr)) {
      return st;
    }
    // Must mirror the S_ column of the first pass, or every later value would shift by one column.
    if (c.search && (f.flags & ADP_FLD_SEARCHABLE)) {
      *b << ",";
      if (long st = adp_obj_field_save_it_in_upcase(b, &f, &slot, nullptr)) return st;
    }
  }
  for (const obj_id& id : cols.ids) {
    *b << ", ";
    write_number(b, id.num);
  }
  for (long v : cols.extra_values) {
    *b << ", ";
    // Only -1 becomes NULL here; an extra value of 0 is written as 0, unlike an object number.
    if (v == kNullExtra) *b << " NULL ";
    else b->AppendSqlFormat(" %ld ", v);
  }
  *b << ")\n";
  if (oracle) *b << ";\n";
  else *b << KAdpSqlBatch::kEndStmt;
  return b->GetStatus();
}

// The checks and lookups come before any text, so a refused delete leaves b untouched. After that
// the row's own DELETE is followed by the statements for its relations, and a failure among those
// leaves the earlier ones in b.
long adp_obj_delete_sql(KAdpConnId* con, KAdpSqlBatch* b, obj_id* id, char from_batch, long options) {
  typ_sch_srec* s = nullptr;
  if (long st = typ_sch_find_handle(id->type & kTypeMask, nullptr, &s)) return st;
  if (s->flags & ADP_SCH_STRUCTURE) return adp_obj_push(ADP_OBJ_DEL_STRUCT, 1, id->num);
  // A non-zero from_batch lifts only this check; structure types are refused either way.
  if (from_batch == 0 && !(s->flags & ADP_SCH_DELETABLE)) return adp_obj_push(ADP_OBJ_NO_DELETE, 1, s->info->name);
  const char* table = nullptr;
  if (long st = adp_sch_tbl_find(s->type_id, &table)) return st;
  long oid = -1;
  // The key column is found by its generic role, not by a fixed name; oid becomes its index in the
  // type's fields.
  if (long st = typ_sch_gen_to_sp(s, TYP_GENERIC | ADP_GEN_OBJID, &oid)) return st;
  b->AppendSqlf("DELETE FROM %I WHERE %I = ", table, s->fields[oid].name);
  *b << KAdpBindParam(id->num);
  end_statement(b, adp_db_is_db_oracle() != 0);
  for (long i = 0; i < s->nrels; ++i) {
    if (s->rels[i].rel == nullptr) continue;
    if (long st = clear_references(con, b, s->rels[i], *id, options)) return st;
  }
  return b->GetStatus();
}
