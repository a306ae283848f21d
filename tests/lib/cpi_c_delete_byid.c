/* A host application written in C on the types of docs/own_type.sql: a
 * state relates an asset to a location by ids, and the asset's row is
 * deleted at once, by that state through its own handle, through a copy
 * no state holds, or by another state through the handle this state
 * holds. The relation names the row by id, so it stays: the state's commit
 * is refused naming the asset (0x2000026) and writes nothing, until the
 * host unrelates the pair (by ids or from the far end), which cancels it
 * and lets the commit through. The runner checks with plain SQL that the
 * assets are gone and their locations kept.
 *
 *   cpi_c_delete_byid SOCKET DATABASE LOGIN PASSWORD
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

#define END_NO_ROW 0x2000026L
#define STATE_HOLDS_OBJECT 0x2000021L
#define INVALID_OBJECT 0x2c0000dL

enum { UNRELATE = 0, RELATE = 1 };
enum { BY_STATE, BY_COPY, BY_OTHER_STATE };

static const struct {
  const char* name;
  int deleter;
  int far_unrelate; /* the cancel names the pair from the location */
} cases[] = {
    {"i state", BY_STATE, 0},
    {"i copy", BY_COPY, 1},
    {"i other", BY_OTHER_STATE, 0},
};

static cpi_ty_objid id_of(void* object) {
  cpi_ty_objid id;
  memset(&id, 0, sizeof id);
  CHECK(cpi_obj_id(object, &id, NULL, NULL, NULL) == 0);
  return id;
}

static void one_case(long con, size_t i) {
  const char* name = cases[i].name;
  long state = 0, other = 0;
  void *asset = NULL, *location = NULL, *copy = NULL;
  cpi_ty_objid asset_id, location_id;
  const int failed_before = failures;
  store_asset(con, name, 1);
  store_location(con, name);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  asset = queried_one(con, state, "asset", "label", name);
  location = queried_one(con, state, "location", "name", name);
  asset_id = id_of(asset);
  location_id = id_of(location);
  CHECK(cpi_rel_ids(state, &asset_id, &location_id, "asset2location", RELATE) == 0);
  switch (cases[i].deleter) {
    case BY_STATE:
      CHECK(cpi_obj_delete(state, asset, 0) == 0);
      break;
    case BY_COPY:
      CHECK(cpi_obj_copy(asset, &copy, 0) == 0);
      CHECK(cpi_obj_delete(state, copy, 0) == 0);
      refused_with(cpi_obj_free(asset), STATE_HOLDS_OBJECT, "is held by object state", name);
      break;
    default:
      CHECK(cpi_state_create(con, 0, &other) == 0);
      CHECK(cpi_obj_delete(other, asset, 0) == 0);
      CHECK(cpi_state_rollback(other) == 0);
      break;
  }
  refused_with(cpi_state_commit(state), END_NO_ROW, "has no row", name);
  if (cases[i].far_unrelate)
    CHECK(cpi_rel_toid(state, location, &asset_id, "location2asset", UNRELATE) == 0);
  else
    CHECK(cpi_rel_ids(state, &asset_id, &location_id, "asset2location", UNRELATE) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  if (cases[i].deleter != BY_COPY)
    refused_with(cpi_obj_free(asset), INVALID_OBJECT, "is invalid", name);
  if (failures > failed_before) fprintf(stderr, "the failures above: %s\n", name);
}

static void steps(long con) {
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) one_case(con, i);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_delete_byid", steps); }
