/* A host application written in C on the types of docs/own_type.sql that
 * logs out with its states alive: one holds a new asset; another holds
 * that asset (added before the first commits) related by handle to a
 * location the host made, and relates stored assets by id to it; a third
 * holds stored objects queried into it, one marked for update and one for
 * deletion, with pending relations by handle and by id and an end made by
 * the host. The logout ends the states and frees their objects before the
 * session's schema goes (valgrind: no read of freed memory, nothing lost).
 * Then a new session works: an asset created and committed. The runner
 * checks with plain SQL that nothing of the first session was written and
 * the second session's asset was.
 *
 *   cpi_c_logout_states SOCKET DATABASE LOGIN PASSWORD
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

static cpi_ty_objid id_of(void* object) {
  cpi_ty_objid id;
  memset(&id, 0, sizeof id);
  CHECK(cpi_obj_id(object, &id, NULL, NULL, NULL) == 0);
  return id;
}

static void states_left_alive(long con) {
  long first = 0, second = 0, third = 0, n = 0;
  long pieces = 9;
  void *asset = NULL, *made = NULL, *far = NULL, *kept = NULL, *marked = NULL, *doomed = NULL;
  cpi_ty_objid kept_id, doomed_id, site_id;
  store_asset(con, "lo kept", 1);
  store_asset(con, "lo marked", 2);
  store_asset(con, "lo doomed", 3);
  store_location(con, "lo site");
  CHECK(cpi_state_create(con, 0, &first) == 0);
  CHECK(cpi_state_create(con, 0, &second) == 0);
  CHECK(cpi_state_create(con, 0, &third) == 0);
  /* The first state's new asset, which the second takes before any commit. */
  CHECK(cpi_obj_create(first, "asset", 0, &asset) == 0);
  CHECK(cpi_obj_set_field(asset, "label", "lo new", 0) == 0);
  CHECK(cpi_obj_add(second, asset, 0) == 0);
  CHECK(cpi_obj_make("location", 0, &made) == 0);
  CHECK(cpi_rel_objs(second, asset, made, "asset2location", 1) == 0);
  /* The third state's stored objects, marked, and relations pending. */
  kept = queried(con, third, "lo kept");
  marked = queried(con, third, "lo marked");
  doomed = queried(con, third, "lo doomed");
  kept_id = id_of(kept);
  doomed_id = id_of(doomed);
  CHECK(cpi_rel_fromid(second, &kept_id, made, "asset2location", 1) == 0);
  CHECK(cpi_obj_update(third, marked, 0) == 0);
  CHECK(cpi_obj_set_field(marked, "pieces", &pieces, 0) == 0);
  CHECK(cpi_obj_delete(third, doomed, 2) == 0);
  CHECK(cpi_obj_make("location", 0, &far) == 0);
  CHECK(cpi_rel_objs(third, kept, far, "asset2location", 1) == 0);
  site_id = id_of(queried_one(con, first, "location", "name", "lo site"));
  CHECK(cpi_rel_toid(third, marked, &site_id, "asset2location", 1) == 0);
  CHECK(cpi_rel_ids(first, &doomed_id, &site_id, "asset2location", 1) == 0);
  CHECK(cpi_obj_add(third, asset, 0) == 0);
  CHECK(cpi_state_count(second, NULL, &n) == 0 && n == 2);
  CHECK(cpi_state_count(third, NULL, &n) == 0 && n == 5);
}

static void new_session_works(long con) {
  long state = 0, pieces = 5;
  void* asset = NULL;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
  CHECK(cpi_obj_set_field(asset, "label", "lo after", 0) == 0);
  CHECK(cpi_obj_set_field(asset, "pieces", &pieces, 0) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

int main(int argc, char** argv) {
  int status = cpi_c_run_logged_in(argc, argv, "cpi_c_logout_states", states_left_alive);
  if (status != 0) return status;
  return cpi_c_run_logged_in(argc, argv, "cpi_c_logout_states", new_session_works);
}
