// Table DDL of the schema: the CREATE TABLE text of a type (finished by the
// dialect), the table itself, its object-id and named unique indexes, the
// link tables of many-to-many relations with their index, the foreign-key
// columns of the other relations, one new column, and the DDL file the
// Oracle statements are printed into. Names reach DDL only as plain names.
#include <cstdio>
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sch_write_int.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_usr.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "adapter/dialects/adp_dbop_name.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "store/dbs_db.h"

namespace {

constexpr long kObjidGenId = 0x1000003;
constexpr long kTextSize = 256;      // the CREATE TABLE text's first size and growth
// Size of the buffers that take a column type's text. type_text passes this number on as the
// limit, so a buffer handed to it must be at least this long.
constexpr long kTypeTextSize = 64;
constexpr long kRoom = 10;
constexpr long kColumnsPerLine = 3;
// The SQL Server mask has one bit more than this one. A field with flags 0x04 is therefore
// nullable on SQL Server but gets no null clause on Oracle, while 0x80 makes it nullable on both.
constexpr unsigned long kOraNullable = 0x80;
constexpr unsigned long kMssqlNullable = 0x84;
constexpr unsigned long kSearchable = 0x100;
constexpr long kLongTextTypes[] = {8, 10};  // Oracle CLOB columns
constexpr const char kOwner[] = "adp_sch_ddl";

const char* text_of(const char* text) { return text != nullptr ? text : ""; }

bool upper_columns(KAdpConnId* con) { return (con->GetHeader()->flags & ADP_HEAD_UPPER_COLUMNS) != 0; }

const char* cluster_phrase(KAdpConnId* con) {
  return con->GetDbOperation()->GetDbSpecificStr(adp_phrase::kCluster);
}

long type_text(const typ_sch_frec& f, char* out) {
  return adp_sch_convert_to_string(f.db_type, f.array_size, f.dec_precision, f.dec_scale, out, kTypeTextSize);
}

// The null clause of a column in the CREATE TABLE text.
const char* null_rule(const typ_sch_frec& f) {
  if (adp_db_is_db_mssql()) return (f.flags & kMssqlNullable) != 0 ? " NULL " : " NOT NULL ";
  if ((f.flags & kOraNullable) == 0) return "";
  for (long t : kLongTextTypes) {
    // A nullable long text column defaults to an empty CLOB where the others default to null.
    if (f.db_type == t) return "  DEFAULT EMPTY_CLOB()";
  }
  return " null";
}

// SQL Server's NOT NULL of a created table's column.
const char* mssql_not_null(const typ_sch_frec& f) {
  return adp_db_is_db_mssql() && (f.flags & kMssqlNullable) == 0 ? " NOT NULL " : "";
}

long check_names(std::initializer_list<const std::string*> names) {
  for (const std::string* n : names) {
    if (long st = adp_dbop_check_name(n->c_str(), false)) return st;
  }
  return 0;
}

// Writes one column of the DDL script: a script the user runs is SQL, so
// the name is written as the formatter writes it (or refused).
long script_column(FILE* stream, const char* lead, const std::string& name, const char* type) {
  std::string line;
  if (long st = adp_sqlf(&line, "%s%I %s", lead, name, type)) return st;
  std::fputs(line.c_str(), stream);
  return 0;
}

// Writes a statement of the DDL script from the formatter's text.
template <class... A>
long script_line(FILE* stream, const char* format, const A&... a) {
  std::string line;
  if (long st = adp_sqlf(&line, format, a...)) return st;
  std::fputs(line.c_str(), stream);
  return 0;
}

// Fills the statement text and, when a stream is given, the script in the same pass. A failure
// midway leaves both half written: adp_sch_table_def frees the text, but what went to the stream
// stays there.
long table_columns(KAdpConnId* con, typ_sch_srec* schema, utl_ty_estr* text, FILE* stream) {
  const bool search = upper_columns(con);
  for (long i = 0; i < schema->nfields; ++i) {
    const typ_sch_frec& f = schema->fields[i];
    char type[kTypeTextSize] = "";
    if (long st = type_text(f, type)) return st;
    const std::string column = adp_sch_phys(con, f.name, adp_name::kColumn);
    std::string piece;
    // The comma precedes every column but the first, and a line break comes before columns 0, 3, 6
    // and so on. Column 0 thus starts with a break and no comma, column 1 with a comma alone,
    // column 3 with both.
    if (long st = adp_sqlf(&piece, "%s%s %I %s", i == 0 ? "" : ",", i % kColumnsPerLine == 0 ? "\n " : "", column,
                           type)) {
      return st;
    }
    if (long st = utl_estr_append(text, piece.c_str())) return st;
    if (long st = utl_estr_append(text, null_rule(f))) return st;
    const bool searchable = search && (f.flags & kSearchable) != 0;
    const std::string search_column = searchable ? adp_sch_phys(con, f.name, adp_name::kSearchColumn) : "";
    if (searchable) {
      if (long st = adp_sqlf(&piece, ", %I %s ", search_column, type)) return st;
      if (long st = utl_estr_append(text, piece.c_str())) return st;
    }
    if (stream != nullptr) {
      if (long st = script_column(stream, i == 0 ? " " : ",", text_of(f.name), type)) return st;
      if (searchable) {
        if (long st = script_column(stream, ", ", search_column, type)) return st;
      }
    }
  }
  return 0;
}

std::string link_table(KAdpConnId* con, const typ_sch_rrec* rel) {
  return adp_sch_phys(con, rel->mtm_table, adp_name::kTable);
}

// The name mapper of a connection, or of a fresh one when none is current.
std::string phys_any(const char* logical, KAdpNameMapper::convert_type convert) {
  KAdpConnId* con = adp_db_get_conn();
  if (con != nullptr) return adp_sch_phys(con, logical, convert);
  // Built on the first call that finds no connection and kept for later ones. The name is copied
  // into the result string, so callers do not depend on the mapper's storage.
  static KAdpNameMapper mapper;
  return static_cast<const char*>(
      mapper.GetPhys(text_of(logical), convert, 0, nullptr));
}

// The link table's CREATE TABLE text; a name that is none is refused.
long mtm_table_text(const typ_sch_rrec* rel, long roamer, std::string* out) {
  const std::string table = phys_any(rel->mtm_table, adp_name::kTable);
  const std::string first = phys_any(rel->pname, adp_name::kRelColumn);
  const std::string second = phys_any(rel->fname, adp_name::kRelColumn);
  const char* number = adp_db_is_db_mssql() != 0 ? "int" : "number";
  // With roamer 0 the table has just the two key columns. Otherwise nullable objid and dev columns
  // come before them; the key columns are NOT NULL in both forms.
  if (roamer == 0)
    return adp_sqlf(out, "CREATE TABLE %I (%I %s NOT NULL, %I %s NOT NULL)", table, first, number, second, number);
  return adp_sqlf(out, "CREATE TABLE %I (objid %s NULL, dev %s NULL, %I %s NOT NULL, %I %s NOT NULL)", table, number,
                  number, first, number, second, number);
}

// Creates the link table once and then does what the database needs around it: a grant and the
// unique index on SQL Server, a public synonym elsewhere. A failed step ends the work with its
// status.
long create_link_table(KAdpConnId* con, typ_sch_rrec* rel) {
  const std::string table = link_table(con, rel);
  if (long st = adp_dbop_check_name(table.c_str(), false)) return st;
  char exists = 0;
  if (long st = adp_sch_does_tbl_exist(con, table.c_str(), &exists)) return st;
  // An existing table counts as success and ends the work here, so its grant, index or synonym is
  // not made again.
  if (exists != 0) return 0;
  char roamer = 0;
  dbs_db_if_roamer_enabled(con, &roamer);
  std::string definition;
  if (long st = mtm_table_text(rel, roamer, &definition)) return st;
  if (long st = adp_sch_run_ddl(con, definition, false)) return st;
  if (adp_db_is_db_mssql()) {
    if (long st = adp_usr_table_grant(con, table.c_str(), 0, 0)) return st;
    return adp_sch_create_mtm_index(con, rel, 0);
  }
  std::string synonym;
  if (long st = adp_sqlf(&synonym, "create public synonym %I for %I", table, table)) return st;
  return adp_sch_run_ddl(con, synonym, false);
}

// The key columns go into the foreign side's table. An exclusive relation uses phys_name plus, if
// set, focus_field: phys_name "a" with focus "b" adds two columns, without a focus just one. For a
// relation that is not exclusive the column comes from fname and the focus is ignored.
long create_key_columns(KAdpConnId* con, typ_sch_rrec* rel) {
  const char* type_name = rel->fschema != nullptr ? rel->fschema->info->name : "";
  const std::string table = adp_sch_phys(con, type_name, adp_name::kTable);
  const bool pair = rel->exclusive != 0;
  const std::string column = adp_sch_phys(con, pair ? rel->phys_name : rel->fname, adp_name::kRelColumn);
  const bool focused = rel->focus_field != nullptr && rel->focus_field[0] != '\0';
  const std::string focus = focused ? adp_sch_phys(con, rel->focus_field, adp_name::kColumn) : "";
  const bool two = pair && !focus.empty();
  // Names are checked ahead of both outputs, so a refused one leaves the script and the table
  // untouched.
  if (long st = check_names({&table, &column})) return st;
  if (two) {
    if (long st = check_names({&focus})) return st;
  }
  const bool oracle = adp_db_is_db_oracle() != 0;
  if (oracle && adp_sch_ddl != nullptr) {
    long st = two ? script_line(adp_sch_ddl, "alter table %I add %I number NULL, %I number NULL\n\n", table, column,
                                focus)
                  : script_line(adp_sch_ddl, "alter table %I add %I number NULL\n\n", table, column);
    if (st != 0) return st;
  }
  char exists = 0;
  // The first column stands for the pair. Relations of one foreign type can share an exclusive
  // pair, so a later one finds the column here and succeeds without a second ALTER.
  if (long st = adp_sch_does_col_exist(con, table.c_str(), column.c_str(), &exists)) return st;
  if (exists != 0) return 0;
  if (two) {
    return adp_sqlf_exec_query(con, oracle ? "ALTER TABLE %I ADD (%I number null, %I number null)"
                                          : "ALTER TABLE %I ADD %I int null, %I int null",
                              table, column, focus);
  }
  return adp_sqlf_exec_query(con, oracle ? "ALTER TABLE %I ADD %I number null" : "ALTER TABLE %I ADD %I int null",
                            table, column);
}

}  // namespace

// Builds the statement without running it. A null table means the mapped name of the type. On
// success the caller owns *out and must free it; on failure the text is freed here and *out is
// left as it was.
long adp_sch_table_def(KAdpConnId* con, typ_sch_srec* schema, const char* table, FILE* stream, char flag,
                       utl_ty_estr** out) {
  if (long st = adp_db_check_conn(con)) return st;
  const std::string name = table != nullptr ? table : adp_sch_phys(con, schema->info->name, adp_name::kTable);
  utl_ty_estr* text = nullptr;
  if (long st = utl_estr_create(kOwner, "", kTextSize, kTextSize, &text)) return st;
  utl_ty_col* written = nullptr;
  std::string head;
  // From here each step runs only while st is 0, so a failure reaches the clean-up below instead
  // of returning past it.
  long st = adp_sqlf(&head, "create table %I\n (", name);
  if (st == 0) st = utl_estr_append(text, head.c_str());
  if (st == 0 && stream != nullptr) st = script_line(stream, "create table %I\n (", name);
  if (st == 0) st = table_columns(con, schema, text, stream);
  if (st == 0) st = utl_col_make(kOwner, CMN_TYP_CHAR_P, kRoom, kRoom, 0, 0, &written);
  long count = schema->nfields;
  if (st == 0) st = con->GetDbOperation()->SchTableDef(schema, flag, written, text, &count, name.c_str(), stream);
  // Still null when a step before its creation failed; otherwise it is freed whether or not the
  // dialect succeeded.
  if (written != nullptr) utl_col_free(kOwner, written);
  if (st != 0) {
    utl_estr_free(kOwner, text);
    return st;
  }
  *out = text;
  return 0;
}

// Creates the table at once through a batch. Unlike adp_sch_table_def it takes the table name as
// given and does not map it; the columns are mapped in both.
long adp_sch_create_table(KAdpConnId* con, typ_sch_srec* schema, const char* table) {
  const std::string name = text_of(table);
  if (long st = adp_dbop_check_name(name.c_str(), false)) return st;
  const bool search = upper_columns(con);
  const bool print = adp_db_is_db_oracle() && adp_sch_ddl != nullptr;
  std::string text, piece;
  if (long st = adp_sqlf(&text, "CREATE TABLE %I ( ", name)) return st;
  for (long i = 0; i < schema->nfields; ++i) {
    const typ_sch_frec& f = schema->fields[i];
    char type[kTypeTextSize] = "";
    if (long st = type_text(f, type)) return st;
    if (long st = adp_sqlf(&piece, i > 0 ? " , %I %s%s" : "%I %s%s", adp_sch_phys(con, f.name, adp_name::kColumn), type,
                           mssql_not_null(f))) {
      return st;
    }
    text += piece;
    if (search && (f.flags & kSearchable) != 0) {
      if (long st = adp_sqlf(&piece, " , %I %s%s", adp_sch_phys(con, f.name, adp_name::kSearchColumn), type,
                             mssql_not_null(f))) {
        return st;
      }
      text += piece;
    }
    if (print) {
      if (long st = script_line(adp_sch_ddl, ", %I %s ", text_of(f.name), type)) return st;
    }
  }
  text += " )";
  if (print) std::fputs(")", adp_sch_ddl);
  KAdpSqlBatch* b = con->GetSqlBatch(1);
  *b << text.c_str();
  if (long st = b->GetStatus()) return st;
  KAdpDbOperation* op = con->GetDbOperation();
  // A writable copy that both dialect calls share: whatever the look-up leaves in it is the name
  // the synonym is made for.
  std::string phys = name;
  if (long st = op->LookUpPhysicalStorageParams(phys.data(), nullptr)) return st;
  // The status is kept while the batch is reset, so the reset happens after a failed statement
  // too. The synonym follows only when the table was created.
  long st = b->ExecDdl();
  b->Reset();
  if (st != 0) return st;
  return op->CreateSynonym(phys.data());
}

long adp_sch_create_objid_index(KAdpConnId* con, typ_sch_srec* schema, FILE* stream, long options) {
  const std::string table = adp_sch_phys(con, schema->info->name, adp_name::kTable);
  long objid = -1;
  if (long st = typ_sch_gen_to_sp(schema, kObjidGenId, &objid)) {
    // A view may have no objid field. That is no error: any alert left by the look-up is cleared
    // and no index is made. For other types the status is returned.
    if ((schema->flags & TYP_SCH_VIEW) == 0) return st;
    cmn_alrt_clear(nullptr);
    return 0;
  }
  const char* field = schema->fields[objid].name;
  const std::string index = adp_sch_phys(con, field, adp_name::kIndex, schema->type_id, schema);
  const std::string column = adp_sch_phys(con, field, adp_name::kColumn);
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  std::string text;
  if (long st = adp_sqlf(&text, "create unique %s index %I ON %I (%I)", cluster_phrase(con), index, table, column)) {
    adp_sql_free(con, stmt);
    return st;
  }
  if (long st = adp_sql_append(con, stmt, text.c_str())) return st;
  // A statement that is only written goes to the caller's script.
  if ((options & 1) != 0 && stream != nullptr) std::fprintf(stream, "%s\n", text.c_str());
  long st = adp_sql_parse_ddl_opt(con, stmt, 0, options);
  adp_sql_free(con, stmt);
  return st;
}

namespace {

// A comma-separated list of column names, each through %I (blanks around
// a name dropped), joined by ", ".
long column_names(const std::string& text, std::string* out) {
  // With " a ,b" the first comma is at offset 3, so " a " is cut out and trimmed to "a"; the
  // search goes on at offset 4, where "b" is the last item.
  out->clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t first = name.find_first_not_of(' ');
    const size_t last = name.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    std::string item;
    if (long st = adp_sqlf(&item, out->empty() ? "%I" : ", %I", name)) return st;
    *out += item;
    if (comma == std::string::npos) return 0;
    start = comma + 1;
  }
}

}  // namespace

// The two unnamed parameters are not used. The table name is mapped from base, while the index
// name is made of base itself and the suffix _objindexx.
long adp_sch_create_cluster_index(KAdpConnId* con, const char* base, const char* columns, long, long, long option) {
  const std::string table = adp_sch_phys(con, base, adp_name::kTable);
  // The columns are the caller's list of the table's columns: each a name.
  std::string list;
  if (long st = column_names(text_of(columns), &list)) return st;
  std::string text;
  if (long st = adp_sqlf(&text, "create unique %s index %P_objindexx on %I (", cluster_phrase(con), text_of(base),
                         table)) {
    return st;
  }
  text += list + ")";
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  if (long st = adp_sql_append(con, stmt, text.c_str())) return st;
  long st = adp_sql_parse(con, stmt);
  if (st == 0) st = adp_sql_execute_opt(con, stmt, 0, option);
  adp_sql_free(con, stmt);
  return st;
}

const char* adp_sch_mtm_table_def(typ_sch_rrec* rel, long roamer) {
  // One buffer serves all calls: the returned text lasts until the next call overwrites it, so
  // copy it to keep it. A refused name gives null.
  static std::string buffer;
  if (mtm_table_text(rel, roamer, &buffer) != 0) return nullptr;
  return buffer.c_str();
}

long adp_sch_create_mtm_index(KAdpConnId* con, typ_sch_rrec* rel, long /*flag*/) {
  std::string text;
  // The key is the pair of pname and fname columns, so two objects can be linked once at most,
  // while either may recur with other partners.
  if (long st = adp_sqlf(&text, "CREATE UNIQUE INDEX %I ON %I ( %I , %I)",
                         adp_sch_phys(con, rel->mtm_table, adp_name::kLinkIndex), link_table(con, rel),
                         adp_sch_phys(con, rel->pname, adp_name::kRelColumn),
                         adp_sch_phys(con, rel->fname, adp_name::kRelColumn))) {
    return st;
  }
  return adp_sch_run_ddl(con, text, false);
}

long adp_sch_rel_create(KAdpConnId* con, typ_sch_rrec* rel) {
  if (long st = adp_db_check_conn(con)) return st;
  // Only the low byte of type tells the kind of relation here, so higher bits are masked off
  // before the comparison.
  if ((rel->type & 0xff) == TYP_REL_MTM) return create_link_table(con, rel);
  return create_key_columns(con, rel);
}

long adp_sch_field_create(KAdpConnId* con, const char* type_name, const char* column, long db_type, long length,
                          long precision, long scale) {
  // The type name is mapped to its table, but the column is used as the caller gives it and must
  // already be a physical name.
  const std::string table = adp_sch_phys(con, type_name, adp_name::kTable);
  const std::string name = text_of(column);
  if (long st = check_names({&table, &name})) return st;
  char type[kTypeTextSize] = "";
  if (long st = adp_sch_convert_to_string(db_type, length, precision, scale, type, kTypeTextSize)) return st;
  // The new column is added as NULL because rows already in the table have no value for it.
  return adp_sqlf_parse_ddl_now(con, "alter table %I add %I %s NULL", table, name, type);
}

long adp_sch_open_ddl_file() {
  KAdpConnId* con = adp_db_get_conn();
  if (long st = adp_db_check_conn(con)) return st;
  // An earlier file is closed first, since its handle is kept nowhere but in adp_sch_ddl, which
  // OpenDdlFile is given to fill. A failed connection check returns before this and leaves that
  // file open.
  adp_sch_close_ddl_file();
  return con->GetDbOperation()->OpenDdlFile(&adp_sch_ddl);
}

long adp_sch_close_ddl_file() {
  if (adp_sch_ddl != nullptr) std::fclose(adp_sch_ddl);
  // Clearing the pointer makes a second close do nothing and turns off script output in the
  // functions that test it.
  adp_sch_ddl = nullptr;
  return 0;
}
