// Object SQL: deleting an object row with the references to it (link rows,
// foreign keys of one and two columns, their change rows), foreign-key
// column reads, and the unique-key alert.
#include <cstring>
#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_rel.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_trn.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"
#include "store/dbs_db.h"

namespace {

// Deletes an object's row with the references to it, reads foreign-key columns, and raises the
// unique-key alert. A delete gathers its facts in a del_ctx, removes the row, then passes the
// schema's relations to clear_relation, which drops link rows or has clear_reference set the
// foreign key to NULL; one transaction spans it all. The foreign-key readers build a select list
// as text and share fk_read, while adp_obj_get_fk_cols_sql runs nothing and hands back the
// statement.
constexpr long kFieldTextPhrase = 37;
constexpr long kLastTypeNumber = 10;

// Facts fixed for the whole delete, worked out once in adp_obj_delete. type_word is the object's
// type cut to its low 17 bits, the form compared with a pair's focus column.
struct del_ctx {
  KAdpConnId* con;
  long number;
  long type_word;
  bool roamer;
  bool oracle;
};

// Stops at the first failing status. It serves statements without result rows; fk_read fetches
// through its own calls.
long run(KAdpConnId* con, KAdpSqlBatch* b) {
  if (long st = adp_sql_parse(con, b)) return st;
  if (long st = adp_sql_execute(con, b)) return st;
  return adp_sql_free(con, b);
}

// Clears one foreign-key column (or the pair) that points to the object.
long clear_reference(const del_ctx& d, const typ_sch_rrec* r, bool pair) {
  const char* table = nullptr;
  if (long st = adp_sch_tbl_find(r->fschema->type_id, &table)) return st;
  const char* column = pair ? r->phys_name : r->fname;
  // A single column without change rows needs one plain UPDATE, so that case ends here.
  if (!d.roamer && !pair) return adp_sqlf_exec_query(d.con, "UPDATE %I SET %I = NULL WHERE %I = %ld", table, column,
                                                    column, d.number);
  void* stmt = nullptr;
  if (long st = adp_sql_create(d.con, &stmt)) return st;
  auto* b = static_cast<KAdpSqlBatch*>(stmt);
  // What is left without change rows is a pair. Both columns must match: number 7 of type 12 and
  // number 7 of type 15 are different objects.
  if (!d.roamer) {
    b->AppendSqlf("update %I set %I = NULL, %I = NULL where %I = ", table, column, r->focus_field, column);
    *b << KAdpBindParam(d.number);
    b->AppendSqlf(" and %I = ", r->focus_field);
    *b << KAdpBindParam(d.type_word);
    return run(d.con, b);
  }
  // The detail holds the count of columns, then name and value length for each, then the values
  // run together. NULL is written as four letters, so a pair a, b gives "2 a 4 b 4 NULLNULL".
  const std::string detail = pair ? "2 " + std::string(column) + " 4 " + r->focus_field + " 4 NULLNULL"
                                  : "1 " + std::string(column) + " 4 NULL";
  // On Oracle the change row and the update form one block, closed by the END further down.
  if (d.oracle) *b << (pair ? " BEGIN \n " : "BEGIN \n ");
  *b << adp_obj_phrase(d.con, adp_phrase::kChangeRow) << KAdpBindParam(adp_obj_keep_text(table)) << ", "
     << KAdpBindParam(adp_obj_keep_text(detail));
  // The change rows are selected from the rows that still point to the object. Once the update has
  // run none would match, so this part must come first.
  b->AppendSqlf("\n from %I where %I = ", table, column);
  *b << KAdpBindParam(d.number);
  // A pair names this type in its focus column: a row that points to an
  // object of another type with the same number is left alone.
  if (pair) b->AppendSqlf(" and %I = %ld", r->focus_field, d.type_word);
  *b << "; \n";
  // The phrase opens the update up to its SET list, which the next lines continue. Their WHERE
  // repeats the condition above, so that the rows updated are those that got a change row.
  b->AppendSqlf(adp_sqlf_of_name_phrase(adp_obj_phrase(d.con, adp_phrase::kDevStep)).c_str(), table);
  if (pair) {
    b->AppendSqlf("%I = NULL, %I = NULL WHERE %I = %ld AND %I = %ld\n", column, r->focus_field, column,
                       d.number, r->focus_field, d.type_word);
  } else {
    b->AppendSqlf("%I = NULL WHERE %I = %ld\n", column, column, d.number);
  }
  if (d.oracle) *b << (pair ? " ; END; " : " ; END ; ");
  else *b << KAdpSqlBatch::kEndStmt;
  return run(d.con, b);
}

// Undoes one relation of the deleted object. A missing relation, or one whose foreign key is not
// held by other rows pointing here, gives 0 and no statement.
long clear_relation(const del_ctx& d, const typ_sch_rel_inst& e) {
  const typ_sch_rrec* r = e.rel;
  if (r == nullptr) return 0;
  if (r->type == TYP_REL_MTM) {
    // The link table has a column for either side; the object's own side decides which one holds
    // its number.
    const char* column = e.side == 'p' ? r->pname : r->fname;
    return adp_sqlf_exec_query(d.con, "DELETE FROM %I WHERE %I = %ld", r->mtm_table, column, d.number);
  }
  // Only on side 'p' do rows of another table, that of fschema, carry the key.
  if (e.side != 'p' || r->fschema == nullptr) return 0;
  return clear_reference(d, r, adp_obj_rel_pair(&e));
}

}  // namespace

// Deletes the row first and the references after it. A failing step returns before the commit at
// the end, so the steps are not committed one by one.
long adp_obj_delete(KAdpConnId* con, obj_id* id, long force) {
  adp_obj_kept_texts().clear();
  if (long st = adp_db_check_conn(con)) return st;
  typ_sch_srec* s = nullptr;
  if (long st = typ_sch_find_handle(id->type & 0x1FFFF, nullptr, &s)) return st;
  // Structure types are refused before force is looked at, so force does not help here.
  if (s->flags & ADP_SCH_STRUCTURE) return adp_obj_push(ADP_OBJ_DEL_STRUCT, 1, id->num);
  // Only the low byte of force counts: 0x100 is treated as not forced, and the type must then be
  // deletable.
  if ((force & 0xFF) == 0 && !(s->flags & ADP_SCH_DELETABLE)) return adp_obj_push(ADP_OBJ_NO_DELETE, 1, s->info->name);
  const char* table = nullptr;
  if (long st = adp_sch_tbl_find(s->type_id, &table)) return st;
  long oid = -1;
  if (long st = typ_sch_gen_to_sp(s, TYP_GENERIC | ADP_GEN_OBJID, &oid)) return st;
  char roamer = 0;
  dbs_db_if_roamer_enabled(con, &roamer);
  const del_ctx d{con, id->num, id->type & 0x1FFFF, roamer != 0, adp_db_is_db_oracle() != 0};
  adp_trn_scope trn(con);
  if (long st = trn.begin()) return st;
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  if (long st = adp_sqlf_append(con, stmt, "DELETE FROM %I WHERE %I = %ld", table, s->fields[oid].name, id->num))
    return st;
  if (long st = run(con, static_cast<KAdpSqlBatch*>(stmt))) return st;
  for (long i = 0; i < s->nrels; ++i) {
    if (long st = clear_relation(d, s->rels[i])) return st;
  }
  return trn.commit();
}

namespace {

long fk_read(KAdpConnId* con, long type_id, long number, long n, long* values,
             const std::string& select_list) {
  // With no columns the select list would be empty, so nothing is run.
  if (n <= 0) return 0;
  const char* table = nullptr;
  if (long st = adp_sch_tbl_find(type_id, &table)) return st;
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  auto* b = static_cast<KAdpSqlBatch*>(stmt);
  *b << " select " << adp_obj_keep_text(select_list);
  b->AppendSqlf("\n from %I", table);
  *b << "\n where objid = " << KAdpBindParam(number);
  for (long i = 0; i < n; ++i) {
    // Each value starts at 0 before it is bound. Whether a row was found is not passed on; the
    // caller gets the status and the values.
    values[i] = 0;
    if (long st = adp_sql_define(con, KAdpBindCol(values[i]))) return st;
  }
  char found = 0;
  if (long st = adp_sql_exec_and_fetch(con, &found)) return st;
  return adp_sql_free(con, stmt);
}

// One item of a foreign-key read: the column, or, for a pair kept with a
// type column, the id column when the type column holds the wanted type
// (else NULL) under the column's name. Every name through %I.
long fk_item(bool oracle, const char* column, const char* type_column, const char* id_column, long wanted,
             std::string* out) {
  // Without a type column the item is the bare column. With wanted type 12, Oracle gets DECODE(t,
  // 12, i, NULL) AS c and the others c = (CASE when t = 12 then i else NULL END).
  if (type_column == nullptr || *type_column == '\0') return adp_sqlf(out, "%I", column);
  if (oracle) return adp_sqlf(out, "DECODE(%I, %ld, %I, NULL) AS %I", type_column, wanted, id_column, column);
  return adp_sqlf(out, "%I = (CASE when %I = %ld then %I else NULL END)", column, type_column, wanted, id_column);
}

}  // namespace

long adp_obj_get_fk_cols(KAdpConnId* con, long type_id, long number, long n, const char* const* columns,
                         long* values) {
  adp_obj_kept_texts().clear();
  std::string list, item;
  for (long i = 0; i < n; ++i) {
    if (long st = adp_sqlf(&item, i > 0 ? ",%I" : "%I", columns[i])) return st;
    list += item;
  }
  return fk_read(con, type_id, number, n, values, list);
}

// type_columns and id_columns may be null as a whole, which makes every item a plain column;
// wanted_types is indexed for each column and must be given.
long adp_obj_get_fk_cols_ex(KAdpConnId* con, long type_id, long number, long n, const char* const* columns,
                            const char* const* type_columns, const char* const* id_columns, const long* wanted_types,
                            long* values) {
  adp_obj_kept_texts().clear();
  const bool oracle = adp_db_is_db_oracle() != 0;
  std::string list;
  for (long i = 0; i < n; ++i) {
    if (i > 0) list += ",";
    std::string item;
    if (long st = fk_item(oracle, columns[i], type_columns != nullptr ? type_columns[i] : nullptr,
                          id_columns != nullptr ? id_columns[i] : nullptr, wanted_types[i], &item)) {
      return st;
    }
    list += item;
  }
  return fk_read(con, type_id, number, n, values, list);
}

// Runs the read at once, as does the _ex form below: nothing is queued, and values are filled on
// return.
long adp_obj_get_fk_cols_batch(KAdpConnId* con, long type_id, long number, long n, const char* const* columns,
                               long* values) {
  return adp_obj_get_fk_cols(con, type_id, number, n, columns, values);
}

long adp_obj_get_fk_cols_batch_ex(KAdpConnId* con, long type_id, long number, long n, const char* const* columns,
                                  const char* const* type_columns, const char* const* id_columns,
                                  const long* wanted_types, long* values) {
  return adp_obj_get_fk_cols_ex(con, type_id, number, n, columns, type_columns, id_columns, wanted_types, values);
}

// With proc the text creates a procedure taking the number as @the_id and number goes unused;
// otherwise number is written into the WHERE.
long adp_obj_get_fk_cols_sql(KAdpConnId*, long type_id, long number, long n, const char* const* columns,
                             const char* proc, long lock, char* out, long size) {
  if (out == nullptr || size <= 0) return adp_obj_push(ADP_BAD_VALUE_TYPE, 1, size);
  *out = '\0';
  // Oracle, or an empty column list, gives success with an empty text, so a caller must look at
  // out as well as at the status.
  if (adp_db_is_db_oracle() || n <= 0) return 0;
  const char* table = nullptr;
  if (long st = adp_sch_tbl_find(type_id, &table)) return st;
  const bool as_proc = proc != nullptr && *proc != '\0';
  std::string text, piece;
  if (as_proc) {
    if (long st = adp_sqlf(&text, "create proc %I @the_id int as\n", proc)) return st;
  }
  text += "select ";
  for (long i = 0; i < n; ++i) {
    if (long st = adp_sqlf(&piece, i > 0 ? ",%I" : " %I", columns[i])) return st;
    text += piece;
  }
  if (long st = adp_sqlf(&piece, lock ? "\n from %I HOLDLOCK\n" : "\n from %I \n", table)) return st;
  text += piece;
  text += as_proc ? " where objid=@the_id\n" : " where objid=" + std::to_string(number);
  // The terminator needs a byte too: with size 100 a text of 99 characters fits and one of 100 is
  // refused, leaving out empty.
  if (static_cast<long>(text.size()) >= size) return adp_obj_push(ADP_BAD_VALUE_TYPE, 1, size);
  std::memcpy(out, text.c_str(), text.size() + 1);
  return 0;
}

long adp_obj_get_multi_fk_cols_sql(...) { return 0; }

long adp_obj_not_unique_fields(long* type_id, const char** fields) {
  // The dialect keeps the last analysis: the type id as its number 10, the
  // field text as its phrase 37.
  KAdpConnId* con = adp_db_get_conn();
  // Without a connection or dialect the answers are -1 and an empty text. Either output pointer
  // may be null.
  KAdpDbOperation* op = con != nullptr ? con->GetDbOperation() : nullptr;
  if (type_id != nullptr) {
    *type_id = op != nullptr ? op->GetDbSpecificLong(static_cast<KAdpDbOperation::long_type>(kLastTypeNumber)) : -1;
  }
  if (fields != nullptr) {
    *fields = op != nullptr ? op->GetDbSpecificStr(static_cast<KAdpDbOperation::str_type>(kFieldTextPhrase)) : "";
  }
  return 0;
}

// A type whose name cannot be found still raises the alert, with an empty name. The result is 0 in
// any case.
long adp_obj_alert2() {
  long type = -1;
  const char* fields = "";
  adp_obj_not_unique_fields(&type, &fields);
  const char* name = "";
  const char* field = nullptr;
  if (typ_sch_id_to_name(type, -1, &name, &field) != 0 || name == nullptr) name = "";
  adp_obj_push(DBS_NOT_UNIQUE, 2, name, fields != nullptr ? fields : "");
  return 0;
}
