// Catalogue reads of both dialects: does an object exist, and the
// description of a table's columns, read per column or once per table into a
// process-wide cache (one per dialect). The cache is forgotten when a read
// fails and whenever a connection has run DDL since it was filled.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_sch_cache.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_sql_texts.h"
#include "adapter/dialects/adp_dbop_cat.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_ora.h"

namespace {

constexpr long kTablePrefixPhrase = 30;  // "dbo." on SQL Server
constexpr long kAllColumnsPhrase = 31;
constexpr long kOneColumnPhrase = 32;
constexpr long kExistsPhrase = 33;
// Tested against the status column of the whole-table read: a status of 24 contains the bit and
// gives nullable 1, a status of 16 does not and gives 0.
constexpr long kMssqlNullableBit = 8;
constexpr long kOraCharCode = 6;
constexpr long kOraVarcharCode = 7;
// Divisor for the length of Oracle's two character types when the database is Unicode: a
// DATA_LENGTH of 192 is cached as 64.
constexpr long kUnicodeBytesPerChar = 3;

// Formats of adp_sqlf.
constexpr const char kOraOneColumn[] =
    "SELECT COLUMN_NAME, DATA_LENGTH, DATA_TYPE, \t\t\t\t\t\t\t\tCOLUMN_ID, NULLABLE FROM %s_TAB_COLUMNS WHERE "
    "TABLE_NAME = UPPER('%q') AND \t\t\t\t\t\t\t\tCOLUMN_NAME = UPPER('%q')";
// Selects the same five columns in the same order as the one-column text, so ora_define serves
// both. The %s takes the word from ora_owner, which makes the view USER_TAB_COLUMNS or
// ORBISAN_TAB_COLUMNS.
constexpr const char kOraAllColumns[] =
    "SELECT COLUMN_NAME, DATA_LENGTH, DATA_TYPE, \t\t\t\t\t\t\t\t\tCOLUMN_ID, NULLABLE FROM %s_TAB_COLUMNS WHERE "
    "TABLE_NAME = UPPER('%q')";

// Holds one table at a time: asking for another table, or through another connection, replaces the
// contents. The fields other than valid mean something only while valid is true.
struct column_cache {
  bool valid = false;
  // The value of adp_batch_ddl_runs() when the fill began. A different count at lookup time makes
  // the entry stale, whichever table the DDL touched.
  long ddl_runs = 0;
  // Compared by address and not dereferenced here; the cache does not own the connection.
  const KAdpConnId* con = nullptr;
  std::string table;
  std::vector<adp_col_desc> columns;
};

column_cache g_ora_cache;
column_cache g_mssql_cache;

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Lets the numbered phrases above be asked for by number; the cast is needed because
// GetDbSpecificStr takes the enum.
const char* phrase(const KAdpDbOperation* op, long n) {
  return op->GetDbSpecificStr(static_cast<KAdpDbOperation::str_type>(n));
}

// Whether the cache holds this table, filled since the last DDL.
bool cache_holds(const column_cache& c, const KAdpConnId* con, const char* table) {
  // The table name is compared exactly as the caller wrote it, so the same table in another letter
  // case is read again and replaces the entry.
  return c.valid && c.con == con && c.ddl_runs == adp_batch_ddl_runs() && c.table == table;
}

// Marks the cache valid before any row has been read. Each failure between this call and the end
// of the fill must therefore call forget, or later lookups would answer from an empty or partial
// column list.
void start_cache(column_cache* c, const KAdpConnId* con, const char* table) {
  c->valid = true;
  c->con = con;
  // Taken before the query, so DDL counted while the rows are being read makes the new entry stale
  // rather than current.
  c->ddl_runs = adp_batch_ddl_runs();
  c->table = table;
  c->columns.clear();
}

void forget(column_cache* c) {
  // Clearing valid is enough to make cache_holds fail, so the connection and the DDL count can
  // keep their old values.
  c->valid = false;
  c->table.clear();
  c->columns.clear();
}

// The column's outputs from a description; a null address is not written.
void answer(const adp_col_desc& d, const adp_col_out& out) {
  if (out.found != nullptr) *out.found = 1;
  if (out.length != nullptr) *out.length = d.length;
  if (out.type_code != nullptr) *out.type_code = d.type_code;
  if (out.nullable != nullptr) *out.nullable = d.nullable;
  if (out.column_number != nullptr) *out.column_number = d.column_number;
}

// Answers the asked column from the cache: found 0 when it is not there.
void answer_from(const column_cache& c, const std::string& column, const adp_col_out& out) {
  // Set first, so a column that is not in the list reports 0 while the other outputs keep what the
  // caller had in them.
  if (out.found != nullptr) *out.found = 0;
  for (const adp_col_desc& d : c.columns) {
    // An exact comparison. The Oracle method passes the name in upper case to match the
    // catalogue's spelling; the SQL Server method passes it as given.
    if (d.name == column) {
      answer(d, out);
      return;
    }
  }
}

// Reads every row of the prepared query into the cache, answering the asked
// column on the way. A failure forgets the cache.
template <typename Row>
long fill_cache(KAdpConnId* con, column_cache* cache, const std::string& column, const adp_col_out& out, Row row) {
  if (out.found != nullptr) *out.found = 0;
  char more = 0;
  long st = adp_sql_exec_and_fetch(con, &more);
  while (st == 0 && more != 0) {
    adp_col_desc d;
    // Converts the bound variables into a description of its own. This must happen before the next
    // fetch, which overwrites those variables.
    row(&d);
    // Comes before the push_back, because the move there leaves d.name unusable for the
    // comparison.
    if (d.name == column) answer(d, out);
    cache->columns.push_back(std::move(d));
    st = adp_sql_nextrow(con, nullptr, &more);
  }
  // The asked column may already have been answered when a later row fails, so callers must go by
  // the status and not by found.
  if (st != 0) forget(cache);
  return st;
}

// A std::string must not be built from a null pointer, so a null text becomes an empty one here.
std::string text_of(const char* p) { return p != nullptr ? p : ""; }

// --- Oracle ----------------------------------------------------------------

struct ora_row {
  // Variables the fetch writes into. They are bound by address, so the row has to live in the
  // calling method until the last fetch is done.
  char* name = nullptr;
  long length = 0;
  char* type = nullptr;
  long number = 0;
  char* nullable = nullptr;
};

// The order of the defines must follow the select list: name, length, type, number, nullable.
// Swapping two would put values into the wrong fields.
long ora_define(KAdpConnId* con, ora_row* r) {
  if (long st = adp_sql_define(con, KAdpBindCol(&r->name, 0))) return st;
  if (long st = adp_sql_define(con, KAdpBindCol(r->length))) return st;
  if (long st = adp_sql_define(con, KAdpBindCol(&r->type, 0))) return st;
  if (long st = adp_sql_define(con, KAdpBindCol(r->number))) return st;
  return adp_sql_define(con, KAdpBindCol(&r->nullable, 0));
}

adp_col_desc ora_desc(KAdpDbOperation* op, const ora_row& r) {
  adp_col_desc d;
  d.name = text_of(r.name);
  d.length = r.length;
  d.type_code = op->SchConvertDbType(text_of(r.type).c_str());
  d.column_number = r.number;
  d.nullable = text_of(r.nullable) == "Y" ? 1 : 0;
  return d;
}

// The first part of the catalogue view's name, not a schema qualifier: the formats append
// _TAB_COLUMNS to it directly.
const char* ora_owner() { return adp_sch_use_snapshot() == 1 ? "ORBISAN" : "USER"; }

// --- SQL Server ----------------------------------------------------------

struct mssql_row {
  // The whole-table read binds all five fields; the one-column read binds number, length and type
  // and leaves name and status at their defaults.
  char* name = nullptr;
  long length = 0;
  char* type = nullptr;
  long number = 0;
  long status = 0;
};

// Run on the successful ways out of the SQL Server reads, so that batch 0 is reset before its next
// use. A connection without that batch counts as success.
long mssql_reset(KAdpConnId* con) {
  KAdpSqlBatch* b = con->GetSqlBatch(0);
  return b != nullptr ? b->Reset() : 0;
}

}  // namespace

void adp_dbop_forget_column_caches() {
  forget(&g_ora_cache);
  forget(&g_mssql_cache);
}

// --- Object existence -----------------------------------------------------

long KAdpOraOperation::SchDoesTblExist(const char* name, char* exists, char) {
  KAdpConnId* con = GetConnection();
  *exists = 0;
  if (long st = adp_sqlf_parse_now(con, adp_sqlf_of_printf(phrase(this, kExistsPhrase)).c_str(), text_of(name))) {
    return st;
  }
  // The text itself is not used: whether a row came back decides the answer.
  char* found_name = nullptr;
  if (long st = adp_sql_define(con, KAdpBindCol(&found_name, 0))) return st;
  char found = 0;
  if (long st = adp_sql_exec_and_fetch(con, &found)) return st;
  *exists = found != 0 ? 1 : 0;
  return 0;
}

long KAdpMssqlOperation::SchDoesTblExist(const char* name, char* exists, char) {
  KAdpConnId* con = GetConnection();
  *exists = 0;
  std::string bare(name != nullptr ? name : "");
  const char* prefix = phrase(this, kTablePrefixPhrase);
  // Searching backwards from position 0 tests the start of the name and nothing else. With the
  // prefix "dbo.", "dbo.case" is looked up as "case", while "case" stays as it is.
  if (prefix != nullptr && *prefix != '\0' && bare.rfind(prefix, 0) == 0) bare.erase(0, std::strlen(prefix));
  if (long st = adp_sqlf_parse_now(con, adp_sqlf_of_printf(phrase(this, kExistsPhrase)).c_str(), bare)) return st;
  long id = 0;
  if (long st = adp_sql_define(con, KAdpBindCol(id))) return st;
  char found = 0;
  if (long st = adp_sql_exec_and_fetch(con, &found)) return st;
  *exists = found != 0 ? 1 : 0;
  return mssql_reset(con);
}

// --- Column descriptions --------------------------------------------------

long KAdpOraOperation::SchGetColInfo2(const char* table, const char* column, char mode, char* answered, char* found,
                                      long* length, long* type_code, char* nullable, long* column_number) {
  *answered = 1;
  const adp_col_out out{found, length, type_code, nullable, column_number};
  // Both paths need upper case: the cached names come from the catalogue in upper case and are
  // compared exactly.
  const std::string asked = upper(text_of(column));
  KAdpConnId* con = GetConnection();
  const std::string t = text_of(table);
  ora_row r;
  // Mode 0 queries the single column and leaves the cache alone; other modes read the whole table
  // once and answer later columns from memory.
  if (mode == 0) {
    if (found != nullptr) *found = 0;
    if (long st = adp_sqlf_parse_now(con, kOraOneColumn, ora_owner(), t, asked)) {
      return st;
    }
    if (long st = ora_define(con, &r)) return st;
    char more = 0;
    if (long st = adp_sql_exec_and_fetch(con, &more)) return st;
    if (more != 0) answer(ora_desc(this, r), out);
    return 0;
  }
  if (cache_holds(g_ora_cache, con, table)) {
    answer_from(g_ora_cache, asked, out);
    return 0;
  }
  start_cache(&g_ora_cache, con, table);
  long st = adp_sqlf_parse_now(con, kOraAllColumns, ora_owner(), t);
  if (st == 0) st = ora_define(con, &r);
  // fill_cache forgets the cache for its own failures, but these happen before it runs, after
  // start_cache has already marked the entry valid.
  if (st != 0) {
    forget(&g_ora_cache);
    return st;
  }
  return fill_cache(con, &g_ora_cache, asked, out, [&](adp_col_desc* d) {
    *d = ora_desc(this, r);
    char unicode = 0;
    adp_sch_is_db_unicode_enabled(&unicode);
    if (unicode != 0 && (d->type_code == kOraCharCode || d->type_code == kOraVarcharCode)) {
      // Done before the description is answered or stored, so the first answer and later cache
      // hits give the same length.
      d->length /= kUnicodeBytesPerChar;
    }
  });
}

long KAdpMssqlOperation::SchGetColInfo2(const char* table, const char* column, char mode, char* answered,
                                        char* found, long* length, long* type_code, char* nullable,
                                        long* column_number) {
  *answered = 1;
  const adp_col_out out{found, length, type_code, nullable, column_number};
  const std::string asked = text_of(column);
  KAdpConnId* con = GetConnection();
  const std::string t = text_of(table);
  mssql_row r;
  if (mode == 0) {
    if (found != nullptr) *found = 0;
    if (long st = adp_sqlf_parse_now(con, adp_sqlf_of_printf(phrase(this, kOneColumnPhrase)).c_str(), t,
                                     text_of(column))) {
      return st;
    }
    // The one-column phrase delivers number, length and type in that order, unlike the whole-table
    // phrase below, so the two lists of defines cannot be shared.
    if (long st = adp_sql_define(con, KAdpBindCol(r.number))) return st;
    if (long st = adp_sql_define(con, KAdpBindCol(r.length))) return st;
    if (long st = adp_sql_define(con, KAdpBindCol(&r.type, 0))) return st;
    char more = 0;
    if (long st = adp_sql_exec_and_fetch(con, &more)) return st;
    if (more != 0) {
      if (found != nullptr) *found = 1;
      if (length != nullptr) *length = r.length;
      if (type_code != nullptr) *type_code = SchConvertDbType(r.type);
      if (column_number != nullptr) *column_number = r.number;
    }
    return mssql_reset(con);
  }
  if (cache_holds(g_mssql_cache, con, table)) {
    answer_from(g_mssql_cache, asked, out);
    return mssql_reset(con);
  }
  start_cache(&g_mssql_cache, con, table);
  long st = adp_sqlf_parse_now(con, adp_sqlf_of_printf(phrase(this, kAllColumnsPhrase)).c_str(), t);
  // Each define runs only while the status is still 0, so the first failure is the one returned
  // and the rest are skipped.
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(&r.name, 0));
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(r.length));
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(&r.type, 0));
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(r.number));
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(r.status));
  if (st != 0) {
    forget(&g_mssql_cache);
    return st;
  }
  st = fill_cache(con, &g_mssql_cache, asked, out, [&](adp_col_desc* d) {
    d->name = text_of(r.name);
    d->length = r.length;
    d->type_code = SchConvertDbType(r.type);
    d->column_number = r.number;
    d->nullable = (r.status & kMssqlNullableBit) != 0 ? 1 : 0;
  });
  // The cache has already been forgotten by fill_cache, so the status can be passed straight on.
  if (st != 0) return st;
  return mssql_reset(con);
}
