// Whole-table steps of a schema change: a table created (Oracle with the
// storage of a template table) and granted, renamed (Oracle with its
// indexes), views and synonyms dropped or made, a table's size, a column's
// null rule, the rows below an object id, and the row copies the dialect
// carries out.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sce_int.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_sql_log.h"
#include "adapter/adp_sql_texts.h"
#include "adapter/adp_usr.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_cnum.h"

namespace {

// Table-level statements are built here after their names are checked, then handed to the shared
// run calls, which honour the script-only option. Where servers differ, the Oracle path does more:
// storage copied from a template, indexes renamed after their table, and public synonyms. Steps
// that may fail harmlessly, such as a synonym or an object-id index, have their alert cleared so
// that it does not pass for a failure of the main step. The row copies only check the connection
// and pass on to its dialect object.
constexpr long kTableKind = 2;
// The sixth cell, at this index, holds the tablespace name.
constexpr long kStorageNumbers = 5;
constexpr long kCellSize = 64;
constexpr long kTablePrefixLength = 6;  // "table_"
constexpr const char kOwnerPrefix[] = "dbo.";

const char* text_of(const char* s) { return s != nullptr ? s : ""; }

// The name less its owner prefix.
std::string unowned(const char* name) {
  // Cuts at the first dot, so "dbo.table_x" gives "table_x"; a null name gives an empty string.
  const char* dot = std::strchr(text_of(name), '.');
  return dot != nullptr ? dot + 1 : text_of(name);
}

// The template's storage clause; empty when the template is not found. A
// number the catalogue leaves empty leaves the storage part out, an empty
// tablespace the tablespace part; a tablespace that is no name is refused
// (0x60000C).
long storage_clause(KAdpConnId* con, const char* template_table, std::string* clause) {
  clause->clear();
  // The name is upper-cased because Oracle's catalogue keeps unquoted names in upper case.
  if (long st = adp_sqlf_parse_now(con,
                                   "select initial_extent, \t\t\t\tnext_extent, min_extents,max_extents,\t\t\t\t"
                                   "pct_increase, tablespace_name from user_tables where table_name = upper(%Q)",
                                   template_table)) {
    return st;
  }
  // Zeroed, so a cell that the fetch leaves untouched reads as empty in the tests below.
  char cells[kStorageNumbers + 1][kCellSize] = {};
  // The cells are bound in the order of the select list, the five numbers first and the tablespace
  // last.
  for (auto& cell : cells) {
    if (long st = adp_sql_define(con, KAdpBindCol(cell, kCellSize))) return st;
  }
  char found = 0;
  if (long st = adp_sql_exec_and_fetch(con, &found)) return st;
  adp_sql_cancel(con);
  // An unknown template is no failure: the table is created without a storage clause.
  if (found == 0) return 0;
  bool numbers = true;
  // All five numbers or none: a single empty one drops the whole storage part, but not the
  // tablespace.
  for (long i = 0; i < kStorageNumbers; ++i) numbers = numbers && cells[i][0] != '\0';
  // Large enough: five longs of at most 20 characters each and less than 100 characters of fixed
  // text.
  char text[512] = "";
  if (numbers) {
    std::snprintf(text, sizeof text,
                  " storage (initial %ld next %ld minextents \n\t\t\t\t%ld maxextents %ld pctincrease %ld)",
                  cmn_cnum_atol(cells[0]), cmn_cnum_atol(cells[1]), cmn_cnum_atol(cells[2]), cmn_cnum_atol(cells[3]),
                  cmn_cnum_atol(cells[4]));
    *clause = text;
  }
  if (cells[kStorageNumbers][0] == '\0') return 0;
  // The catalogue's name, written by the name rule: quoted where it is not
  // plain ("APP#DATA"; a quoted Oracle name keeps its case, which is the
  // catalogue's own).
  std::string tablespace;
  if (long st = adp_sqlf(&tablespace, " tablespace %I", cells[kStorageNumbers])) return st;
  *clause += tablespace;
  return 0;
}

// A name inside a LIKE pattern with ESCAPE '\': its own "_" and "%" match
// only themselves.
std::string like_escaped(const std::string& name) {
  std::string out;
  for (char c : name) {
    // The backslash is escaped too, as it is the escape character itself: "my_tab" becomes
    // "my\_tab".
    if (c == '_' || c == '%' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Oracle renames an index by ALTER INDEX (RENAME names tables, views,
// sequences and synonyms only).
long index_rename(KAdpConnId* con, const std::string& from, const std::string& to, FILE* script, long options) {
  std::string text;
  if (long st = adp_sqlf(&text, "ALTER INDEX %I RENAME TO %I\n", from, to)) return st;
  return adp_sce_run_ddl(con, text, script, options);
}

// The indexes of a renamed Oracle table follow its new name: the object-id
// index (under either of its names; one that is not there is no failure),
// then every "<name>_<suffix>_INDEX" the catalogue lists.
long rename_oracle_indexes(KAdpConnId* con, const std::string& from, const std::string& to, const std::string& table,
                           FILE* script, long options) {
  // Both names lose "table_": for table_case renamed to table_job, a is "case" and b is "job".
  const std::string a = from.substr(kTablePrefixLength);
  const std::string b = to.substr(kTablePrefixLength);
  for (const std::string& old_index : {a + "_objindex", a + "_index"}) {
    // Both old names lead to the same new one, so case_objindex or case_index becomes
    // job_objindex. The alert of a failed attempt is cleared, or it would remain after a
    // successful rename.
    if (index_rename(con, old_index, b + "_objindex", script, options) != 0)
      cmn_alrt_clear(nullptr);
  }
  // In script mode the table has not been renamed yet, so a catalogue query by its new name would
  // not find its indexes.
  if ((options & ADP_SCE_SCRIPT_ONLY) != 0) return 0;
  std::string query;
  // The SUBSTR start skips the old name and its underscore: for "case" it is 4 + 2 = 6, so
  // CASE_TITLE_INDEX yields TITLE_INDEX. Names ending in OBJINDEX are left out, having been dealt
  // with above.
  if (long st = adp_sqlf(&query,
                         "SELECT SUBSTR(INDEX_NAME, LENGTH(%Q) + 2) FROM \t\t\tUSER_INDEXES\nWHERE TABLE_NAME = "
                         "UPPER(%Q) AND \n\t\t\tINDEX_NAME NOT LIKE '%%OBJINDEX' AND INDEX_NAME LIKE UPPER('%q"
                         "\\_%%\\_INDEX') ESCAPE '\\'",
                         a, table, like_escaped(a))) {
    return st;
  }
  std::vector<std::string> suffixes;
  // All suffixes are collected before the first rename changes the catalogue being read.
  if (long st = adp_sql_texts(con, query, &suffixes)) return st;
  for (const std::string& s : suffixes) {
    if (long st = adp_sce_check_name(s.c_str())) return st;
    // Here a failure is returned, unlike that of the object-id index; indexes already renamed keep
    // their new names.
    if (long st = index_rename(con, a + "_" + s, b + "_" + s, script, options)) return st;
  }
  return 0;
}

bool table_prefixed(const std::string& name) {
  // Compares five letters, wholly upper or wholly lower case: "Table_x" does not pass.
  return name.compare(0, kTablePrefixLength - 1, "TABLE") == 0 || name.compare(0, kTablePrefixLength - 1, "table") == 0;
}

}  // namespace

// Nothing needs preparing or finishing: this call and the next do no work and report success.
long adp_sce_prepare_for_changes() { return 0; }

long adp_sce_finish_changes() { return 0; }

long adp_sce_is_varlen() { return 0; }

long adp_sce_create_table(KAdpConnId* con, const char* table, const char* ddl, const char* template_table,
                          FILE* stream, long options) {
  if (long st = adp_db_check_conn(con)) return st;
  if (long st = adp_sce_check_name(table)) return st;
  std::string text = text_of(ddl);
  if (adp_sce_oracle() && template_table != nullptr && template_table[0] != '\0') {
    std::string clause;
    if (long st = storage_clause(con, template_table, &clause)) return st;
    // The clause is appended directly, so the caller's text must end where a storage clause may
    // follow.
    text += clause;
  }
  if (long st = adp_sce_run_ddl(con, text, stream, options)) return st;
  // Grants come last because they need the table to exist.
  return adp_usr_table_grant(con, table, options, 1);
}

long adp_sce_rename_table(KAdpConnId* con, const char* old_name, const char* new_name, FILE* stream, long options) {
  if (long st = adp_db_check_conn(con)) return st;
  if (long st = adp_sce_check_name(old_name)) return st;
  if (long st = adp_sce_check_name(new_name)) return st;
  const bool oracle = adp_sce_oracle();
  // Oracle gets the names as given. For sp_rename both lose their owner prefix, as a prefix on the
  // new name would become part of it.
  const std::string from = oracle ? text_of(old_name) : unowned(old_name);
  const std::string to = oracle ? text_of(new_name) : unowned(new_name);
  std::string text;
  if (long st = adp_sqlf(&text, oracle ? "RENAME %I to %I\n" : "sp_rename %I, %I\n", from, to)) return st;
  if (long st = adp_sce_run_ddl(con, text, stream, options)) return st;
  if (!oracle || !table_prefixed(from) || !table_prefixed(to)) return 0;
  // Tables with "array" in their name, in either case, keep their index names.
  if (from.find("ARRAY") != std::string::npos || from.find("array") != std::string::npos) return 0;
  // The new name is passed twice, as the target for index names and as the table to look up, since
  // the catalogue lists the table under it by now.
  return rename_oracle_indexes(con, from, to, to, stream, options);
}

long adp_sce_delete_view(KAdpConnId* con, const char* view, FILE* stream, long options) {
  if (long st = adp_db_check_conn(con)) return st;
  if (long st = adp_sce_check_name(view)) return st;
  std::string drop, synonym;
  // Both texts are made before anything runs, so a formatting failure leaves the view in place.
  if (long st = adp_sqlf(&drop, "DROP VIEW %I\n", view)) return st;
  if (long st = adp_sqlf(&synonym, "DROP PUBLIC SYNONYM %I\n", view)) return st;
  if ((options & ADP_SCE_SCRIPT_ONLY) != 0) return adp_sce_run_ddl(con, drop, stream, options);
  if (adp_sce_mssql()) {
    char exists = 0;
    // On SQL Server a view that does not exist counts as already dropped and gives 0.
    if (long st = adp_sch_does_view_exist(con, view, &exists)) return st;
    return exists != 0 ? adp_sce_run_ddl(con, drop, stream, options) : 0;
  }
  if (long st = adp_sce_run_ddl(con, drop, stream, options)) return st;
  // The synonym may not exist, so a failure to drop it is cleared and the call still succeeds.
  if (adp_sce_oracle() && adp_sce_run_ddl(con, synonym, stream, options))
    cmn_alrt_clear(nullptr);
  return 0;
}

long adp_sce_create_synonym(KAdpConnId* con, const char* name, FILE* stream, long options) {
  if (long st = adp_db_check_conn(con)) return st;
  if (!adp_sce_oracle()) return 0;
  if (long st = adp_sce_check_name(name)) return st;
  std::string text;
  // The synonym has the table's own name, so other users can write that name without its owner.
  if (long st = adp_sqlf(&text, "create public synonym %I for %I", name, name)) return st;
  // A synonym that cannot be made leaves the table as it is.
  if (adp_sce_run_ddl(con, text, stream, options))
    cmn_alrt_clear(nullptr);
  return 0;
}

long adp_sce_get_table_info(KAdpConnId* con, const char* table, long* kind, long* size) {
  if (kind != nullptr) *kind = kTableKind;
  // A caller that wants only the kind passes a null size and needs no connection.
  if (size == nullptr) return 0;
  *size = 0;
  if (long st = adp_db_check_conn(con)) return st;
  if (long st = adp_sce_check_name(table)) return st;
  char found = 0;
  std::string query;
  if (long st = adp_sqlf(&query, "select count(*) from %I", table)) return st;
  // Size is the row count, read as a single value; it stays 0 when the query fails.
  return adp_sce_read_long(con, query, size, &found);
}

long adp_sce_allow_nulls(KAdpConnId* con, const char* table, const char* column, long nulls, char* done) {
  // Set to 1 only after the ALTER has run. On other servers than Oracle and SQL Server the call
  // returns 0 with this still 0, so callers must read it to know whether the rule changed.
  if (done != nullptr) *done = 0;
  if (adp_sce_mssql()) {
    // SQL Server is refused with ADP_SEQUENCE, or with the push's own code if the alert cannot be
    // recorded.
    const long rc = cmn_alrt_push(nullptr, nullptr, ADP_SEQUENCE, 0);
    return rc != 0 ? rc : ADP_SEQUENCE;
  }
  if (!adp_sce_oracle()) return 0;
  if (long st = adp_db_check_conn(con)) return st;
  if (long st = adp_sce_check_name(table)) return st;
  if (long st = adp_sce_check_name(column)) return st;
  std::string text;
  // Only 1 allows nulls; every other value asks for NOT NULL, which Oracle rejects while the
  // column still holds nulls.
  if (long st = adp_sqlf(&text, nulls == 1 ? "ALTER TABLE %I MODIFY (%I NULL)" : "ALTER TABLE %I MODIFY (%I NOT NULL)",
                         table, column)) {
    return st;
  }
  if (long st = adp_sce_run_ddl(con, text, nullptr, 0)) return st;
  if (done != nullptr) *done = 1;
  return 0;
}

long adp_sce_delete_lowend_rows(KAdpConnId* con, const char* table, long highest, FILE* stream, long options) {
  if (long st = adp_db_check_conn(con)) return st;
  if (long st = adp_sce_check_name(table)) return st;
  std::string text;
  // The bound is included: with highest 100, object id 100 is deleted and 101 stays.
  if (long st = adp_sqlf(&text, "delete %I where objid <= %ld", table, highest)) return st;
  // Without a stream the script-only text would be dropped silently, so it goes to the SQL log, or
  // to standard output when no log is open.
  if ((options & ADP_SCE_SCRIPT_ONLY) != 0 && stream == nullptr) {
    FILE* log = nullptr;
    adp_sql_get_log(&log);
    return adp_sce_run_dml(con, text, log != nullptr ? log : stdout, options);
  }
  return adp_sce_run_dml(con, text, stream, options);
}

long adp_sce_fill_table_from_table(KAdpConnId* con, const char* from, const char* to, utl_ty_col* targets,
                                   utl_ty_col* sources, utl_ty_col* /*is_value*/, FILE* stream, long options,
                                   typ_sch_srec* schema) {
  if (long st = adp_db_check_conn(con)) return st;
  // The dialect takes sources before targets, the reverse of this function's order, and null where
  // the value flags would go.
  return con->GetDbOperation()->SceFillTableFromTable(const_cast<char*>(from), const_cast<char*>(to), sources,
                                                      targets, nullptr, stream, options, schema);
}

long adp_sce_fill_file_from_table(KAdpConnId* con, const char* from, const char* to, utl_ty_col* targets,
                                  utl_ty_col* sources, utl_ty_col* is_value, FILE* stream, long options,
                                  typ_sch_srec* schema) {
  if (long st = adp_db_check_conn(con)) return st;
  KAdpConfig& cfg = con->GetConfig();
  auto str = [&cfg](KAdpConfig::str_type index) {
    // Copied into a string of its own, so the text does not depend on how long the configuration's
    // value lives.
    return std::string(static_cast<const char*>(cfg.GetPropertyStr(index)));
  };
  // Named locals, because the dialect call takes writable character pointers, which must stay
  // valid until it returns.
  std::string db = str(adp_cfg::kDatabase), login = str(adp_cfg::kLogin), password = str(adp_cfg::kPassword),
              server = str(adp_cfg::kServer);
  // As in the table copy, sources go before targets, but here the value flags are passed on.
  return con->GetDbOperation()->SceFillFileFromTable(db.data(), login.data(), password.data(), server.data(),
                                                     const_cast<char*>(from), const_cast<char*>(to), schema, sources,
                                                     targets, is_value, stream, options);
}
