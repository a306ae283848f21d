// Indexes made again from the catalogue records read before a table was
// rebuilt: SQL Server's CREATE INDEX per record with its clustering, fill
// factor, duplicate-key option and file group (IndBuildTableIndex, which
// goes on past an index that fails and lists its name), the adp_sch_index
// rows of the records the schema declares (IndBuildAdpIndex), and the DDL
// text of a record list in either dialect (IndSqlBuildTableIndex).
#include <strings.h>

#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_err.h"
#include "adapter/adp_ind.h"
#include "adapter/adp_ind_row.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_ora.h"
#include "core/utl/utl_estr.h"
#include "schema/typ_rec.h"
#include "store/dbs_db.h"

namespace {

// Passed through phrase() to GetDbSpecificStr. The head phrase number serves both dialects, but
// its texts take different arguments: SQL Server's has a clustering word that Oracle's lacks.
enum : long {
  kClusteredPhrase = 1,
  kIgnoreDupPhrase = 2,
  kHeadPhrase = 8,
  kFileGroupPhrase = 9,
  kFillFactorPhrase = 10,
  kOraPhysicalPhrase = 60,
  kOraStoragePhrase = 61,
};
// Numbers for GetDbSpecificLong, not bits themselves: has_bit() tests the mask that comes back
// against the record's attributes.
enum : long { kUniqueNumber = 1, kClusteredNumber = 2, kIgnoreDupNumber = 3 };

// Null marks of the values in the physical clause. The clause is written as a whole, so one null
// value is enough to drop it.
constexpr unsigned long kOraPhysicalNulls =
    ADP_IND_NULL_INI_TRANS | ADP_IND_NULL_MAX_TRANS | ADP_IND_NULL_PCT_FREE | ADP_IND_NULL_TABLESPACE;
constexpr unsigned long kOraStorageNulls = ADP_IND_NULL_PCT_INCREASE | ADP_IND_NULL_INITIAL | ADP_IND_NULL_NEXT |
                                           ADP_IND_NULL_MIN_EXTENTS | ADP_IND_NULL_MAX_EXTENTS;

const char* phrase(const KAdpDbOperation* op, long n) {
  return op->GetDbSpecificStr(static_cast<KAdpDbOperation::str_type>(n));
}

bool has_bit(const KAdpDbOperation* op, const adp_ty_index_info* r, long number) {
  return (r->attributes & op->GetDbSpecificLong(static_cast<KAdpDbOperation::long_type>(number))) != 0;
}

const char* type_name(const typ_sch_srec* schema) {
  return schema != nullptr && schema->info != nullptr ? schema->info->name : "";
}

// SQL Server: the CREATE INDEX of one record, up to its file group. The
// index, the type and the columns are names; the file group a literal.
long mssql_index(const KAdpDbOperation* op, const adp_ty_index_info* r, const char* given_table, std::string* out) {
  const char* table = given_table != nullptr ? given_table : "";
  std::string head, columns;
  // The two words come first, then the index name and the table. A word that does not apply is
  // passed as empty text, so the argument count stays the same.
  if (long st = adp_ind_phrase(&head, phrase(op, kHeadPhrase), "ssIP", has_bit(op, r, kUniqueNumber) ? "UNIQUE" : "",
                               has_bit(op, r, kClusteredNumber) ? phrase(op, kClusteredPhrase) : "", r->name, table))
    return st;
  if (long st = adp_ind_join_names(r->fields, ", ", &columns)) return st;
  // The head phrase has to leave its column list open, because the closing parenthesis is added
  // here.
  std::string text = head + columns + ")\n";
  const bool ignore_dup = has_bit(op, r, kIgnoreDupNumber);
  // A fill factor of 0 writes no fill factor option. "with " may appear once per statement, so the
  // duplicate-key option follows a comma when a fill factor came first. With 80 and the duplicate
  // bit set, the text is "with ", the fill factor phrase for 80, ", " and the duplicate-key
  // phrase.
  if (r->fill_factor != 0) {
    text += "with " + adp_ind_vfmt(phrase(op, kFillFactorPhrase), static_cast<int>(r->fill_factor));
    if (ignore_dup) text += std::string(", ") + phrase(op, kIgnoreDupPhrase);
  } else if (ignore_dup) {
    text += std::string("with ") + phrase(op, kIgnoreDupPhrase);
  }
  // An empty location leaves the clause out, and the server chooses where the index goes.
  if (r->location[0] != '\0') text += adp_ind_vfmt(phrase(op, kFileGroupPhrase), r->location);
  *out = std::move(text);
  return 0;
}

// Appends the DDL of every record (statement(record, &text), then end) to
// the text; a record whose text cannot be formed stops with its status.
template <class F>
long append_each(void* index_records, void* text, const char* end, F&& statement) {
  return adp_err_guard([&]() -> long {
    auto* out = static_cast<utl_ty_estr*>(text);
    for (adp_ty_index_info* r : adp_ind_records(static_cast<utl_ty_col*>(index_records))) {
      std::string one;
      if (long st = statement(r, &one)) return st;
      one += end;
      // Each record is appended as soon as it is formed, so after a failure the caller's text
      // still holds the records before the failing one.
      if (long st = utl_estr_append(out, one.c_str())) return st;
    }
    return 0L;
  });
}

// The names of the indexes the last rebuild could not make.
std::string& failed_list() {
  // Static because IndBuildTableIndex hands out a pointer into this string. The next rebuild
  // clears it, whatever operation object runs it, so a caller that needs the names longer has to
  // copy them.
  static std::string list;
  return list;
}

}  // namespace

// Forms the Oracle CREATE INDEX of one record: head, columns, then the physical and storage
// clauses, each when its values are known. The result reaches out only at the end, so a failure
// leaves the caller's string as it was.
long adp_ind_ora_text(const KAdpDbOperation* op, const adp_ty_index_info* r, const char* given_table,
                      std::string* out) {
  const char* table = given_table != nullptr ? given_table : "";
  // Oracle records carry uniqueness as a word rather than an attribute bit. The whole word is
  // compared, so "NONUNIQUE" does not count as unique.
  const bool unique = strcasecmp(r->uniqueness, "UNIQUE") == 0;
  std::string head, columns, physical;
  if (long st = adp_ind_phrase(&head, phrase(op, kHeadPhrase), "sIP", unique ? "UNIQUE" : "", r->name, table))
    return st;
  if (long st = adp_ind_join_names(r->fields, ", ", &columns)) return st;
  std::string text = head + columns + ")\n";
  // With just the tablespace null, the other three values are left out too, and the server's
  // defaults apply.
  if ((r->null_storage & kOraPhysicalNulls) == 0) {
    if (long st = adp_ind_phrase(&physical, phrase(op, kOraPhysicalPhrase), "I", r->ini_trans, r->max_trans,
                                 r->pct_free, r->tablespace))
      return st;
    text += physical;
  }
  // Tested apart from the physical values: a record can get either clause without the other.
  if ((r->null_storage & kOraStorageNulls) == 0) {
    text += adp_ind_vfmt(phrase(op, kOraStoragePhrase), r->pct_increase, r->initial_extent, r->next_extent,
                         r->min_extents, r->max_extents);
  }
  *out = std::move(text);
  return 0;
}

// Returns 0 even when indexes failed, so the caller has to look at failed_names to learn of them.
// A nonzero status from the loop's follow-up step means the adp_sch_index rows could not be
// written.
long KAdpMssqlOperation::IndBuildTableIndex(adp_ty_index_info*, typ_sch_srec* schema, void* index_records,
                                            char** failed_names, FILE* ddl_file, long options) {
  return adp_err_guard([&]() -> long {
    std::string& failed = failed_list();
    failed.clear();
    KAdpConnId* con = GetConnection();
    auto* records = static_cast<utl_ty_col*>(index_records);
    for (adp_ty_index_info* r : adp_ind_records(records)) {
      // An index whose text cannot be formed is listed as failed, its
      // alert kept.
      std::string text;
      // A text that could not be formed is not run. Either failure adds the name and the loop goes
      // on; two failures a and b give "a,\nb".
      if (mssql_index(this, r, type_name(schema), &text) != 0 || adp_ind_run(con, text, false, ddl_file, options) != 0) {
        if (!failed.empty()) failed += ",\n";
        failed += r->name;
      }
    }
    // Takes the full record list, including indexes that just failed. If this step fails, the call
    // returns before failed_names is set.
    if (long st = adp_ind_build_adp_index(con, schema, records, ddl_file, options)) return st;
    // Points into the static list: the caller must not free or change it. When nothing failed it
    // is an empty string, not null.
    if (failed_names != nullptr) *failed_names = const_cast<char*>(failed.c_str());
    return 0L;
  });
}

long KAdpMssqlOperation::IndBuildAdpIndex(typ_sch_srec* schema, void* index_records, FILE* ddl_file,
                                          long options) {
  return adp_err_guard([&]() -> long {
    KAdpConnId* con = GetConnection();
    const long type_id = schema != nullptr ? schema->type_id : 0;
    for (adp_ty_index_info* r : adp_ind_records(static_cast<utl_ty_col*>(index_records))) {
      // Skips the object-id index by name, in whatever case, and indexes the schema does not
      // declare; neither gets a row here.
      if (strcasecmp(r->name, "objindex") == 0 || r->in_schema == 0) continue;
      long count = 0;
      // Same form as IndAddIndex stores: fields a and b give "a:b" with a count of 2.
      const std::string fields = adp_ind_join(r->fields, ":", &count);
      const long unique = has_bit(this, r, kUniqueNumber) ? 1 : 0;
      char roamer = 0;
      if (long st = dbs_db_if_roamer_enabled(con, &roamer)) return st;
      std::string text;
      long st = 0;
      if (roamer != 0) {
        long objid = 0;
        if ((st = adp_ind_row_objid(con, &objid)) != 0) return st;
        // Delete and insert go out as one text, so the type id and name are passed twice, in
        // placeholder order. Deleting first keeps a repeated build from leaving two rows for the
        // same index.
        st = adp_sqlf(&text,
                      "delete adp_sch_index where type_id=%ld and index_name=%Q\n"
                      "insert adp_sch_index (objid, dev, type_id, index_name, flags, field_count, "
                      "field_names, comments) values(%ld, 1, %ld, %Q, %ld, %ld, %Q, '')",
                      type_id, r->name, objid, type_id, r->name, unique, count, fields);
      } else {
        st = adp_sqlf(&text,
                      "delete adp_sch_index where type_id=%ld and index_name=%Q\n"
                      "insert adp_sch_index (type_id, index_name, flags, field_count, field_names, comments) "
                      " values (%ld, %Q, %ld, %ld, %Q, '')",
                      type_id, r->name, type_id, r->name, unique, count, fields);
      }
      if (st != 0) return st;
      // The first failure ends the loop, and later records get no row, unlike the index loop in
      // IndBuildTableIndex.
      if (long st = adp_ind_run(con, text, false, ddl_file, options)) return st;
    }
    return 0L;
  });
}

long KAdpMssqlOperation::IndSqlBuildTableIndex(char* table_name, void* index_records, void* text) {
  // "go" on its own line ends a batch in SQL Server script tools, so each index is created in its
  // own batch.
  return append_each(index_records, text, "\n\ngo\n",
                     [&](const adp_ty_index_info* r, std::string* one) { return mssql_index(this, r, table_name, one); });
}

long KAdpOraOperation::IndSqlBuildTableIndex(char* table_name, void* index_records, void* text) {
  return append_each(index_records, text, ";\n", [&](const adp_ty_index_info* r, std::string* one) {
    return adp_ind_ora_text(this, r, table_name, one);
  });
}
