// The client interface's relate and unrelate of a pair: a pending entry of
// the pair, named from either end, settles it; else a relate is recorded,
// and an unrelate only when the pair is related in the database.
#include <string>

#include "client/ost/ost_msg.h"
#include "client/ost/ost_rel.h"
#include "client/ost/ost_state.h"
#include "core/cmn/cmn_typ.h"
#include "schema/typ_rel.h"
#include "schema/typ_sch.h"
#include "store/dbs_obj.h"
#include "store/dbs_rel.h"

namespace {

// The adapter's answer to a relatedness test whose foreign row is not
// stored: the pair is not related.
constexpr long kNoForeignRow = 0x600016;

obj_id end_id(const ost_rel_end& end) {
  obj_id out = end.id;
  if (end.handle) dbs_obj_oid_get(end.handle, &out);
  return out;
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
  return ost_alrt("cpi_rel", OST_NOT_RELATED, ost_end_text(from).c_str(), ost_end_text(to).c_str(), relation_name);
}

// The state's pending entry of the pair by rel meets an unrelate: a relate
// is cancelled, an unrelate is there already (*st the status). False when
// there is none.
bool settle_pending(ost_ty_state* s, const ost_rel_end& from, const ost_rel_end& to, long rel, long* st) {
  long kind = 0;
  *st = ost_rel_pending_kind(s, from, to, rel, &kind);
  if (*st != 0) return true;
  if (kind == 0) return false;
  *st = ost_rel_add_ends(s, from, to, rel, OST_KIND_UNRELATE);
  return true;
}

// The inverse of rel (the pair's relation named from its far end), or -1.
long inverse_of(long from_type, long rel) {
  long inverse = -1;
  if (typ_sch_get_related_type(from_type, nullptr, rel, nullptr, nullptr, &inverse) != 0) return -1;
  return inverse;
}

// As settle_pending, for the pair named from its near end or from its far
// end (the inverse relation).
bool meets_pending(ost_ty_state* s, const ost_rel_end& from, const ost_rel_end& to, long from_type, long rel,
                   long* st) {
  if (settle_pending(s, from, to, rel, st)) return true;
  const long inverse = inverse_of(from_type, rel);
  if (inverse < 0) return false;
  return settle_pending(s, to, from, inverse, st);
}

}  // namespace

long ost_rel_unrelate_pair(ost_ty_state* s, const ost_rel_end& from, const ost_rel_end& to, long rel,
                           const char* relation_name) {
  if (long st = ost_state_check(s)) return st;
  const obj_id from_id = end_id(from), to_id = end_id(to);
  long st = 0;
  if (meets_pending(s, from, to, from_id.type & DBS_OID_TYPE_MASK, rel, &st)) return st;
  if (long refused = stored_pair_check(s, from_id, to_id, rel, relation_name)) return refused;
  return ost_rel_add_ends(s, from, to, rel, OST_KIND_UNRELATE);
}

long ost_rel_relate_pair(ost_ty_state* s, const ost_rel_end& from, const ost_rel_end& to, long rel) {
  if (long st = ost_state_check(s)) return st;
  long kind = 0;
  if (long st = ost_rel_pending_kind(s, from, to, rel, &kind)) return st;
  if (kind == 0) {
    // Pending as named from the far end: the relate meets that entry.
    const long inverse = inverse_of(end_id(from).type & DBS_OID_TYPE_MASK, rel);
    if (inverse >= 0) {
      if (long st = ost_rel_pending_kind(s, to, from, inverse, &kind)) return st;
      if (kind != 0) return ost_rel_add_ends(s, to, from, inverse, OST_KIND_RELATE);
    }
  }
  return ost_rel_add_ends(s, from, to, rel, OST_KIND_RELATE);
}
