/* A host application written in C on the types of docs/own_type.sql: two
 * relates or unrelates of one pair in a state, the second naming an end by
 * another handle of the same object (two queries without a state load
 * each object twice), or naming the pair from its far end. The second call
 * meets the pending entry of the first (it is there already, or the two
 * cancel out), and the state holds every object either call was given by
 * handle all the same: once the queries' results are freed, each one's
 * free is refused naming the state, and it can be read until the state
 * ends, which frees it (valgrind's memcheck runs this host on the optimised
 * library). The runner checks with plain SQL that each commit wrote the
 * link the two calls leave.
 *
 *   cpi_c_rel_twice SOCKET DATABASE LOGIN PASSWORD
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

#define STATE_HOLDS_OBJECT 0x2000021L
#define INVALID_OBJECT 0x2c0000dL

enum { UNRELATE = 0, RELATE = 1 };

/* One call: relate or unrelate, through the first or the second handles of
 * the two objects, from the asset (near) or from the location (far). */
struct call {
  int kind;
  int asset_handle; /* 0 or 1 */
  int location_handle;
  int far;
};

static const struct {
  const char* name;
  int linked; /* the asset is at the location before */
  struct call first, second;
} cases[] = {
    {"p uu", 1, {UNRELATE, 0, 0, 0}, {UNRELATE, 0, 1, 0}},
    {"p rr", 0, {RELATE, 0, 0, 0}, {RELATE, 0, 1, 0}},
    {"p rr both", 0, {RELATE, 0, 0, 0}, {RELATE, 1, 1, 0}},
    {"p ru", 0, {RELATE, 0, 0, 0}, {UNRELATE, 0, 1, 0}},
    {"p ru far", 0, {RELATE, 0, 0, 0}, {UNRELATE, 1, 1, 1}},
    {"p ur", 1, {UNRELATE, 0, 0, 0}, {RELATE, 0, 1, 0}},
    {"p ur asset", 1, {UNRELATE, 0, 0, 0}, {RELATE, 1, 0, 0}},
};

/* The asset of a name, stored at the location of that name or at none. */
static void store_case(long con, const char* name, int linked) {
  long state = 0;
  void *asset = NULL, *location = NULL;
  store_location(con, name);
  if (!linked) {
    store_asset(con, name, 1);
    return;
  }
  CHECK(cpi_state_create(con, 0, &state) == 0);
  location = queried_one(con, state, "location", "name", name);
  CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
  CHECK(cpi_obj_set_field(asset, "label", name, 0) == 0);
  CHECK(cpi_rel_objs(state, asset, location, "asset2location", RELATE) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

static long make_call(long state, const struct call* c, void* const* assets, void* const* locations) {
  void* asset = assets[c->asset_handle];
  void* location = locations[c->location_handle];
  if (c->far) return cpi_rel_objs(state, location, asset, "location2asset", c->kind);
  return cpi_rel_objs(state, asset, location, "asset2location", c->kind);
}

static void one_case(long con, size_t i) {
  const char* name = cases[i].name;
  cpi_ty_qry_result* results[4] = {NULL, NULL, NULL, NULL};
  void *assets[2], *locations[2];
  int given[4] = {0, 0, 0, 0}; /* assets[0..1], locations[0..1] */
  const char* text = NULL;
  long state = 0;
  int k;
  const int failed_before = failures;
  store_case(con, name, cases[i].linked);
  for (k = 0; k < 2; ++k) {
    assets[k] = loaded_one(con, "asset", "label", name, &results[k]);
    locations[k] = loaded_one(con, "location", "name", name, &results[2 + k]);
  }
  CHECK(assets[0] != assets[1] && locations[0] != locations[1]);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(make_call(state, &cases[i].first, assets, locations) == 0);
  CHECK(make_call(state, &cases[i].second, assets, locations) == 0);
  given[cases[i].first.asset_handle] = given[cases[i].second.asset_handle] = 1;
  given[2 + cases[i].first.location_handle] = given[2 + cases[i].second.location_handle] = 1;
  for (k = 0; k < 4; ++k) CHECK(cpi_qry_free_results(results[k]) == 0);
  /* Every object given by handle is the state's now; the others went with
   * their results. */
  for (k = 0; k < 4; ++k) {
    void* object = k < 2 ? assets[k] : locations[k - 2];
    const char* field = k < 2 ? "label" : "name";
    if (!given[k]) {
      refused_with(cpi_obj_get_field(object, field, 0, &text, NULL), INVALID_OBJECT, "is invalid", name);
      continue;
    }
    refused_with(cpi_obj_free(object), STATE_HOLDS_OBJECT, "is held by object state", name);
    text = NULL;
    CHECK(cpi_obj_get_field(object, field, 0, &text, NULL) == 0 && text != NULL && strcmp(text, name) == 0);
  }
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  for (k = 0; k < 4; ++k)
    if (given[k]) refused_with(cpi_obj_free(k < 2 ? assets[k] : locations[k - 2]), INVALID_OBJECT, "is invalid", name);
  if (failures > failed_before) fprintf(stderr, "the failures above: %s\n", name);
}

static void steps(long con) {
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) one_case(con, i);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_rel_twice", steps); }
