/* A host application written in C on the types of docs/own_type.sql: a
 * pair related from its near end and then from its far end, or unrelated
 * by id and then related from its far end. The second call meets the
 * pending entry of the first (a relate there already, or the cancel of the
 * unrelate), so one unrelate of a pair related twice cancels it whole and
 * a second unrelate is refused (nothing pending, nothing stored); a pair
 * whose unrelate the far end's relate cancelled leaves nothing pending, so
 * a delete at once of the asset leaves its state's commit nothing to
 * refuse. The runner checks with plain SQL where each asset is.
 *
 *   cpi_c_far_pairs SOCKET DATABASE LOGIN PASSWORD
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

#define NOT_RELATED 0x2000023L

enum { UNRELATE = 0, RELATE = 1 };

/* The id of an object. */
static cpi_ty_objid id_of(void* object) {
  cpi_ty_objid id;
  memset(&id, 0, sizeof id);
  CHECK(cpi_obj_id(object, &id, NULL, NULL, NULL) == 0);
  return id;
}

/* An asset and a location of one name, the asset at the location when
 * `linked`, stored by one commit. */
static void store_pair(long con, const char* name, int linked) {
  long state = 0;
  void *asset = NULL, *location = NULL;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "location", 0, &location) == 0);
  CHECK(cpi_obj_set_field(location, "name", name, 0) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
  CHECK(cpi_obj_set_field(asset, "label", name, 0) == 0);
  if (linked) CHECK(cpi_rel_objs(state, asset, location, "asset2location", RELATE) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

/* New objects related from the near end and from the far end, then one
 * unrelate (from the end `far` names): the pair's relate is cancelled
 * whole, the commit writes no link, and a second unrelate finds nothing. */
static void related_twice(long con, const char* name, int far) {
  long state = 0;
  void *asset = NULL, *location = NULL;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "location", 0, &location) == 0);
  CHECK(cpi_obj_set_field(location, "name", name, 0) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
  CHECK(cpi_obj_set_field(asset, "label", name, 0) == 0);
  CHECK(cpi_rel_objs(state, asset, location, "asset2location", RELATE) == 0);
  CHECK(cpi_rel_objs(state, location, asset, "location2asset", RELATE) == 0);
  if (far)
    CHECK(cpi_rel_objs(state, location, asset, "location2asset", UNRELATE) == 0);
  else
    CHECK(cpi_rel_objs(state, asset, location, "asset2location", UNRELATE) == 0);
  refused_with(cpi_rel_objs(state, asset, location, "asset2location", UNRELATE), NOT_RELATED,
               "there is nothing to unrelate", name);
  CHECK(cpi_state_commit(state) == 0);
  /* Stored now, and not related: refused from either end. */
  refused_with(cpi_rel_objs(state, asset, location, "asset2location", UNRELATE), NOT_RELATED,
               "there is nothing to unrelate", name);
  refused_with(cpi_rel_objs(state, location, asset, "location2asset", UNRELATE), NOT_RELATED,
               "there is nothing to unrelate", name);
  CHECK(cpi_state_rollback(state) == 0);
}

/* A stored pair unrelated by id, then related from the far end with
 * cpi_rel_fromid: the relate cancels the unrelate. With `delete_asset` the
 * asset's row is deleted at once after it: nothing pending names it, so
 * the commit answers 0. */
static void unrelate_cancelled(long con, const char* name, int delete_asset) {
  long state = 0;
  void *asset = NULL, *location = NULL;
  cpi_ty_objid asset_id, location_id;
  store_pair(con, name, 1);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  asset = queried_one(con, state, "asset", "label", name);
  location = queried_one(con, state, "location", "name", name);
  asset_id = id_of(asset);
  location_id = id_of(location);
  CHECK(cpi_rel_ids(state, &asset_id, &location_id, "asset2location", UNRELATE) == 0);
  CHECK(cpi_rel_fromid(state, &location_id, asset, "location2asset", RELATE) == 0);
  if (delete_asset) CHECK(cpi_obj_delete(state, asset, 0) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

static void steps(long con) {
  related_twice(con, "f near", 0);
  related_twice(con, "f far", 1);
  unrelate_cancelled(con, "f kept", 0);
  unrelate_cancelled(con, "f deleted", 1);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_far_pairs", steps); }
