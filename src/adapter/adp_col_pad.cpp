// Blank-padded columns as the database describes them (see adp_col_pad.h).
#include "adapter/adp_col_pad.h"

#include <cctype>
#include <map>
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sch.h"
#include "adapter/dialects/adp_dbop_cat.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"

namespace {

// The column kind the dialects' catalogue reads give a char(n) or nchar(n)
// column (their SchConvertDbType).
constexpr long kCatalogueCharKind = 6;
constexpr char kWholeTable = 1;
constexpr long kNotDescribed = -1;

// Each type's fields asked so far: 1 blank-padded, 0 not, -1 not described.
struct pad_cache {
  const KAdpConnId* con = nullptr;
  long ddl_runs = -1;
  std::map<long, std::map<std::string, long>> types;
};

pad_cache g_pads;

std::string upper(const char* s) {
  std::string out(s != nullptr ? s : "");
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Every field of the type described by the catalogue into *fields: one
// read of the table's columns (the dialect's whole-table cache, emptied
// first so that it holds nothing older than this read, answers the others).
long describe(KAdpConnId* con, long type_id, std::map<std::string, long>* fields) {
  adp_dbop_forget_column_caches();
  const char* table = nullptr;
  typ_sch_srec* schema = nullptr;
  if (long st = adp_sch_tbl_find(type_id, &table)) return st;
  if (long st = typ_sch_find_handle(type_id, nullptr, &schema)) return st;
  for (long i = 0; table != nullptr && schema != nullptr && i < schema->nfields; ++i) {
    const char* name = schema->fields[i].name;
    char answered = 0, found = 0;
    long kind = 0;
    if (long st = adp_sch_get_col_info2(con, table, name, kWholeTable, &answered, &found, nullptr, &kind, nullptr,
                                        nullptr))
      return st;
    (*fields)[upper(name)] = found != 0 ? (kind == kCatalogueCharKind ? 1 : 0) : kNotDescribed;
  }
  return 0;
}

}  // namespace

long adp_col_blank_padded(KAdpConnId* con, long type_id, const char* field, long* out_padded) {
  if (out_padded != nullptr) *out_padded = kNotDescribed;
  if (long st = adp_db_check_conn(con)) return st;
  if (out_padded == nullptr || field == nullptr) return 0;
  if (g_pads.con != con || g_pads.ddl_runs != adp_batch_ddl_runs()) {
    g_pads.types.clear();
    g_pads.con = con;
    g_pads.ddl_runs = adp_batch_ddl_runs();
  }
  auto type = g_pads.types.find(type_id);
  if (type == g_pads.types.end()) {
    // Only a whole read is kept: one that fails or ends part way (its
    // alert returned) leaves nothing, and the next call reads again.
    std::map<std::string, long> fields;
    if (long st = adp_err_guard([&] { return describe(con, type_id, &fields); })) {
      adp_dbop_forget_column_caches();
      return st;
    }
    type = g_pads.types.emplace(type_id, std::move(fields)).first;
  }
  const auto found = type->second.find(upper(field));
  if (found != type->second.end()) *out_padded = found->second;
  return 0;
}

void adp_col_pad_forget() {
  g_pads.types.clear();
  g_pads.con = nullptr;
}
