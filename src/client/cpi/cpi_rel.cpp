// Relating and unrelating two objects in a state, each end given as an
// object or as an id; the change is written when the state is committed,
// and the state holds the objects given by handle until it ends. An
// unrelate of a pair that is not related is refused.
#include "client/cpi_rel.h"

#include <string>

#include "client/cpi/cpi_guard.h"
#include "client/cpi_obj.h"

#include "client/cpi/cpi_int.h"
#include "client/ost/ost_rel.h"
#include "schema/typ_rel.h"
#include "schema/typ_sch.h"
#include "store/dbs_obj.h"

namespace {

constexpr signed char kRelate = 1;
long handle_type(void* object, long* type) { return dbs_obj_type(cpi_obj_of(object), type); }

// The far end's type as the schema names it, else its number: a type the
// schema does not know is none of the CRM's, whatever else that number names.
std::string far_type_name(long type) {
  const char* name = nullptr;
  if (typ_sch_id_to_name(type, -1, &name, nullptr) == 0 && name) return name;
  return std::to_string(type);
}

// The far end must be of the type the relation leads to: otherwise its id
// would be written into a column (or link row) of another type's objects.
// Refused with the two type codes, then the relation and the far end's type.
long far_end_check(const char* relation_name, long target_type, long far_type) {
  if (target_type < 0 || far_type == target_type) return 0;
  cpi_utl_type_code_check(far_type, target_type);
  return cpi_alrt(CPI_ALRT_BAD_RELATION, relation_name, far_type_name(far_type).c_str());
}

// The relation id of the name on the from type, refused when the far end's
// type is not the one the relation leads to. The name is never null here:
// the schema's look-up would leave the id unset and relation 0 be taken.
long checked_relation(long from_type, const char* relation_name, long far_type, long* rel) {
  long target = -1;
  if (long st = typ_sch_rel_name_to_id(from_type, nullptr, relation_name, rel, &target)) return st;
  return far_end_check(relation_name, target, far_type);
}

// Relates (mode 1) or unrelates the pair in the state: the state layer
// records the entry and holds the objects named by handle.
long change(long state, const ost_rel_end& from, const ost_rel_end& to, long rel, const char* relation_name,
            signed char mode) {
  if (mode == kRelate) return ost_rel_relate_pair(cpi_state_of(state), from, to, rel);
  return ost_rel_unrelate_pair(cpi_state_of(state), from, to, rel, relation_name);
}

ost_rel_end by_handle(void* object) { return {cpi_obj_of(object), obj_id{}}; }
ost_rel_end by_id(const cpi_ty_objid* id) { return {nullptr, cpi_to_oid(*id)}; }

long cpi_rel_objs_do(long state, void* from, void* to, const char* relation_name, signed char mode) {
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  if (long st = cpi_utl_obj_check(from, 2, "from_obj")) return st;
  if (long st = cpi_utl_obj_check(to, 3, "to_obj")) return st;
  if (long st = cpi_ptr_check(relation_name, 4, "relation_name")) return st;
  long type = 0;
  long to_type = 0;
  long rel = 0;
  if (long st = handle_type(from, &type)) return st;
  if (long st = handle_type(to, &to_type)) return st;
  if (long st = checked_relation(type, relation_name, to_type, &rel)) return st;
  return change(state, by_handle(from), by_handle(to), rel, relation_name, mode);
}

long cpi_rel_toid_do(long state, void* from, const cpi_ty_objid* to, const char* relation_name, signed char mode) {
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  if (long st = cpi_utl_obj_check(from, 2, "from_obj")) return st;
  if (long st = cpi_utl_objid_check(to, 3, "to_objid")) return st;
  if (long st = cpi_ptr_check(relation_name, 4, "relation_name")) return st;
  long type = 0;
  long rel = 0;
  if (long st = handle_type(from, &type)) return st;
  if (long st = checked_relation(type, relation_name, cpi_objid_type(*to), &rel)) return st;
  return change(state, by_handle(from), by_id(to), rel, relation_name, mode);
}

long cpi_rel_fromid_do(long state, const cpi_ty_objid* from, void* to, const char* relation_name, signed char mode) {
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  if (long st = cpi_utl_objid_check(from, 2, "from_objid")) return st;
  if (long st = cpi_utl_obj_check(to, 3, "to_obj")) return st;
  if (long st = cpi_ptr_check(relation_name, 4, "relation_name")) return st;
  long to_type = 0;
  long rel = 0;
  if (long st = handle_type(to, &to_type)) return st;
  if (long st = checked_relation(cpi_objid_type(*from), relation_name, to_type, &rel)) return st;
  return change(state, by_id(from), by_handle(to), rel, relation_name, mode);
}

long cpi_rel_ids_do(long state, const cpi_ty_objid* from, const cpi_ty_objid* to, const char* relation_name,
                    signed char mode) {
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  if (long st = cpi_utl_objid_check(from, 2, "from_objid")) return st;
  if (long st = cpi_utl_objid_check(to, 3, "to_objid")) return st;
  if (long st = cpi_ptr_check(relation_name, 4, "relation_name")) return st;
  long rel = 0;
  if (long st = checked_relation(cpi_objid_type(*from), relation_name, cpi_objid_type(*to), &rel)) return st;
  return change(state, by_id(from), by_id(to), rel, relation_name, mode);
}

}  // namespace

// The mode counts by its low byte only.
long cpi_rel_objs(long state, void* from, void* to, const char* relation_name, long mode) {
  return CPI_GUARDED(cpi_rel_objs_do(state, from, to, relation_name, static_cast<signed char>(mode)));
}
long cpi_rel_toid(long state, void* from, const cpi_ty_objid* to, const char* relation_name, long mode) {
  return CPI_GUARDED(cpi_rel_toid_do(state, from, to, relation_name, static_cast<signed char>(mode)));
}
long cpi_rel_fromid(long state, const cpi_ty_objid* from, void* to, const char* relation_name, long mode) {
  return CPI_GUARDED(cpi_rel_fromid_do(state, from, to, relation_name, static_cast<signed char>(mode)));
}
long cpi_rel_ids(long state, const cpi_ty_objid* from, const cpi_ty_objid* to, const char* relation_name, long mode) {
  return CPI_GUARDED(cpi_rel_ids_do(state, from, to, relation_name, static_cast<signed char>(mode)));
}
