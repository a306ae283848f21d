// Objects at the client interface: making, adding, changing, deleting,
// finding and copying objects, and what they are.
#include "client/cpi_obj.h"

#include <cstddef>

#include "adapter/adp_col_pad.h"
#include "client/cpi/cpi_connector.h"
#include "client/cpi/cpi_gate.h"
#include "client/cpi/cpi_int.h"
#include "client/cpi/cpi_qry_int.h"
#include "client/ost/ost_hold.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_rel.h"
#include "client/ost/ost_state.h"
#include "client/ost/ost_state_held.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "core/osl/osl_file.h"
#include "core/utl/utl_pl.h"
#include "schema/typ_fld.h"
#include "schema/typ_rel.h"
#include "schema/typ_sch.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kKeepIfHeld = 1;     // add / update flag bit 0
constexpr long kDelForce = 1;       // delete flag bit 0: the row now
constexpr long kDelKeepHandle = 2;  // delete flag bit 1
constexpr long kDelStateBits = 192;
constexpr long kRelatedAsHeld = OST_RELS_CACHE_ONLY | OST_RELS_STATE_ONLY;
constexpr long kCopyAsNew = 1;
constexpr long kAnyValueAlign = alignof(std::max_align_t);

obj_id id_of(void* object) {
  obj_id id{};
  dbs_obj_oid_get(cpi_obj_of(object), &id);
  return id;
}

long state_and_object(long state, void* object) {
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  return cpi_utl_obj_check(object, 2, "obj");
}

long cpi_obj_make_do(const char* type_name, long, void** out_object) {
  if (!type_name) return cpi_bad_param(1, "obj_type");
  if (!out_object) return cpi_bad_param(3, "obj");
  if (long st = CPI_GATE(cpi_obj_make)) return st;
  long type = 0;
  if (long st = cpi_type_id(type_name, &type)) return st;
  dbs_ty_lobj* object = nullptr;
  if (long st = dbs_obj_make(nullptr, type, &object)) return st;
  *out_object = object;
  return 0;
}

// 0 for an object made and not yet freed (of a closed session or not); an
// object freed is refused without being read.
long live_check(void* object) {
  if (dbs_obj_is_live(cpi_obj_of(object))) return 0;
  return cpi_alrt(CPI_ALRT_BAD_OBJECT, reinterpret_cast<long>(object));
}

// An object of a query result made without a state is the result's: it is
// refused naming the object and the result (proc: the refusing call), and
// kept. Neither is read: the result may be of a closed session, whose
// schema is gone.
long result_held_check(void* object, const char* proc) {
  const cpi_ty_qry_result* result = cpi_qry_result_holding(cpi_obj_of(object));
  if (!result) return 0;
  return ost_alrt(proc, OST_RESULT_OBJECT, reinterpret_cast<long>(object), reinterpret_cast<long>(result));
}

// The refusal of a free of an object a live state holds (the state frees it).
long state_held_refusal(const char* proc, void* object, const ost_ty_state* holder) {
  const obj_id id = id_of(object);
  return ost_alrt(proc, OST_HELD_OBJECT, cpi_type_name(id.type & CPI_OBJID_TYPE_MASK), id.num,
                  reinterpret_cast<long>(holder));
}

// Kept when the state holds the object; refused when another live state
// does (that state frees it) or a query result does.
long cpi_obj_free_not_in_state_do(long state, void* object) {
  if (!object) return 0;
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  if (long st = live_check(object)) return st;
  if (ost_hold_by(cpi_obj_of(object), cpi_state_of(state))) return 0;
  if (dbs_obj_is_current(cpi_obj_of(object)))
    if (const ost_ty_state* holder = ost_hold_state_of(cpi_obj_of(object)))
      return state_held_refusal("cpi_obj_free_not_in_state", object, holder);
  if (long st = result_held_check(object, "cpi_obj_free_not_in_state")) return st;
  return dbs_obj_free_local("cpi_obj_free_not_in_state", cpi_obj_of(object));
}

long cpi_obj_add_do(long state, void* object, long flags) {
  if (long st = state_and_object(state, object)) return st;
  return ost_obj_all_or_nothing(cpi_state_of(state), [&] {
    return ost_obj_get(cpi_state_of(state), cpi_obj_of(object), flags | OST_OBJ_GET_ADD);
  });
}

long cpi_obj_update_do(long state, void* object, long flags) {
  if (long st = state_and_object(state, object)) return st;
  if (!(flags & kKeepIfHeld) && id_of(object).num == 0) return cpi_alrt(CPI_ALRT_NOT_PERMANENT);
  // Added and marked, or neither.
  return ost_obj_all_or_nothing(cpi_state_of(state), [&] {
    if (long st = ost_obj_get(cpi_state_of(state), cpi_obj_of(object), OST_OBJ_GET_ADD)) return st;
    return ost_obj_get(cpi_state_of(state), cpi_obj_of(object), OST_OBJ_GET_CHANGE);
  });
}

long cpi_obj_create_do(long state, const char* type_name, long, void** out_object) {
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  if (!type_name) return cpi_bad_param(2, "obj_type");
  if (!out_object) return cpi_bad_param(3, "obj");
  if (long st = CPI_GATE(cpi_obj_make)) return st;
  long type = 0;
  if (long st = cpi_type_id(type_name, &type)) return st;
  dbs_ty_lobj* object = nullptr;
  if (long st = ost_obj_create(nullptr, cpi_state_of(state), type, &object)) return st;
  *out_object = object;
  return 0;
}

// The object ends with its row: it leaves the state and every other live
// state that holds it (with their relations naming it, which no commit may
// write now), and the last of them frees it; a query result's object stays,
// its row deleted, and the result frees it.
long free_handle(long state, void* object) {
  dbs_ty_lobj* o = cpi_obj_of(object);
  if (long st = ost_obj_free(cpi_state_of(state), o)) return st;
  while (ost_ty_state* holder = ost_hold_state_of(o)) {
    if (long st = ost_obj_free(holder, o)) return st;
    if (ost_hold_by(o, holder)) break;  // kept past a save of that state: freed with it
  }
  return 0;
}

long cpi_obj_delete_do(long state, void* object, long flags) {
  if (long st = state_and_object(state, object)) return st;
  obj_id id = id_of(object);
  if (id.num == 0) return cpi_alrt(CPI_ALRT_DELETE_UNSAVED);
  if (flags & kDelForce) {
    if (long st = dbs_obj_delete_force(cpi_current_con(), &id)) return st;
    ost_state_forget_read(id);
    return (flags & kDelKeepHandle) ? 0 : free_handle(state, object);
  }
  if (flags & kDelKeepHandle) return ost_obj_delete(cpi_state_of(state), cpi_obj_of(object), flags & kDelStateBits);
  if (long st = dbs_obj_delete(cpi_current_con(), &id)) return st;
  ost_state_forget_read(id);
  return free_handle(state, object);
}

long cpi_obj_find_byid_do(long state, const cpi_ty_objid* objid, long, void** out_object) {
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  if (long st = cpi_ptr_check(objid, 2, "objid")) return st;
  if (long st = cpi_ptr_check(out_object, 4, "obj")) return st;
  obj_id id = cpi_to_oid(*objid);
  dbs_ty_lobj* handle = nullptr;
  long st = ost_state_find_held_byid(cpi_state_of(state), id, &handle);
  *out_object = handle;
  return st;
}

long cpi_obj_find_obj_hdl_in_state_do(long state, void* object, long option, long* out_found) {
  if (long st = state_and_object(state, object)) return st;
  if (long st = cpi_ptr_check(out_found, 4, "found")) return st;
  *out_found = 0;
  long key = -1;
  if (long st = ost_obj_find_byhandle(cpi_state_of(state), cpi_obj_of(object), option, &key, nullptr)) return st;
  *out_found = key != -1 ? 1 : 0;
  return 0;
}

long cpi_obj_find_related_in_state_do(long state, void* object, const char* relation_name, long,
                                      cpi_ty_qry_result** out_result) {
  if (long st = state_and_object(state, object)) return st;
  if (long st = cpi_ptr_check(relation_name, 3, "relation_name")) return st;
  if (long st = cpi_ptr_check(out_result, 5, "results_col")) return st;
  long type = 0;
  if (long st = dbs_obj_type(cpi_obj_of(object), &type)) return st;
  long rel = 0;
  if (long st = typ_sch_rel_name_to_id(type, nullptr, relation_name, &rel, nullptr)) return st;
  utl_ty_col* related = nullptr;
  if (long st = ost_obj_get_rel_byhndl(cpi_state_of(state), cpi_obj_of(object), rel, kRelatedAsHeld, &related))
    return st;
  return cpi_qry_one_level_result(related, out_result);
}

long cpi_obj_copy_do(void* object, void** out_copy, long flags) {
  if (long st = cpi_utl_obj_check(object, 1, "obj")) return st;
  if (!out_copy) return cpi_alrt(CPI_ALRT_BAD_PARAMS);
  dbs_ty_lobj* copy = nullptr;
  if (long st = dbs_obj_copy(cpi_obj_of(object), &copy)) return st;
  *out_copy = copy;
  return (flags & kCopyAsNew) ? dbs_obj_change_to_new(copy) : 0;
}

long cpi_obj_id_do(void* object, cpi_ty_objid* out_objid, long* out_saved, const char** out_type_name,
                   long* out_id_number) {
  if (out_objid) *out_objid = cpi_ty_objid{};
  if (out_saved) *out_saved = 0;
  if (out_id_number) *out_id_number = 0;
  if (long st = cpi_utl_obj_check(object, 2, "obj")) return st;
  obj_id id{};
  if (long st = dbs_obj_oid_get(cpi_obj_of(object), &id)) return st;
  if (out_objid) *out_objid = cpi_from_oid(id);
  long type = id.type & CPI_OBJID_TYPE_MASK;
  if (id.num != 0) {
    if (out_saved) *out_saved = 1;
    if (out_id_number) *out_id_number = id.num;
  } else if (long st = dbs_obj_type(cpi_obj_of(object), &type)) {
    return st;
  }
  if (out_type_name) *out_type_name = cpi_type_name(type);
  return 0;
}

long cpi_obj_num_fields_do(void* object, long, long* out_count) {
  if (long st = cpi_utl_obj_check(object, 1, "obj")) return st;
  if (!out_count) return cpi_bad_param(3, "num_fields");
  long type = 0;
  if (long st = dbs_obj_type(cpi_obj_of(object), &type)) return st;
  return typ_sch_get_all_finfo(type, out_count, nullptr);
}

long cpi_obj_exists_do(void* object, long, long* out_exists) {
  if (long st = cpi_utl_obj_check(object, 2, "obj")) return st;
  if (!out_exists) return cpi_bad_param(3, "exists");
  obj_id id = id_of(object);
  *out_exists = id.num != 0 ? 1 : 0;
  if (id.num == 0) return 0;
  char exists = 0;
  if (long st = dbs_obj_exist(cpi_current_con(), &id, &exists)) return st;
  *out_exists = exists ? 1 : 0;
  return 0;
}

long cpi_obj_dump_do(void* object, FILE* stream) {
  if (long st = cpi_utl_obj_check(object, 1, "obj")) return st;
  return dbs_obj_print(cpi_obj_of(object), 7, stream ? stream : osl_file_stdout());
}

}  // namespace

// A type the schema does not know leaves the alert stack as it is: the
// alerts the look-ups push for it are taken off again, the host's own stay.
const char* cpi_type_name(long type_id) {
  long depth = 0;
  cmn_alrt_num(nullptr, &depth);
  const char* name = nullptr;
  if (typ_sch_id_to_name(type_id, -1, &name, nullptr) != 0 || !name) name = cmn_typ_name(type_id);
  for (long now = depth; cmn_alrt_num(nullptr, &now) == 0 && now > depth;) cmn_alrt_pop(nullptr, nullptr, nullptr);
  return name;
}

namespace {

// The schema ids of a type and its field, both named.
long cpi_type_field_ids(const char* type_name, const char* field_name, long* type, long* field) {
  if (long st = typ_sch_name_to_id_i(type_name, field_name, type, field)) return st;
  if (*type < 0) return cpi_alrt(CPI_ALRT_BAD_TYPE, type_name ? type_name : "");
  if (*field < 0) return cpi_alrt(CPI_ALRT_NO_FIELD, field_name ? field_name : "", type_name);
  return 0;
}

long cpi_obj_get_field_length_do(const char* type_name, const char* field_name, long* out_length) {
  if (long st = cpi_ptr_check(type_name, 1, "obj_type")) return st;
  if (long st = cpi_ptr_check(field_name, 2, "field_name")) return st;
  if (long st = cpi_ptr_check(out_length, 3, "length")) return st;
  if (long st = CPI_GATE(cpi_obj_get_field_length)) return st;
  long type = -1;
  long field = -1;
  if (long st = cpi_type_field_ids(type_name, field_name, &type, &field)) return st;
  return typ_sch_field_length_get(type, field, out_length);
}

// A number of a field's schema row, by the type's and the field's names.
long cpi_obj_field_schema_number(const char* type_name, const char* field_name, long* out, const char* out_name,
                                 long (*get)(long, long, long*)) {
  if (out == nullptr) return cpi_bad_param(3, out_name);
  long type = -1;
  long field = -1;
  if (long st = cpi_type_field_ids(type_name, field_name, &type, &field)) return st;
  return get(type, field, out);
}

long cpi_obj_get_field_scale_do(const char* type_name, const char* field_name, long* out_scale) {
  return cpi_obj_field_schema_number(type_name, field_name, out_scale, "out_scale", typ_sch_field_scale_get);
}

long cpi_obj_get_field_precision_do(const char* type_name, const char* field_name, long* out_precision) {
  return cpi_obj_field_schema_number(type_name, field_name, out_precision, "out_precision",
                                     typ_sch_field_precision_get);
}

long cpi_obj_get_field_db_type_do(const char* type_name, const char* field_name, long* out_db_type) {
  return cpi_obj_field_schema_number(type_name, field_name, out_db_type, "out_db_type", typ_sch_field_db_type_get);
}

long cpi_obj_get_field_blank_padded_do(const char* type_name, const char* field_name, long* out_padded) {
  if (long st = cpi_ptr_check(out_padded, 3, "out_padded")) return st;
  *out_padded = -1;
  if (long st = cpi_session_check()) return st;
  long type = -1;
  long field = -1;
  if (long st = cpi_type_field_ids(type_name, field_name, &type, &field)) return st;
  return adp_col_blank_padded(cpi_current_con(), type, field_name, out_padded);
}

// Blocks are aligned for any value (as malloc's are): a decimal or a date
// read from a field is written into one.
long cpi_obj_allocate_do(void* object, long size, void** out_block) {
  if (long st = cpi_utl_obj_check(object, 1, "obj")) return st;
  if (long st = cpi_ptr_check(out_block, 3, "block")) return st;
  return utl_pl_alloc_aligned(dbs_obj_get_pool(cpi_obj_of(object)), size + 1, kAnyValueAlign, out_block);
}

// An object a state holds is the state's to free (its commit still writes
// it), and one of a query result without a state the result's: either is
// refused, and nothing of it is freed. One of a closed session is held by
// no state and is freed unless a result holds it; one already freed is
// refused.
long cpi_obj_free_do(void* object) {
  if (!object) return 0;
  if (long st = live_check(object)) return st;
  if (dbs_obj_is_current(cpi_obj_of(object)))
    if (const ost_ty_state* holder = ost_hold_state_of(cpi_obj_of(object)))
      return state_held_refusal("cpi_obj_free", object, holder);
  if (long st = result_held_check(object, "cpi_obj_free")) return st;
  return dbs_obj_free_local("cpi_obj_free", cpi_obj_of(object));
}

// Only an object the state holds can leave it.
long cpi_obj_remove_do(long state, void* object) {
  if (long st = state_and_object(state, object)) return st;
  long key = -1;
  if (long st = ost_obj_find_byhandle(cpi_state_of(state), cpi_obj_of(object), 0, &key, nullptr)) return st;
  if (key == -1) {
    const obj_id id = id_of(object);
    return ost_alrt("cpi_obj_remove", OST_NOT_IN_STATE, cpi_type_name(id.type & CPI_OBJID_TYPE_MASK), id.num,
                    static_cast<long>(state));
  }
  return ost_obj_remove(cpi_state_of(state), cpi_obj_of(object), 0);
}

// An object the state holds as one of its objects is marked for update as
// cpi_obj_update marks it, however it came into the state; one it does not
// hold is refused by the state's own mark (1, a line among its messages).
long cpi_obj_set_modified_do(long state, void* object) {
  if (long st = state_and_object(state, object)) return st;
  long key = -1;
  if (long st = ost_obj_find_byhandle(cpi_state_of(state), cpi_obj_of(object), 0, &key, nullptr)) return st;
  if (key == -1) return ost_obj_set_mod_byhndl(cpi_state_of(state), cpi_obj_of(object), 1);
  return ost_obj_get(cpi_state_of(state), cpi_obj_of(object), OST_OBJ_GET_CHANGE);
}

long cpi_obj_get_obj_type_do(void* object, long* out_type_id) {
  if (long st = cpi_utl_obj_check(object, 1, "obj")) return st;
  if (long st = cpi_ptr_check(out_type_id, 2, "type_id")) return st;
  return dbs_obj_type(cpi_obj_of(object), out_type_id);
}

}  // namespace

long cpi_obj_allocate(void* object, long size, void** out_block) { return CPI_GUARDED(cpi_obj_allocate_do(object, size, out_block)); }

long cpi_obj_make(const char* type_name, long reserved, void** out_object) {
  return CPI_GUARDED(cpi_obj_make_do(type_name, reserved, out_object));
}
long cpi_obj_free(void* object) { return CPI_GUARDED(cpi_obj_free_do(object)); }
long cpi_obj_free_not_in_state(long state, void* object) { return CPI_GUARDED(cpi_obj_free_not_in_state_do(state, object)); }
long cpi_obj_add(long state, void* object, long flags) { return CPI_GUARDED(cpi_obj_add_do(state, object, flags)); }
long cpi_obj_update(long state, void* object, long flags) { return CPI_GUARDED(cpi_obj_update_do(state, object, flags)); }
long cpi_obj_create(long state, const char* type_name, long reserved, void** out_object) {
  return CPI_GUARDED(cpi_obj_create_do(state, type_name, reserved, out_object));
}
long cpi_obj_delete(long state, void* object, long flags) { return CPI_GUARDED(cpi_obj_delete_do(state, object, flags)); }
long cpi_obj_remove(long state, void* object) { return CPI_GUARDED(cpi_obj_remove_do(state, object)); }
long cpi_obj_set_modified(long state, void* object) { return CPI_GUARDED(cpi_obj_set_modified_do(state, object)); }
long cpi_obj_find_byid(long state, const cpi_ty_objid* objid, long reserved, void** out_object) {
  return CPI_GUARDED(cpi_obj_find_byid_do(state, objid, reserved, out_object));
}
long cpi_obj_find_obj_hdl_in_state(long state, void* object, long option, long* out_found) {
  return CPI_GUARDED(cpi_obj_find_obj_hdl_in_state_do(state, object, option, out_found));
}
long cpi_obj_find_related_in_state(long state, void* object, const char* relation_name, long reserved,
                                   cpi_ty_qry_result** out_result) {
  return CPI_GUARDED(cpi_obj_find_related_in_state_do(state, object, relation_name, reserved, out_result));
}
long cpi_obj_copy(void* object, void** out_copy, long flags) { return CPI_GUARDED(cpi_obj_copy_do(object, out_copy, flags)); }
long cpi_obj_id(void* object, cpi_ty_objid* out_objid, long* out_saved, const char** out_type_name,
                long* out_id_number) {
  return CPI_GUARDED(cpi_obj_id_do(object, out_objid, out_saved, out_type_name, out_id_number));
}
long cpi_obj_num_fields(void* object, long reserved, long* out_count) {
  return CPI_GUARDED(cpi_obj_num_fields_do(object, reserved, out_count));
}
long cpi_obj_exists(void* object, long reserved, long* out_exists) {
  return CPI_GUARDED(cpi_obj_exists_do(object, reserved, out_exists));
}
long cpi_obj_dump(void* object, FILE* stream) { return CPI_GUARDED(cpi_obj_dump_do(object, stream)); }
const char* cpi_obj_typename(long type_id) { return CPI_GATED(cpi_obj_typename, cpi_type_name(type_id)); }
long cpi_obj_get_obj_type(void* object, long* out_type_id) { return CPI_GUARDED(cpi_obj_get_obj_type_do(object, out_type_id)); }
long cpi_obj_get_field_length(const char* type_name, const char* field_name, long* out_length) {
  return CPI_GUARDED(cpi_obj_get_field_length_do(type_name, field_name, out_length));
}
long cpi_obj_get_field_scale(const char* type_name, const char* field_name, long* out_scale) {
  return cpi_obj_get_field_scale_do(type_name, field_name, out_scale);
}
long cpi_obj_get_field_precision(const char* type_name, const char* field_name, long* out_precision) {
  return cpi_obj_get_field_precision_do(type_name, field_name, out_precision);
}
long cpi_obj_get_field_db_type(const char* type_name, const char* field_name, long* out_db_type) {
  return cpi_obj_get_field_db_type_do(type_name, field_name, out_db_type);
}
long cpi_obj_get_field_blank_padded(const char* type_name, const char* field_name, long* out_padded) {
  return CPI_GUARDED(cpi_obj_get_field_blank_padded_do(type_name, field_name, out_padded));
}
void cpi_obj_forget_column_kinds(void) { adp_col_pad_forget(); }
