// SQL Server's CREATE VIEW text: the select list with "AS" column names, the
// joins as ANSI join clauses (through the join array), the tables no join
// names, and the tests of joins that only need a foreign key.
#include <string>
#include <vector>

#include "adapter/adp_conn.h"
#include "adapter/adp_err.h"
#include "adapter/adp_tjoin.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_view.h"

namespace {

// Every name of the view goes in through %I: here through the reader's
// put, in the join clauses through the join array's formats.
struct mssql_view {
  explicit mssql_view(const adp_view::reader& reader) : r(reader) {}

  const adp_view::reader& r;
  bool search = false;
  std::string s;
  // Tests of foreign key columns, gathered by plain_join with their leading WHERE or AND; tables
  // writes them after the last table.
  std::string conditions;
  KAdpTableJoinArray joins;

  std::string alias(const char* a) const { return *a != '\0' ? r.table(a) : std::string(); }

  // Each field becomes "table.column AS field", qualified by the alias where there is one. With
  // search set, a searchable field gets a second column straight after it. The closing FROM is
  // left open for join_clauses, which has to run next.
  long select_list() {
    r.put(s, "CREATE VIEW %I AS SELECT \n", r.table(r.name()));
    for (long i = 0; i < r.fields(); ++i) {
      adp_view::origin o;
      if (long st = r.origin_of(i, &o)) return st;
      const std::string q = r.table(*o.alias != '\0' ? o.alias : o.type->info->name);
      const std::string c = o.relation ? r.rel_column(o.column) : r.column(o.column);
      if (i != 0) s += ",";
      r.put(s, " %I.%I AS %I \n", q, c, r.column(r.field_name(i)));
      if (search && r.searchable(i)) r.put(s, ", %I.%I AS %I \n", q, r.search(o.column), r.search(r.field_name(i)));
    }
    s += "FROM \n";
    return r.status();
  }

  // A many-to-many relation is written as two inner joins through its link table: the primary
  // object id to the link's pname column, then the link's fname column to the foreign object id. A
  // join with an optional side is refused before anything is added.
  long mtm_join(const adp_view::join& j) {
    if (j.flag != adp_view::kInnerJoin) return r.mtm_outer(j, j.rel->pschema->info->name, j.rel->fschema->info->name);
    const char* p = "";
    const char* f = "";
    if (long st = r.objid_column(j.rel->pschema, &p)) return st;
    if (long st = r.objid_column(j.rel->fschema, &f)) return st;
    const std::string link = r.table(j.rel->mtm_table);
    KAdpTableJoin record;
    if (long st = record.SetData(r.table(j.rel->pschema->info->name).c_str(), alias(j.palias).c_str(), link.c_str(),
                                 "", p, j.rel->pname, KAdpTableJoin::kInner))
      return st;
    if (long st = joins.AddNewTableJoin(record)) return st;
    if (long st = record.SetData(link.c_str(), "", r.table(j.rel->fschema->info->name).c_str(),
                                 alias(j.falias).c_str(), j.rel->fname, f, KAdpTableJoin::kInner))
      return st;
    return joins.AddNewTableJoin(record);
  }

  long plain_join(const adp_view::join& j) {
    const std::string F = r.table(j.rel->fschema->info->name), Fa = alias(j.falias);
    // The foreign key alone decides an inner column join, so it adds a test and no join clause.
    // The first such test opens with WHERE and later ones with AND, as in "WHERE(F.k IS NOT
    // NULL)AND (G.m IS NOT NULL)".
    if (j.column_join && j.flag == adp_view::kInnerJoin) {
      r.put(conditions, conditions.empty() ? "WHERE(%I.%I IS NOT NULL)" : "AND (%I.%I IS NOT NULL)",
            Fa.empty() ? F : Fa, j.key);
      return r.status();
    }
    // With the primary side optional, foreign rows stay whether or not they have a primary row, so
    // there is nothing to test and nothing to join.
    if (j.column_join && j.flag == adp_view::kPrimaryOptional) return 0;
    const char* p = "";
    if (long st = r.objid_column(j.rel->pschema, &p)) return st;
    // The primary table is given first and so is the left one: an optional primary side needs a
    // right outer join to keep the foreign rows, an optional foreign side a left outer join.
    const auto kind = j.flag == adp_view::kPrimaryOptional   ? KAdpTableJoin::kRightOuter
                      : j.flag == adp_view::kForeignOptional ? KAdpTableJoin::kLeftOuter
                                                             : KAdpTableJoin::kInner;
    KAdpTableJoin record;
    if (long st = record.SetData(r.table(j.rel->pschema->info->name).c_str(), alias(j.palias).c_str(), F.c_str(),
                                 Fa.c_str(), p, j.key, kind))
      return st;
    // The id column of an exclusive set does not tell which type it refers to, so the join also
    // gets the type column and the primary's type id. A plain relation passes "" for the type
    // column.
    if (long st = record.SetTypeColumnName(j.exclusive ? j.rel->focus_field : "")) return st;
    if (long st = record.SetToType(j.rel->pschema->type_id)) return st;
    return joins.AddNewTableJoin(record);
  }

  // The joins are all walked first, since they fill both the join array and conditions. Only then
  // is the clause text formed, and tables is told whether it is empty so that it can choose its
  // separator.
  long join_clauses() {
    for (long i = 0; i < r.joins(); ++i) {
      adp_view::join j;
      if (long st = r.join_at(i, &j)) return st;
      if (long st = j.mtm ? mtm_join(j) : plain_join(j)) return st;
    }
    KCLASSIC::KZString clause;
    if (long st = joins.FormJoinStatement(&clause)) return st;
    s += static_cast<const char*>(clause);
    return tables(!clause.IsEmpty());
  }

  // The tables that no join clause names, then the conditions.
  long tables(bool after_joins) {
    std::string list;
    // A table, with its alias when it has one.
    auto item = [&](const std::string& table, const std::string& a) {
      // A table that the join clauses already name under this alias is left out; listing it again
      // would add a cross join.
      if (joins.DoesTableExistInCondition(table.c_str(), a.c_str()) != 0) return;
      if (!list.empty()) list += ",";
      if (a.empty())
        r.put(list, "%I", table);
      else
        r.put(list, "%I %I", table, a);
    };
    for (long i = 0; i < r.joins(); ++i) {
      adp_view::join j;
      if (long st = r.join_at(i, &j)) return st;
      if (j.mtm) item(r.table(j.rel->mtm_table), "");
    }
    for (const auto& [type, a] : r.alias_pairs()) item(r.table(type), r.table(a));
    std::vector<const typ_sch_srec*> set;
    if (long st = r.table_set(&set)) return st;
    for (const typ_sch_srec* type : set) item(r.table(type->info->name), "");
    if (long st = r.status()) return st;
    // After join clauses the list continues FROM with a comma; without them it comes first and
    // takes a blank.
    if (!list.empty()) s += (after_joins ? ", " : " ") + list;
    s += " " + conditions;
    return 0;
  }
};

long mssql_view_sql(KAdpConnId* con, typ_sch_srec* view, utl_ty_estr** out) {
  adp_view::reader r(con, view);
  std::string text;
  if ((view->flags & adp_view::kSqlDefined) != 0) {
    if (long st = r.sql_defined(false, &text)) return st;
    return adp_view::hand_out(text, out);
  }
  mssql_view v(r);
  if (long st = r.search_columns(&v.search)) return st;
  if (long st = v.select_list()) return st;
  if (long st = v.join_clauses()) return st;
  return adp_view::hand_out(v.s, out);
}

}  // namespace

long KAdpMssqlOperation::SchViewDefSql(void* con, typ_sch_srec* view, utl_ty_estr** text) {
  if (long st = adp_view::check_arguments(view, text)) return st;
  KAdpConnId* c = con != nullptr ? static_cast<KAdpConnId*>(con) : GetConnection();
  return adp_err_guard([&] { return mssql_view_sql(c, view, text); });
}
