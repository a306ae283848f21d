// The adapter functions themselves, answering through the double.
#include <string>

#include "adapter/adp_col_pad.h"
#include "adapter/adp_refused.h"
#include "adapter/adp_rel.h"
#include "adapter/adp_sch.h"
#include "adpdouble/adp_double.h"
#include "adpdouble/adp_double_mem.h"

namespace adp_double {
// Defined with the double's settings and declared here because the shared header offers the suites
// only the setters.
long require_prefix_value();
const std::string* table_of(long type_id);
const std::string* type_name_of(long db_type);
void add_relate(const queued_relate& r);
}  // namespace adp_double

namespace {
std::string ptr(const void* p) { return std::to_string(reinterpret_cast<unsigned long>(p)); }
// Gives type/num/sub, for example "17/4/0", or "null" for a missing id.
std::string oid(const obj_id* id) {
  return id ? std::to_string(id->type) + "/" + std::to_string(id->num) + "/" + std::to_string(id->sub) : "null";
}
}  // namespace

using adp_double::record;

long adp_sch_require_prefix() {
  // The status is dropped, so a script for this name cannot change the answer; only the stored
  // setting does.
  record("adp_sch_require_prefix", {});
  return adp_double::require_prefix_value();
}

long adp_sch_tbl_name_prefix(const char* name, const char** out) {
  long st = record("adp_sch_tbl_name_prefix", {name ? name : "null"});
  // Hands back the caller's own pointer with no prefix added, whatever the status, so the name
  // must outlive the use of the result.
  if (out) *out = name;
  return st;
}

// The double's statements are never refused by a server.
long adp_refused_type_is(const char* type_name) {
  record("adp_refused_type_is", {type_name ? type_name : "null"});
  return 0;
}

// The double describes no column: a field goes by the kind it declares.
long adp_col_blank_padded(KAdpConnId* con, long type_id, const char* field, long* out_padded) {
  long st = record("adp_col_blank_padded", {ptr(con), std::to_string(type_id), field ? field : "null"});
  // Written even when the scripted status is a failure.
  if (out_padded) *out_padded = -1;
  return st;
}

void adp_col_pad_forget() { record("adp_col_pad_forget", {}); }

long adp_sch_types_sch_reinit() { return record("adp_sch_types_sch_reinit", {}); }
long adp_sch_set_comment_flag() { return record("adp_sch_set_comment_flag", {}); }
long adp_sch_set_join_flag() { return record("adp_sch_set_join_flag", {}); }

const char* adp_sch_type_to_string(long db_type) {
  record("adp_sch_type_to_string", {std::to_string(db_type)});
  // The text belongs to the double's stored setting, so the caller must not free it.
  if (const std::string* n = adp_double::type_name_of(db_type)) return n->c_str();
  return "unknown database datatype";
}

long adp_sch_tbl_find(long type_id, const char** table) {
  long st = record("adp_sch_tbl_find", {std::to_string(type_id)});
  // A scripted status wins over the table settings and leaves the out pointer untouched.
  if (st) return st;
  const std::string* t = adp_double::table_of(type_id);
  // A type that no suite has named a table for is answered with this code, so each type a test
  // looks up needs set_table first.
  if (!t) return 0x600006;
  *table = t->c_str();
  return 0;
}

long adp_sch_fetch_joins(KAdpConnId* con, typ_sch_srec* view, char reload, char first_def, utl_ty_col** types,
                         utl_ty_col** aliases) {
  // The double fills in no joins itself. A hook does it through the raw pointers, whose order is
  // con, view, types, aliases; reload and first_def reach it only as texts.
  return record("adp_sch_fetch_joins",
                {ptr(con), ptr(view), std::to_string(reload), std::to_string(first_def)},
                {con, view, types, aliases});
}

long adp_sch_fetch_org_view_fields(KAdpConnId* con, typ_sch_srec* view, utl_ty_col* types, utl_ty_col* aliases) {
  return record("adp_sch_fetch_org_view_fields", {ptr(con), ptr(view), ptr(types), ptr(aliases)},
                {con, view, types, aliases});
}

long adp_sch_get_view_rel(KAdpConnId* con, typ_sch_srec* view, char reload, utl_ty_col** types,
                          utl_ty_col** aliases, utl_ty_col* first, utl_ty_col* second) {
  // A hook finds the first and second collections at positions 4 and 5 of the raw pointers, after
  // types and aliases.
  return record("adp_sch_get_view_rel", {ptr(con), ptr(view), std::to_string(reload)},
                {con, view, types, aliases, first, second});
}

long adp_rel_add_to_batch(obj_id* a, obj_id* b, obj_id* link_row, long rel_id, char relate) {
  long st = record("adp_rel_add_to_batch",
                   {oid(a), oid(b), oid(link_row), std::to_string(rel_id), std::to_string(relate)});
  // Both ids are dereferenced here, so they may be null only when the status is not 0; a null link
  // row becomes a zeroed id. The relate is kept for relates() even when the in-memory database is
  // on.
  if (!st) adp_double::add_relate({*a, *b, link_row ? *link_row : obj_id{}, rel_id, relate});
  // Only queued here: the pair shows up in the in-memory rows once run_batch applies the queue.
  if (!st && adp_mem::on()) adp_mem::queue_relation(*a, *b, link_row ? *link_row : obj_id{}, rel_id, relate);
  return st;
}
