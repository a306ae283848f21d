// The field types and relation kinds the interactive adders offer, their
// names for a chooser, and what the adders share.
#include <strings.h>

#include <cstdarg>
#include <cstdio>

#include "adapter/adp_sce.h"
#include "adapter/adp_sce_add_int.h"
#include "adapter/adp_sce_int.h"
#include "adapter/adp_sqlf.h"
#include "core/cmn/cmn_typ.h"
#include "core/osl/osl_print.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_fmt.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"

namespace {

// Two fixed tables pair each display name with its codes, and two functions copy the names out in
// table order. The other helpers stand alone: one prints a refusal and returns its code, one drops
// a list of columns, one settles which schema a call means and one looks for a name among those in
// use.
constexpr const char kOwner[] = "adp_sce_add";
constexpr long kNoLimit = -1;
constexpr long kLong = CMN_TYP_LONG, kText = CMN_TYP_CHAR_P, kSmallFloat = CMN_TYP_FLOAT, kLargeFloat = CMN_TYP_DOUBLE,
               kDate = CMN_TYP_CLK_TIME, kElapsed = CMN_TYP_ELAPSED, kCurrency = CMN_TYP_MONEY;
constexpr long kOtm = 1, kMto = 2, kOtoPrimary = 3, kOtoSecondary = 4;

}  // namespace

const adp_sce_dtype adp_sce_dtypes[ADP_SCE_NUM_DTYPES] = {
    {"long integer", 0, kLong, 1, 1, 0},
    {"small fixed string", 6, kText, 1, 255, 0},
    {"small var string", 7, kText, 1, 255, 1},
    {"large var string", 8, kText, 1, kNoLimit, 1},
    {"small float", 3, kSmallFloat, 1, 1, 0},
    {"large float", 4, kLargeFloat, 1, 1, 0},
    {"date/time", 9, kDate, 1, 1, 0},
    {"elapsed time", 0, kElapsed, 1, 1, 0},
    {"currency", 2, kLong, 1, 1, 0},
    {"currency type", 5, kCurrency, 1, 1, 0},
};

// Each row ends with the code of the opposite side, so the rows pair up: MTO is 2 with inverse 1,
// OTM is 1 with inverse 2.
const adp_sce_rel_kind adp_rel_types[ADP_SCE_NUM_REL_KINDS] = {
    {"OTO Primary", kOtoPrimary, kOtoSecondary},
    {"OTO Secondary", kOtoSecondary, kOtoPrimary},
    {"MTO", kMto, kOtm},
    {"OTM", kOtm, kMto},
};

long adp_sce_get_type_names(utl_ty_col* names) {
  for (const adp_sce_dtype& t : adp_sce_dtypes) {
    // A failed push ends the loop, and the names already pushed stay in the caller's collection.
    if (long st = utl_col_push(names, t.name, nullptr)) {
      osl_print_mes("%s: could not insert datatype into name collection\n", "adp_sce_get_type_names");
      return st;
    }
  }
  return 0;
}

long adp_sce_get_rel_type_names(utl_ty_col** names) {
  *names = nullptr;
  // Built in a local and handed over only when complete, so on failure the caller sees null and
  // has nothing to free.
  utl_ty_col* col = nullptr;
  if (long st = utl_col_make(kOwner, CMN_TYP_CHAR_P, ADP_SCE_NUM_REL_KINDS, ADP_SCE_NUM_REL_KINDS, 0, 0, &col)) return st;
  for (const adp_sce_rel_kind& k : adp_rel_types) {
    if (long st = utl_col_push(col, k.name, nullptr)) {
      utl_col_free(kOwner, col);
      return st;
    }
  }
  *names = col;
  return 0;
}

long adp_sce_refuse(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  // A refusal that cannot be written is still printed, as its format.
  if (!utl_fmt_vwrite(&text, format, args)) text = format;
  va_end(args);
  // The finished text goes through "%s", so a percent sign inside a name is printed and not read
  // as a directive.
  osl_print_mes("%s", text.c_str());
  return ADP_SCE_REFUSED;
}

void adp_sce_drop_columns(KAdpConnId* con, const std::string& table, const std::vector<std::string>& columns) {
  for (const std::string& c : columns) {
    std::string text;
    // Each column has its own statement and its result is not passed on, so one failed drop does
    // not stop the rest.
    if (adp_sqlf(&text, "ALTER TABLE %I DROP COLUMN %I", table, c) == 0) adp_sce_run_ddl(con, text, nullptr, 0);
  }
}

typ_sch_srec* adp_sce_schema_of(typ_sch_srec* given, long type_id, const char* name) {
  if (given != nullptr) return given;
  typ_sch_srec* found = nullptr;
  // Without an id (-1) and without a name there is nothing to look up, and the result is null.
  if (type_id != -1 || (name != nullptr && name[0] != '\0')) typ_sch_find_handle(type_id, name, &found);
  return found;
}

// Case does not count: "Title" is taken when "TITLE" is in the list.
bool adp_sce_name_taken(const std::vector<std::string>& taken, const char* name) {
  for (const std::string& t : taken)
    if (strcasecmp(t.c_str(), name) == 0) return true;
  return false;
}
