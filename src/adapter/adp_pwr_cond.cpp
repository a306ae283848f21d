// One power-query condition: "(" + the qualified column + the operator +
// the value part + ")", or an EXISTS test of a relation. The plain writer
// leaves the value part to the connection's dialect; the grouped-path writer
// (a path whose first relation shares an aliased step of the same list)
// writes it for every server family itself.
#include <cctype>
#include <cstring>
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_pwr.h"
#include "adapter/adp_qry_util.h"
#include "adapter/adp_sch.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_opr.h"
#include "schema/typ_path.h"
#include "schema/typ_rel.h"

using namespace adp_qry;

namespace {

// A null schema or a schema without info gives an empty string, so callers can build a name from
// the result without testing for null first.
const char* name_of(const typ_sch_srec* s) { return s != nullptr && s->info != nullptr ? s->info->name : ""; }

// The table registered for the type id wins. If the lookup reports a nonzero status or leaves no
// name, the schema's own name is used: "case" gives "table_case".
std::string table_of(const typ_sch_srec* s) {
  const char* t = nullptr;
  if (s != nullptr && adp_sch_tbl_find(s->type_id, &t) == 0 && t != nullptr) return t;
  return std::string("table_") + name_of(s);
}

// Three things must hold together, because exists_test then takes phys_name as the key column and
// compares focus_field with the parent's type id.
bool typed(const typ_sch_rrec* r) { return r->exclusive != 0 && r->phys_name != nullptr && r->focus_field != nullptr; }

// Result of walk: the schema and field the path ends in, and the text that goes before the column
// separator. It is meaningful only after walk has returned 0.
struct walked {
  typ_sch_srec* schema = nullptr;
  typ_sch_frec* field = nullptr;
  std::string qualifier;
};

// The path's field and the name its table goes by in the statement.
long walk(KAdpConnId* con, typ_sch_srec* root, const pwr_cond* c, const char* group_path, walked* w) {
  long count_flag = 0, count = 0, rec_flag = 0;
  unsigned long rec = 0;
  long st = 0;
  if (group_path != nullptr) {
    // The grouped walk gets the first step through group_path, so the text up to the first colon
    // is dropped: "a:b:c" is walked as "b:c". A path without a colon is passed whole.
    const char* rest = std::strchr(c->field, ':');
    st = typ_sch_field_path_walk_new(root, rest != nullptr ? rest + 1 : c->field, 0, 1, &w->schema, &w->field,
                                     &count_flag, &count, &rec_flag, &rec, group_path);
  } else {
    st = typ_sch_field_path_walk(root, c->field, 0, 1, &w->schema, &w->field, &count_flag, &count, &rec_flag, &rec);
  }
  if (st != 0) return st;
  // The flags decide the name before the schema does. A counted step is named by its alias even if
  // the path has come back to the root schema, so the root test below must stay last.
  if (count_flag == 1) return adp_pwr_alias_text(w->schema, count, &w->qualifier);
  // Two numbers are packed in rec, the recursion in the low byte and the repetition in the next
  // one: 0x0203 gives recursion 3 and repetition 2.
  if (rec_flag == 1)
    return adp_pwr_recur_alias_text(w->schema, static_cast<long>(rec & 0xff), static_cast<long>((rec >> 8) & 0xff),
                                    &w->qualifier);
  if (w->schema == root) {
    w->qualifier = phrase(con, kPhraseRootAlias);
    return 0;
  }
  return adp_pwr_table_text(w->schema, &w->qualifier);
}

// Operators 17 and 18: the relation is set / not set.
long exists_test(KAdpConnId* con, typ_sch_srec* schema, const pwr_cond* c, char** end, const char* op_text) {
  long spec = -1, target = 0;
  // For these operators the condition's field holds a relation name, not a path. It is turned into
  // a relation id first, and that id into an index into this schema's rels.
  if (long st = typ_sch_rel_name_to_id(schema->type_id, nullptr, c->field, &spec, &target)) return st;
  long index = 0;
  if (long st = typ_sch_rel_map(schema, spec, &index)) return st;
  const typ_sch_rel_inst& e = schema->rels[index];
  const typ_sch_rrec* r = e.rel;
  if (r == nullptr) return adp_pwr_refuse(c->field);
  const char* root = phrase(con, kPhraseRootAlias);
  const char* sub = phrase(con, kPhraseSubAlias);
  typ_sch_frec* id = nullptr;
  if (long st = objid_of(schema, &id)) return st;
  // Relations with a type column use it on every server.
  const bool with_type = typed(r);
  // A relation without a parent schema is compared with type id 0.
  const std::string type_id = std::to_string(r->pschema != nullptr ? r->pschema->type_id : 0);
  const bool negate = c->op == ADP_PWR_REL_NOT_EXISTS;
  long st = 0;
  // The index mark is masked off before the comparison, so a many-to-many relation carrying it
  // still takes this branch.
  if ((r->type & ~TYP_REL_INDEX_MARK) == TYP_REL_MTM) {
    // Many-to-many: a row of the link table names this object.
    const char* own = e.side == 'p' ? r->pname : r->fname;
    return adp_pwr_sqlf_append(end, negate ? " NOT EXISTS (select * from %I %s where %s.%I = %s.%I)"
                                           : " EXISTS (select * from %I %s where %s.%I = %s.%I)",
                               r->mtm_table, sub, sub, own, root, id->name);
  }
  const char* fk = with_type ? r->phys_name : r->fname;
  // On the parent side the key column lies in the other table, so a subquery has to look for a row
  // there that names this object's id.
  if (e.side == 'p') {
    // The subquery's bracket is left open here so that the type test can still go inside it. The
    // append after that test closes it.
    if ((st = adp_pwr_sqlf_append(end, negate ? " NOT EXISTS (select * from %I %s where %s.%I = %s.%I"
                                              : " EXISTS (select * from %I %s where %s.%I = %s.%I",
                                  table_of(r->fschema), sub, sub, fk, root, id->name)))
      return st;
    if (with_type && (st = adp_pwr_sqlf_append(end, " AND %s.%I = %s", sub, r->focus_field, type_id)) != 0) return st;
    return adp_pwr_string_append(end, ")");
  }
  // On the other side the key is a column of this object's own row. No subquery is needed, and the
  // operator's text is the whole test on that column.
  if ((st = adp_pwr_sqlf_append(end, " %I %s", fk, op_text))) return st;
  if (!with_type) return 0;
  // When negated, the type column must be null as well. The type id is compared only in the
  // positive form.
  if (negate) return adp_pwr_sqlf_append(end, " AND %I IS NULL", r->focus_field);
  return adp_pwr_sqlf_append(end, " AND %I = %s", r->focus_field, type_id);
}

// The grouped-path writer's own value part.
long value_part_new(KAdpConnId* con, const pwr_cond* c, char** end, const char* value, const walked& w,
                    const char* sep, const char* op_text) {
  // The common writer is tried first and sets handled if it wrote the value. What it leaves is
  // either an exists operator or is passed on as a relative date, whose writers take an operator
  // they don't list as "last hours".
  char handled = 0;
  if (long st = adp_pwr_common_value(con, c, end, value, w.qualifier.c_str(), op_text, w.field, &handled)) return st;
  if (handled != 0) return 0;
  const long fam = family(con);
  if (c->op == ADP_PWR_EXISTS || c->op == ADP_PWR_NOT_EXISTS) {
    if (fam == kFamilyMssql) return 0;
    return adp_pwr_process_value(con, w.field, end, c->op, value);
  }
  const char* q = w.qualifier.c_str();
  if (fam == kFamilyOracle) return adp_pwr_reldate_oracle(end, c->op, value, q, sep, w.field->name);
  if (fam == kFamilyQuill) return adp_pwr_reldate_quill(end, c->op, value, q, sep, w.field->name);
  // Families other than the two tested above get the SQL Server text in whole minutes.
  return adp_pwr_reldate_oledb(end, c->op, value, q, sep, w.field->name);
}

// Null becomes an empty string. The change is made byte by byte, so the length stays the same.
std::string upper(const char* value) {
  std::string u = value != nullptr ? value : "";
  // Bytes of multibyte characters (>= 0x80) are kept as they are.
  for (char& ch : u)
    if (static_cast<unsigned char>(ch) < 0x80) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return u;
}

// Shared body of both public writers; a null group_path selects the dialect's value part. A
// nonzero status ends the work at once, and text appended before it is not taken back here.
long one_cond(KAdpConnId* con, typ_sch_srec* schema, const pwr_cond* c, char** end, const char* group_path) {
  const char* op_text = nullptr;
  if (long st = cmn_opr_sql_str_byval(c->op, &op_text)) return st;
  if (long st = adp_pwr_string_append(end, "(")) return st;
  // This test must come before walk, which would try to resolve the relation name as a path to a
  // field.
  if (c->op == ADP_PWR_REL_EXISTS || c->op == ADP_PWR_REL_NOT_EXISTS) {
    if (long st = exists_test(con, schema, c, end, op_text)) return st;
    return adp_pwr_string_append(end, ")");
  }
  // The column goes inside the function call, so the call has to be opened before the column is
  // written. The finished text has the form "(soundex(column ) = soundex(value) )".
  if (c->op == ADP_PWR_SOUNDS) {
    if (long st = adp_pwr_string_append(end, "soundex(")) return st;
  }
  walked w;
  if (long st = walk(con, schema, c, group_path, &w)) return st;
  // For a field searched in upper case the condition is put on the column with the "S_" prefix,
  // and the value is upper-cased further down to match it.
  const char* sep = searched_upper(con, w.field) ? ".S_" : ".";
  std::string column;
  if (long st = adp_pwr_column_text(w.qualifier.c_str(), sep, w.field->name, &column)) return st;
  if (long st = adp_pwr_sqlf_append(end, "%s ", column)) return st;
  const bool text = w.field->data_type == ADP_VT_STRING;
  const bool empty = c->value == nullptr || c->value[0] == '\0';
  // An empty value on a text field is asked for as null. Fields of other types go on to the value
  // part even when the value is empty.
  if (text && empty && (c->op == ADP_PWR_EQ || c->op == ADP_PWR_NE))
    return adp_pwr_string_append(end, c->op == ADP_PWR_EQ ? "IS NULL)" : "IS NOT NULL)");
  if (c->op == ADP_PWR_SOUNDS) {
    if (long st = adp_pwr_string_append(end, ") = soundex(")) return st;
    if (long st = adp_pwr_process_value(con, w.field, end, c->op, c->value)) return st;
    return adp_pwr_string_append(end, ") )");
  }
  const bool up = text && searched_upper(con, w.field);
  std::string given = c->value != nullptr ? c->value : "";
  std::string value = up ? upper(given.c_str()) : given;
  // The operator stands between the column and whatever the value part begins with, which for a
  // relative date is the lower bound of the range.
  if (long st = adp_pwr_string_append_five(end, op_text, " ", nullptr, nullptr, nullptr)) return st;
  long st = 0;
  if (group_path != nullptr) {
    st = value_part_new(con, c, end, value.c_str(), w, sep, op_text);
  } else {
    KAdpDbOperation* op = con->GetDbOperation();
    if (op == nullptr) return adp_pwr_refuse("dialect");
    pwr_cond copy = *c;
    // The dialect takes writable pointers, so it gets a copy of the condition and the buffers of
    // local strings, which live only until this function returns. The two upper-case arguments are
    // null when the value was not changed.
    st = op->PwrQryOneCond(&copy, up ? value.data() : nullptr, up ? given.data() : nullptr, end, value.data(),
                           w.qualifier.data(), const_cast<char*>(sep), const_cast<char*>(op_text), w.field);
  }
  if (st != 0) return st;
  return adp_pwr_string_append(end, ")");
}

}  // namespace

long adp_pwr_table_text(const typ_sch_srec* s, std::string* out) { return adp_sqlf(out, "%I", table_of(s)); }

long adp_pwr_alias_text(const typ_sch_srec* s, long count, std::string* out) {
  return adp_sqlf(out, "%P_%d", name_of(s), count);
}

long adp_pwr_recur_alias_text(const typ_sch_srec* s, long recursion, long repetition, std::string* out) {
  return adp_sqlf(out, "%P_%d_%d", name_of(s), recursion, repetition);
}

// With separator ".S_" the prefix "S_" is written straight before the field, so qualifier T1 and
// field title are joined as T1.S_title. A null separator, or one that doesn't begin with a dot,
// gives the plain form.
long adp_pwr_column_text(const char* qualifier, const char* separator, const char* field, std::string* out) {
  // What follows the separator's dot begins the column's name (".S_").
  const char* prefix = separator != nullptr && separator[0] == '.' ? separator + 1 : "";
  if (prefix[0] == '\0') return adp_sqlf(out, "%s.%I", qualifier, field);
  return adp_sqlf(out, "%s.%s%P", qualifier, prefix, field);
}

long adp_pwr_path_column(KAdpConnId* con, typ_sch_srec* root, const char* path, const char* group_path,
                         std::string* qualifier, typ_sch_frec** field) {
  // Only the path matters to walk, so the operator and value are placeholders. The outputs are set
  // after walk succeeds and stay untouched on failure.
  pwr_cond c{path, 0, nullptr};
  walked w;
  if (long st = walk(con, root, &c, group_path, &w)) return st;
  *qualifier = w.qualifier;
  *field = w.field;
  return 0;
}

long adp_pwr_qry_one_cond(KAdpConnId* con, typ_sch_srec* schema, const pwr_cond* cond, char** end) {
  return one_cond(con, schema, cond, end, nullptr);
}

long adp_pwr_qry_one_cond_new(KAdpConnId* con, typ_sch_srec* schema, const pwr_cond* cond, char** end,
                              const char* group_path) {
  return one_cond(con, schema, cond, end, group_path);
}
