// Copying a changed table's rows during a schema upgrade: one INSERT ...
// SELECT inside the database (both dialects; SQL Server fills nulls of
// numbers and texts, Oracle turns long texts into large objects during a
// long-text upgrade), and Oracle's copy in ranges of 1001 object ids.
#include "adapter/dialects/adp_dbop_copy.h"

#include <cstdio>
#include <string>
#include <vector>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_name.h"
#include "adapter/dialects/adp_dbop_ora.h"
#include "core/utl/utl_col.h"
#include "schema/typ_acc.h"
#include "schema/typ_rec.h"

namespace {

constexpr unsigned long kNoNullFill = 0x80;  // field flag: SQL Server leaves its nulls
constexpr unsigned long kSearchable = 0x100;  // field flag: an upper-case search column follows
// Values compared with a field's db_type to choose how its column is copied; the first four matter
// to the SQL Server null fill, the last two to Oracle's large-object handling.
constexpr long kIntCode = 0, kTinyIntCode = 2, kCharCode = 6, kVarcharCode = 7, kTextCode = 8, kLongTextCode = 10;
// The SQL literal of two quotes as it stands in a source list, not an empty C string.
constexpr const char kEmptyText[] = "''";
constexpr const char kEmptyLob[] = "EMPTY_CLOB()";

bool is_text(long code) { return code == kTextCode || code == kLongTextCode; }

bool lob_upgrade() {
  char on = 0;
  typ_sch_is_lob_upgrade(&on);
  return on != 0;
}

std::string join(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

// The substitute of a source item that names a field, or the item itself.
using item_rule = std::string (*)(const typ_sch_frec& field);

// The field's name in the format ("" when it is not a name).
std::string with_name(const char* format, const typ_sch_frec& f) {
  // A failed format gives an empty result, which select_list takes as no substitute. It then
  // passes the item to source_item, whose status does reach the caller.
  std::string out;
  if (adp_sqlf(&out, format, f.name) != 0) out.clear();
  return out;
}

// An integer field becomes isnull(name,0) and a character field isnull(name,''). Fields of other
// types, or with the no-fill flag, return an empty text and are copied under their plain name.
std::string mssql_null_fill(const typ_sch_frec& f) {
  if ((f.flags & kNoNullFill) != 0) return "";
  if (f.db_type == kIntCode || f.db_type == kTinyIntCode) return with_name(" isnull(%I,0)", f);
  if (f.db_type == kCharCode || f.db_type == kVarcharCode) return with_name(" isnull(%I,'')", f);
  return "";
}

// TO_CLOB turns the long text into a large object, and NVL puts an empty one where the source is
// null.
std::string ora_lob_fill(const typ_sch_frec& f) {
  if (!is_text(f.db_type)) return "";
  return with_name(" NVL(TO_CLOB( %I), EMPTY_CLOB())", f);
}

// One source item of a copy as the statement takes it: a literal (a
// default the schema change wrote) as it stands, the store's empty large
// object, or a column's name; anything else is refused.
long source_item(const std::string& item, std::string* out) {
  // Tested first because this is a function call, neither a quoted literal nor a column name, and
  // would otherwise be handled as a name below.
  if (item == kEmptyLob) {
    *out = item;
    return 0;
  }
  if (adp_sqlf_is_literal(item.c_str())) return adp_sqlf(out, "%L", item);
  return adp_sqlf(out, "%I", item);
}

// The source list item by item: an item that names a field takes the
// rule's substitute when it has one (rule may be null).
long select_list(const std::vector<std::string>& sources, typ_sch_srec* schema, item_rule rule, std::string* out) {
  out->clear();
  for (size_t k = 0; k < sources.size(); ++k) {
    const std::string& item = sources[k];
    std::string text;
    // With a null rule or a null schema the loop does not run, and each item goes to source_item
    // unchanged.
    for (long i = 0; rule != nullptr && schema != nullptr && i < schema->nfields; ++i) {
      const typ_sch_frec& f = schema->fields[i];
      if (f.name == nullptr || item != f.name) continue;
      text = rule(f);
      // Stops at the first field of that name, even when the rule had no substitute for it.
      break;
    }
    if (text.empty()) {
      // One refused item ends the whole list with its status, so no statement is built from a
      // partly checked list.
      if (long st = source_item(item, &text)) return st;
    }
    if (k > 0) *out += ", ";
    *out += text;
  }
  return 0;
}

// The destination columns, each a name.
long column_list(const std::vector<std::string>& names, std::string* out) {
  out->clear();
  for (size_t k = 0; k < names.size(); ++k) {
    std::string text;
    if (long st = adp_sqlf(&text, k == 0 ? "%I" : ", %I", names[k])) return st;
    *out += text;
  }
  return 0;
}

// The position in the list, or -1 when the name is null or not found. With duplicates the first
// position wins.
long index_in(const std::vector<std::string>& list, const char* name) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (name != nullptr && list[i] == name) return static_cast<long>(i);
  }
  return -1;
}

}  // namespace

std::vector<std::string> adp_dbop_texts(utl_ty_col* col) {
  std::vector<std::string> out;
  long n = 0;
  if (col == nullptr || utl_col_num(col, &n) != 0) return out;
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    utl_col_ith(col, i, &e);
    // A null element still takes a place as an empty text. The source, destination and kind lists
    // are matched by position, so dropping one would shift the rest.
    out.emplace_back(e != nullptr ? static_cast<const char*>(e) : "");
  }
  return out;
}

long adp_dbop_run_or_log(KAdpConnId* con, const std::string& text, FILE* log, long flags) {
  // Returns before a statement is created, so a dry run leaves the connection untouched and
  // succeeds even without a log.
  if ((flags & ADP_DBOP_DRY_RUN) != 0) {
    if (log != nullptr) std::fprintf(log, "%s\n", text.c_str());
    return 0;
  }
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  if (long st = adp_sql_append(con, stmt, text.c_str())) return st;
  if (long st = adp_sql_parse(con, stmt)) return st;
  if (long st = adp_sql_execute_opt(con, stmt, 0, flags)) return st;
  return adp_sql_free(con, stmt);
}

namespace {

long fill_table(KAdpConnId* con, bool mssql, const char* source, const char* destination, utl_ty_col* source_list,
                utl_ty_col* destination_list, const long* highest_id, FILE* log, long flags, typ_sch_srec* schema) {
  // Both table names are checked before any text is built, in a dry run too.
  if (long st = adp_dbop_check_name(source, false)) return st;
  if (long st = adp_dbop_check_name(destination, false)) return st;
  const std::vector<std::string> sources = adp_dbop_texts(source_list);
  std::string select, columns;
  // SQL Server gets its null fill on each copy. Oracle gets the large-object conversion during a
  // long-text upgrade and otherwise no rule, which copies the columns as listed.
  const item_rule rule = mssql ? mssql_null_fill : lob_upgrade() ? ora_lob_fill : nullptr;
  if (long st = select_list(sources, schema, rule, &select)) return st;
  if (long st = column_list(adp_dbop_texts(destination_list), &columns)) return st;
  // Both lists were made above item by item, each item checked.
  std::string text;
  if (long st = adp_sqlf(&text, "INSERT INTO %I (", destination)) return st;
  text += columns;
  std::string from;
  if (long st = adp_sqlf(&from, "%I", source)) return st;
  text += ")\n SELECT " + select + "\n FROM " + from;
  // Null copies the whole table. A highest id of 500 adds "WHERE objid <= 500", so row 500 itself
  // is included.
  if (highest_id != nullptr) {
    std::string limit;
    if (long st = adp_sqlf(&limit, "\n WHERE objid <= %ld", *highest_id)) return st;
    text += limit;
  }
  return adp_dbop_run_or_log(con, text, log, flags);
}

// One item of Oracle's range copy for a target column whose source is
// source (a constant when constant is set).
long ora_target_item(const std::string& source, bool constant, bool lob_text, const char* default_date,
                     const char* date_format, std::string* out) {
  // The order of the tests matters: a constant for a large-object column becomes EMPTY_CLOB()
  // whatever its text, before the empty-text test could turn it into null.
  if (constant && lob_text) {
    *out = kEmptyLob;
    return 0;
  }
  // Oracle treats an empty string as null, so the constant is written as null outright.
  if (constant && source == kEmptyText) {
    *out = "null";
    return 0;
  }
  // The default date arrives as a literal and must match default_date exactly. TO_DATE with an
  // explicit format keeps the result independent of the session's date settings.
  if (constant && default_date != nullptr && source == default_date) {
    return adp_sqlf(out, "TO_DATE(%L,%Q)", source, date_format);
  }
  return source_item(source, out);
}

// Oracle's select list of the range copy, each item checked as it is made.
long ora_select_list(KAdpDbOperation* op, typ_sch_srec* schema, const std::vector<std::string>& sources,
                     const std::vector<std::string>& destinations, const std::vector<std::string>& kinds,
                     std::string* out) {
  char search = 0;
  adp_db_is_header_flags_set(adp_db_get_head_addr(), ADP_HEAD_UPPER_COLUMNS, &search);
  const bool lob = lob_upgrade();
  const char* date_format = op->GetDbSpecificStr(adp_phrase::kDateFormat);
  const char* default_date = adp_obj_default_datetime();
  std::vector<std::string> items;
  // Walks the schema's fields, not the source list. The range copy's INSERT names no columns, so
  // the items must come in the target table's column order.
  for (long i = 0; schema != nullptr && i < schema->nfields; ++i) {
    const typ_sch_frec& f = schema->fields[i];
    std::string item, source;
    // A field found under its own name among the sources is copied from that column; the
    // destination list is consulted only when this fails.
    if (index_in(sources, f.name) >= 0) {
      source = f.name;
      if (long st = adp_sqlf(&item, lob && is_text(f.db_type) ? "TO_LOB(%I)" : "%I", source)) return st;
    } else if (long j = index_in(destinations, f.name); j >= 0) {
      // The destination's position picks the source and the kind. With destinations a,b and
      // sources x,'0' and kinds 0,1, field b takes '0' as a constant. A position beyond the
      // sources gives null.
      source = j < static_cast<long>(sources.size()) ? sources[j] : "null";
      const bool constant = j < static_cast<long>(kinds.size()) && kinds[j] == "1";
      if (long st = ora_target_item(source, constant, lob && is_text(f.db_type), default_date, date_format, &item))
        return st;
    } else {
      // A field in neither list adds no item to the select.
      continue;
    }
    items.push_back(item);
    // The upper-case search column directly follows its field in the table, so its item must be
    // pushed straight after the field's own item.
    if (search != 0 && (f.flags & kSearchable) != 0) {
      std::string upper = "null";
      if (source != kEmptyText) {
        std::string inner;
        if (long st = source_item(source, &inner)) return st;
        upper = "upper(" + inner + ")";
      }
      items.push_back(upper);
    }
  }
  // Relation columns come after all the field columns, again in schema order.
  for (long i = 0; schema != nullptr && i < schema->nrels; ++i) {
    const typ_sch_rel_inst& e = schema->rels[i];
    const typ_sch_rrec* r = e.rel;
    // These relations add no item to the select list; one added here by mistake would shift each
    // later value by a column.
    if (r == nullptr || r->type == TYP_REL_MTM || e.side == 'p' || r->exclusive != 0) continue;
    // Unlike a field, a relation found in neither list still gets an item, because its column
    // exists in the target and needs a value.
    std::string item = "null";
    if (index_in(sources, r->fname) >= 0) {
      if (long st = adp_sqlf(&item, "%I", r->fname)) return st;
    } else if (long j = index_in(destinations, r->fname); j >= 0 && j < static_cast<long>(sources.size())) {
      if (long st = source_item(sources[j], &item)) return st;
    }
    items.push_back(item);
  }
  *out = join(items, ",\n");
  return 0;
}

// Copies by id range with a commit after each. For ids 5 to 2500 the ranges are 5-1005, 1006-2006
// and 2007-3007. An empty table gives null bounds, the loop test is not true and nothing is
// copied. A failure in a later range leaves the earlier ones committed. The inner insert stands
// inside a quoted literal, hence %q for its parts.
constexpr const char kOraRangeCopy[] =
    "declare\n   startobj            number;\n   endobj              number;\n   tilobj              number;\nbegin\n"
    "-- DBMS_TRANSACTION.begin_discrete_transaction;\n   select min(objid), max(objid) into startobj, tilobj from "
    "%I;\n   WHILE startobj <= tilobj LOOP\n           endobj  :=  startobj + 1000;\n           execute immediate "
    "'insert into %q select %q  from %q where objid between :startobj and :endobj' USING startobj, endobj;\n"
    "           startobj := endobj + 1;\n           commit;\n   END LOOP;\nend;";

}  // namespace

long KAdpMssqlOperation::SceFillTableFromTable(char* source, char* destination, utl_ty_col* source_list,
                                               utl_ty_col* destination_list, long* highest_id, FILE* log, long flags,
                                               typ_sch_srec* schema) {
  // The lambda runs inside adp_err_guard like the other copy; true selects the SQL Server null
  // fill in fill_table.
  return adp_err_guard([&]() -> long {
    return fill_table(GetConnection(), true, source, destination, source_list, destination_list, highest_id, log,
                      flags, schema);
  });
}

long KAdpOraOperation::SceFillTableFromTable(char* source, char* destination, utl_ty_col* source_list,
                                             utl_ty_col* destination_list, long* highest_id, FILE* log, long flags,
                                             typ_sch_srec* schema) {
  // False makes fill_table use Oracle's large-object rule, and that only while a long-text upgrade
  // is on.
  return adp_err_guard([&]() -> long {
    return fill_table(GetConnection(), false, source, destination, source_list, destination_list, highest_id, log,
                      flags, schema);
  });
}

// The first four arguments are ignored: the copy runs inside the database from table to table,
// without an intermediate file.
long KAdpOraOperation::SceFillFileFromTable(char*, char*, char*, char*, char* source, char* destination,
                                            typ_sch_srec* schema, utl_ty_col* source_list,
                                            utl_ty_col* destination_list, utl_ty_col* kind_list, FILE* log,
                                            long flags) {
  if (long st = adp_dbop_check_name(source, false)) return st;
  if (long st = adp_dbop_check_name(destination, false)) return st;
  std::string list;
  if (long st = ora_select_list(this, schema, adp_dbop_texts(source_list), adp_dbop_texts(destination_list),
                                adp_dbop_texts(kind_list), &list)) {
    return st;
  }
  std::string block;
  // The source is passed twice, once for the query that finds the lowest and highest id and once
  // for the select inside the loop.
  if (long st = adp_sqlf(&block, kOraRangeCopy, source, destination, list, source)) return st;
  return adp_dbop_run_or_log(GetConnection(), block, log, flags);
}
