// Small utilities of the client interface: server time, number generation,
// ids, business-calendar answers, memory and collection search and sort.
#include <cstring>

#include "client/cpi/cpi_col.h"
#include "client/cpi/cpi_gate.h"
#include "client/cpi/cpi_int.h"
#include "client/gen/gen_num.h"
#include "client/oab/oab_cln.h"
#include "client/oab/oab_obj.h"
#include "core/clk/clk_srv.h"
#include "core/clk/clk_text.h"
#include "core/clk/clk_time.h"
#include "core/osl/osl_mem.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_mem.h"
#include "schema/typ_sch.h"
#include "store/dbs_obj.h"

namespace {

// Pointer arguments are checked first, then CPI_GATE where the worker has one, and only then are
// outputs written, so a call refused by either leaves the caller's slots as they were. The
// calendar calls share moment_of to settle which time is asked about, and the collection calls
// share first_object_field to turn a field name into an id. Most public calls go through
// CPI_GUARDED, while cpi_utl_copy and cpi_utl_mem_free run directly.
constexpr long kBadDateTime = 0x2200007;

// The moment a caller's text names; no text or an invalid one means the
// server's now.
long moment_of(const char* time_text, clktime* moment) {
  if (!time_text) return clk_time_get(moment);
  long st = clk_time_str_to_clk(time_text, moment);
  // Only the bad-date code falls through to the server's time. A 0 returns with the parsed moment,
  // and any other failure goes back to the caller.
  if (st != kBadDateTime) return st;
  return clk_time_get(moment);
}

// The field id of a name on the type of a collection's first object; the
// collection is not empty.
long first_object_field(utl_ty_col* col, const char* field_name, long* field_id) {
  void* element = nullptr;
  if (long st = utl_col_ith(col, 0, &element)) return st;
  obj_id id{};
  // The collection's element is a slot holding an object handle, so the address from utl_col_ith
  // is dereferenced once to reach the handle.
  if (long st = dbs_obj_oid_get(*static_cast<dbs_ty_lobj**>(element), &id)) return st;
  long data_type = 0;
  // The type word is masked down to its type bits before the schema lookup. The field id found
  // holds for the first object's type, yet the callers apply it to the whole collection.
  return typ_sch_get_field_info(id.type & CPI_OBJID_TYPE_MASK, field_name, field_id, &data_type);
}

long cpi_utl_num_gen_do(const char* scheme_name, long size, char* out_buffer) {
  if (long st = cpi_ptr_check(scheme_name, 1, "scheme_name")) return st;
  if (long st = cpi_ptr_check(out_buffer, 3, "buffer")) return st;
  if (long st = CPI_GATE(cpi_utl_num_gen)) return st;
  return adm_num_gen(scheme_name, size, out_buffer);
}

long cpi_utl_empl_available_do(const cpi_ty_objid* user_objid, long arg, const char* time_text, long* out_flag) {
  if (long st = cpi_ptr_check(user_objid, 1, "user_objid")) return st;
  if (long st = cpi_ptr_check(out_flag, 4, "flag")) return st;
  if (long st = CPI_GATE(cpi_utl_empl_available)) return st;
  *out_flag = 1;
  // Id number 0 names no user: the answer stays at the 1 just set, and neither the time text nor
  // the calendar is looked at.
  if (user_objid->id_number == 0) return 0;
  clktime moment{};
  if (long st = moment_of(time_text, &moment)) return st;
  obj_id user = cpi_to_oid(*user_objid);
  // The long argument carries the address of a site's id; 0 means no site, and an all-zero id is
  // passed on instead.
  const auto* site_objid = reinterpret_cast<const cpi_ty_objid*>(arg);
  obj_id site = site_objid ? cpi_to_oid(*site_objid) : obj_id{};
  return oab_cln_is_user_available(&user, &site, &moment, out_flag);
}

long cpi_utl_site_in_business_do(const cpi_ty_objid* site_objid, const char* time_text, long* out_flag) {
  if (long st = cpi_ptr_check(site_objid, 1, "site_objid")) return st;
  if (long st = cpi_ptr_check(out_flag, 3, "flag")) return st;
  if (long st = CPI_GATE(cpi_utl_site_in_business)) return st;
  *out_flag = 1;
  // As for a user, id number 0 answers 1 without asking the calendar.
  if (site_objid->id_number == 0) return 0;
  clktime moment{};
  if (long st = moment_of(time_text, &moment)) return st;
  obj_id site = cpi_to_oid(*site_objid);
  return oab_cln_is_in_biz_hour(&site, &site, &moment, out_flag);
}

long cpi_utl_match_field_in_col_do(void* col, const char* field_name, const void* value, long* out_index,
                                   void** out_object) {
  if (long st = cpi_ptr_check(field_name, 2, "field_name")) return st;
  if (long st = cpi_ptr_check(value, 3, "value")) return st;
  if (long st = cpi_ptr_check(out_index, 4, "index")) return st;
  if (long st = cpi_ptr_check(out_object, 5, "obj")) return st;
  *out_index = -1;
  *out_object = nullptr;
  auto* list = static_cast<utl_ty_col*>(col);
  // An empty collection has no first object to take the type from. It counts as no match, with
  // index -1, a null object and return 0, so a misspelt field name goes unreported here.
  if (cpi_col_count(list) == 0) return 0;
  long field = 0;
  if (long st = first_object_field(list, field_name, &field)) return st;
  dbs_ty_lobj* found = nullptr;
  // The handle comes back in a typed local because the caller's slot is a void pointer. It is
  // copied out even when the search fails, and is null unless the search set it.
  long st = oab_obj_match_field_in_col(list, field, value, out_index, &found);
  *out_object = found;
  return st;
}

long cpi_utl_sort_col_by_field_do(void* col, const char* field_name) {
  if (long st = cpi_ptr_check(field_name, 2, "field_name")) return st;
  auto* list = static_cast<utl_ty_col*>(col);
  // Nothing to sort is success, and the field name is then not looked up.
  if (cpi_col_count(list) == 0) return 0;
  long field = 0;
  if (long st = first_object_field(list, field_name, &field)) return st;
  return oab_obj_sort_col_by_field(list, field);
}

long cpi_utl_current_time_do(char* out_text) {
  if (long st = cpi_ptr_check(out_text, 1, "text")) return st;
  if (long st = CPI_GATE(cpi_utl_current_time)) return st;
  clktime now{};
  if (long st = clk_time_get(&now)) return st;
  // The whole CPI_TIME_TEXT_SIZE bytes are cleared, not just the text's length, so the caller's
  // buffer must be at least that large.
  std::memset(out_text, 0, CPI_TIME_TEXT_SIZE);
  return clk_time_clk_to_str(&now, out_text, CPI_TIME_TEXT_SIZE);
}

long cpi_utl_current_time_bin_do(clktime* out_clktime) {
  if (long st = cpi_ptr_check(out_clktime, 1, "clktime")) return st;
  if (long st = CPI_GATE(cpi_utl_current_time_bin)) return st;
  return clk_time_get(out_clktime);
}

long cpi_utl_id_assign_do(const cpi_ty_objid* from, cpi_ty_objid* to) {
  if (long st = cpi_ptr_check(from, 1, "from")) return st;
  if (long st = cpi_ptr_check(to, 2, "to")) return st;
  // The type word is copied whole, including bits outside CPI_OBJID_TYPE_MASK.
  to->type_word = from->type_word;
  to->id_number = from->id_number;
  to->id_ext = from->id_ext;
  return 0;
}

long cpi_utl_zero_do(void* p, long n) {
  if (long st = cpi_ptr_check(p, 1, "block")) return st;
  osl_mem_bzero(p, n);
  return 0;
}

long cpi_utl_mem_alloc_do(const char* proc_name, long size, void** out_block) {
  if (long st = cpi_ptr_check(out_block, 3, "block")) return st;
  // The size goes by address, that of this call's own copy, so the caller's variable is out of
  // reach.
  return utl_mem_alloc(proc_name, 1, nullptr, &size, out_block);
}

}  // namespace

long cpi_utl_current_time(char* out_text) {
  return CPI_GUARDED(cpi_utl_current_time_do(out_text));
}
long cpi_utl_current_time_bin(clktime* out_clktime) {
  return CPI_GUARDED(cpi_utl_current_time_bin_do(out_clktime));
}

long cpi_utl_num_gen(const char* scheme_name, long size, char* out_buffer) {
  return CPI_GUARDED(cpi_utl_num_gen_do(scheme_name, size, out_buffer));
}

long cpi_utl_id_assign(const cpi_ty_objid* from, cpi_ty_objid* to) { return CPI_GUARDED(cpi_utl_id_assign_do(from, to)); }

long cpi_utl_empl_available(const cpi_ty_objid* user_objid, long arg, const char* time_text, long* out_flag) {
  return CPI_GUARDED(cpi_utl_empl_available_do(user_objid, arg, time_text, out_flag));
}

long cpi_utl_site_in_business(const cpi_ty_objid* site_objid, const char* time_text, long* out_flag) {
  return CPI_GUARDED(cpi_utl_site_in_business_do(site_objid, time_text, out_flag));
}

// Null pointers are refused even when n is 0.
long cpi_utl_copy(void* dst, const void* src, long n) {
  if (long st = cpi_ptr_check(dst, 1, "dst")) return st;
  if (long st = cpi_ptr_check(src, 2, "src")) return st;
  return osl_mem_cpy(dst, src, n);
}

long cpi_utl_zero(void* p, long n) { return CPI_GUARDED(cpi_utl_zero_do(p, n)); }

long cpi_utl_match_field_in_col(void* col, const char* field_name, const void* value, long* out_index,
                                void** out_object) {
  return CPI_GUARDED(cpi_utl_match_field_in_col_do(col, field_name, value, out_index, out_object));
}

long cpi_utl_sort_col_by_field(void* col, const char* field_name) {
  return CPI_GUARDED(cpi_utl_sort_col_by_field_do(col, field_name));
}

long cpi_utl_mem_alloc(const char* proc_name, long size, void** out_block) {
  return CPI_GUARDED(cpi_utl_mem_alloc_do(proc_name, size, out_block));
}

// Nothing is checked here: the block goes to utl_mem_free as given, and that routine's code is
// returned.
long cpi_utl_mem_free(const char* proc_name, void* block) { return utl_mem_free(proc_name, block); }
