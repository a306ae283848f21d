/* A host application written in C on the types of docs/own_type.sql: a
 * stored asset at its first location is unrelated from it in one state,
 * and before that state commits another state moves the asset and
 * commits. The first state's commit clears the pair's link only: an asset
 * the other state moved keeps its new location, one the other state
 * unrelated and related back to the first location loses it, as the
 * unrelate asked. The unrelate is named by ids from the asset's end or by
 * handles from the location's end, alone or with a relate to a third
 * location in the same state. The runner checks with plain SQL where each
 * asset is.
 *
 *   cpi_c_unrelate_moved SOCKET DATABASE LOGIN PASSWORD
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

enum { UNRELATE = 0, RELATE = 1 };

/* What the other state does before the first one commits. */
enum other_step {
  MOVE_AWAY, /* relates the asset to location 2, unrelates it from 1 */
  MOVE_BACK  /* unrelates it from location 1 and commits, relates it to 1 again */
};

struct move_case {
  const char* label;
  int from_far;   /* the first state's unrelate by handles from the location */
  int also_moves; /* the first state relates the asset to location 3 too */
  enum other_step other;
};

/* The id of an object. */
static cpi_ty_objid id_of(void* object) {
  cpi_ty_objid id;
  memset(&id, 0, sizeof id);
  CHECK(cpi_obj_id(object, &id, NULL, NULL, NULL) == 0);
  return id;
}

/* The name of location `n` of a case: its label and the number. */
static const char* place(const struct move_case* c, int n, char* out, size_t size) {
  snprintf(out, size, "%s %d", c->label, n);
  return out;
}

/* The asset at location 1, and locations 2 and 3, stored by one commit. */
static void store_case(long con, const struct move_case* c) {
  long state = 0;
  void *asset = NULL, *location = NULL;
  char name[64];
  int n;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
  CHECK(cpi_obj_set_field(asset, "label", c->label, 0) == 0);
  for (n = 1; n <= 3; ++n) {
    CHECK(cpi_obj_create(state, "location", 0, &location) == 0);
    CHECK(cpi_obj_set_field(location, "name", place(c, n, name, sizeof name), 0) == 0);
    if (n == 1) CHECK(cpi_rel_objs(state, asset, location, "asset2location", RELATE) == 0);
  }
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

/* The stored location `n` of a case, queried into the state. */
static void* location_of(long con, long state, const struct move_case* c, int n) {
  char name[64];
  return queried_one(con, state, "location", "name", place(c, n, name, sizeof name));
}

/* The other state's step, committed. */
static void other_state(long con, const struct move_case* c) {
  long state = 0;
  void* asset = NULL;
  cpi_ty_objid first, second;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  asset = queried(con, state, c->label);
  first = id_of(location_of(con, state, c, 1));
  second = id_of(location_of(con, state, c, 2));
  if (c->other == MOVE_AWAY) {
    CHECK(cpi_rel_toid(state, asset, &second, "asset2location", RELATE) == 0);
    CHECK(cpi_rel_toid(state, asset, &first, "asset2location", UNRELATE) == 0);
    CHECK(cpi_state_commit(state) == 0);
  } else {
    CHECK(cpi_rel_toid(state, asset, &first, "asset2location", UNRELATE) == 0);
    CHECK(cpi_state_commit(state) == 0);
    CHECK(cpi_rel_toid(state, asset, &first, "asset2location", RELATE) == 0);
    CHECK(cpi_state_commit(state) == 0);
  }
  CHECK(cpi_state_rollback(state) == 0);
}

static void run_case(long con, const struct move_case* c) {
  long state = 0;
  void *asset = NULL, *first = NULL;
  cpi_ty_objid asset_id, first_id, third_id;
  store_case(con, c);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  asset = queried(con, state, c->label);
  first = location_of(con, state, c, 1);
  asset_id = id_of(asset);
  first_id = id_of(first);
  third_id = id_of(location_of(con, state, c, 3));
  if (c->from_far)
    CHECK(cpi_rel_objs(state, first, asset, "location2asset", UNRELATE) == 0);
  else
    CHECK(cpi_rel_ids(state, &asset_id, &first_id, "asset2location", UNRELATE) == 0);
  if (c->also_moves) CHECK(cpi_rel_ids(state, &asset_id, &third_id, "asset2location", RELATE) == 0);
  other_state(con, c);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

static void steps(long con) {
  static const struct move_case cases[] = {
      {"u near", 0, 0, MOVE_AWAY},
      {"u far", 1, 0, MOVE_AWAY},
      {"u back", 0, 0, MOVE_BACK},
      {"u third", 1, 1, MOVE_AWAY},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) run_case(con, &cases[i]);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_unrelate_moved", steps); }
