// States at the client interface: the public face of the object states.
#include "client/cpi_state.h"

#include "client/cpi/cpi_guard.h"
#include "client/cpi/cpi_int.h"
#include "client/ost/ost_main.h"
#include "client/ost/ost_save_ends.h"
#include "client/ost/ost_state.h"
#include "client/ost/ost_state_held.h"
#include "client/ost/ost_state_self.h"
#include "core/osl/osl_file.h"

namespace {

// Every public call runs its worker, the same name ending in _do, through CPI_GUARDED. The workers
// turn the long handle back into an object state with cpi_state_of and leave the work to the ost_
// routines. A handle is the state's pointer carried in a long: create hands it out and the other
// calls take it back. Results go out through pointers only once the steps before them succeeded,
// and the first nonzero code ends the call.
constexpr long kDumpIndent = 3;
constexpr long kDumpOptions = 1;
constexpr long kAllTypes = -1;

long cpi_state_create_do(long con_id, long, long* out_state) {
  if (long st = cpi_utl_conid_check(con_id)) return st;
  // The 3 counts the arguments of the public call, where out_state comes third after con_id and
  // reserved.
  if (!out_state) return cpi_bad_param(3, "tstate");
  ost_ty_state* state = nullptr;
  if (long st = ost_state_create(nullptr, cpi_con_of(con_id), 0, nullptr, nullptr, 0, &state)) return st;
  *out_state = reinterpret_cast<long>(state);
  return 0;
}

long cpi_state_commit_do(long state) {
  // With a parameter number of 0 or above, a bad handle ends as the bad-parameter alert naming
  // tstate; a negative one would return ost_state_check's own code without that alert.
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  // A relation whose end has no row is refused before anything is written.
  if (long st = ost_save_check_ends(cpi_state_of(state))) return st;
  return ost_state_save(cpi_state_of(state), 0);
}

long cpi_state_rollback_do(long state) {
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  return ost_state_abort(cpi_state_of(state), 0);
}

long cpi_state_dump_do(long state, FILE* stream) {
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  return ost_state_dump(stream ? stream : osl_file_stdout(), kDumpIndent, "", kDumpOptions, cpi_state_of(state));
}

long cpi_state_install_callback_do(long state, long callback_number, void* procedure) {
  // The procedure arrives as a void pointer, so the compiler cannot check its signature: it must
  // really be a function of type ost_ty_callback.
  const ost_ty_cb_triple triple{callback_number, reinterpret_cast<ost_ty_callback>(procedure), 0};
  return ost_state_install_callback(cpi_state_of(state), 1, &triple);
}

long cpi_state_get_dbid_do(long state, long* out_con_id) {
  // A zero handle gets its own alert here, not the bad-parameter one the other workers raise.
  if (!state) return cpi_alrt(CPI_ALRT_NULL_STATE);
  if (long st = cpi_ptr_check(out_con_id, 2, "con_id")) return st;
  KAdpConnId* con = nullptr;
  if (long st = ost_state_get_db_con(cpi_state_of(state), &con)) return st;
  *out_con_id = cpi_con_value(con);
  return 0;
}

// All types (-1) for a null name.
long type_or_all(const char* type_name, long* type_id) {
  *type_id = kAllTypes;
  // On an unknown name cpi_type_id also leaves -1, the value for all types, so a caller must test
  // the returned code and not the id.
  return type_name ? cpi_type_id(type_name, type_id) : 0;
}

long cpi_state_count_do(long state, const char* type_name, long* out_count) {
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  if (long st = cpi_ptr_check(out_count, 3, "count")) return st;
  long type = 0;
  if (long st = type_or_all(type_name, &type)) return st;
  if (long st = ost_state_held_count(cpi_state_of(state), type, out_count)) return st;
  // A host testing the library has every structure of the state compared
  // with a walk at each count (ORBISAN_SELF_CHECK=1).
  return ost_state_self_checking() ? ost_state_self_check(cpi_state_of(state)) : 0;
}

long cpi_state_get_obj_by_index_do(long state, long index, const char* type_name, void** out_object) {
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  if (long st = cpi_ptr_check(out_object, 4, "obj")) return st;
  long type = 0;
  if (long st = type_or_all(type_name, &type)) return st;
  dbs_ty_lobj* handle = nullptr;
  long found = 0;
  if (long st = ost_state_held_by_index(cpi_state_of(state), index, type, &handle, &found)) return st;
  // Finding nothing is not an error to the lookup: it returns 0 with found at 0. Only here does it
  // become an alert, which carries the index asked for, and *out_object stays untouched.
  if (!found) return cpi_alrt(CPI_ALRT_BAD_OBJ_INDEX, index);
  *out_object = handle;
  return 0;
}

}  // namespace

long cpi_state_create(long con_id, long reserved, long* out_state) {
  return CPI_GUARDED(cpi_state_create_do(con_id, reserved, out_state));
}
long cpi_state_commit(long state) { return CPI_GUARDED(cpi_state_commit_do(state)); }
long cpi_state_rollback(long state) { return CPI_GUARDED(cpi_state_rollback_do(state)); }
long cpi_state_dump(long state, FILE* stream) { return CPI_GUARDED(cpi_state_dump_do(state, stream)); }
long cpi_state_install_callback(long state, long callback_number, void* procedure) {
  return CPI_GUARDED(cpi_state_install_callback_do(state, callback_number, procedure));
}
long cpi_state_get_dbid(long state, long* out_con_id) { return CPI_GUARDED(cpi_state_get_dbid_do(state, out_con_id)); }
long cpi_state_count(long state, const char* type_name, long* out_count) {
  return CPI_GUARDED(cpi_state_count_do(state, type_name, out_count));
}
long cpi_state_get_obj_by_index(long state, long index, const char* type_name, void** out_object) {
  return CPI_GUARDED(cpi_state_get_obj_by_index_do(state, index, type_name, out_object));
}
