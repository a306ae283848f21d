// The indexes a table has, as the server's catalogue describes them: one
// index record per index of a type's table (IndGetTableIndex, with SQL
// Server's attribute, fill-factor and file-group reads), and a plain list of
// a table's indexes with their columns and uniqueness (SchGetIndexInfo).
// A catalogue text longer than a record's text field is refused, never cut.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_ind.h"
#include "adapter/adp_rec.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sch_cache.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_sql_texts.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_name.h"
#include "adapter/dialects/adp_dbop_ora.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "schema/typ_rec.h"

namespace {

// Tag given to utl_col_make and utl_col_free for the lists that both dialects' SchGetIndexInfo
// build.
constexpr const char kOwner[] = "SchGetIndexInfo";
// Phrase numbers, resolved through phrase(), so the query text belongs to the dialect of the
// operation asked. Number 3 is read by both dialects' IndGetTableIndex and must return columns in
// the order each of them defines; 5 to 7 are read only by the SQL Server fills.
constexpr long kIndexListPhrase = 3;
constexpr long kAttributePhrase = 5;
constexpr long kFillFactorPhrase = 6;
constexpr long kFileGroupPhrase = 7;
// These three are lookup keys for number(), not attribute bits. The bit that is ORed into a record
// is the value the dialect returns for the key.
constexpr long kUniqueNumber = 1;
constexpr long kClusteredNumber = 2;
constexpr long kIgnoreDupNumber = 3;
// SQL Server gives a table's clustered index the id 1, so this attribute needs no query.
constexpr long kClusteredIndexId = 1;
constexpr long kListSize = 10;
constexpr size_t kKeyPieceMax = 64;
// Room for ADP_IND_TEXT characters and the terminating zero. copy_field relies on the record's
// text fields being this large.
constexpr size_t kFieldSize = ADP_IND_TEXT + 1;

// Formats of adp_sqlf.
constexpr const char kOraIndexList[] =
    "select substr(lower(index_name),%ld), uniqueness \t\tfrom %s_indexes where \n\t\ttable_name = upper('%q') and "
    "index_name not like 'S\\_%%' ESCAPE '\\'\n";
// Puts the physical index name together again from the type prefix and the short name that
// kOraIndexList cut out, so both queries must be given the same prefix.
constexpr const char kOraIndexColumns[] =
    "select lower(column_name) from %s_ind_columns where \t\t\t\t\t\t\t\tindex_name = upper('%q_%q')";

const char* phrase(const KAdpDbOperation* op, long n) {
  return op->GetDbSpecificStr(static_cast<KAdpDbOperation::str_type>(n));
}

long number(const KAdpDbOperation* op, long n) {
  return op->GetDbSpecificLong(static_cast<KAdpDbOperation::long_type>(n));
}

// A connection passed by the caller wins; the operation's own one is used only when none is given.
KAdpConnId* conn_of(void* given, const KAdpDbOperation* op) {
  return given != nullptr ? static_cast<KAdpConnId*>(given) : op->GetConnection();
}

// A missing schema or info gives an empty name, so the query is still formed and run.
const char* type_name(typ_sch_srec* schema) {
  return schema != nullptr && schema->info != nullptr ? schema->info->name : "";
}

// Copies a catalogue text into a record field; a longer one is refused.
long copy_field(char* field, const char* text, const char* what) {
  // A null text is stored as an empty string.
  const char* t = text != nullptr ? text : "";
  // The comparison is >= because the terminator needs a place too: a text of exactly ADP_IND_TEXT
  // characters still fits, one more is refused.
  if (std::strlen(t) >= kFieldSize) {
    long rc = cmn_alrt_push(nullptr, nullptr, ADP_REC_NO_FIT, 1, what);
    // Falls back to ADP_REC_NO_FIT when the push itself reports 0, so a refused text can't look
    // like success to the caller.
    return rc != 0 ? rc : ADP_REC_NO_FIT;
  }
  std::strcpy(field, t);
  return 0;
}

// The records appended from index `first` on, as addresses into the list.
std::vector<adp_ty_index_info*> records_from(utl_ty_col* records, long first) {
  // Starting at `first` leaves alone the records the caller already had in the collection. The
  // result holds addresses of the list's own elements, so collect them after the last push and
  // don't add to the list while they are in use.
  std::vector<adp_ty_index_info*> out;
  long n = 0;
  utl_col_num(records, &n);
  for (long i = first; i < n; ++i) {
    void* e = nullptr;
    if (utl_col_ith(records, i, &e) == 0 && e != nullptr) out.push_back(static_cast<adp_ty_index_info*>(e));
  }
  return out;
}

long count_of(utl_ty_col* col) {
  long n = 0;
  utl_col_num(col, &n);
  return n;
}

// Runs a one-long query on the reset batch: found when a row came.
long batch_long(KAdpConnId* con, const KCLASSIC::KZString& text, long* value, bool* found) {
  // Reads at most one row. The callers have to test `found`, since a query without rows also
  // returns 0 and leaves `value` as it was.
  KAdpSqlBatch* b = con->GetSqlBatch(1);
  *found = false;
  if (long st = b->AppendSql(text)) return st;
  *b << KAdpBindCol(*value);
  if (long st = b->GetNextResult(nullptr)) return st;
  long r = b->GetNextRow();
  // A 0 from GetNextRow hands back the batch's status, which may be an error. Any other result
  // than 1 counts as no row.
  if (r == 0) return b->GetStatus();
  *found = r == 1;
  return 0;
}

// A new string list appended to the index list.
long new_index_entry(utl_ty_col* list, const char* name, long unique, utl_ty_col** out) {
  // Each index becomes a string list whose element 0 is the index name and whose later elements
  // are its columns. The uniqueness is not an element; it is handed to utl_col_make as a property
  // of the list.
  utl_ty_col* inner = nullptr;
  if (long st = utl_col_make(kOwner, CMN_TYP_CHAR_P, kListSize, kListSize, unique, 0, &inner)) return st;
  // The outer list holds pointers, so the address of the pointer is pushed, whereas a string list
  // takes the text itself. Until this push succeeds nothing else refers to the inner list, which
  // is why it is freed here on failure and not after a later one.
  if (long st = utl_col_push(list, &inner, nullptr)) {
    utl_col_free(kOwner, inner);
    return st;
  }
  *out = inner;
  return utl_col_push(inner, name, nullptr);
}

// Appends the comma-separated pieces of keys (leading blanks skipped, each
// piece at most 64 characters) to the index's list.
long push_keys(utl_ty_col* inner, const char* keys) {
  // For "id, name" the first round pushes "id" and moves past the comma, the second skips the
  // blank and pushes "name". Null or empty keys push nothing.
  const char* p = keys != nullptr ? keys : "";
  while (*p != '\0') {
    while (*p == ' ') ++p;
    const char* end = std::strchr(p, ',');
    size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    // Only the stored copy is cut. The scan goes on from the comma, so the rest of a 70-character
    // piece is dropped and does not turn into a piece of its own.
    std::string piece(p, n < kKeyPieceMax ? n : kKeyPieceMax);
    // Drops what "a,,b" or a run of blanks at the end would give. Blanks after a name and before
    // its comma are kept.
    if (!piece.empty()) {
      if (long st = utl_col_push(inner, piece.c_str(), nullptr)) return st;
    }
    if (end == nullptr) break;
    p = end + 1;
  }
  return 0;
}

// The type-name prefix of the physical index names of a table: the name of
// the type the cache has for the table, else the table name after "table_".
std::string ora_type_prefix(const char* table) {
  std::string t = table != nullptr ? table : "";
  long type_id = -1;
  const char* name = nullptr;
  // Both lookups must succeed, and the id must be non-negative, before the cached name is used;
  // any miss falls through to the name of the table.
  if (adp_sch_type_find(t.c_str(), &type_id) == 0 && type_id >= 0 && adp_sch_type_name_find(type_id, &name) == 0 &&
      name != nullptr) {
    return name;
  }
  constexpr const char kTablePrefix[] = "table_";
  constexpr size_t kTablePrefixLen = sizeof(kTablePrefix) - 1;
  // Case is ignored and something must follow the prefix: "table_case" gives "case", while a table
  // called just "table_" keeps its whole name.
  if (t.size() > kTablePrefixLen && strncasecmp(t.c_str(), kTablePrefix, kTablePrefixLen) == 0) {
    return t.substr(kTablePrefixLen);
  }
  return t;
}

// First part of the catalogue view names: the formats append "_indexes" and "_ind_columns", giving
// for example user_indexes.
const char* ora_catalog() { return adp_sch_use_snapshot() == 1 ? "orbisan" : "user"; }

// One Oracle storage value: its number, or 0 and its null bit.
void ora_storage(const char* text, long* value, unsigned long null_bit, adp_ty_index_info* r) {
  if (text == nullptr || *text == '\0') {
    *value = 0;
    // The bit lets a reader of the record tell a value the catalogue left null from a stored 0.
    r->null_storage |= null_bit;
    return;
  }
  *value = std::strtol(text, nullptr, 10);
}

// One row of the index query, every column as text. The fetch sets these pointers, and ora_record
// copies or converts what they point to before the next row is fetched.
struct ora_index_row {
  char* name = nullptr;
  char* uniqueness = nullptr;
  char* tablespace = nullptr;
  char* numbers[8] = {};  // ini_trans, max_trans, pct_free, pct_increase, initial, next, min, max
};

long ora_define_index_row(KAdpConnId* con, ora_index_row* row) {
  // The binding goes by position, so this order has to match the select list of the index phrase.
  // The tablespace stands between pct_free (numbers[2]) and pct_increase (numbers[3]); swapping
  // entries would put values into the wrong fields without an error.
  char** order[] = {&row->name,       &row->uniqueness, &row->numbers[0], &row->numbers[1],
                    &row->numbers[2], &row->tablespace, &row->numbers[3], &row->numbers[4],
                    &row->numbers[5], &row->numbers[6], &row->numbers[7]};
  for (char** dest : order) {
    if (long st = adp_sql_define(con, KAdpBindCol(dest, 0))) return st;
  }
  return 0;
}

long ora_record(const ora_index_row& row, adp_ty_index_info* r) {
  *r = adp_ty_index_info{};
  if (long st = copy_field(r->name, row.name, "index_name")) return st;
  if (long st = copy_field(r->uniqueness, row.uniqueness, "uniqueness")) return st;
  if (long st = copy_field(r->tablespace, row.tablespace, "tablespace_name")) return st;
  if (row.tablespace == nullptr || *row.tablespace == '\0') r->null_storage |= ADP_IND_NULL_TABLESPACE;
  // Entry i takes its text from row.numbers[i], so this table must keep the order given at
  // ora_index_row::numbers.
  struct {
    long* value;
    unsigned long bit;
  } const numbers[] = {{&r->ini_trans, ADP_IND_NULL_INI_TRANS},       {&r->max_trans, ADP_IND_NULL_MAX_TRANS},
                       {&r->pct_free, ADP_IND_NULL_PCT_FREE},         {&r->pct_increase, ADP_IND_NULL_PCT_INCREASE},
                       {&r->initial_extent, ADP_IND_NULL_INITIAL},    {&r->next_extent, ADP_IND_NULL_NEXT},
                       {&r->min_extents, ADP_IND_NULL_MIN_EXTENTS},   {&r->max_extents, ADP_IND_NULL_MAX_EXTENTS}};
  for (size_t i = 0; i < sizeof(numbers) / sizeof(numbers[0]); ++i) {
    ora_storage(row.numbers[i], numbers[i].value, numbers[i].bit, r);
  }
  return 0;
}

}  // namespace

// --- SQL Server ------------------------------------------------------------

void KAdpMssqlOperation::GetAdpIndInitIndexInfo(adp_ty_index_info* record) {
  // Resets only the members named here. IndGetTableIndex value-initializes the record beforehand,
  // which covers the others.
  if (record == nullptr) return;
  record->name[0] = '\0';
  record->location[0] = '\0';
  record->index_id = 0;
  // The pointer is overwritten, not released, so use this on a new record and not on one that
  // already has its field collection.
  record->fields = nullptr;
  record->in_schema = 0;
  record->fill_factor = 0;
  record->attributes = 0;
  record->dialect_word = 0;
}

long KAdpMssqlOperation::IndGetTableIndex(void* con_arg, typ_sch_srec* schema, void* records_arg) {
  auto* records = static_cast<utl_ty_col*>(records_arg);
  // Without a collection to fill there is nothing to do; this counts as success and no query is
  // run.
  if (records == nullptr) return 0;
  KAdpConnId* con = conn_of(con_arg, this);
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  // Taken before the first push, so that the fills below touch only the records this call adds.
  long first = count_of(records);
  long index_id = 0;
  char name[kFieldSize] = {};
  long st = adp_sqlf_parse_now(con, adp_sqlf_of_printf(phrase(this, kIndexListPhrase)).c_str(), type_name(schema));
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(index_id));
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(name, static_cast<long>(kFieldSize)));
  char more = 0;
  if (st == 0) st = adp_sql_exec_and_fetch(con, &more);
  // All rows are read before any record is completed, because the fill steps run queries of their
  // own on a connection.
  while (st == 0 && more != 0) {
    adp_ty_index_info r{};
    GetAdpIndInitIndexInfo(&r);
    r.index_id = index_id;
    std::strcpy(r.name, name);
    st = utl_col_push(records, &r, nullptr);
    if (st == 0) st = adp_sql_nextrow(con, nullptr, &more);
  }
  // After a failed read the loop gets an empty vector and no fill runs. Records already pushed
  // stay in the collection, so on an error the caller may find some that are incomplete.
  for (adp_ty_index_info* r : st == 0 ? records_from(records, first) : std::vector<adp_ty_index_info*>{}) {
    if ((st = IndFillAttr(schema, r)) != 0) break;
    if ((st = adp_ind_fill_field_col(con, schema, r)) != 0) break;
    if ((st = IndFillFillfactor(schema, r)) != 0) break;
    if ((st = IndFillFilegroup(schema, r)) != 0) break;
  }
  // Reached on success and on every failure after adp_sql_create, so keep the code in between free
  // of early returns.
  adp_sql_free(con, stmt);
  return st;
}

long KAdpMssqlOperation::IndFillAttr(typ_sch_srec* schema, adp_ty_index_info* record) {
  KAdpConnId* con = GetConnection();
  // Attributes are ORed in and rely on starting from 0, as GetAdpIndInitIndexInfo leaves them.
  if (record->index_id == kClusteredIndexId) record->attributes |= number(this, kClusteredNumber);
  const std::string format = adp_sqlf_of_printf(phrase(this, kAttributePhrase));
  for (long n : {kUniqueNumber, kIgnoreDupNumber}) {
    const long bit = number(this, n);
    std::string sql;
    if (long st = adp_sqlf(&sql, format.c_str(), bit, type_name(schema), record->index_id)) return st;
    KCLASSIC::KZString text(sql.c_str());
    long value = 0;
    bool found = false;
    if (long st = batch_long(con, text, &value, &found)) return st;
    // The row's presence is the answer: the query is given the bit, the type name and the index
    // id, and the value it returns is not looked at.
    if (found) record->attributes |= bit;
  }
  return con->GetSqlBatch(0)->Reset();
}

long KAdpMssqlOperation::IndFillFillfactor(typ_sch_srec* schema, adp_ty_index_info* record) {
  KAdpConnId* con = GetConnection();
  std::string sql;
  if (long st = adp_sqlf(&sql, adp_sqlf_of_printf(phrase(this, kFillFactorPhrase)).c_str(), type_name(schema),
                         record->index_id)) {
    return st;
  }
  KCLASSIC::KZString text(sql.c_str());
  long value = 0;
  bool found = false;
  if (long st = batch_long(con, text, &value, &found)) return st;
  // Without a row the fill factor keeps the 0 it was initialized with.
  if (found) record->fill_factor = value;
  return con->GetSqlBatch(0)->Reset();
}

long KAdpMssqlOperation::IndFillFilegroup(typ_sch_srec* schema, adp_ty_index_info* record) {
  KAdpConnId* con = GetConnection();
  KAdpSqlBatch* b = con->GetSqlBatch(1);
  std::string sql;
  if (long st = adp_sqlf(&sql, adp_sqlf_of_printf(phrase(this, kFileGroupPhrase)).c_str(), type_name(schema),
                         record->index_id)) {
    return st;
  }
  KCLASSIC::KZString text(sql.c_str());
  if (long st = b->AppendSql(text)) return st;
  char* group = nullptr;
  *b << KAdpBindCol(&group, 0);
  if (long st = b->GetNextResult(nullptr)) return st;
  // The loop runs until GetNextRow gives -1, and a 0 leaves with the batch's status. Should
  // several rows come, the last group name stays; with none, location remains empty.
  for (long r = b->GetNextRow(); r != -1; r = b->GetNextRow()) {
    if (r == 0) return b->GetStatus();
    if (long st = copy_field(record->location, group, "groupname")) return st;
  }
  return b->Reset();
}

long KAdpMssqlOperation::SchGetIndexInfo(void* con_arg, char* table_name, char* flag, void** indexes) {
  KAdpConnId* con = conn_of(con_arg, this);
  *flag = 1;
  // The name is checked before it goes into the statement. On refusal *flag is already set but
  // *indexes has not been touched.
  if (long st = adp_dbop_check_name(table_name, false)) return st;
  utl_ty_col* list = nullptr;
  if (long st = utl_col_make(kOwner, CMN_TYP_VOID_P, kListSize, kListSize, 0, 0, &list)) return st;
  *indexes = list;
  char* name = nullptr;
  char* description = nullptr;
  char* keys = nullptr;
  // The three defines below follow the column order of sp_helpindex: index name, description, key
  // list.
  long st = adp_sqlf_parse_now(con, "sp_helpindex %I\n", table_name != nullptr ? table_name : "");
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(&name, 0));
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(&description, 0));
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(&keys, 0));
  char more = 0;
  if (st == 0) st = adp_sql_exec_and_fetch(con, &more);
  while (st == 0 && more != 0) {
    // The description is free text such as "nonclustered, unique located on PRIMARY", so the word
    // is searched for within it, in lower case.
    const long unique = description != nullptr && std::strstr(description, "unique") != nullptr ? 1 : 0;
    utl_ty_col* inner = nullptr;
    st = new_index_entry(list, name != nullptr ? name : "", unique, &inner);
    if (st == 0) st = push_keys(inner, keys);
    // On failure the list is not freed: *indexes already refers to it, and the caller receives
    // what was read so far.
    if (st == 0) st = adp_sql_nextrow(con, nullptr, &more);
  }
  return st;
}

// --- Oracle ----------------------------------------------------------------

long KAdpOraOperation::IndGetTableIndex(void* con_arg, typ_sch_srec* schema, void* records_arg) {
  auto* records = static_cast<utl_ty_col*>(records_arg);
  if (records == nullptr) return 0;
  KAdpConnId* con = conn_of(con_arg, this);
  long first = count_of(records);
  ora_index_row row;
  // One query brings name, uniqueness and storage values together, so only the field collection is
  // left for the second pass.
  long st = adp_sqlf_parse_now(con, adp_sqlf_of_printf(phrase(this, kIndexListPhrase)).c_str(), type_name(schema));
  if (st == 0) st = ora_define_index_row(con, &row);
  char more = 0;
  if (st == 0) st = adp_sql_exec_and_fetch(con, &more);
  while (st == 0 && more != 0) {
    adp_ty_index_info r{};
    st = ora_record(row, &r);
    if (st == 0) st = utl_col_push(records, &r, nullptr);
    if (st == 0) st = adp_sql_nextrow(con, nullptr, &more);
  }
  for (adp_ty_index_info* r : st == 0 ? records_from(records, first) : std::vector<adp_ty_index_info*>{}) {
    if ((st = adp_ind_fill_field_col(con, schema, r)) != 0) break;
  }
  return st;
}

long KAdpOraOperation::SchGetIndexInfo(void* con_arg, char* table_name, char* flag, void** indexes) {
  KAdpConnId* con = conn_of(con_arg, this);
  *flag = 0;
  utl_ty_col* list = nullptr;
  if (long st = utl_col_make(kOwner, CMN_TYP_VOID_P, kListSize, kListSize, 0, 0, &list)) return st;
  *indexes = list;
  const std::string prefix = ora_type_prefix(table_name);
  char* name = nullptr;
  char* uniqueness = nullptr;
  // The start position skips the prefix and its underscore, counting from 1. With prefix "case" it
  // is 4 + 2 = 6, so CASE_IDX1 is listed as "idx1", and kOraIndexColumns later makes CASE_IDX1 of
  // it again.
  long st = adp_sqlf_parse_now(con, kOraIndexList, static_cast<long>(prefix.size()) + 2,
                               ora_catalog(), table_name != nullptr ? table_name : "");
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(&name, 0));
  if (st == 0) st = adp_sql_define(con, KAdpBindCol(&uniqueness, 0));
  char more = 0;
  if (st == 0) st = adp_sql_exec_and_fetch(con, &more);
  while (st == 0 && more != 0) {
    // The whole word is compared, because Oracle's other value NONUNIQUE contains UNIQUE and a
    // substring search would match both.
    const long unique = uniqueness != nullptr && strcasecmp(uniqueness, "UNIQUE") == 0 ? 1 : 0;
    utl_ty_col* inner = nullptr;
    st = new_index_entry(list, name != nullptr ? name : "", unique, &inner);
    if (st == 0) st = adp_sql_nextrow(con, nullptr, &more);
  }
  // The columns need a query per index, so they are read only after the index query has delivered
  // its last row.
  const long n = count_of(list);
  for (long i = 0; st == 0 && i < n; ++i) {
    void* slot = nullptr;
    if ((st = utl_col_ith(list, i, &slot)) != 0) break;
    // The outer list stores pointers, so its element address is dereferenced once to get the inner
    // list; a string list's element address is used directly as the text.
    auto* inner = *static_cast<utl_ty_col**>(slot);
    void* first = nullptr;
    // Element 0 is the short name put there by new_index_entry. It is used to form the query
    // before the column names are pushed onto the same list.
    if ((st = utl_col_ith(inner, 0, &first)) != 0) break;
    char* column = nullptr;
    st = adp_sqlf_parse_now(con, kOraIndexColumns, ora_catalog(), prefix,
                            static_cast<const char*>(first));
    if (st == 0) st = adp_sql_define(con, KAdpBindCol(&column, 0));
    if (st == 0) st = adp_sql_exec_and_fetch(con, &more);
    while (st == 0 && more != 0) {
      st = utl_col_push(inner, column != nullptr ? column : "", nullptr);
      if (st == 0) st = adp_sql_nextrow(con, nullptr, &more);
    }
  }
  *flag = 0;
  return st;
}
