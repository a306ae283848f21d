// Shared pieces of the index writers (see adp_ind_row.h).
#include "adapter/adp_ind_row.h"

#include <strings.h>

#include <cstdarg>
#include <cstring>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_ind.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_fmt.h"
#include "store/dbs_db.h"
#include "store/dbs_ids.h"
#include "store/dbs_main.h"

namespace {

// Number of the dialect phrase that ends a statement in the DDL file.
constexpr long kStatementEndPhrase = 18;
constexpr long kDryRunBit = 1;

// Calls visit on each item of the collection that is there (not null), in
// order, until it returns a status other than 0, which is returned.
template <class Visit>
long each_item(utl_ty_col* items, Visit visit) {
  // A null collection leaves n at 0: visit is not called and the result is 0.
  long n = 0;
  if (items != nullptr) utl_col_num(items, &n);
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    if (utl_col_ith(items, i, &e) != 0 || e == nullptr) continue;
    if (long st = visit(e)) return st;
  }
  return 0;
}

}  // namespace

// The status is kept until va_end has run, so the argument list is closed on failure too.
long adp_ind_fmt(std::string* out, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const long st = utl_fmt_vstring(out, format, ap);
  va_end(ap);
  return st;
}

std::string adp_ind_join(utl_ty_col* texts, const char* separator, long* count) {
  std::string out;
  long taken = 0;
  // The separator goes in front of each item but the first one taken, so a skipped null leaves no
  // doubled separator: "a", null, "c" with "," gives "a,c" and a count of 2.
  each_item(texts, [&](void* e) {
    if (taken++ > 0) out += separator;
    out += static_cast<const char*>(e);
    return 0L;
  });
  if (count != nullptr) *count = taken;
  return out;
}

long adp_ind_join_names(utl_ty_col* texts, const char* separator, std::string* out) {
  out->clear();
  long taken = 0;
  return each_item(texts, [&](void* e) {
    std::string name;
    // The first refused name ends the walk, and *out then holds only the names before it; use it
    // only when the status is 0.
    if (long st = adp_sqlf(&name, "%I", static_cast<const char*>(e))) return st;
    if (taken++ > 0) *out += separator;
    *out += name;
    return 0L;
  });
}

std::vector<adp_ty_index_info*> adp_ind_records(utl_ty_col* records) {
  std::vector<adp_ty_index_info*> out;
  each_item(records, [&](void* e) {
    // The pointers are collected as utl_col_ith gives them, without copying a record, so a
    // caller's changes go to the record pointed at.
    out.push_back(static_cast<adp_ty_index_info*>(e));
    return 0L;
  });
  return out;
}

std::string adp_ind_logical_name(const char* name, const char* type_name) {
  const std::string n = name != nullptr ? name : "";
  const size_t t = type_name != nullptr ? std::strlen(type_name) : 0;
  // At least one character must follow the separator. With type "Case" (t = 4), "CASE_ID1" gives
  // "ID1", while "CASE_" has 5 characters, not more than t + 1, and gives "".
  if (t == 0 || n.size() <= t + 1 || strncasecmp(n.c_str(), type_name, t) != 0) return "";
  return n.substr(t + 1);
}

long adp_ind_row_objid(KAdpConnId* con, long* objid) {
  const long type = ADP_IND_ROW_TYPE;
  long number = 0;
  long site = 0;
  if (long st = dbs_obj_ids_create(con, 1, &type, &number)) return st;
  if (long st = dbs_db_get_site_id(con, &site)) return st;
  // Site and number are both set into one id, whose num then holds them together. *objid is
  // written only after both look-ups succeeded.
  obj_id id{type, 0, 0};
  dbs_main_id_site_set(&id, site);
  dbs_main_id_number_set(&id, number);
  *objid = id.num;
  return 0;
}

long adp_ind_run(KAdpConnId* con, const std::string& text, bool ddl, FILE* ddl_file, long options) {
  // Both the bit and a file are needed: options 3 with a file only writes the text, while options
  // 3 without a file runs it.
  if ((options & kDryRunBit) != 0 && ddl_file != nullptr) {
    const char* end = con->GetDbOperation()->GetDbSpecificStr(static_cast<KAdpDbOperation::str_type>(kStatementEndPhrase));
    std::fprintf(ddl_file, "%s%s", text.c_str(), end != nullptr ? end : "");
    return 0;
  }
  // The text is passed as an argument, not as the format, so a "%" inside the statement is not
  // read as a conversion.
  return ddl ? adp_sqlf_parse_ddl_now(con, "%s", text) : adp_sqlf_exec_query(con, "%s", text);
}
