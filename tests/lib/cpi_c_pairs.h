/* The stored pairs of the C hosts that take a state apart: COUNT assets
 * and COUNT locations of labels "s-" and a number, stored by one commit and
 * not related, then loaded by queries without a state, in the order of
 * their labels, with their ids. Plain C99. */
#ifndef CPI_C_PAIRS_H
#define CPI_C_PAIRS_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_state.h"

#include "cpi_c_walk.h"

/* The stored pairs, asset i and location i of label "s-i", loaded by
 * queries without a state (their results hold the objects). */
typedef struct {
  long count;
  void** assets;
  void** locations;
  cpi_ty_objid* asset_ids;
  cpi_ty_objid* location_ids;
  cpi_ty_qry_result* asset_result;
  cpi_ty_qry_result* location_result;
} stored_pairs;

static inline void label_of(char* text, const char* prefix, long n) { sprintf(text, "%s%06ld", prefix, n); }

static inline void store_pairs(long con, long count) {
  long state = 0, i, bad = 0;
  char label[24];
  CHECK(cpi_state_create(con, 0, &state) == 0);
  for (i = 0; i < count; ++i) {
    void *asset = NULL, *location = NULL;
    label_of(label, "s-", i);
    bad += !each_ok(cpi_obj_create(state, "asset", 0, &asset), "create asset", i) ||
           !each_ok(cpi_obj_set_field(asset, "label", label, 0), "set label", i) ||
           !each_ok(cpi_obj_set_field(asset, "pieces", &i, 0), "set pieces", i) ||
           !each_ok(cpi_obj_create(state, "location", 0, &location), "create location", i) ||
           !each_ok(cpi_obj_set_field(location, "name", label, 0), "set name", i);
  }
  CHECK(bad == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  printf("%ld assets and %ld locations stored\n", count, count);
}

/* The stored objects of a type whose field starts with "s-", in the order
 * of that field, loaded without a state; null unless there are `count`. */
static inline void** load_in_order(long con, const char* type, const char* field, long count, cpi_ty_qry_result** result) {
  cpi_ty_fcond cond;
  cpi_ty_forder order;
  cpi_ty_trav_map map;
  void** objects = NULL;
  long n = -1;
  cond.op = CPI_OP_STARTS_WITH;
  cond.field = field;
  cond.value = "s-";
  order.field = field;
  order.direction = 1;
  cpi_qry_trav_map_init(1, &map);
  map.type_name = type;
  map.cond_count = 1;
  map.conds = &cond;
  map.order_count = 1;
  map.orders = &order;
  *result = NULL;
  CHECK(cpi_qry_traverse_map(con, 0, NULL, 1, &map, 0, result) == 0);
  CHECK(*result != NULL && cpi_qry_get_result(*result, 0, 0, &n, &objects) == 0 && n == count);
  return n == count ? objects : NULL;
}

static inline cpi_ty_objid* ids_of(void* const* objects, long count) {
  cpi_ty_objid* ids = calloc((size_t)count, sizeof *ids);
  long i;
  CHECK(ids != NULL);
  for (i = 0; ids != NULL && i < count; ++i) CHECK(cpi_obj_id(objects[i], &ids[i], NULL, NULL, NULL) == 0);
  return ids;
}

/* 1 when the pairs were loaded whole. */
static inline int load_pairs(long con, long count, stored_pairs* s) {
  memset(s, 0, sizeof *s);
  s->count = count;
  s->assets = load_in_order(con, "asset", "label", count, &s->asset_result);
  s->locations = load_in_order(con, "location", "name", count, &s->location_result);
  if (s->assets == NULL || s->locations == NULL) return 0;
  s->asset_ids = ids_of(s->assets, count);
  s->location_ids = ids_of(s->locations, count);
  return s->asset_ids != NULL && s->location_ids != NULL;
}

static inline void free_pairs(stored_pairs* s) {
  free(s->asset_ids);
  free(s->location_ids);
  if (s->asset_result != NULL) CHECK(cpi_qry_free_results(s->asset_result) == 0);
  if (s->location_result != NULL) CHECK(cpi_qry_free_results(s->location_result) == 0);
}

#endif
