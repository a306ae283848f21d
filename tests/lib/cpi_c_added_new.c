/* A host application written in C on the types of docs/own_type.sql: an
 * asset created in one state is taken by a second state before the first
 * commits (added, or added as it is by cpi_obj_update with flags 1). After
 * the first state's commit gives it its id, the second state finds it by
 * that id, a query of it in the second state answers that handle (no other
 * handle of its row, the state's count unchanged), and the second state's
 * update of it is written. In one case the first commit fails after the ids
 * were given (a marked object's row is gone): the asset has no number
 * again, and the next commit's number is the one the second state finds.
 * The runner checks with plain SQL what the second state wrote.
 *
 *   cpi_c_added_new SOCKET DATABASE LOGIN PASSWORD
 *
 * Exit status 0 when every call and check went through, 1 otherwise (the
 * failed checks and the client's alerts on standard error). */
#include <stdio.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_state.h"

#include "cpi_c_assets.h"

#define ROW_GONE 0x70002dL

enum taking { ADDED, UPDATED_AS_IT_IS };

struct added_case {
  const char* label;
  enum taking taking;
  int first_commit_fails; /* the first state marks an object whose row is gone */
  long pieces;            /* what the second state writes */
};

/* The id of an object, and its number. */
static cpi_ty_objid id_of(void* object) {
  cpi_ty_objid id;
  memset(&id, 0, sizeof id);
  CHECK(cpi_obj_id(object, &id, NULL, NULL, NULL) == 0);
  return id;
}

/* A stored asset marked for update in `state` whose row is then deleted at
 * once through a copy: the state's commit is refused (0x70002d). */
static void* marked_and_gone(long con, long state, const char* label) {
  void *stored = NULL, *copy = NULL;
  long other = 0;
  store_asset(con, label, 1);
  stored = queried(con, state, label);
  CHECK(cpi_obj_update(state, stored, 0) == 0);
  CHECK(cpi_obj_copy(stored, &copy, 0) == 0);
  CHECK(cpi_state_create(con, 0, &other) == 0);
  CHECK(cpi_obj_delete(other, copy, 0) == 0);
  CHECK(cpi_state_rollback(other) == 0);
  return stored;
}

/* The state finds the asset by its id, and a query of its label in the
 * state answers the same handle, adding none. */
static void found_by(long con, long state, void* asset, const char* label) {
  cpi_ty_objid id = id_of(asset);
  void* found = NULL;
  long before = 0, after = 0;
  CHECK(id.id_number != 0);
  CHECK(cpi_obj_find_byid(state, &id, 0, &found) == 0 && found == asset);
  CHECK(cpi_state_count(state, NULL, &before) == 0);
  CHECK(queried(con, state, label) == asset);
  CHECK(cpi_state_count(state, NULL, &after) == 0 && after == before);
}

static void run_case(long con, const struct added_case* c) {
  long first = 0, second = 0;
  void *asset = NULL, *gone = NULL;
  char gone_label[64];
  CHECK(cpi_state_create(con, 0, &first) == 0);
  CHECK(cpi_state_create(con, 0, &second) == 0);
  CHECK(cpi_obj_create(first, "asset", 0, &asset) == 0);
  CHECK(cpi_obj_set_field(asset, "label", c->label, 0) == 0);
  if (c->taking == ADDED)
    CHECK(cpi_obj_add(second, asset, 0) == 0);
  else
    CHECK(cpi_obj_update(second, asset, 1) == 0);
  if (c->first_commit_fails) {
    snprintf(gone_label, sizeof gone_label, "%s gone", c->label);
    gone = marked_and_gone(con, first, gone_label);
    refused_with(cpi_state_commit(first), ROW_GONE, "in the database", c->label);
    CHECK(id_of(asset).id_number == 0);
    CHECK(cpi_obj_remove(first, gone) == 0);
    CHECK(cpi_obj_free(gone) == 0);
  }
  CHECK(cpi_state_commit(first) == 0);
  found_by(con, first, asset, c->label);
  found_by(con, second, asset, c->label);
  /* The second state's change of it is written. */
  CHECK(cpi_obj_update(second, asset, 0) == 0);
  CHECK(cpi_obj_set_field(asset, "pieces", &c->pieces, 0) == 0);
  CHECK(cpi_state_commit(second) == 0);
  CHECK(cpi_state_rollback(first) == 0);
  found_by(con, second, asset, c->label);
  CHECK(cpi_state_rollback(second) == 0);
}

static void steps(long con) {
  static const struct added_case cases[] = {
      {"n added", ADDED, 0, 11},
      {"n updated", UPDATED_AS_IT_IS, 0, 12},
      {"n retried", ADDED, 1, 13},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) run_case(con, &cases[i]);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_added_new", steps); }
