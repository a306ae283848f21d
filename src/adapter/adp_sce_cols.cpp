// Columns of a schema change made in place: new columns added with ALTER
// TABLE and set from their defaults (at once, or deferred into the
// column-initialisation script), columns given their new names, and the
// upper-case search columns filled.
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sce_int.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_sch_write_int.h"
#include "core/utl/utl_col.h"
#include "schema/typ_rec.h"
#include "store/dbs_rdb.h"

namespace {

// Change records become SQL text here, and the text goes to the shared run calls, which execute it
// or write it to a script. Adding makes one ALTER TABLE for all new columns and then one UPDATE
// for their defaults; the order matters because the UPDATE names columns the ALTER creates.
// Renaming issues a statement per column, and filling the search columns is a single UPDATE over
// the schema's fields. All three take a field's search column along when the field is flagged and
// the database header asks for such columns.
constexpr long kTypeTextSize = 64;
constexpr long kDateType = 9;
// Types 0 to 8, and 11 below, take their default as a literal; 9 is handled as a date.
constexpr long kLastPlainType = 8;
constexpr long kPlainType11 = 11;
constexpr long kNotAddBits = 0x3;  // operations with either bit are no additions
// The one default the store writes that is no literal: an empty large
// object for a long text.
constexpr const char kEmptyLob[] = "EMPTY_CLOB()";

const char* text_of(const char* s) { return s != nullptr ? s : ""; }

// A null list, or one whose count fails, gives an empty result, and null entries are skipped. The
// pointers still belong to the list, which must outlive the result.
std::vector<const dbs_ty_tbl_change*> records_of(utl_ty_col* list) {
  std::vector<const dbs_ty_tbl_change*> out;
  long n = 0;
  if (list == nullptr || utl_col_num(list, &n) != 0) return out;
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    if (utl_col_ith(list, i, &e) == 0 && e != nullptr) out.push_back(static_cast<const dbs_ty_tbl_change*>(e));
  }
  return out;
}

bool adds_column(long op) { return op == DBS_RDB_ADD_COLUMN || op == DBS_RDB_ADD_COLUMN2; }

// The match is case-sensitive. A null schema or name gives null, so callers can pass either
// without a test of their own.
const typ_sch_frec* field_named(const typ_sch_srec* s, const char* name) {
  for (long i = 0; s != nullptr && name != nullptr && i < s->nfields; ++i) {
    if (s->fields[i].name != nullptr && std::strcmp(s->fields[i].name, name) == 0) return &s->fields[i];
  }
  return nullptr;
}

// One new column as the record gives it (a rename: its new name and type).
struct new_column {
  const dbs_ty_tbl_change* record;
  std::string name;
  long db_type;
  long length;
  // Null when the schema has no field of this name; the column then has no search column and no
  // precision or scale.
  const typ_sch_frec* field;
};

new_column column_of(const typ_sch_srec* type, const dbs_ty_tbl_change* c) {
  // A rename is described by its second name and its new type and length. The field is looked up
  // by that new name too, so the schema passed in must already carry it.
  const bool rename = c->op == DBS_RDB_RENAME_COLUMN;
  new_column n{c, text_of(rename ? c->second_name : c->name), rename ? c->new_db_type : c->old_db_type,
               rename ? c->new_length : c->old_length, nullptr};
  n.field = field_named(type, n.name.c_str());
  return n;
}

bool searchable(KAdpConnId* con, const typ_sch_frec* f) {
  // The null test comes first because the flags are read through the same pointer.
  return f != nullptr && adp_sce_upper_columns(con) && (f->flags & ADP_SCE_SEARCHABLE) != 0;
}

long type_text(const new_column& n, char* out) {
  // Without a schema field, precision and scale are passed as -1.
  const long precision = n.field != nullptr ? n.field->dec_precision : -1;
  const long scale = n.field != nullptr ? n.field->dec_scale : -1;
  return adp_sch_convert_to_string(n.db_type, n.length, precision, scale, out, kTypeTextSize);
}

// How a new column's default enters the statement that sets it.
enum class value_kind { none, literal, ora_date, empty_lob };

// The kind of a new column's default: a literal as it stands (checked by
// %L), a date through the server's conversion on Oracle, or the store's
// own empty large object; none when the type takes no value.
value_kind kind_of(const new_column& n, const std::string& value) {
  if (value.empty()) return value_kind::none;
  if ((n.db_type >= 0 && n.db_type <= kLastPlainType) || n.db_type == kPlainType11) {
    // Only the exact text EMPTY_CLOB() becomes an expression. For type 7, a default of N/A is a
    // literal and goes through %L.
    return value == kEmptyLob ? value_kind::empty_lob : value_kind::literal;
  }
  // Of the remaining types only dates take a value, and only on Oracle or SQL Server; otherwise
  // the column stays null.
  if (n.db_type != kDateType) return value_kind::none;
  if (adp_sce_oracle()) return value_kind::ora_date;
  return adp_sce_mssql() ? value_kind::literal : value_kind::none;
}

// One "column = value" item (upper: the value upper-cased, for a search
// column); a default that is no literal is refused with its text.
long value_item(KAdpConnId* con, value_kind kind, const std::string& column, const std::string& value, bool upper,
                std::string* out) {
  switch (kind) {
    case value_kind::literal: return adp_sqlf(out, upper ? "%I = upper(%L)" : "%I = %L", column, value);
    case value_kind::ora_date: {
      // The format is the dialect's own phrase, so the default's text must be written in that
      // format for TO_DATE to read it.
      const std::string format = adp_sce_date_format(con);
      return adp_sqlf(out, upper ? "%I = upper(TO_DATE(%L, %Q))" : "%I = TO_DATE(%L, %Q)", column, value, format);
    }
    case value_kind::empty_lob:
      return adp_sqlf(out, upper ? "%I = upper(EMPTY_CLOB())" : "%I = EMPTY_CLOB()", column);
    case value_kind::none: break;
  }
  out->clear();
  return 0;
}

// "update T set" with one item per defaulted new column; empty when no
// column takes a value.
long initialisation(KAdpConnId* con, const std::string& table, const std::vector<new_column>& columns,
                    std::string* out) {
  std::string items;
  auto item = [&](value_kind kind, KAdpNameMapper::convert_type as, const new_column& n, const std::string& value,
                  bool upper) -> long {
    std::string text;
    if (long st = value_item(con, kind, adp_sch_phys(con, n.name.c_str(), as), value, upper, &text)) return st;
    // The first item follows "set" after a blank, later ones after a comma and a new line.
    items += (items.empty() ? " " : ",\n  ") + text;
    return 0;
  };
  for (const new_column& n : columns) {
    // Renames and other non-additions drop out here by their operation bits, as do additions
    // without a default.
    if ((n.record->op & kNotAddBits) != 0 || n.record->default_text == nullptr) continue;
    const std::string value = n.record->default_text;
    const value_kind kind = kind_of(n, value);
    if (kind == value_kind::none) continue;
    if (long st = item(kind, adp_name::kColumn, n, value, false)) return st;
    if (searchable(con, n.field)) {
      // The search column is set from the default again, not from the new column: within one
      // UPDATE the right-hand side sees the old row, where that column is still null. A default of
      // Open gives one item with 'Open' and one with upper('Open').
      if (long st = item(kind, adp_name::kSearchColumn, n, value, true)) return st;
    }
  }
  out->clear();
  // An empty text tells the caller that there is no UPDATE to run.
  if (items.empty()) return 0;
  // The items are the ones made above, each checked as it was made.
  return adp_sqlf(out, "update %I set\n%s\n", table, items);
}

long defer(KAdpConnId* con, std::string text, FILE* script) {
  // The UPDATE ends with a line end, so this mark starts on its own line.
  text += "/* SQL_GO */\n";
  if (adp_sce_oracle()) {
    text += ";\n";
  } else if (adp_sce_mssql()) {
    const KCLASSIC::KZString db = con->GetConfig().GetPropertyStr(adp_cfg::kDatabase);
    std::string dump;
    // A database name that cannot be formatted returns here, before anything has reached the
    // script.
    if (long st = adp_sqlf(&dump, "go\ndump tran %I with truncate_only\ngo\n", static_cast<const char*>(db))) return st;
    text += dump;
  }
  std::fputs(text.c_str(), script);
  return 0;
}

}  // namespace

long adp_sce_add_columns(KAdpConnId* con, typ_sch_srec* type, utl_ty_col* changes, FILE* stream, long options) {
  if (long st = adp_db_check_conn(con)) return st;
  std::vector<new_column> columns;
  for (const dbs_ty_tbl_change* c : records_of(changes)) {
    // Renames are taken as well: this call adds a column under the new name and leaves the old one
    // in place.
    if (adds_column(c->op) || c->op == DBS_RDB_RENAME_COLUMN) columns.push_back(column_of(type, c));
  }
  if (columns.empty() || type == nullptr || type->info == nullptr) return 0;
  const std::string table = adp_sch_phys(con, type->info->name, adp_name::kTable);
  if (long st = adp_sce_check_name(table.c_str())) return st;
  const bool oracle = adp_sce_oracle();
  std::string text;
  // Oracle takes the column list in parentheses, closed after the loop; the other servers take it
  // bare.
  if (long st = adp_sqlf(&text, oracle ? "ALTER TABLE %I add (" : "ALTER TABLE %I add ", table)) return st;
  bool adding = false, initialise = false;
  for (size_t i = 0; i < columns.size(); ++i) {
    const new_column& n = columns[i];
    char type_name[kTypeTextSize] = "";
    if (long st = type_text(n, type_name)) return st;
    const std::string column = adp_sch_phys(con, n.name.c_str(), adp_name::kColumn);
    if (long st = adp_sce_check_name(column.c_str())) return st;
    std::string added;
    // New columns are added as null, since existing rows have no value for them until the UPDATE
    // runs.
    if (long st = adp_sqlf(&added, i == 0 ? " %I %s null" : ",\n  %I %s null", column, type_name)) return st;
    text += added;
    if (searchable(con, n.field)) {
      std::string search;
      // The search column takes the same type text as the column it follows.
      if (long st = adp_sqlf(&search, ",\n %I %s null", adp_sch_phys(con, n.name.c_str(), adp_name::kSearchColumn),
                             type_name)) {
        return st;
      }
      text += search;
      initialise = true;
    }
    if (n.record->default_text != nullptr) initialise = true;
    // Only DBS_RDB_ADD_COLUMN counts here. A change made up of renames or DBS_RDB_ADD_COLUMN2
    // alone ends after the ALTER, without an UPDATE.
    adding = adding || n.record->op == DBS_RDB_ADD_COLUMN;
  }
  text += oracle ? ")\n" : "\n";
  if (long st = adp_sce_run_ddl(con, text, stream, options)) return st;
  if (!adding || !initialise) return 0;
  std::string update;
  if (long st = initialisation(con, table, columns, &update)) return st;
  // Possible even with the flag set: a searchable column without a default asks for initialisation
  // but yields no item.
  if (update.empty()) return 0;
  // An open deferral script takes precedence: the UPDATE goes there whatever the stream and
  // options say.
  if (FILE* deferred = adp_sce_defer_file()) return defer(con, update, deferred);
  return adp_sce_run_dml(con, update, stream, options);
}

long adp_sce_rename_columns(KAdpConnId* con, typ_sch_srec* type, utl_ty_col* changes, FILE* stream, long options) {
  if (long st = adp_db_check_conn(con)) return st;
  for (const dbs_ty_tbl_change* c : records_of(changes)) {
    if (c->op != DBS_RDB_RENAME_COLUMN || c->name == nullptr || c->second_name == nullptr) continue;
    // Column first, then its search column, each as an old and new physical name. The schema must
    // already hold the field under its new name for the second pair to be added.
    std::vector<std::pair<std::string, std::string>> pairs{
        {adp_sch_phys(con, c->name, adp_name::kColumn), adp_sch_phys(con, c->second_name, adp_name::kColumn)}};
    // A searchable field's search column follows its column.
    if (searchable(con, field_named(type, c->second_name)))
      pairs.emplace_back(adp_sch_phys(con, c->name, adp_name::kSearchColumn),
                         adp_sch_phys(con, c->second_name, adp_name::kSearchColumn));
    // The record's table name is used as it stands, without the mapping that the column names go
    // through.
    const std::string table = c->table_name;
    if (long st = adp_sce_check_name(table.c_str())) return st;
    for (const auto& [from, to] : pairs) {
      if (long st = adp_sce_check_name(from.c_str())) return st;
      if (long st = adp_sce_check_name(to.c_str())) return st;
      std::string text;
      // sp_rename wants the old name qualified by its table but the new one bare: 'table_a.x',
      // 'y', 'COLUMN'. A qualified new name would become part of the column's name.
      if (long st = adp_sce_oracle()
                        ? adp_sqlf(&text, "ALTER TABLE %I RENAME COLUMN %I TO %I", table, from, to)
                        : adp_sqlf(&text, "sp_rename %Q, %Q, 'COLUMN'", table + "." + from, to)) {
        return st;
      }
      // Stops at the first failure; statements already issued are not undone.
      if (long st = adp_sce_run_ddl(con, text, stream, options)) return st;
    }
  }
  return 0;
}

long adp_sce_make_table_searchable(KAdpConnId* con, typ_sch_srec* schema, const char* table, FILE* stream,
                                   long options) {
  if (long st = adp_db_check_conn(con)) return st;
  if (schema == nullptr || !adp_sce_upper_columns(con)) return 0;
  std::string text;
  for (long i = 0; i < schema->nfields; ++i) {
    const typ_sch_frec& f = schema->fields[i];
    if (!searchable(con, &f)) continue;
    const std::string column = adp_sch_phys(con, f.name, adp_name::kColumn);
    const std::string search = adp_sch_phys(con, f.name, adp_name::kSearchColumn);
    std::string item;
    // Each item brings its own leading blank, which is why the UPDATE below has none between "set"
    // and its list.
    if (long st = adp_sqlf(&item, text.empty() ? " %I = upper(%I)" : ", %I = upper(%I)", search, column)) return st;
    text += item;
  }
  if (text.empty()) return 0;
  if (long st = adp_sce_check_name(table)) return st;
  std::string update;
  // There is no where clause, so every row's search columns are filled again from their columns.
  if (long st = adp_sqlf(&update, "UPDATE %I set%s", table, text)) return st;
  return adp_sce_run_dml(con, update, stream, options);
}
