/* A host application written in C on the types of docs/own_type.sql: a
 * relation whose end has no row. The commit never writes a link to an
 * object that has no row: it is refused naming the end (0x2000026), with
 * nothing of the state written and the relation kept, so that the same
 * commit writes it once the end's row exists. Ends made by another state
 * and not saved yet (its commit after that state's), ends no state saves
 * (made by cpi_obj_make, a copy made with flags 1, an id that names no
 * row, by handle and by id, from either end), a row deleted at once by
 * another state while the relation names it by another handle or by id,
 * and one the state itself deletes at the commit. Then what a state holds
 * as a relation's end: counted, found by index and by id, answered by a
 * query in the state with the same handle, added and removed. The runner
 * checks the rows with plain SQL (and runs this host under valgrind).
 *
 *   cpi_c_rel_rows SOCKET DATABASE LOGIN PASSWORD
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

/* A commit refused for an end without a row, a free of an object a state
 * holds, the parameter alert, an index past the state's last object. */
#define END_HAS_NO_ROW 0x2000026L
#define STATE_HOLDS_OBJECT 0x2000021L
#define BAD_PARAMETER 0x2c00009L
#define BAD_OBJ_INDEX 0x2c0001bL

/* An id number no row has. */
#define NO_ROW_NUMBER 987654L

static cpi_ty_objid id_of(void* object) {
  cpi_ty_objid id;
  memset(&id, 0, sizeof id);
  CHECK(cpi_obj_id(object, &id, NULL, NULL, NULL) == 0);
  return id;
}

static cpi_ty_objid without_row(void* object_of_type) {
  cpi_ty_objid id = id_of(object_of_type);
  id.id_number = NO_ROW_NUMBER;
  return id;
}

/* A new location of a name that no state holds (cpi_obj_make). */
static void* made_location(const char* name) {
  void* location = NULL;
  CHECK(cpi_obj_make("location", 0, &location) == 0);
  CHECK(location != NULL && cpi_obj_set_field(location, "name", name, 0) == 0);
  return location;
}

/* An asset at a location, both stored. */
static void store_asset_at(long con, const char* label, const char* place) {
  long state = 0;
  store_asset(con, label, 1);
  store_location(con, place);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_rel_objs(state, queried(con, state, label), queried_one(con, state, "location", "name", place),
                     "asset2location", 1) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

static void commit_refused(long state, const char* end, const char* what) {
  refused_with(cpi_state_commit(state), END_HAS_NO_ROW, end, what);
}

/* State m makes an asset and a location, state a relates them by handle
 * (from the asset's end or the location's) and makes an asset of its own:
 * a's commit before m's is refused naming the new end and writes nothing,
 * after it writes the relation and a's asset once. The states end in
 * either order. */
static void made_by_another_state(long con, int from_asset) {
  char label[24], place[24], own[24];
  long m = 0, a = 0;
  void *asset = NULL, *location = NULL, *fresh = NULL;
  snprintf(place, sizeof place, "m %d", from_asset);
  snprintf(label, sizeof label, "m %d x", from_asset);
  snprintf(own, sizeof own, "m %d n", from_asset);
  CHECK(cpi_state_create(con, 0, &m) == 0);
  CHECK(cpi_state_create(con, 0, &a) == 0);
  CHECK(cpi_obj_create(m, "asset", 0, &asset) == 0 && cpi_obj_set_field(asset, "label", label, 0) == 0);
  CHECK(cpi_obj_create(m, "location", 0, &location) == 0 && cpi_obj_set_field(location, "name", place, 0) == 0);
  CHECK(cpi_obj_create(a, "asset", 0, &fresh) == 0 && cpi_obj_set_field(fresh, "label", own, 0) == 0);
  if (from_asset) CHECK(cpi_rel_objs(a, asset, location, "asset2location", 1) == 0);
  else CHECK(cpi_rel_objs(a, location, asset, "location2asset", 1) == 0);
  commit_refused(a, from_asset ? "the new 'asset' has no row" : "the new 'location' has no row", place);
  CHECK(stored_pieces(con, own) == -1);
  CHECK(cpi_state_commit(m) == 0);
  CHECK(cpi_state_commit(a) == 0);
  CHECK(cpi_state_rollback(from_asset ? m : a) == 0);
  CHECK(cpi_state_rollback(from_asset ? a : m) == 0);
}

/* How a case names an end no state saves. */
enum never { MADE, MADE_FAR, COPY_AS_NEW, TO_ID, FROM_ID, BOTH_IDS };
static const struct {
  const char* label; /* the asset, stored at "<label> home" */
  enum never how;
  const char* end;   /* as the refusal names it */
  int saved_later;   /* the made location saved meanwhile (else the relation cancelled) */
} nevers[] = {
    {"n made", MADE, "the new 'location' has no row", 1},
    {"n far", MADE_FAR, "the new 'location' has no row", 1},
    {"n copy", COPY_AS_NEW, "the new 'location' has no row", 0},
    {"n toid", TO_ID, "the 'location' of id 987654 has no row", 0},
    {"n fromid", FROM_ID, "the 'location' of id 987654 has no row", 0},
    {"n ids", BOTH_IDS, "the 'asset' of id 987654 has no row", 0},
};

/* Relates (mode 1) or unrelates the case's asset and its end without a row. */
static long never_rel(long state, size_t c, void* asset, void* home, void* end, long mode) {
  cpi_ty_objid asset_id = id_of(asset), home_id = id_of(home), missing = without_row(home);
  cpi_ty_objid missing_asset = without_row(asset);
  switch (nevers[c].how) {
    case MADE:
    case COPY_AS_NEW: return cpi_rel_objs(state, asset, end, "asset2location", mode);
    case MADE_FAR: return cpi_rel_toid(state, end, &asset_id, "location2asset", mode);
    case TO_ID: return cpi_rel_toid(state, asset, &missing, "asset2location", mode);
    case FROM_ID: return cpi_rel_fromid(state, &missing, asset, "location2asset", mode);
    default: return cpi_rel_ids(state, &missing_asset, &home_id, "asset2location", mode);
  }
}

/* A stored asset at its home related to an end no state saves: the commit
 * is refused naming the end, the asset stays at home; then the made
 * location is saved by another state and the same commit links the asset
 * to it, or the relation is cancelled and the commit writes nothing. */
static void never_saved(long con, size_t c) {
  char home_name[24], place[24];
  const char* label = nevers[c].label;
  long a = 0, saver = 0;
  void *asset, *home, *end = NULL;
  const int failed_before = failures;
  snprintf(home_name, sizeof home_name, "%s home", label);
  snprintf(place, sizeof place, "%s place", label);
  store_asset_at(con, label, home_name);
  CHECK(cpi_state_create(con, 0, &a) == 0);
  asset = queried(con, a, label);
  home = queried_one(con, a, "location", "name", home_name);
  if (nevers[c].how == MADE || nevers[c].how == MADE_FAR) end = made_location(place);
  if (nevers[c].how == COPY_AS_NEW) CHECK(cpi_obj_copy(home, &end, 1) == 0);
  CHECK(never_rel(a, c, asset, home, end, 1) == 0);
  commit_refused(a, nevers[c].end, label);
  if (end != NULL) refused_with(cpi_obj_free(end), STATE_HOLDS_OBJECT, "is held by object state", label);
  if (nevers[c].saved_later) {
    CHECK(cpi_state_create(con, 0, &saver) == 0);
    CHECK(cpi_obj_update(saver, end, 1) == 0);
    CHECK(cpi_state_commit(saver) == 0);
    CHECK(cpi_state_rollback(saver) == 0);
  } else {
    CHECK(never_rel(a, c, asset, home, end, 0) == 0);
  }
  CHECK(cpi_state_commit(a) == 0);
  CHECK(cpi_state_rollback(a) == 0);
  if (failures > failed_before) fprintf(stderr, "the failures above: %s\n", label);
}

/* An id end of number 0 is refused at the relate, either end. */
static void zero_ids(long con) {
  long a = 0;
  void *asset, *place;
  cpi_ty_objid zero;
  store_asset(con, "z x", 1);
  store_location(con, "z place");
  CHECK(cpi_state_create(con, 0, &a) == 0);
  asset = queried(con, a, "z x");
  place = queried_one(con, a, "location", "name", "z place");
  zero = id_of(place);
  zero.id_number = 0;
  refused_with(cpi_rel_toid(a, asset, &zero, "asset2location", 1), BAD_PARAMETER, "to_objid", "z toid");
  refused_with(cpi_rel_fromid(a, &zero, asset, "location2asset", 1), BAD_PARAMETER, "from_objid", "z fromid");
  CHECK(cpi_state_commit(a) == 0);
  CHECK(cpi_state_rollback(a) == 0);
}

/* Location "d place" related in state a to asset "d a" by a handle of a
 * result without a state and to "d b" by id, then deleted at once by state
 * b through a handle of its own: a's commit is refused naming it, and
 * writes once the relations are cancelled. Then a location the state
 * itself deletes at its commit (flags 2): refused, the location kept. */
static void deleted_rows(long con) {
  cpi_ty_qry_result* results[2] = {NULL, NULL};
  long a = 0, b = 0;
  void *asset_a, *place, *asset_b, *gone;
  cpi_ty_objid place_id;
  store_asset(con, "d a", 1);
  store_asset(con, "d b", 1);
  store_location(con, "d place");
  CHECK(cpi_state_create(con, 0, &a) == 0);
  CHECK(cpi_state_create(con, 0, &b) == 0);
  asset_a = loaded(con, "d a", &results[0]);
  place = loaded_one(con, "location", "name", "d place", &results[1]);
  place_id = id_of(place);
  asset_b = queried(con, a, "d b");
  CHECK(cpi_rel_objs(a, asset_a, place, "asset2location", 1) == 0);
  CHECK(cpi_rel_toid(a, asset_b, &place_id, "asset2location", 1) == 0);
  gone = queried_one(con, b, "location", "name", "d place");
  CHECK(gone != place && cpi_obj_delete(b, gone, 0) == 0);
  commit_refused(a, "has no row", "d place");
  CHECK(cpi_rel_objs(a, asset_a, place, "asset2location", 0) == 0);
  CHECK(cpi_rel_toid(a, asset_b, &place_id, "asset2location", 0) == 0);
  CHECK(cpi_state_commit(a) == 0);
  CHECK(cpi_qry_free_results(results[0]) == 0);
  CHECK(cpi_qry_free_results(results[1]) == 0);
  CHECK(cpi_state_rollback(a) == 0);
  CHECK(cpi_state_rollback(b) == 0);

  store_asset(con, "d own", 1);
  store_location(con, "d own place");
  CHECK(cpi_state_create(con, 0, &a) == 0);
  place = queried_one(con, a, "location", "name", "d own place");
  CHECK(cpi_obj_delete(a, place, 2) == 0);
  CHECK(cpi_rel_objs(a, queried(con, a, "d own"), place, "asset2location", 1) == 0);
  commit_refused(a, "the 'location' of id", "d own place");
  CHECK(cpi_state_rollback(a) == 0);
}

/* The state's objects by index: each of the count once, then refused. */
static void by_index(long state, const char* type, long count, void* const* wanted, const char* what) {
  long i, j;
  int seen[2] = {0, 0};
  void* object = NULL;
  for (i = 0; i < count; ++i) {
    CHECK(cpi_state_get_obj_by_index(state, i, type, &object) == 0);
    for (j = 0; j < count; ++j)
      if (object == wanted[j]) ++seen[j];
  }
  for (j = 0; j < count; ++j) CHECK(seen[j] == 1);
  refused_with(cpi_state_get_obj_by_index(state, count, type, &object), BAD_OBJ_INDEX, "Invalid object index", what);
}

static void count_is(long state, const char* type, long wanted) {
  long n = -1;
  CHECK(cpi_state_count(state, type, &n) == 0 && n == wanted);
  if (n != wanted) fprintf(stderr, "count of %s: %ld, not %ld\n", type != NULL ? type : "all", n, wanted);
}

/* A state holding an asset and a location only as a relation's ends: it
 * counts them, lists them by index, finds the asset by id, a query in it
 * answers the asset with the same handle, an add and a remove of it leave
 * it held; the commit after the maker's links them. */
static void held_ends(long con) {
  cpi_ty_qry_result* result = NULL;
  cpi_ty_objid asset_id;
  long m = 0, a = 0;
  void *asset, *location = NULL, *found = NULL;
  void* both[2];
  store_asset(con, "c a", 1);
  asset = loaded(con, "c a", &result);
  asset_id = id_of(asset);
  CHECK(cpi_state_create(con, 0, &m) == 0);
  CHECK(cpi_state_create(con, 0, &a) == 0);
  CHECK(cpi_obj_create(m, "location", 0, &location) == 0 && cpi_obj_set_field(location, "name", "c place", 0) == 0);
  CHECK(cpi_rel_objs(a, asset, location, "asset2location", 1) == 0);
  both[0] = asset;
  both[1] = location;
  count_is(a, NULL, 2);
  count_is(a, "asset", 1);
  count_is(a, "location", 1);
  by_index(a, NULL, 2, both, "c all");
  by_index(a, "location", 1, &both[1], "c location");
  CHECK(cpi_obj_find_byid(a, &asset_id, 0, &found) == 0 && found == asset);
  CHECK(queried(con, a, "c a") == asset);
  count_is(a, NULL, 2);
  CHECK(cpi_obj_add(a, asset, 0) == 0);
  count_is(a, "asset", 1);
  CHECK(cpi_obj_remove(a, asset) == 0);
  count_is(a, NULL, 2);
  CHECK(cpi_qry_free_results(result) == 0);
  refused_with(cpi_obj_free(asset), STATE_HOLDS_OBJECT, "is held by object state", "c a");
  CHECK(cpi_state_commit(m) == 0);
  CHECK(cpi_state_commit(a) == 0);
  CHECK(cpi_state_rollback(m) == 0);
  count_is(a, NULL, 2);
  CHECK(cpi_state_rollback(a) == 0);
}

static void steps(long con) {
  size_t c;
  made_by_another_state(con, 1);
  made_by_another_state(con, 0);
  for (c = 0; c < sizeof nevers / sizeof nevers[0]; ++c) never_saved(con, c);
  zero_ids(con);
  deleted_rows(con);
  held_ends(con);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_rel_rows", steps); }
