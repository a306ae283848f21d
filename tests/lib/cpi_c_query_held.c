/* A host application written in C on the types of docs/own_type.sql: a
 * state holds two handles of one stored location, the one it made (and
 * committed) and the one a query without a state read (related by handle
 * to a second asset and committed). A query of both assets with their
 * locations in that state answers the handles the state holds, frees
 * none of them, and the state's rollback frees each once (valgrind's
 * memcheck runs this host on the optimised library). The runner checks
 * with plain SQL that both assets are at that location.
 *
 *   cpi_c_query_held SOCKET DATABASE LOGIN PASSWORD
 *
 * Exit status 0 when every call and check went through, 1 otherwise (the
 * failed checks and the client's alerts on standard error). */
#include <stdio.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_state.h"

#include "cpi_c_assets.h"

#define INVALID_OBJECT 0x2c0000dL

enum { RELATE = 1 };

/* The object reads its field as `text`. */
static int reads(void* object, const char* field, const char* text) {
  const char* value = NULL;
  return cpi_obj_get_field(object, field, 0, &value, NULL) == 0 && value != NULL && strcmp(value, text) == 0;
}

/* The assets named "h ..." (level 0) and their locations (level 1), queried
 * into the state: each asset's location in locations[], by the order of
 * the labels. */
static void query_both(long con, long state, void** assets, void** locations) {
  cpi_ty_fcond by_label = {CPI_OP_STARTS_WITH, "label", "h "};
  cpi_ty_forder by_name = {"label", 1};
  cpi_ty_trav_map map[2];
  cpi_ty_qry_result* result = NULL;
  void** level0 = NULL;
  void** level1 = NULL;
  long n0 = 0, n1 = 0, i;
  cpi_qry_trav_map_init(2, map);
  map[0].type_name = "asset";
  map[0].cond_count = 1;
  map[0].conds = &by_label;
  map[0].order_count = 1;
  map[0].orders = &by_name;
  map[1].kind = CPI_KIND_RELATED;
  map[1].parent = 0;
  map[1].rel_name = "asset2location";
  CHECK(cpi_qry_traverse_map(con, state, NULL, 2, map, 0, &result) == 0);
  CHECK(cpi_qry_get_result(result, 0, 0, &n0, &level0) == 0 && n0 == 2);
  CHECK(cpi_qry_get_result(result, 1, 0, &n1, &level1) == 0 && n1 >= 1 && n1 <= 2);
  for (i = 0; i < 2; ++i) {
    assets[i] = n0 == 2 ? level0[i] : NULL;
    locations[i] = n1 >= 1 ? level1[n1 == 2 ? i : 0] : NULL;
  }
  CHECK(cpi_qry_free_results(result) == 0);
}

static void steps(long con) {
  long state = 0, count = 0;
  void *home = NULL, *x = NULL, *y = NULL, *read_home = NULL;
  void *assets[2] = {NULL, NULL}, *locations[2] = {NULL, NULL};
  cpi_ty_qry_result* loaded_result = NULL;
  int i;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "location", 0, &home) == 0);
  CHECK(cpi_obj_set_field(home, "name", "h home", 0) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &x) == 0);
  CHECK(cpi_obj_set_field(x, "label", "h x", 0) == 0);
  CHECK(cpi_rel_objs(state, x, home, "asset2location", RELATE) == 0);
  CHECK(cpi_state_commit(state) == 0);
  /* The same row read again by a query without a state: another handle,
   * which the state holds as an end once it relates it. */
  read_home = loaded_one(con, "location", "name", "h home", &loaded_result);
  CHECK(read_home != NULL && read_home != home);
  CHECK(cpi_obj_create(state, "asset", 0, &y) == 0);
  CHECK(cpi_obj_set_field(y, "label", "h y", 0) == 0);
  CHECK(cpi_rel_objs(state, y, read_home, "asset2location", RELATE) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_qry_free_results(loaded_result) == 0);
  CHECK(cpi_state_count(state, NULL, &count) == 0 && count == 4);

  query_both(con, state, assets, locations);
  CHECK(assets[0] == x && assets[1] == y);
  /* Each location found is one the state holds, and both still read. */
  for (i = 0; i < 2; ++i) CHECK(locations[i] == home || locations[i] == read_home);
  CHECK(reads(home, "name", "h home"));
  CHECK(reads(read_home, "name", "h home"));
  CHECK(cpi_state_count(state, NULL, &count) == 0 && count == 4);
  /* A second query answers the same. */
  query_both(con, state, assets, locations);
  for (i = 0; i < 2; ++i) CHECK(locations[i] == home || locations[i] == read_home);
  CHECK(reads(home, "name", "h home") && reads(read_home, "name", "h home"));
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  refused_with(cpi_obj_get_field(home, "name", 0, &locations[0], NULL), INVALID_OBJECT, "is invalid", "home");
  refused_with(cpi_obj_free(read_home), INVALID_OBJECT, "is invalid", "the home read again");
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_query_held", steps); }
