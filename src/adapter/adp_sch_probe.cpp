// Catalogue probes of the table DDL: does a table have a column, which
// binary-array tables does a type have.
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_sch_cache.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_sql_texts.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"

namespace {

// Answers two questions from the database catalogue, with one query form for SQL Server and
// another for the other dialects. The column probe binds a buffer but looks just at whether a row
// was fetched. The array-table search escapes the type name into a LIKE pattern, reads the
// matching names into memory, and then pushes them into a new collection for the caller.
constexpr long kNameSize = 256;
constexpr long kRoom = 10;
constexpr const char kOwner[] = "adp_sch_get_barray_tables";


// A LIKE pattern's literal part: wildcards escaped with "\", quotes doubled.
std::string like_literal(const char* text) {
  std::string out;
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    // The characters _, % and [ can act as wildcards and the backslash is the escape character, so
    // a_b becomes a\_b and matches only itself. A null text gives an empty result.
    if (*p == '_' || *p == '%' || *p == '\\' || *p == '[') out += '\\';
    out += *p;
  }
  return out;
}

const char* catalogue_owner() { return adp_sch_use_snapshot() == 1 ? "orbisan" : "user"; }

}  // namespace

long adp_sch_does_col_exist(KAdpConnId* con, const char* table, const char* column, char* exists) {
  if (exists != nullptr) *exists = 0;
  long st = adp_db_is_db_mssql()
                ? adp_sqlf_parse_now(con,
                                     "select colid from sysobjects, syscolumns \t\t\t\t\t\twhere sysobjects.name=%Q "
                                     "\t\t\t\t\t\tand sysobjects.id=syscolumns.id \t\t\t\t\t\tand syscolumns.name=%Q",
                                     table, column)
                : adp_sqlf_parse_now(con,
                                     "select column_name from %s_tab_columns \t\t\t\t\t\t\t\twhere table_name = "
                                     "upper(%Q) \t\t\t\t\t\t\t\tand column_name = upper(%Q)",
                                     catalogue_owner(), table, column);
  if (st != 0) return st;
  char found_name[kNameSize] = "";
  if (long s = adp_sql_define(con, KAdpBindCol(found_name, kNameSize))) return s;
  char found = 0;
  if (long s = adp_sql_exec_and_fetch(con, &found)) return s;
  if (exists != nullptr) *exists = found != 0 ? 1 : 0;
  return 0;
}

long adp_sch_get_barray_tables(KAdpConnId* con, const char* type_name, utl_ty_col** tables) {
  *tables = nullptr;
  // For type my_type the pattern is table\_my\_type\_array\_%. The last % is the one wildcard
  // left, so table_my_type_array_ followed by anything, even nothing, matches.
  const std::string pattern = "table\\_" + like_literal(type_name) + "\\_array\\_%";
  std::string query;
  if (long st = adp_sqlf(&query,
                         adp_db_is_db_mssql()
                             ? "select name from sysobjects where type = 'U' and name like %Q escape '\\'"
                             : "select name from user_tables \t\t   where upper(table_name) like upper(%Q) escape '\\'",
                         pattern)) {
    return st;
  }
  std::vector<std::string> names;
  if (long st = adp_sql_texts(con, query, &names)) return st;
  utl_ty_col* col = nullptr;
  if (long st = utl_col_make(kOwner, CMN_TYP_CHAR_P, kRoom, kRoom, 0, 0, &col)) return st;
  for (const std::string& n : names) {
    // The output is set after the last push. A failure frees the half-filled collection, and the
    // caller keeps the null written at the start.
    if (long st = utl_col_push(col, n.c_str(), nullptr)) {
      utl_col_free(kOwner, col);
      return st;
    }
  }
  *tables = col;
  return 0;
}
