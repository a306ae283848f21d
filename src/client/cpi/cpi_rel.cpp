// Relating and unrelating two objects in a state, each end given as an
// object or as an id; the change is written when the state is committed. An
// unrelate of a pair that is not related is refused.
#include "client/cpi_rel.h"

#include <string>

#include "client/cpi/cpi_guard.h"
#include "client/cpi_obj.h"

#include "client/cpi/cpi_int.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_rel.h"
#include "client/ost/ost_state.h"
#include "schema/typ_rel.h"
#include "schema/typ_sch.h"
#include "store/dbs_obj.h"
#include "store/dbs_rel.h"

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

// The adapter's answer to a relatedness test whose foreign row is not
// stored: the pair is not related.
constexpr long kNoForeignRow = 0x600016;

obj_id end_id(dbs_ty_lobj* handle, const obj_id* id) {
  obj_id out{};
  if (handle) dbs_obj_oid_get(handle, &out);
  else out = *id;
  return out;
}

// An end as the refusal names it: "'asset' of id 191", or "new 'asset'".
std::string end_text(const obj_id& id) {
  const std::string type = std::string("'") + cpi_obj_typename(id.type & DBS_OID_TYPE_MASK) + "'";
  return id.num == 0 ? "new " + type : type + " of id " + std::to_string(id.num);
}

// The pair is related in the database (an object not yet saved is related
// to nothing there); else refused naming both ends and the relation.
long stored_pair_check(ost_ty_state* s, const obj_id& from, const obj_id& to, long rel, const char* relation_name) {
  char related = 0;
  if (from.num != 0 && to.num != 0) {
    KAdpConnId* con = nullptr;
    if (long st = ost_state_get_db_con(s, &con)) return st;
    obj_id a = from, b = to;
    const long st = dbs_rel_related_remote_id_to_id(con, &a, rel, &b, 0, &related);
    if (st != 0 && st != kNoForeignRow) return st;
  }
  if (related) return 0;
  return ost_alrt("cpi_rel", OST_NOT_RELATED, end_text(from).c_str(), end_text(to).c_str(), relation_name);
}

// One end of a relation entry, as ost_rel_add_byhndl takes it.
struct rel_end {
  dbs_ty_lobj* handle;
  const obj_id* id;
};

// The state's pending entry of the pair by rel meets an unrelate: a relate
// is cancelled, an unrelate is there already (*st the status). False when
// there is none.
bool settle_pending(ost_ty_state* s, const rel_end& from, const rel_end& to, long rel, long* st) {
  long kind = 0;
  *st = ost_rel_pending_kind(s, from.handle, from.id, to.handle, to.id, rel, &kind);
  if (*st != 0) return true;
  if (kind == 0) return false;
  *st = ost_rel_add_byhndl(s, from.handle, from.id, to.handle, to.id, rel, OST_KIND_UNRELATE);
  return true;
}

// As settle_pending, for the pair named from its near end or from its far
// end (the inverse relation).
bool meets_pending(ost_ty_state* s, const rel_end& from, const rel_end& to, long from_type, long rel, long* st) {
  if (settle_pending(s, from, to, rel, st)) return true;
  long inverse = -1;
  if (typ_sch_get_related_type(from_type, nullptr, rel, nullptr, nullptr, &inverse) != 0 || inverse < 0) return false;
  return settle_pending(s, to, from, inverse, st);
}

// An unrelate names its pair: it cancels the state's pending relate of that
// pair, else it is recorded only when the pair is related in the database,
// so that the commit never clears a link to another object (a pending
// relate that moves the same key to another object is written after it).
long unrelate(long state, dbs_ty_lobj* from_handle, const obj_id* from_id, dbs_ty_lobj* to_handle,
              const obj_id* to_id, long rel, const char* relation_name) {
  ost_ty_state* s = cpi_state_of(state);
  const obj_id from = end_id(from_handle, from_id), to = end_id(to_handle, to_id);
  long st = 0;
  if (meets_pending(s, {from_handle, from_id}, {to_handle, to_id}, from.type & DBS_OID_TYPE_MASK, rel, &st)) return st;
  if (long refused = stored_pair_check(s, from, to, rel, relation_name)) return refused;
  return ost_rel_add_byhndl(s, from_handle, from_id, to_handle, to_id, rel, OST_KIND_UNRELATE);
}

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
  if (mode == kRelate) return ost_obj_relate_byhndl(cpi_state_of(state), cpi_obj_of(from), cpi_obj_of(to), rel);
  return unrelate(state, cpi_obj_of(from), nullptr, cpi_obj_of(to), nullptr, rel, relation_name);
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
  obj_id to_id = cpi_to_oid(*to);
  if (mode == kRelate) return ost_obj_relate_id_byhndl(cpi_state_of(state), cpi_obj_of(from), &to_id, rel);
  return unrelate(state, cpi_obj_of(from), nullptr, nullptr, &to_id, rel, relation_name);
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
  obj_id from_id = cpi_to_oid(*from);
  if (mode == kRelate) return ost_obj_relate_hndl_byid(cpi_state_of(state), &from_id, cpi_obj_of(to), rel);
  return unrelate(state, nullptr, &from_id, cpi_obj_of(to), nullptr, rel, relation_name);
}

long cpi_rel_ids_do(long state, const cpi_ty_objid* from, const cpi_ty_objid* to, const char* relation_name,
                    signed char mode) {
  if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  if (long st = cpi_utl_objid_check(from, 2, "from_objid")) return st;
  if (long st = cpi_utl_objid_check(to, 3, "to_objid")) return st;
  if (long st = cpi_ptr_check(relation_name, 4, "relation_name")) return st;
  long rel = 0;
  if (long st = checked_relation(cpi_objid_type(*from), relation_name, cpi_objid_type(*to), &rel)) return st;
  obj_id from_id = cpi_to_oid(*from);
  obj_id to_id = cpi_to_oid(*to);
  if (mode == kRelate) return ost_obj_relate_id_to_id(cpi_state_of(state), &from_id, &to_id, rel);
  return unrelate(state, nullptr, &from_id, nullptr, &to_id, rel, relation_name);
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
