// The process's region record and the calls on it.
#include "core/loc/loc_reg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/loc/loc_dbg.h"
#include "core/loc/loc_num.h"
#include "core/osl/osl_loc.h"
#include "core/osl/osl_print.h"

namespace {

// The one region record, handed by address to the OS layer and to callers of loc_reg_get_region. A
// caller that changes the number symbols in it has to drop the copies held by the number cache, as
// loc_reg_reset_mon_thsnds_sep does.
loc_ty_region loc_reg_region;
bool loc_reg_inited = false;
char loc_reg_buf[LOC_REG_BUF_SIZE];

bool check_inited(const char* proc) {
  if (loc_reg_inited) return true;
  osl_print_mes("%s: LOC REG module not initialized (call loc_reg_init)\n", proc);
  return false;
}

}  // namespace

long loc_reg_init() {
  loc_dbg_print("loc", 4, "Initialized LOC REG module\n");
  long rc = osl_loc_init_region(&loc_reg_region);
  if (rc != 0) return -1;
  loc_reg_inited = true;
  return 0;
}

long loc_reg_reset() {
  loc_dbg_print("loc", 4, "resetting LOC REG settings\n");
  osl_loc_reset_region(&loc_reg_region);
  // A reset also counts as a start, so it works without an earlier loc_reg_init.
  loc_reg_inited = true;
  return 0;
}

long loc_reg_term() {
  if (!check_inited("loc_reg_term")) return -1;
  loc_dbg_print("loc", 4, "Terminating LOC REG module\n");
  loc_reg_inited = false;
  // The cached symbols came from the record that has just ended; the next number call refills them
  // with the built-in defaults.
  loc_st_num_cache_reset();
  return 0;
}

long loc_reg_is_inited() { return loc_reg_inited ? 1 : 0; }

loc_ty_region* loc_reg_get_region() {
  if (!check_inited("loc_reg_get_region")) return nullptr;
  return &loc_reg_region;
}

// The separators are read without the start check, so call loc_reg_init or loc_reg_reset first.
const char* loc_reg_date_separator() { return loc_reg_region.date_sep; }
const char* loc_reg_time_separator() { return loc_reg_region.time_sep; }

long loc_reg_reset_mon_thsnds_sep() {
  loc_reg_region.mon_group_sym[0] = '\0';
  loc_reg_region.group_sym[0] = '\0';
  // The number cache holds its own copy of the group symbol, so without this numbers would keep
  // their marks.
  loc_st_num_cache_reset();
  return 0;
}

const char* loc_reg_get_dt_format(long kind) {
  if (kind == 6) return loc_reg_region.date_time;
  if (kind == 4 || kind == 5) return osl_loc_get_dt_fmt(kind);
  return loc_reg_region.short_date;
}

long loc_reg_datetime(const struct tm* time, long kind, const char** text) {
  if (!check_inited("loc_reg_datetime")) return -1;
  const char* format = loc_reg_get_dt_format(kind);
  // Kinds 4 and 5 can have no format, and a null must not reach the writer.
  if (format == nullptr) format = "";
  osl_loc_write_time(format, time, loc_reg_buf, LOC_REG_BUF_SIZE - 1);
  if (text != nullptr) *text = loc_reg_buf;
  return 0;
}

// Kinds mean something else here than in loc_reg_get_dt_format: kind 2 parses with the date-time
// format here but selects the short date there.
long loc_reg_str_to_time(const char* text, long kind, loc_ty_tm* time) {
  const char* format = kind == 1 ? loc_reg_region.short_date : loc_reg_region.date_time;
  return osl_loc_strptime(text, format, 0, &loc_reg_region, time);
}

long loc_reg_unknown_date(char* out, long size, const char* placeholder, long date_only) {
  return osl_loc_unknown_date(out, size, placeholder, date_only, &loc_reg_region);
}

long loc_reg_force_date_format(const char* format) {
  return osl_loc_force_date_format(&loc_reg_region, format);
}
