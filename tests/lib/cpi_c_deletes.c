/* A host application written in C on a CRM database with the types of
 * docs/own_type.sql, whose rows its runner puts in first: what the guide
 * says of deletes, updates and commits where they meet.
 *
 * - A marked object whose row is gone: its commit is refused (0x70002d),
 *   whether a field was set or not, and nothing of the state is written.
 * - Two states write one row: each commit writes the fields its state set;
 *   a marked handle with nothing set leaves the other state's value.
 * - A delete at the commit (flag 2), then a change marked for update: the
 *   next commit is refused, the row being gone.
 * - A delete at once (flags 0, 1) of an object another state holds frees
 *   it there too: a call on it after is refused with 0x2c0000d.
 * - A location deleted at once clears its assets' links; deleted at the
 *   commit it leaves them, unless the state unrelates them.
 *
 * The runner checks the rows with plain SQL; .ci/release runs this host
 * under valgrind as well.
 *
 *   cpi_c_deletes SOCKET DATABASE LOGIN PASSWORD
 *
 * Exit status 0 when every call and check went through, 1 otherwise (the
 * failed checks and the client's alerts on standard error). */
#include <stdio.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"

#include "cpi_c_check.h"
#include "cpi_c_assets.h"

/* The commit's refusal of an update that meets no row. */
#define ROW_GONE 0x70002dL
/* A call on an object freed. */
#define OBJECT_INVALID 0x2c0000dL

/* Pieces or weight of an asset, as cpi_obj_set_field takes them. */
static void set_pieces(void* asset, long pieces) { CHECK(cpi_obj_set_field(asset, "pieces", &pieces, 0) == 0); }
static void set_weight(void* asset, double weight) { CHECK(cpi_obj_set_field(asset, "weight", &weight, 0) == 0); }

/* The id of an object, as the relation calls take it. */
static cpi_ty_objid id_of(void* object) {
  cpi_ty_objid id;
  memset(&id, 0, sizeof id);
  CHECK(cpi_obj_id(object, &id, NULL, NULL, NULL) == 0);
  return id;
}

/* A commit refused because a marked object's row is gone, naming it. */
static void commit_refused(long state, const char* words, const char* what) {
  refused_with(cpi_state_commit(state), ROW_GONE, words, what);
}

/* A case of a marked asset whose row is gone: its label, the commit's
 * refusal, and whether a field is set before the mark. */
struct gone_case {
  const char* label;
  const char* refusal;
  int set_field;
};

/* 1. An asset loaded without a state, deleted at once through a state and
 * then marked for update there, with a field set or not: the commit is
 * refused, and the other object the state marked is not written. */
static const struct gone_case gone_rows[] = {
    {"gone plain", "There is no 'asset' with ID number 301", 0},
    {"gone set", "There is no 'asset' with ID number 302", 1},
};

static void marked_row_gone(long con) {
  size_t i;
  for (i = 0; i < sizeof gone_rows / sizeof gone_rows[0]; ++i) {
    cpi_ty_qry_result* result = NULL;
    long state = 0;
    void* asset = loaded(con, gone_rows[i].label, &result);
    void* bystander = NULL;
    if (asset == NULL) continue;
    CHECK(cpi_state_create(con, 0, &state) == 0);
    bystander = queried(con, state, "gone bystander");
    if (bystander != NULL) {
      set_pieces(bystander, 9);
      CHECK(cpi_obj_update(state, bystander, 0) == 0);
    }
    CHECK(cpi_obj_delete(state, asset, 0) == 0);
    if (gone_rows[i].set_field) set_pieces(asset, 7);
    CHECK(cpi_obj_update(state, asset, 0) == 0);
    commit_refused(state, gone_rows[i].refusal, gone_rows[i].label);
    CHECK(cpi_state_rollback(state) == 0);
    CHECK(cpi_qry_free_results(result) == 0);
  }
}

/* 2. State c writes one field of a row; state a, with its own handle of the
 * row, then commits it marked: with nothing set, another field set, or the
 * same field set. */
enum a_sets { A_NOTHING, A_WEIGHT, A_PIECES };
static const struct {
  const char* label;
  enum a_sets a_sets;
} two_writers[] = {
    {"two unchanged", A_NOTHING},
    {"two other field", A_WEIGHT},
    {"two same field", A_PIECES},
};

static void two_states_one_row(long con) {
  size_t i;
  for (i = 0; i < sizeof two_writers / sizeof two_writers[0]; ++i) {
    long c = 0, a = 0;
    void *in_c = NULL, *in_a = NULL;
    CHECK(cpi_state_create(con, 0, &c) == 0);
    CHECK(cpi_state_create(con, 0, &a) == 0);
    in_c = queried(con, c, two_writers[i].label);
    in_a = queried(con, a, two_writers[i].label);
    if (in_c != NULL && in_a != NULL) {
      CHECK(in_c != in_a);
      set_pieces(in_c, 5);
      CHECK(cpi_obj_update(c, in_c, 0) == 0);
      CHECK(cpi_state_commit(c) == 0);
      if (two_writers[i].a_sets == A_WEIGHT) set_weight(in_a, 2.5);
      if (two_writers[i].a_sets == A_PIECES) set_pieces(in_a, 6);
      CHECK(cpi_obj_update(a, in_a, 0) == 0);
      CHECK(cpi_state_commit(a) == 0);
    }
    CHECK(cpi_state_rollback(c) == 0);
    CHECK(cpi_state_rollback(a) == 0);
  }
}

/* 3. Deleted by a commit, then marked for update (a field set or not): the
 * next commit is refused, the object staying in the state. */
static const struct gone_case deleted_at_commit[] = {
    {"commit gone set", "There is no 'asset' with ID number 321", 1},
    {"commit gone plain", "There is no 'asset' with ID number 322", 0},
};

static void update_after_commit_delete(long con) {
  size_t i;
  for (i = 0; i < sizeof deleted_at_commit / sizeof deleted_at_commit[0]; ++i) {
    long state = 0, count = -1;
    void* asset = NULL;
    CHECK(cpi_state_create(con, 0, &state) == 0);
    asset = queried(con, state, deleted_at_commit[i].label);
    if (asset != NULL) {
      CHECK(cpi_obj_delete(state, asset, 2) == 0);
      CHECK(cpi_state_commit(state) == 0);
      if (deleted_at_commit[i].set_field) set_pieces(asset, 7);
      CHECK(cpi_obj_update(state, asset, 0) == 0);
      commit_refused(state, deleted_at_commit[i].refusal, deleted_at_commit[i].label);
      CHECK(cpi_state_count(state, "asset", &count) == 0 && count == 1);
    }
    CHECK(cpi_state_rollback(state) == 0);
  }
}

/* 4. State a holds an asset (marked, or related by handle to a location);
 * state b, which holds it too or not, deletes it at once: it is freed in
 * both, and state a's commit writes nothing of it. */
static const struct {
  const char* label;
  long flags;
  int b_holds;
  int a_relates;
} other_state[] = {
    {"other 0", 0, 0, 0}, {"other 1", 1, 0, 0}, {"other 0 both", 0, 1, 0},
    {"other 1 both", 1, 1, 0}, {"other related", 0, 0, 1},
};

static void delete_of_another_states_object(long con) {
  size_t i;
  for (i = 0; i < sizeof other_state / sizeof other_state[0]; ++i) {
    long a = 0, b = 0, count = -1, pieces = 0;
    void* asset = NULL;
    void* depot = NULL;
    CHECK(cpi_state_create(con, 0, &a) == 0);
    CHECK(cpi_state_create(con, 0, &b) == 0);
    asset = queried(con, a, other_state[i].label);
    if (asset == NULL) continue;
    set_pieces(asset, 7);
    CHECK(cpi_obj_update(a, asset, 0) == 0);
    if (other_state[i].a_relates) {
      depot = queried_one(con, a, "location", "name", "Depot");
      if (depot != NULL) CHECK(cpi_rel_objs(a, asset, depot, "asset2location", 1) == 0);
    }
    if (other_state[i].b_holds) CHECK(cpi_obj_add(b, asset, 0) == 0);
    CHECK(cpi_obj_delete(b, asset, other_state[i].flags) == 0);
    refused_with(cpi_obj_get_field(asset, "pieces", 0, &pieces, NULL), OBJECT_INVALID, "is invalid",
                 other_state[i].label);
    refused_with(cpi_obj_free(asset), OBJECT_INVALID, "is invalid", other_state[i].label);
    CHECK(cpi_state_count(a, "asset", &count) == 0 && count == 0);
    CHECK(cpi_state_count(b, "asset", &count) == 0 && count == 0);
    CHECK(cpi_state_commit(a) == 0);
    CHECK(cpi_state_rollback(b) == 0);
    CHECK(cpi_state_rollback(a) == 0);
  }
}

/* The locations a query finds through the asset of a label's
 * asset2location, or -1. */
static long locations_of(long con, const char* label) {
  cpi_ty_fcond by_label;
  cpi_ty_trav_map map[2];
  cpi_ty_qry_result* result = NULL;
  void** found = NULL;
  long n = -1;
  by_label.op = CPI_OP_EQUAL;
  by_label.field = "label";
  by_label.value = label;
  cpi_qry_trav_map_init(2, map);
  map[0].type_name = "asset";
  map[0].cond_count = 1;
  map[0].conds = &by_label;
  map[1].kind = CPI_KIND_RELATED;
  map[1].parent = 0;
  map[1].rel_name = "asset2location";
  CHECK(cpi_qry_traverse_map(con, 0, NULL, 2, map, 0, &result) == 0);
  if (result != NULL) {
    CHECK(cpi_qry_get_result(result, 1, 0, &n, &found) == 0);
    CHECK(cpi_qry_free_results(result) == 0);
  }
  return n;
}

/* 5. A location with one asset, deleted with each flag (flag 2 then the
 * commit); with flag 2 a state may unrelate the asset as well. Whatever
 * the asset's column keeps, a query through it finds no location. */
static const struct {
  const char* name;
  long flags;
  int unrelate;
} locations[] = {
    {"loc 0", 0, 0}, {"loc 1", 1, 0}, {"loc 3", 3, 0}, {"loc 2", 2, 0}, {"loc 2 unrelated", 2, 1},
};

static void references_at_delete(long con) {
  size_t i;
  for (i = 0; i < sizeof locations / sizeof locations[0]; ++i) {
    char label[64];
    long state = 0;
    void* location = NULL;
    snprintf(label, sizeof label, "at %s", locations[i].name);
    CHECK(locations_of(con, label) == 1);
    CHECK(cpi_state_create(con, 0, &state) == 0);
    location = queried_one(con, state, "location", "name", locations[i].name);
    if (location != NULL && locations[i].unrelate) {
      void* asset = queried(con, state, label);
      cpi_ty_objid to = id_of(location);
      if (asset != NULL) CHECK(cpi_rel_toid(state, asset, &to, "asset2location", 0) == 0);
    }
    if (location != NULL) CHECK(cpi_obj_delete(state, location, locations[i].flags) == 0);
    CHECK(cpi_state_commit(state) == 0);
    CHECK(cpi_state_rollback(state) == 0);
    CHECK(locations_of(con, label) == 0);
  }
}

static void steps(long con) {
  marked_row_gone(con);
  two_states_one_row(con);
  update_after_commit_delete(con);
  delete_of_another_states_object(con);
  references_at_delete(con);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_deletes", steps); }
