// Traversal-map queries: the checks, the translation, one community fetch
// and the result handle from which each level's objects are read.
#include "client/cpi_qry.h"

#include <unordered_map>

#include "client/cpi/cpi_guard.h"
#include "client/cpi/cpi_int.h"
#include "client/cpi/cpi_qry_int.h"
#include "client/ost/ost_comm.h"
#include "client/ost/ost_hold.h"
#include "client/ost/ost_obj.h"
#include "core/cmn/cmn_alrt.h"
#include "core/osl/osl_fresh.h"
#include "core/utl/utl_col.h"
#include "schema/typ_sch.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kCachedFetchOptions = 7;

// Every result handed out and not yet freed, with the schema generation of
// the session that made it: a result of a closed session is refused without
// being read, and one already freed is refused.
std::unordered_map<const cpi_ty_qry_result*, unsigned long> open_results;

// The objects of every open result made without a state (its collection's):
// they are the result's, and only its free frees them.
std::unordered_map<const dbs_ty_lobj*, const cpi_ty_qry_result*> result_objects;

template <class F>
void each_object(void* objects_col, F&& visit) {
  auto* col = static_cast<utl_ty_col*>(objects_col);
  long n = 0;
  if (!col || utl_col_num(col, &n) != 0) return;
  for (long i = 0; i < n; ++i) {
    void* slot = nullptr;
    if (utl_col_ith(col, i, &slot) == 0 && slot) visit(*static_cast<const dbs_ty_lobj**>(slot));
  }
}

// A state that lets go of an object leaves it to the open result that holds
// it.
bool kept_by_result(const dbs_ty_lobj* object) { return result_objects.count(object) != 0; }
[[maybe_unused]] const bool keeper_set = (ost_hold_set_keeper(kept_by_result), true);

void hold_objects(const cpi_ty_qry_result* result) {
  if (!result->no_state) return;
  each_object(result->objects_col, [&](const dbs_ty_lobj* o) {
    if (o) result_objects[o] = result;
  });
}

void release_objects(const cpi_ty_qry_result* result) {
  if (!result->no_state) return;
  each_object(result->objects_col, [](const dbs_ty_lobj* o) { result_objects.erase(o); });
}

long result_check(const cpi_ty_qry_result* result, bool closed_ok) {
  auto it = open_results.find(result);
  if (it != open_results.end() && (closed_ok || it->second == typ_sch_generation())) return 0;
  return cpi_alrt(CPI_ALRT_BAD_RESULTS);
}

// The result handle and its level entries in one block, at an address given
// out again only long after its free (osl_fresh.h): a result kept past its
// free does not name a later one.
long make_result(long levels, cpi_ty_qry_result** out) {
  const long size =
      static_cast<long>(sizeof(cpi_ty_qry_result)) + levels * static_cast<long>(sizeof(cpi_ty_level_entry));
  auto* result = static_cast<cpi_ty_qry_result*>(osl_fresh_alloc("cpi_qry_format_output", size));
  if (!result) return cmn_alrt_push_no_memory(size, "cpi_qry_format_output");
  *result = cpi_ty_qry_result{nullptr, levels, reinterpret_cast<cpi_ty_level_entry*>(result + 1), 0};
  for (long i = 0; i < levels; ++i) result->entries[i] = cpi_ty_level_entry{0, 0, 0, nullptr};
  open_results[result] = typ_sch_generation();
  *out = result;
  return 0;
}

// The objects of a result made without a state are its own, except those a
// live state took meanwhile: they are left to that state, which writes them
// at its commit and frees them at its end.
void free_collection(utl_ty_col* col, char no_state) {
  if (!col) return;
  if (!no_state) {
    utl_col_free("cpi_qry_free_results", col);
    return;
  }
  long n = 0;
  utl_col_num(col, &n);
  for (long i = 0; i < n; ++i) {
    void* slot = nullptr;
    if (utl_col_ith(col, i, &slot) != 0 || !slot) continue;
    auto** object = static_cast<dbs_ty_lobj**>(slot);
    if (*object && ost_hold_state_of(*object)) *object = nullptr;
  }
  ost_rel_community_free_col("cpi_qry_free_results", col);
}

bool has_root_level(long count, const cpi_ty_trav_map* maps) {
  for (long i = 0; i < count; ++i)
    if (maps[i].kind == CPI_KIND_ROOT_REL) return true;
  return false;
}

long check_query(long con_id, long state, long count, const cpi_ty_trav_map* maps, cpi_ty_qry_result** out_result) {
  if (count < 1) return cpi_bad_param(5, "map_count");
  if (!maps) return cpi_bad_param(6, "trav_map");
  if (!out_result) return cpi_bad_param(7, "results_col");
  if (state)
    if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  return cpi_utl_conid_check(con_id);
}

// Steps 3 to 9 of either query, with the root given one way or the other.
long query_steps(long con_id, long state, const cpi_qry_root& root, long count, cpi_ty_trav_map* maps,
               cpi_ty_qry_result** out_result) {
  cpi_qry_xform made;
  if (long st = cpi_qry_xform_trav_maps(count, maps, root, &made)) return st;
  cpi_ty_qry_result* result = nullptr;
  if (long st = make_result(count, &result)) return st;
  obj_id root_id = root.objid ? cpi_to_oid(*root.objid) : obj_id{};
  if (!root.objid && root.object) dbs_obj_oid_get(root.object, &root_id);
  utl_ty_col* col = nullptr;
  long st = root.object ? ost_rel_community_cached(cpi_con_of(con_id), cpi_state_of(state), root.object, count,
                                                   made.levels.data(), kCachedFetchOptions, result->entries, &col)
                        : ost_rel_community(cpi_con_of(con_id), cpi_state_of(state), &root_id, count,
                                            made.levels.data(), OST_REL_COMMUNE_GET_ALL_HNDLS, result->entries, &col);
  if (st) {
    open_results.erase(result);
    osl_fresh_free("cpi_qry_traverse_map", result);
    return st;
  }
  result->objects_col = col;
  result->no_state = state ? 0 : 1;
  hold_objects(result);
  for (long i = 0; i < count; ++i) maps[i].result = &result->entries[i];
  *out_result = result;
  return 0;
}

// The query; the objects it put into a state leave it again when it fails.
long run_query(long con_id, long state, const cpi_qry_root& root, long count, cpi_ty_trav_map* maps,
               cpi_ty_qry_result** out_result) {
  if (!state) return query_steps(con_id, state, root, count, maps, out_result);
  return ost_obj_all_or_nothing(cpi_state_of(state),
                                [&] { return query_steps(con_id, state, root, count, maps, out_result); });
}

long cpi_qry_traverse_map_do(long con_id, long state, const cpi_ty_objid* root_objid, long count,
                             cpi_ty_trav_map* maps, long, cpi_ty_qry_result** out_result) {
  if (long st = check_query(con_id, state, count, maps, out_result)) return st;
  if (has_root_level(count, maps))
    if (long st = cpi_utl_objid_check(root_objid, 4, "root_objid")) return st;
  cpi_qry_root root;
  root.objid = root_objid;
  return run_query(con_id, state, root, count, maps, out_result);
}

long cpi_qry_traverse_map_cached_do(long con_id, long state, void* root_object, long count, cpi_ty_trav_map* maps,
                                    long, cpi_ty_qry_result** out_result) {
  if (long st = check_query(con_id, state, count, maps, out_result)) return st;
  if (has_root_level(count, maps)) {
    if (long st = cpi_utl_obj_check(root_object, 3, "obj")) return st;
    if (long st = cpi_utl_state_check(state, 1, "tstate")) return st;
  }
  cpi_qry_root root;
  root.object = cpi_obj_of(root_object);
  return run_query(con_id, state, root, count, maps, out_result);
}

long cpi_qry_get_result_do(cpi_ty_qry_result* result, long level, long, long* out_count, void*** out_objects) {
  if (!out_count) return cpi_bad_param(5, "num_objs");
  if (!out_objects) return cpi_bad_param(5, "objects");
  *out_count = 0;
  *out_objects = nullptr;
  if (!result) return cpi_bad_param(1, "results_col");
  if (long st = result_check(result, false)) return st;
  if (level < 0 || level >= result->levels) return cpi_bad_param(2, "level");
  *out_count = result->entries[level].count;
  *out_objects = result->entries[level].objects;
  return 0;
}

long cpi_qry_free_results_do(cpi_ty_qry_result* result) {
  if (!result) return 0;
  // A result of a closed session still holds its collection (and, without a
  // state, its objects): they are freed as any result's are.
  if (long st = result_check(result, true)) return st;
  open_results.erase(result);
  release_objects(result);
  free_collection(static_cast<utl_ty_col*>(result->objects_col), result->no_state);
  osl_fresh_free("cpi_qry_free_results", result);
  return 0;
}

}  // namespace

long cpi_qry_open_result_check(const cpi_ty_qry_result* result) { return result_check(result, false); }

const cpi_ty_qry_result* cpi_qry_result_holding(const dbs_ty_lobj* object) {
  auto it = result_objects.find(object);
  return it != result_objects.end() ? it->second : nullptr;
}

long cpi_qry_one_level_result(utl_ty_col* objects, cpi_ty_qry_result** out_result) {
  cpi_ty_qry_result* result = nullptr;
  if (long st = make_result(1, &result)) {
    utl_col_free("cpi_obj_find_related_in_state", objects);
    return st;
  }
  void* array = nullptr;
  long count = 0;
  if (objects) utl_col_get_array(objects, &array, &count);
  result->objects_col = objects;
  result->entries[0] = cpi_ty_level_entry{count, 0, 1, count > 0 ? static_cast<void**>(array) : nullptr};
  *out_result = result;
  return 0;
}

namespace {

long cpi_qry_trav_map_init_do(long count, cpi_ty_trav_map* maps) {
  if (count > 0 && !maps) return cpi_bad_param(2, "trav_map");
  for (long i = 0; i < count; ++i) {
    cpi_ty_trav_map& m = maps[i];
    m.rel_name = nullptr;
    m.type_name = nullptr;
    m.parent = -1;
    m.kind = CPI_KIND_TYPE;
    m.cond_count = 0;
    m.conds = nullptr;
    m.order_count = 0;
    m.orders = nullptr;
    m.result = nullptr;
  }
  return 0;
}

}  // namespace

long cpi_qry_trav_map_init(long count, cpi_ty_trav_map* maps) { return CPI_GUARDED(cpi_qry_trav_map_init_do(count, maps)); }

long cpi_qry_traverse_map(long con_id, long state, const cpi_ty_objid* root_objid, long count, cpi_ty_trav_map* maps,
                          long option, cpi_ty_qry_result** out_result) {
  return CPI_GUARDED(cpi_qry_traverse_map_do(con_id, state, root_objid, count, maps, option, out_result));
}
long cpi_qry_traverse_map_cached(long con_id, long state, void* root_object, long count, cpi_ty_trav_map* maps,
                                 long option, cpi_ty_qry_result** out_result) {
  return CPI_GUARDED(cpi_qry_traverse_map_cached_do(con_id, state, root_object, count, maps, option, out_result));
}
long cpi_qry_get_result(cpi_ty_qry_result* result, long level, long reserved, long* out_count, void*** out_objects) {
  return CPI_GUARDED(cpi_qry_get_result_do(result, level, reserved, out_count, out_objects));
}
long cpi_qry_free_results(cpi_ty_qry_result* result) { return CPI_GUARDED(cpi_qry_free_results_do(result)); }
