// One index of a type made from the schema (IndAddIndex, both dialects): the
// CREATE INDEX over the named fields (SQL Server spells out the two columns
// of an exclusive relation once per statement; Oracle adds the index's
// storage clause), its adp_sch_index row (with an object id under the
// offline feature, the old row deleted first), and the search index over the
// upper-case copies when the database keeps them and a field is searchable.
#include <cstring>
#include <set>
#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_ind_row.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_obj_int.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_ora.h"
#include "adapter/dialects/adp_dbop_stor.h"
#include "core/cmn/cmn_alrt.h"
#include "core/utl/utl_col.h"
#include "schema/typ_fld.h"
#include "schema/typ_msg.h"
#include "schema/typ_rel.h"
#include "store/dbs_db.h"

namespace {

// What one index statement needs to know.
struct index_job {
  KAdpConnId* con;
  typ_sch_srec* schema;
  const char* name;  // the logical index name
  utl_ty_col* fields;
  bool unique;
  bool oracle;
  FILE* ddl_file;
  long options;
};

std::string phys(const index_job& j, const char* logical, KAdpNameMapper::convert_type kind) {
  return static_cast<const char*>(j.con->GetPhys(logical, kind, 0,
                                                 j.schema));
}

const char* type_name(const typ_sch_srec* schema) {
  return schema != nullptr && schema->info != nullptr ? schema->info->name : "";
}

// The index and table names are checked: a name that is not one forms no
// statement.
long head(const index_job& j, const std::string& index, const std::string& table, std::string* out) {
  if (j.oracle) {
    return adp_sqlf(out, j.unique ? "CREATE UNIQUE INDEX %I ON %I (" : "CREATE INDEX %I ON %I (", index, table);
  }
  return adp_sqlf(out, j.unique ? "CREATE UNIQUE NONCLUSTERED INDEX %I ON %I (" : "CREATE NONCLUSTERED INDEX %I ON %I (",
                  index, table);
}

// Appends a text of the SQL formatter.
template <class... A>
long append(std::string* out, const char* format, const A&... a) {
  std::string piece;
  if (long st = adp_sqlf(&piece, format, a...)) return st;
  *out += piece;
  return 0;
}

// The field of that name, or null when the type has none (no failure).
long field_of(typ_sch_srec* schema, const char* name, typ_sch_frec** field) {
  long st = typ_sch_field_get_by_name(schema, name, field);
  if (st == TYP_NO_FIELD) {
    cmn_alrt_pop(nullptr, nullptr, nullptr);
    *field = nullptr;
    return 0;
  }
  return st;
}

// Calls visit(i, name, searchable) for each name of the index in order;
// its first failure is returned.
template <class F>
long each_name(const index_job& j, F&& visit) {
  long n = 0;
  utl_col_num(j.fields, &n);
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    if (long st = utl_col_ith(j.fields, i, &e)) return st;
    const char* name = static_cast<const char*>(e);
    typ_sch_frec* field = nullptr;
    if (long st = field_of(j.schema, name, &field)) return st;
    if (long st = visit(i, name, field != nullptr && (field->flags & ADP_FLD_SEARCHABLE) != 0)) return st;
  }
  return 0;
}

// SQL Server: the column text of one name; the two columns of an exclusive
// relation the first time its key column is met in this statement.
long mssql_columns(const index_job& j, const char* name, const char* separator, std::set<std::string>* pairs,
                   std::string* out) {
  typ_sch_rrec* rel = nullptr;
  long st = typ_sch_find_relation_index(type_name(j.schema), j.schema->type_id, name, nullptr, &rel, nullptr,
                                        nullptr);
  if (st == TYP_BAD_REL) {
    cmn_alrt_pop(nullptr, nullptr, nullptr);
    rel = nullptr;
  } else if (st != 0) {
    return st;
  }
  if (rel == nullptr || rel->exclusive == 0 || rel->phys_name == nullptr || rel->focus_field == nullptr) {
    return append(out, "%s%I", separator, name);
  }
  if (!pairs->insert(rel->phys_name).second) return 0;
  return append(out, "%s%I, %I", separator, rel->phys_name, rel->focus_field);
}

// The CREATE INDEX text, the ":"-joined field list and whether a named
// field is searchable.
long index_text(const index_job& j, std::string* text, std::string* list, long* count, bool* searchable) {
  const std::string table = phys(j, type_name(j.schema), adp_name::kTable);
  if (long st = head(j, phys(j, j.name, adp_name::kIndex), table, text)) return st;
  std::set<std::string> pairs;  // key columns of exclusive relations placed in this statement
  long n = 0;
  long st = each_name(j, [&](long i, const char* name, bool search) -> long {
    const char* separator = i == 0 ? "" : ", ";
    if (j.oracle) {
      if (long rc = append(text, "%s%I", separator, name)) return rc;
    } else if (long rc = mssql_columns(j, name, separator, &pairs, text)) {
      return rc;
    }
    std::string item;
    if (long rc = adp_ind_fmt(&item, "%s%s", i == 0 ? "" : ":", name)) return rc;
    *list += item;
    *searchable = *searchable || search;
    ++n;
    return 0;
  });
  if (st != 0) return st;
  *count = n;
  *text += ")\n";
  if (j.oracle) {
    std::string key;
    if (long rc = adp_ind_fmt(&key, "%s_%s", type_name(j.schema), j.name)) return rc;
    std::string clause;
    if (long rc = adp_dbop_storage_clause(key.c_str(), &clause)) return rc;
    *text += clause;
  }
  return 0;
}

// The index's adp_sch_index row: the old row deleted first, then the new
// one (with its object id under the offline feature).
long record_row(const index_job& j, const std::string& list, long count) {
  char roamer = 0;
  if (long st = dbs_db_if_roamer_enabled(j.con, &roamer)) return st;
  const char* name = j.name != nullptr ? j.name : "";
  const long type_id = j.schema->type_id;
  const long flags = j.unique ? 1 : 0;
  std::string remove;
  if (long st = adp_sqlf(&remove,
                         j.oracle ? "DELETE ADP_SCH_INDEX WHERE TYPE_ID=%ld and INDEX_NAME=%Q\n"
                                  : "delete adp_sch_index where type_id=%ld and index_name=%Q\n",
                         type_id, name)) {
    return st;
  }
  if (long st = adp_ind_run(j.con, remove, false, j.ddl_file, j.options)) return st;
  std::string insert;
  long st = 0;
  if (roamer != 0) {
    long objid = 0;
    if ((st = adp_ind_row_objid(j.con, &objid)) != 0) return st;
    st = adp_sqlf(&insert,
                  "insert into adp_sch_index (objid, dev, type_id, index_name, flags, field_count, field_names, "
                  "comments) \n VALUES(%ld, 1, %ld, %Q, %ld, %ld, %Q, '')\n",
                  objid, type_id, name, flags, count, list);
  } else {
    st = adp_sqlf(&insert,
                  "insert into adp_sch_index (type_id, index_name, flags, field_count, field_names, comments) VALUES(%ld, "
                  "%Q, %ld, %ld, %Q, '')\n",
                  type_id, name, flags, count, list);
  }
  if (st != 0) return st;
  return adp_ind_run(j.con, insert, false, j.ddl_file, j.options);
}

// The index over the search copies of the named fields.
long search_index(const index_job& j) {
  std::string index = phys(j, j.name, adp_name::kSearchIndex);
  if (index.empty()) index = "S_" + phys(j, j.name, adp_name::kIndex);
  std::string text;
  if (long st = head(j, index, phys(j, type_name(j.schema), adp_name::kTable), &text)) return st;
  long st = each_name(j, [&](long i, const char* name, bool search) -> long {
    const std::string column = phys(j, name, search ? adp_name::kSearchColumn : adp_name::kColumn);
    return append(&text, i == 0 ? "%I" : ",%I", column);
  });
  if (st != 0) return st;
  text += ")\n";
  return adp_ind_run(j.con, text, true, j.ddl_file, j.options);
}

long add_index(const index_job& j) {
  if (j.schema == nullptr || j.name == nullptr) return 0;
  char search = 0;
  adp_db_is_header_flags_set(adp_db_get_head_addr(), ADP_HDR_SEARCH, &search);
  std::string text, list;
  long count = 0;
  bool searchable = false;
  if (long st = index_text(j, &text, &list, &count, &searchable)) return st;
  if (long st = adp_ind_run(j.con, text, true, j.ddl_file, j.options)) return st;
  if (long st = record_row(j, list, count)) return st;
  if (search != 0 && searchable) return search_index(j);
  return 0;
}

KAdpConnId* conn_of(void* given, const KAdpDbOperation* op) {
  return given != nullptr ? static_cast<KAdpConnId*>(given) : op->GetConnection();
}

}  // namespace

long KAdpMssqlOperation::IndAddIndex(void* con, typ_sch_srec* schema, char* index_name, void* field_names,
                                     char unique, FILE* ddl_file, long options) {
  return adp_err_guard([&]() -> long {
    return add_index({conn_of(con, this), schema, index_name, static_cast<utl_ty_col*>(field_names), unique == 1,
                      false, ddl_file, options});
  });
}

long KAdpOraOperation::IndAddIndex(void* con, typ_sch_srec* schema, char* index_name, void* field_names,
                                   char unique, FILE* ddl_file, long options) {
  return adp_err_guard([&]() -> long {
    return add_index({conn_of(con, this), schema, index_name, static_cast<utl_ty_col*>(field_names), unique == 1,
                      true, ddl_file, options});
  });
}
