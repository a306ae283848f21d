// Oracle's CREATE VIEW text: a column list, the select list, a FROM list of
// link tables, aliased and plain tables, and the joins as WHERE conditions
// with "(+)" on the optional side.
#include <string>
#include <vector>

#include "adapter/adp_conn.h"
#include "adapter/adp_err.h"
#include "adapter/dialects/adp_dbop_ora.h"
#include "adapter/dialects/adp_dbop_stor.h"
#include "adapter/dialects/adp_dbop_view.h"
#include "core/utl/utl_estr.h"

namespace {

// Breaks come before an index that is a multiple of the limit: with 5 on a line, before i = 5, 10
// and so on.
constexpr long kColumnsPerLine = 5;
constexpr long kSelectPerLine = 2;
constexpr long kTablesPerLine = 3;

// Every name of the view goes in through %I of the reader's put.
struct ora_view {
  explicit ora_view(const adp_view::reader& reader) : r(reader) {}

  const adp_view::reader& r;
  bool search = false;
  std::string s;

  // A join side's qualifier: its alias, else its type's table.
  std::string side(const char* alias, const typ_sch_srec* type) const {
    return r.table(*alias != '\0' ? alias : type->info->name);
  }

  // Names the view's columns. A search column follows its field at once, under the same test as in
  // select_list: Oracle matches the two lists by position, so a change to one needs the same
  // change in the other.
  long head(bool distinct) {
    const std::string view = r.table(r.name());
    r.put(s, "create view %I\n (", view);
    for (long i = 0; i < r.fields(); ++i) {
      const std::string c = r.column(r.field_name(i));
      if (i == 0)
        r.put(s, "%I", c);
      else
        r.put(s, ",%s %I", i % kColumnsPerLine == 0 ? "\n " : "", c);
      if (search && r.searchable(i)) r.put(s, ", %I", r.search(r.field_name(i)));
    }
    r.put(s, ")\n as select ");
    if (distinct) r.put(s, "DISTINCT ");
    std::string storage;
    if (long st = adp_dbop_storage_clause(view.c_str(), &storage)) return st;
    if (!storage.empty()) r.put(s, "%s ", storage);
    return r.status();
  }

  long select_list() {
    for (long i = 0; i < r.fields(); ++i) {
      adp_view::origin o;
      if (long st = r.origin_of(i, &o)) return st;
      const std::string q = side(o.alias, o.type);
      const std::string c = r.column(o.column);
      if (i == 0)
        r.put(s, "%I.%I", q, c);
      else
        r.put(s, ",%s %I.%I", i % kSelectPerLine == 0 ? "\n" : "", q, c);
      if (search && r.searchable(i)) r.put(s, ", %I.%I", q, r.search(o.column));
    }
    return r.status();
  }

  // Writes link tables, then aliased tables, then plain ones. Each link table brings its own ", "
  // along, so the next group can follow directly; between aliased and plain tables a separator is
  // added only when both groups have entries.
  long from_list() {
    r.put(s, "\n from ");
    bool links = false;
    for (long i = 0; i < r.joins(); ++i) {
      adp_view::join j;
      if (long st = r.join_at(i, &j)) return st;
      if (!j.mtm) continue;
      r.put(s, "%I, ", r.table(j.rel->mtm_table));
      links = true;
    }
    const auto pairs = r.alias_pairs();
    for (size_t i = 0; i < pairs.size(); ++i)
      r.put(s, i == 0 ? "%I %I" : ", %I %I", r.table(pairs[i].first), r.table(pairs[i].second));
    std::vector<const typ_sch_srec*> set;
    if (long st = r.table_set(&set)) return st;
    if (!set.empty() && !pairs.empty()) r.put(s, ", ");
    for (size_t k = 0; k < set.size(); ++k) {
      const std::string t = r.table(set[k]->info->name);
      if (k == 0)
        r.put(s, "%I", t);
      else
        r.put(s, ",%s %I", k % kTablesPerLine == 0 ? "\n " : "", t);
    }
    // Tested before the cut below, which relies on the last link table having really been written:
    // "from L, " becomes "from L".
    if (long st = r.status()) return st;
    // Link tables alone: no separator after the last one.
    if (links && pairs.empty() && set.empty()) s.resize(s.size() - 2);
    return 0;
  }

  // The condition text of one join ("" for none).
  long condition(const adp_view::join& j, std::string& c) const {
    const std::string P = side(j.palias, j.rel->pschema), F = side(j.falias, j.rel->fschema);
    const char* k = j.key;
    const char* t = j.rel->focus_field;
    const long n = j.rel->pschema->type_id;
    // No outer form is written for a link table, so an optional side is refused. The message names
    // each side by its alias, or by its type when it has none.
    if (j.mtm && j.flag != adp_view::kInnerJoin)
      return r.mtm_outer(j, *j.palias != '\0' ? j.palias : j.rel->pschema->info->name,
                         *j.falias != '\0' ? j.falias : j.rel->fschema->info->name);
    // The text stays empty here, and where then leaves the join out: foreign rows count with or
    // without a primary row.
    if (j.column_join && j.flag == adp_view::kPrimaryOptional) return 0;
    if (j.column_join && j.flag == adp_view::kInnerJoin && !j.mtm) {
      // Only the foreign table is read. For an exclusive set the type column must also equal the
      // primary's type id, because the id column alone does not tell the type: with type id 12 the
      // text is "F.k IS NOT NULL AND F.t = 12".
      r.put(c, "%I.%I IS NOT NULL\n ", F, k);
      if (j.exclusive) r.put(c, "AND %I.%I = %ld\n ", F, t, n);
      return r.status();
    }
    const char* p = "";
    if (long st = r.objid_column(j.rel->pschema, &p)) return st;
    if (j.mtm) {
      const char* f = "";
      if (long st = r.objid_column(j.rel->fschema, &f)) return st;
      const char* link = j.rel->mtm_table;
      r.put(c, "%I.%I = %I.%I\n ", P, p, link, j.rel->pname);
      r.put(c, "AND %I.%I = %I.%I \n ", link, j.rel->fname, F, f);
      return r.status();
    }
    // A column join with the foreign side optional reads as a plain one.
    switch (j.flag) {
      case adp_view::kPrimaryOptional:
        // The mark stands on the primary column, so foreign rows without a primary row stay in the
        // view. The type test reads the foreign table, which is the kept side, and therefore
        // carries no mark.
        r.put(c, "%I.%I (+) = %I.%I\n ", P, p, F, k);
        if (j.exclusive) r.put(c, "AND %I.%I = %ld\n ", F, t, n);
        break;
      case adp_view::kForeignOptional:
        // The optional side's type test carries the mark too, so the
        // primary rows without a related row stay in the view.
        r.put(c, "%I.%I = %I.%I (+)\n ", P, p, F, k);
        if (j.exclusive) r.put(c, "AND %I.%I (+) = %ld\n ", F, t, n);
        break;
      default:
        r.put(c, j.exclusive ? "%I.%I = %I.%I \n " : "%I.%I = %I.%I\n ", P, p, F, k);
        if (j.exclusive) r.put(c, "AND %I.%I = %ld\n ", F, t, n);
        break;
    }
    return r.status();
  }

  // The first condition with any text opens the WHERE clause and later ones are tied on with AND;
  // joins that give no text at all leave the statement without a WHERE. Each condition ends in a
  // blank, so AND can follow it directly.
  long where() {
    bool open = false;
    for (long i = 0; i < r.joins(); ++i) {
      adp_view::join j;
      if (long st = r.join_at(i, &j)) return st;
      std::string c;
      if (long st = condition(j, c)) return st;
      if (c.empty()) continue;
      s += open ? "AND " : "\n where ";
      open = true;
      s += c;
    }
    return 0;
  }
};

long ora_view_sql(KAdpConnId* con, typ_sch_srec* view, utl_ty_estr** out) {
  adp_view::reader r(con, view);
  std::string text;
  if ((view->flags & adp_view::kSqlDefined) != 0) {
    if (long st = r.sql_defined(true, &text)) return st;
    return adp_view::hand_out(text, out);
  }
  ora_view v(r);
  // Each step appends to v.s, so the order of the calls is the order of the statement. The search
  // flag has to be known before head, because head and select_list both depend on it.
  if (long st = r.search_columns(&v.search)) return st;
  if (long st = v.head((view->flags & adp_view::kDistinct) != 0)) return st;
  if (long st = v.select_list()) return st;
  if (long st = v.from_list()) return st;
  if (long st = v.where()) return st;
  return adp_view::hand_out(v.s, out);
}

}  // namespace

long KAdpOraOperation::SchViewDefSql(void* con, typ_sch_srec* view, utl_ty_estr** text) {
  if (long st = adp_view::check_arguments(view, text)) return st;
  KAdpConnId* c = con != nullptr ? static_cast<KAdpConnId*>(con) : GetConnection();
  return adp_err_guard([&] { return ora_view_sql(c, view, text); });
}
