/* What the C hosts on the asset type of docs/own_type.sql share: an asset
 * stored, found and read back by its label, each in a state of its own
 * unless one is given. Plain C99. */
#ifndef CPI_C_ASSETS_H
#define CPI_C_ASSETS_H

#include "cpi_c_check.h"
#include "cpi_c_values.h"

/* The stored asset of a label: its pieces, or -1 when there is none. */
static inline long stored_pieces(long con, const char* label) {
  cpi_ty_fcond by_label;
  long state = 0, n = 0, pieces = -1;
  void* asset = NULL;
  by_label.op = CPI_OP_EQUAL;
  by_label.field = "label";
  by_label.value = label;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(query_one_level(con, state, "asset", &by_label, &n, &asset) == 0);
  if (asset != NULL) CHECK(cpi_obj_get_field(asset, "pieces", 0, &pieces, NULL) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  return pieces;
}

/* A new asset of a label with its pieces, committed. */
static inline void store_asset(long con, const char* label, long pieces) {
  long state = 0;
  void* asset = NULL;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
  CHECK(cpi_obj_set_field(asset, "label", label, 0) == 0);
  CHECK(cpi_obj_set_field(asset, "pieces", &pieces, 0) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

/* A new location of a name, committed. */
static inline void store_location(long con, const char* name) {
  long state = 0;
  void* location = NULL;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "location", 0, &location) == 0);
  CHECK(cpi_obj_set_field(location, "name", name, 0) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

/* A query of the stored assets of a label into `state`: its answer. */
static inline long query_label_into(long con, long state, const char* label) {
  cpi_ty_fcond cond;
  long n = 0;
  cond.op = CPI_OP_EQUAL;
  cond.field = "label";
  cond.value = label;
  return query_one_level(con, state, "asset", &cond, &n, NULL);
}

/* The one stored object of a type whose field equals a value, queried into
 * `state`. */
static inline void* queried_one(long con, long state, const char* type, const char* field, const char* value) {
  cpi_ty_fcond cond;
  long n = 0;
  void* found = NULL;
  cond.op = CPI_OP_EQUAL;
  cond.field = field;
  cond.value = value;
  CHECK(query_one_level(con, state, type, &cond, &n, &found) == 0 && n == 1);
  return found;
}

/* The stored asset of a label, queried into `state`. */
static inline void* queried(long con, long state, const char* label) {
  return queried_one(con, state, "asset", "label", label);
}

/* The one stored object of a type whose field equals a value, loaded as the
 * guide says: a query without a state, whose open result holds the object. */
static inline void* loaded_one(long con, const char* type, const char* field, const char* value,
                               cpi_ty_qry_result** result) {
  cpi_ty_fcond cond;
  cpi_ty_trav_map map;
  void** objects = NULL;
  long n = 0;
  cond.op = CPI_OP_EQUAL;
  cond.field = field;
  cond.value = value;
  cpi_qry_trav_map_init(1, &map);
  map.type_name = type;
  map.cond_count = 1;
  map.conds = &cond;
  *result = NULL;
  CHECK(cpi_qry_traverse_map(con, 0, NULL, 1, &map, 0, result) == 0);
  CHECK(*result != NULL && cpi_qry_get_result(*result, 0, 0, &n, &objects) == 0 && n == 1);
  return n == 1 ? objects[0] : NULL;
}

/* The stored asset of a label, loaded so. */
static inline void* loaded(long con, const char* label, cpi_ty_qry_result** result) {
  return loaded_one(con, "asset", "label", label, result);
}

/* Assets made, set, read back and freed, `count` of them at once: each
 * reads what is set in it (a page given back under a live object would
 * read zeros or crash here), and records ended before are not read. */
static inline void made_and_freed(long count) {
  enum { AT_ONCE = 40 };
  void* made[AT_ONCE];
  long done = 0, i, pieces = 0;
  while (done < count) {
    const long n = count - done < AT_ONCE ? count - done : AT_ONCE;
    for (i = 0; i < n; ++i) {
      made[i] = NULL;
      CHECK(cpi_obj_make("asset", 0, &made[i]) == 0);
      pieces = 4200 + i;
      CHECK(made[i] != NULL && cpi_obj_set_field(made[i], "pieces", &pieces, 0) == 0);
      CHECK(cpi_obj_set_field(made[i], "label", "made after", 0) == 0);
    }
    for (i = 0; i < n; ++i) {
      pieces = -1;
      CHECK(cpi_obj_get_field(made[i], "pieces", 0, &pieces, NULL) == 0 && pieces == 4200 + i);
      CHECK(cpi_obj_free(made[i]) == 0);
    }
    done += n;
  }
}

#endif
