// Client interface: traversal-map queries.
#pragma once

#include "client/cpi_ty.h"
#include "orb_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Sets count levels to their defaults (names null, parent -1, kind 4, no
// conditions, no orders, result entry null); the flag byte is left alone.
ORB_API long cpi_qry_trav_map_init(long count, cpi_ty_trav_map* maps);
// The root is named by its object id, and maps points at count levels. The result handed out
// through out_result is what the get, free and object apply calls below take.
ORB_API long cpi_qry_traverse_map(long con_id, long state, const cpi_ty_objid* root_objid,
                                  long count, cpi_ty_trav_map* maps, long option,
                                  cpi_ty_qry_result** out_result);
// Here the root is an object handle instead of an id; the other arguments match
// cpi_qry_traverse_map.
ORB_API long cpi_qry_traverse_map_cached(long con_id, long state, void* root_object, long count,
                                         cpi_ty_trav_map* maps, long option,
                                         cpi_ty_qry_result** out_result);
ORB_API long cpi_qry_get_result(cpi_ty_qry_result* result, long level, long reserved,
                                long* out_count, void*** out_objects);
ORB_API long cpi_qry_free_results(cpi_ty_qry_result* result);

// Both procedure types get a stop pointer, through which a procedure can write back to the code
// that called it.
typedef long (*cpi_ty_obj_proc)(void* object, long level, long index, void* obj_args, long* stop);
typedef long (*cpi_ty_field_proc)(void* object, long level, long index, void* field_arg,
                                  const char* field_name, void* value, long value_type, long* stop);
// Each procedure has its own argument: obj_args belongs to obj_proc and field_arg to field_proc,
// as the parameter names of the two types show.
ORB_API long cpi_qry_object_apply(cpi_ty_qry_result* result, cpi_ty_level_entry* level_entry,
                                  void* user_arg, long apply_type, cpi_ty_obj_proc obj_proc,
                                  void* obj_args, cpi_ty_field_proc field_proc, void* field_arg);
ORB_API long cpi_qry_field_apply(void* object, void* user_arg, cpi_ty_field_proc field_proc,
                                 void* field_arg);

#ifdef __cplusplus
}
#endif
