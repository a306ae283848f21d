// Relation SQL: the parts of a relation record, the link-row insert, the
// foreign-key relate and unrelate texts with their change rows, the unrelate
// of everything related to one id, and the change date of the foreign row.
#include <cstring>
#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_rel_int.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_time.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/clk/clk_srv.h"
#include "core/clk/clk_text.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "store/dbs_db.h"

namespace {

// Type ids pass through this mask before a schema lookup, so just the low 17 bits choose the
// schema: 0x20005 looks up type 5.
constexpr long kTypeMask = 0x1FFFF;
constexpr long kFirstDateKind = 6;
// Oracle's date from the short numeric text (now_text): a format of adp_sqlf.
constexpr const char* kOraDate = "TO_DATE( %Q, 'MM/DD/YYYY HH24:MI:SS' )";

// Gives an empty string instead of null, so the error calls below can always pass it on as text.
const char* name_of(const typ_sch_srec* s) { return s != nullptr && s->info != nullptr ? s->info->name : ""; }

// The entry of a schema at rel_id when it is the given side of a relation
// between the two schemas (either may be null: not checked).
typ_sch_rrec* fitting(typ_sch_srec* s, long rel_id, char side, const typ_sch_srec* other) {
  // The relation id is an index into this schema's own list, valid from 0 to nrels - 1, and must
  // be checked before the list is read.
  if (s == nullptr || rel_id < 0 || rel_id >= s->nrels) return nullptr;
  const typ_sch_rel_inst& e = s->rels[rel_id];
  typ_sch_rrec* r = e.rel;
  if (r == nullptr || e.side != side) return nullptr;
  // The entry must also agree with the record: for side 'p' this schema has to be the record's
  // pschema and the other one its fschema, and for 'f' the reverse. Schemas are compared by
  // address, not by type id.
  const typ_sch_srec* mine = side == 'p' ? r->pschema : r->fschema;
  const typ_sch_srec* theirs = side == 'p' ? r->fschema : r->pschema;
  if (mine != s || (other != nullptr && theirs != other)) return nullptr;
  return r;
}

// The current time as the server's date text (SQL Server) or the short
// numeric text Oracle's TO_DATE reads.
long now_text(bool oracle, char* out) {
  clktime now{};
  if (long st = clk_time_get_option(1, &now)) return st;
  if (oracle) return clk_time_clk_to_sstr(&now, out, CLK_TEXT_SIZE);
  return adp_time_clk_to_str(&now, out);
}

// Each change-date field of the foreign schema, with the time text.
template <class F>
long each_change_date(const typ_sch_rrec* r, bool oracle, F&& write) {
  // Kinds other than these two write nothing and count as success, so callers can call this
  // without testing the kind first.
  const long kind = adp_rel_kind(r);
  if ((kind != ADP_REL_MTO && kind != ADP_REL_OTOP) || r->fschema == nullptr) return 0;
  for (long i = 0; i < r->fschema->nfields; ++i) {
    const typ_sch_frec& f = r->fschema->fields[i];
    if (f.gen_id != ADP_GEN_CHANGE_DATE) continue;
    char text[CLK_TEXT_SIZE + 64] = {};
    if (long st = now_text(oracle, text)) return st;
    // The field kind is tested before the callback runs, so no date text is produced for a field
    // that cannot take one. Fields handled earlier in the loop have already been written by then.
    if (f.db_type < kFirstDateKind || f.db_type > ADP_KIND_DATE) return adp_obj_push(ADP_OBJ_STAMP_KIND, 1, f.name);
    if (long st = write(f, text)) return st;
  }
  return 0;
}

// Used where a text is complete. Callers must not have added a terminator of their own, or the
// statement would be closed twice.
void end_statement(KAdpSqlBatch* b, bool oracle) {
  if (oracle) *b << ";\n";
  else *b << KAdpSqlBatch::kEndStmt;
}

}  // namespace

// Leaves the statement open after "where column = ". The caller must append the value, then any
// focus condition, then the terminator. As it selects from the relation's own table, it yields a
// row for each matching row, and so has to come before the update that changes those rows.
void adp_rel_change_row(KAdpConnId* con, KAdpSqlBatch* b, const adp_rel_parts& p, const std::string& detail,
                        const char* where_col) {
  *b << adp_obj_phrase(con, adp_phrase::kChangeRow) << KAdpBindParam(p.table) << ", "
     << KAdpBindParam(adp_obj_keep_text(detail));
  b->AppendSqlf("\n from %I where %I = ", p.table, where_col);
}

// The text is a column count, then each column name with the length of its value, then the values
// run together. For columns a and b it gives "2 a 4 b 4 NULLNULL", where 4 is the length of
// "NULL".
std::string adp_rel_cleared_detail(const typ_sch_rrec* r, bool focus) {
  if (focus) return "2 " + std::string(r->phys_name) + " 4 " + r->focus_field + " 4 NULLNULL";
  return "1 " + std::string(r->fname) + " 4 NULL";
}

// The index mark is a flag bit inside the type; with it removed, marked and unmarked relations
// compare equal to the same ADP_REL_ constant.
long adp_rel_kind(const typ_sch_rrec* rel) { return rel->type & ~TYP_REL_INDEX_MARK; }

// Both column names must be present and not empty, since the focus texts write the two columns
// together.
bool adp_rel_has_focus(const typ_sch_rrec* r) {
  return r->exclusive != 0 && r->phys_name != nullptr && *r->phys_name != '\0' && r->focus_field != nullptr &&
         *r->focus_field != '\0';
}

// All three parts must be zero. An id with a type but number 0 is not empty and is treated as a
// real object.
bool adp_rel_oid_empty(const obj_id* id) { return id == nullptr || (id->type == 0 && id->num == 0 && id->sub == 0); }

// Collects what the statement writers need once per call. The table and id column are filled in
// just for relations kept in a column of the foreign row.
long adp_rel_parts_of(KAdpConnId* con, const typ_sch_rrec* rel, adp_rel_parts* p) {
  p->rel = rel;
  p->kind = adp_rel_kind(rel);
  p->mtm = p->kind == ADP_REL_MTM;
  p->focus = adp_rel_has_focus(rel);
  p->oracle = adp_db_is_db_oracle() != 0;
  // The writers ask for the offline feature first; a header not read
  // reads as the feature off here.
  char roamer = 0;
  if (dbs_db_if_roamer_enabled(con, &roamer) != 0) roamer = 0;
  p->roamer = roamer != 0;
  p->ptype = rel->pschema != nullptr ? rel->pschema->type_id : 0;
  // A link-table relation takes its names from the record itself (mtm_table, pname, fname), so the
  // lookups below are skipped.
  if (p->mtm || rel->fschema == nullptr) return 0;
  if (long st = adp_sch_tbl_find(rel->fschema->type_id, &p->table)) return st;
  long index = -1;
  // The id column is found by its generic mark rather than by a fixed name, so the where clauses
  // follow whatever the schema calls it.
  if (long st = typ_sch_gen_to_sp(rel->fschema, TYP_GENERIC | ADP_GEN_OBJID, &index)) return st;
  p->id_col = rel->fschema->fields[index].name;
  return 0;
}

// Resolves a relation from one object's type alone; the side comes from the schema entry. On
// failure neither output is written.
long adp_rel_entry_of(long type_id, long rel_id, typ_sch_rrec** out, char* side) {
  typ_sch_srec* s = nullptr;
  if (long st = adp_sch_shandle_find(type_id & kTypeMask, &s)) return st;
  // The order of these tests matters: the entry is read only after the index is known to be in
  // range.
  const bool known = rel_id >= 0 && rel_id < s->nrels && s->rels[rel_id].rel != nullptr;
  const char sd = known ? s->rels[rel_id].side : 0;
  if (!known || (sd != 'p' && sd != 'f')) return adp_obj_push(ADP_REL_BAD_SIDE, 2, rel_id, name_of(s));
  *out = s->rels[rel_id].rel;
  *side = sd;
  return 0;
}

// An empty id leaves its schema null, which rules out a match on that side and leaves the other
// side's check open. One id is therefore enough to find the record.
long adp_rel_record_of(obj_id* primary, long rel_id, obj_id* foreign, typ_sch_rrec** out) {
  typ_sch_srec* ps = nullptr;
  typ_sch_srec* fs = nullptr;
  if (!adp_rel_oid_empty(primary)) {
    if (long st = adp_sch_shandle_find(primary->type & kTypeMask, &ps)) return st;
  }
  if (!adp_rel_oid_empty(foreign)) {
    if (long st = adp_sch_shandle_find(foreign->type & kTypeMask, &fs)) return st;
  }
  *out = fitting(ps, rel_id, 'p', fs);
  // The index may belong to either schema's list. The primary's list is tried first and wins if
  // both would fit.
  if (*out == nullptr) *out = fitting(fs, rel_id, 'f', ps);
  if (*out != nullptr) return 0;
  return adp_obj_push(ADP_REL_BAD_SIDE, 2, rel_id, name_of(ps != nullptr ? ps : fs));
}

// Same layout as the cleared text, with real lengths. Number 1234 gives "1 name 4 1234"; with
// focus columns a and b and type 45 it gives "2 a 4 b 2 123445". The lengths are what let a reader
// split the joined values.
std::string adp_rel_relate_detail(const typ_sch_rrec* r, long number, long type_id) {
  const std::string n = std::to_string(number);
  if (!adp_rel_has_focus(r)) return "1 " + std::string(r->fname) + " " + std::to_string(n.size()) + " " + n;
  const std::string t = std::to_string(type_id);
  return "2 " + std::string(r->phys_name) + " " + std::to_string(n.size()) + " " + r->focus_field + " " +
         std::to_string(t.size()) + " " + n + t;
}

long adp_rel_relate_mtm_sql(KAdpConnId* con, obj_id* primary, typ_sch_rrec* r, obj_id* foreign, obj_id* link_row,
                            KAdpSqlBatch* b) {
  char roamer = 0;
  // Here a failed read of the offline setting is returned, whereas adp_rel_parts_of takes it as
  // off. The setting decides which columns the insert names.
  if (long st = dbs_db_if_roamer_enabled(con, &roamer)) return st;
  const bool oracle = adp_db_is_db_oracle() != 0;
  const long P = primary->num;
  const long F = foreign->num;
  // A pair already linked keeps its row: the insert runs only when the
  // pair is missing.
  if (oracle) {
    *b << "DECLARE exist_obj NUMBER;\nBEGIN\n";
    // Oracle raises NO_DATA_FOUND when a select into matches no row, so the insert sits in that
    // handler. When the pair exists, the block ends without inserting.
    b->AppendSqlf("select %I into exist_obj from %I ", r->pname, r->mtm_table);
    b->AppendSqlf("\n where %I = ", r->pname);
    *b << KAdpBindParam(P);
    b->AppendSqlf(" AND %I = ", r->fname);
    *b << KAdpBindParam(F) << ";\nEXCEPTION\n WHEN NO_DATA_FOUND THEN\n";
  } else {
    b->AppendSqlf("if not exists (select %I from %I where %I = ", r->pname, r->mtm_table, r->pname);
    *b << KAdpBindParam(P);
    b->AppendSqlf(" AND %I = ", r->fname);
    *b << KAdpBindParam(F) << ")\n";
  }
  // With the offline feature the link row has an id of its own and starts at dev 1: link row 900
  // for the pair 12 and 34 gives values (900, 1, 12, 34). A null link_row writes 0 as the id.
  if (roamer) {
    b->AppendSqlf("insert into %I (objid, dev, %I, %I) ", r->mtm_table, r->pname, r->fname);
    b->AppendSqlFormat("values (%ld, 1, %ld, %ld)", link_row != nullptr ? link_row->num : 0L, P, F);
  } else {
    b->AppendSqlf("insert into %I (%I, %I)\n values(", r->mtm_table, r->pname, r->fname);
    *b << KAdpBindParam(P) << "," << KAdpBindParam(F) << ")";
  }
  // On Oracle this closes both the insert and the block opened above.
  if (oracle) *b << ";\nEND;";
  else *b << KAdpSqlBatch::kEndStmt;
  return b->GetStatus();
}

// Appends ", column = date " pieces, so it must be called after at least one assignment of a SET
// list and before its WHERE. A relation without change-date fields adds nothing.
long adp_rel_calculate_field(KAdpConnId*, KAdpSqlBatch* b, typ_sch_rrec* r, long) {
  const bool oracle = adp_db_is_db_oracle() != 0;
  return each_change_date(r, oracle, [&](const typ_sch_frec& f, const char* text) {
    if (oracle) {
      b->AppendSqlf(", %I = ", f.name);
      b->AppendSqlf(kOraDate, text);
      *b << " ";
    } else {
      b->AppendSqlf(", %I = %Q ", f.name, text);
    }
    return b->GetStatus();
  });
}

// With append 0 each update is executed at once and the batch is not touched, so it may be null;
// otherwise the updates are added to the batch for the caller to run.
long adp_rel_update_sync_field(KAdpConnId* con, KAdpSqlBatch* b, obj_id* foreign, typ_sch_rrec* r, char append,
                               long) {
  adp_rel_parts p;
  // Tested before the parts are gathered, so other kinds cost no table lookup.
  if (adp_rel_kind(r) != ADP_REL_MTO && adp_rel_kind(r) != ADP_REL_OTOP) return 0;
  if (long st = adp_rel_parts_of(con, r, &p)) return st;
  return each_change_date(r, p.oracle, [&](const typ_sch_frec& f, const char* text) -> long {
    std::string value;
    // The date is turned into finished SQL first and inserted below with %s. Quoting it there
    // again would turn the TO_DATE call into a plain string.
    if (long st = adp_sqlf(&value, p.oracle ? kOraDate : "%Q", text)) return st;
    if (append == 0) {
      return adp_sqlf_exec_query(con, "update %I set %I = %s where %I = %ld", p.table, f.name, value, p.id_col,
                                 foreign->num);
    }
    b->AppendSqlf("update %I set %I = %s where %I = %ld", p.table, f.name, value, p.id_col, foreign->num);
    end_statement(b, p.oracle);
    return b->GetStatus();
  });
}

// Sets the key in the foreign row, so it is for relations other than link-table ones, for which no
// table name is filled in. The change date goes into the same update.
long adp_rel_relate_remote_id_sql(KAdpConnId* con, KAdpSqlBatch* b, typ_sch_rrec* r, obj_id* primary,
                                  obj_id* foreign) {
  adp_rel_parts p;
  if (long st = adp_rel_parts_of(con, r, &p)) return st;
  const long P = primary->num;
  const long F = foreign->num;
  if (p.roamer) {
    // With the feature on there are two statements, the change row and the update, which Oracle
    // takes together only inside a block. The END below must be written under the same condition.
    if (p.oracle) *b << "\nBEGIN \n";
    adp_rel_change_row(con, b, p, adp_rel_relate_detail(r, P, p.ptype), p.id_col);
    *b << KAdpBindParam(F) << "; \n";
  }
  if (p.focus) {
    // Both columns are set in one update, so the number never stands beside the type of a
    // different primary.
    b->AppendSqlf(p.roamer ? "update %I set dev = dev + 1, %I = %ld, %I = %ld " : "update %I set %I = %ld, %I = %ld ",
                       p.table, r->phys_name, P, r->focus_field, p.ptype);
    if (long st = adp_rel_calculate_field(con, b, r, 0)) return st;
    b->AppendSqlf(p.roamer ? "WHERE %I = %ld;\n" : "where %I = %ld; \n", p.id_col, F);
    if (p.roamer && p.oracle) *b << "END;\n";
    return b->GetStatus();
  }
  if (p.roamer) {
    b->AppendSqlf(adp_sqlf_of_name_phrase(adp_obj_phrase(con, adp_phrase::kDevStep)).c_str(), p.table);
    b->AppendSqlf("%I = ", r->fname);
  } else {
    b->AppendSqlf("update %I set %I = ", p.table, r->fname);
  }
  *b << KAdpBindParam(P);
  if (long st = adp_rel_calculate_field(con, b, r, 0)) return st;
  b->AppendSqlf(p.roamer ? " WHERE %I = " : " where %I = ", p.id_col);
  *b << KAdpBindParam(F);
  // Four endings meet here: Oracle closes the block or the single statement, and SQL Server gets
  // no terminator, only a newline when the feature is off.
  if (p.roamer && p.oracle) *b << " ; \nEND;\n";
  else if (!p.roamer && p.oracle) *b << "; ";
  if (!p.roamer) *b << "\n";
  return b->GetStatus();
}

long adp_rel_unrelate_remote_id_sql(KAdpConnId* con, KAdpSqlBatch* b, obj_id* primary, typ_sch_rrec* r,
                                    obj_id* foreign) {
  // An empty id means everything related to the other one: no primary clears the foreign row's key
  // (side 0), no foreign clears all that points to the primary (side 1).
  if (adp_rel_oid_empty(primary)) return adp_rel_unrelate_from_id_sql(con, b, 0, foreign, r);
  if (adp_rel_oid_empty(foreign)) return adp_rel_unrelate_from_id_sql(con, b, 1, primary, r);
  adp_rel_parts p;
  if (long st = adp_rel_parts_of(con, r, &p)) return st;
  const long P = primary->num;
  const long F = foreign->num;
  // A link-table relation loses its row outright; there is no column to clear and no change date
  // to set.
  if (p.mtm) {
    b->AppendSqlf("DELETE %I WHERE %I = %ld AND %I = %ld \n", r->mtm_table, r->pname, P, r->fname, F);
    end_statement(b, p.oracle);
    return b->GetStatus();
  }
  // The focus condition clears a pointer only when it points to an object
  // of the primary type.
  if (p.focus) {
    if (p.roamer) {
      // The change row carries the same two conditions as the update after it, so a row whose
      // focus is another type is neither recorded nor cleared.
      adp_rel_change_row(con, b, p, adp_rel_cleared_detail(r, true), p.id_col);
      *b << KAdpBindParam(F);
      b->AppendSqlf(" and %I = ", r->focus_field);
      *b << KAdpBindParam(p.ptype) << "; \n";
      b->AppendSqlf(adp_sqlf_of_name_phrase(adp_obj_phrase(con, adp_phrase::kDevStep)).c_str(), p.table);
      b->AppendSqlf("%I = NULL , %I = NULL WHERE %I = ", r->phys_name, r->focus_field, p.id_col);
    } else {
      b->AppendSqlf("update %I set %I = NULL , %I = NULL where %I = ", p.table, r->phys_name, r->focus_field,
                         p.id_col);
    }
    *b << KAdpBindParam(F);
    b->AppendSqlf(" and %I = ", r->focus_field);
    *b << KAdpBindParam(p.ptype);
  } else if (p.roamer) {
    adp_rel_change_row(con, b, p, adp_rel_cleared_detail(r, false), p.id_col);
    *b << KAdpBindParam(F) << "; \n";
    b->AppendSqlf(adp_sqlf_of_name_phrase(adp_obj_phrase(con, adp_phrase::kDevStep)).c_str(), p.table);
    b->AppendSqlf("%I = NULL WHERE %I = %ld\n", r->fname, p.id_col, F);
  } else {
    // Matches on the foreign id alone, so the key is cleared whichever primary it holds;
    // adp_rel_unrelate_pair_sql adds that test.
    b->AppendSqlf("update %I set %I = NULL where %I = %ld\n", p.table, r->fname, p.id_col, F);
  }
  end_statement(b, p.oracle);
  if (long st = b->GetStatus()) return st;
  // The date follows as a statement of its own in the same batch, which is why the clearing text
  // must be closed first.
  return adp_rel_update_sync_field(con, b, foreign, r, 1, 0);
}

long adp_rel_unrelate_pair_sql(KAdpConnId* con, KAdpSqlBatch* b, obj_id* primary, typ_sch_rrec* r, obj_id* foreign) {
  adp_rel_parts p;
  if (long st = adp_rel_parts_of(con, r, &p)) return st;
  // The stricter test below covers just plain column relations with both ids given and the feature
  // off; the rest goes to the general writer.
  if (p.mtm || p.roamer || adp_rel_oid_empty(primary) || adp_rel_oid_empty(foreign))
    return adp_rel_unrelate_remote_id_sql(con, b, primary, r, foreign);
  // The column is cleared only while it still names the primary: a link
  // another commit gave the row since is not this pair's.
  const long P = primary->num;
  const long F = foreign->num;
  if (p.focus) {
    // For foreign 34, primary 12 and primary type 5, the row must have id 34, focus 5 and pointer
    // 12. If it now points to 13, nothing is cleared.
    b->AppendSqlf("update %I set %I = NULL , %I = NULL where %I = %ld and %I = %ld and %I = %ld", p.table,
                  r->phys_name, r->focus_field, p.id_col, F, r->focus_field, p.ptype, r->phys_name, P);
  } else {
    b->AppendSqlf("update %I set %I = NULL where %I = %ld and %I = %ld\n", p.table, r->fname, p.id_col, F, r->fname,
                  P);
  }
  end_statement(b, p.oracle);
  if (long st = b->GetStatus()) return st;
  return adp_rel_update_sync_field(con, b, foreign, r, 1, 0);
}

// The side is the number 1 for a primary id and any other value for a foreign one, not the letters
// 'p' and 'f' used in schema entries.
long adp_rel_unrelate_from_id_sql(KAdpConnId* con, KAdpSqlBatch* b, char side, obj_id* id, typ_sch_rrec* r) {
  adp_rel_parts p;
  if (long st = adp_rel_parts_of(con, r, &p)) return st;
  const long N = id->num;
  if (p.mtm) {
    // Side 1 removes all links of the primary N, otherwise all links of the foreign N.
    b->AppendSqlf("DELETE  %I WHERE %I = %ld\n", r->mtm_table, side == 1 ? r->pname : r->fname, N);
    end_statement(b, p.oracle);
    return b->GetStatus();
  }
  // Relations with relation flags are cleared through their physical-name
  // and focus columns on both servers.
  const char* relation_col = p.focus ? r->phys_name : r->fname;
  // From the primary side the filter is the pointer column itself, which can match many rows; from
  // the foreign side it is the row's own id.
  const char* where_col = side == 1 ? relation_col : p.id_col;
  if (p.focus) {
    if (p.roamer) {
      // The order is essential for side 1: the update sets the filter column to NULL, so a change
      // row selected after it would find nothing.
      adp_rel_change_row(con, b, p, adp_rel_cleared_detail(r, true), where_col);
      *b << KAdpBindParam(N);
      b->AppendSqlf(" and %I = ", r->focus_field);
      *b << KAdpBindParam(p.ptype) << "; \n";
      b->AppendSqlf(adp_sqlf_of_name_phrase(adp_obj_phrase(con, adp_phrase::kDevStep)).c_str(), p.table);
      b->AppendSqlf("%I = NULL, %I = NULL WHERE %I = ", r->phys_name, r->focus_field, where_col);
    } else {
      b->AppendSqlf("UPDATE %I SET %I = NULL, %I = NULL WHERE %I = ", p.table, r->phys_name, r->focus_field,
                         where_col);
    }
    *b << KAdpBindParam(N);
    // Numbers alone do not identify a primary here: with N 12 and type 5, a row pointing to 12
    // with focus 7 stays as it is.
    b->AppendSqlf(" and %I = ", r->focus_field);
    *b << KAdpBindParam(p.ptype);
  } else if (p.roamer) {
    adp_rel_change_row(con, b, p, adp_rel_cleared_detail(r, false), where_col);
    *b << KAdpBindParam(N) << "; \n";
    b->AppendSqlf(adp_sqlf_of_name_phrase(adp_obj_phrase(con, adp_phrase::kDevStep)).c_str(), p.table);
    b->AppendSqlf("%I = NULL WHERE %I = %ld\n", r->fname, where_col, N);
  } else {
    b->AppendSqlf("UPDATE %I SET %I = NULL WHERE %I = %ld\n", p.table, r->fname, where_col, N);
  }
  end_statement(b, p.oracle);
  // No change date is written on this path, also when adp_rel_unrelate_remote_id_sql comes here
  // with one id empty.
  return b->GetStatus();
}
