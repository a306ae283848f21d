/* A host application written in C on the types of docs/own_type.sql: an
 * asset related to a location in a state while the objects it names by
 * handle belong to someone else, who lets go of them before the commit.
 * Three ways (the host's copies of loaded objects, objects of query
 * results made without a state and freed, objects of another state that
 * made them and is rolled back), each through cpi_rel_objs, cpi_rel_toid
 * and cpi_rel_fromid. The state holds the objects its relation names by
 * handle: their free is refused naming the state, objects made and freed
 * meanwhile do not disturb them, the commit writes the link on the asset
 * related (and on no other asset loaded meanwhile), and the state's
 * rollback frees them (valgrind's memcheck runs this host on the
 * optimised library). Then a location so related in one state or two,
 * deleted at once by one of them (flags 0 and 1): it leaves every state
 * holding it, with their relations naming it, and is freed once, whoever
 * took it first; the states end by a commit, a rollback or the logout.
 * The runner checks the rows with plain SQL.
 *
 *   cpi_c_rel_ends SOCKET DATABASE LOGIN PASSWORD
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

/* The refusal of a free of an object a state holds, and of a call on an
 * object already freed. */
#define STATE_HOLDS_OBJECT 0x2000021L
#define INVALID_OBJECT 0x2c0000dL

/* Objects made and freed between the relate and the commit. */
#define MADE_BETWEEN 2000L

/* Whose the objects are before the relation names them. */
enum way { HOST_COPIES, RESULTS_FREED, MAKER_ROLLED_BACK };
/* How the relation names its ends: both by handle, the location by id, or
 * the asset by id. */
enum form { BY_HANDLES, TO_BY_ID, FROM_BY_ID };

static const char* const way_names[] = {"copy", "res", "rb"};
static const char* const form_names[] = {"objs", "toid", "fromid"};

/* One end: the object the host holds (NULL once it is let go of) and its id. */
struct end {
  void* object;
  cpi_ty_objid id;
  int by_handle;
};

/* The other owner the objects came from. */
struct source {
  cpi_ty_qry_result* results[2];
  long maker;
};

static void* copy_of(void* object) {
  void* copy = NULL;
  CHECK(object != NULL && cpi_obj_copy(object, &copy, 0) == 0);
  return copy;
}

/* The asset and the location of a case, from the way's owner. */
static void obtain(long con, enum way way, const char* label, const char* place, struct end* asset,
                   struct end* location, struct source* from) {
  memset(from, 0, sizeof *from);
  if (way == MAKER_ROLLED_BACK) {
    CHECK(cpi_state_create(con, 0, &from->maker) == 0);
    CHECK(cpi_obj_create(from->maker, "asset", 0, &asset->object) == 0);
    CHECK(cpi_obj_set_field(asset->object, "label", label, 0) == 0);
    CHECK(cpi_obj_create(from->maker, "location", 0, &location->object) == 0);
    CHECK(cpi_obj_set_field(location->object, "name", place, 0) == 0);
    CHECK(cpi_state_commit(from->maker) == 0);
  } else {
    store_asset(con, label, 1);
    store_location(con, place);
    asset->object = loaded_one(con, "asset", "label", label, &from->results[0]);
    location->object = loaded_one(con, "location", "name", place, &from->results[1]);
  }
  if (way == HOST_COPIES) {
    asset->object = copy_of(asset->object);
    location->object = copy_of(location->object);
    CHECK(cpi_qry_free_results(from->results[0]) == 0);
    CHECK(cpi_qry_free_results(from->results[1]) == 0);
  }
  CHECK(cpi_obj_id(asset->object, &asset->id, NULL, NULL, NULL) == 0);
  CHECK(cpi_obj_id(location->object, &location->id, NULL, NULL, NULL) == 0);
}

static long relate(long state, enum form form, const struct end* asset, const struct end* location) {
  if (form == BY_HANDLES) return cpi_rel_objs(state, asset->object, location->object, "asset2location", 1);
  if (form == TO_BY_ID) return cpi_rel_toid(state, asset->object, &location->id, "asset2location", 1);
  return cpi_rel_fromid(state, &asset->id, location->object, "asset2location", 1);
}

/* The owner lets go: the host frees its copy of an end named by id (the
 * state does not hold it), the results are freed, the maker rolled back. */
static void let_go(enum way way, struct source* from, struct end* ends) {
  int i;
  if (way == RESULTS_FREED) {
    CHECK(cpi_qry_free_results(from->results[0]) == 0);
    CHECK(cpi_qry_free_results(from->results[1]) == 0);
  }
  if (way == MAKER_ROLLED_BACK) CHECK(cpi_state_rollback(from->maker) == 0);
  for (i = 0; i < 2; ++i) {
    if (ends[i].by_handle) continue;
    if (way == HOST_COPIES) CHECK(cpi_obj_free(ends[i].object) == 0);
    ends[i].object = NULL;
  }
}

/* Each end named by handle: its free refused (code) with words in the
 * alert. */
static void ends_refused(const struct end* ends, long code, const char* words, const char* what) {
  int i;
  for (i = 0; i < 2; ++i)
    if (ends[i].object != NULL) refused_with(cpi_obj_free(ends[i].object), code, words, what);
}

/* The state keeps each end named by handle: its free-not-in-state leaves
 * it. */
static void kept_by(long state, const struct end* ends) {
  int i;
  for (i = 0; i < 2; ++i)
    if (ends[i].object != NULL) CHECK(cpi_obj_free_not_in_state(state, ends[i].object) == 0);
}

static void one_case(long con, enum way way, enum form form) {
  char label[32], other[32], place[24];
  const char* text = NULL;
  struct end ends[2];
  struct source from;
  cpi_ty_qry_result* other_result = NULL;
  long state = 0;
  const int failed_before = failures;
  snprintf(place, sizeof place, "h %s %s", form_names[form], way_names[way]);
  snprintf(label, sizeof label, "%s x", place);
  snprintf(other, sizeof other, "%s y", place);
  memset(ends, 0, sizeof ends);
  ends[0].by_handle = form != FROM_BY_ID;
  ends[1].by_handle = form != TO_BY_ID;
  store_asset(con, other, 1);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  obtain(con, way, label, place, &ends[0], &ends[1], &from);
  CHECK(relate(state, form, &ends[0], &ends[1]) == 0);
  let_go(way, &from, ends);
  ends_refused(ends, STATE_HOLDS_OBJECT, "is held by object state", place);
  kept_by(state, ends);
  made_and_freed(MADE_BETWEEN);
  /* An asset loaded after: its row keeps no link. */
  (void)loaded_one(con, "asset", "label", other, &other_result);
  CHECK(cpi_state_commit(state) == 0);
  if (ends[0].object != NULL) {
    CHECK(cpi_obj_get_field(ends[0].object, "label", 0, &text, NULL) == 0 && text != NULL && strcmp(text, label) == 0);
  }
  CHECK(cpi_qry_free_results(other_result) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  ends_refused(ends, INVALID_OBJECT, "is invalid", place);
  if (failures > failed_before) fprintf(stderr, "the failures above: %s\n", place);
}

/* A location related by handle, loaded by a query without a state whose
 * result is freed, then deleted at once (flags 0, or 1: the row whatever
 * refers to it) by state b: who holds it before the delete (bits), and how
 * both states end after it. */
enum { A_END = 1, A_ENTRY = 2, B_END = 4 };
enum state_end { BY_COMMIT, BY_ROLLBACK, AT_LOGOUT };
static const struct {
  const char* place;
  long flags;
  int holders;
  enum state_end end;
  int results_open; /* the results freed after the delete, not before */
} deletes[] = {
    {"d end 0", 0, A_END, BY_COMMIT, 0},
    {"d end 1", 1, A_END, BY_ROLLBACK, 0},
    {"d entry 0", 0, A_END | A_ENTRY, AT_LOGOUT, 0},
    {"d entry 1", 1, A_END | A_ENTRY, BY_COMMIT, 0},
    {"d both 0", 0, B_END | A_END, BY_COMMIT, 0},
    {"d both 1", 1, B_END | A_END, AT_LOGOUT, 0},
    {"d mixed 0", 0, B_END | A_ENTRY, BY_ROLLBACK, 0},
    {"d mixed 1", 1, B_END | A_ENTRY | A_END, BY_COMMIT, 0},
    {"d own 0", 0, B_END, BY_ROLLBACK, 0},
    {"d own 1", 1, B_END, AT_LOGOUT, 0},
    {"d open 0", 0, A_END | A_ENTRY, BY_COMMIT, 1},
    {"d open 1", 1, B_END | A_END, BY_COMMIT, 1},
};

static void free_both(cpi_ty_qry_result** results) {
  CHECK(cpi_qry_free_results(results[0]) == 0);
  CHECK(cpi_qry_free_results(results[1]) == 0);
}

static void state_ends(long state, enum state_end end) {
  if (end == BY_COMMIT) CHECK(cpi_state_commit(state) == 0);
  if (end != AT_LOGOUT) CHECK(cpi_state_rollback(state) == 0);
}

/* The location leaves every state holding it, with their relations naming
 * it, and is freed once: a call on it after is refused; the asset stays
 * with the states that related it until they end. State a's asset made
 * before the delete is still found there and written by its commit. */
static void deleted_end(long con, size_t c) {
  char label[32], made[32];
  const char* place = deletes[c].place;
  const int holders = deletes[c].holders, failed_before = failures;
  cpi_ty_qry_result* results[2] = {NULL, NULL};
  void *asset, *location, *fresh = NULL;
  const char* text = NULL;
  long a = 0, b = 0, found = 0;
  snprintf(label, sizeof label, "%s x", place);
  snprintf(made, sizeof made, "%s n", place);
  store_asset(con, label, 1);
  store_location(con, place);
  asset = loaded_one(con, "asset", "label", label, &results[0]);
  location = loaded_one(con, "location", "name", place, &results[1]);
  CHECK(cpi_state_create(con, 0, &a) == 0);
  CHECK(cpi_state_create(con, 0, &b) == 0);
  if (holders & B_END) CHECK(cpi_rel_objs(b, asset, location, "asset2location", 1) == 0);
  if (holders & A_ENTRY) CHECK(cpi_obj_add(a, location, 0) == 0);
  if (holders & A_END) CHECK(cpi_rel_objs(a, asset, location, "asset2location", 1) == 0);
  CHECK(cpi_obj_create(a, "asset", 0, &fresh) == 0 && cpi_obj_set_field(fresh, "label", made, 0) == 0);
  if (!deletes[c].results_open) free_both(results);
  CHECK(cpi_obj_delete(b, location, deletes[c].flags) == 0);
  if (deletes[c].results_open) {
    /* The result keeps it, its row gone, until the result's free. */
    CHECK(cpi_obj_get_field(location, "name", 0, &text, NULL) == 0 && text != NULL && strcmp(text, place) == 0);
    free_both(results);
  }
  refused_with(cpi_obj_get_field(location, "name", 0, &text, NULL), INVALID_OBJECT, "is invalid", place);
  refused_with(cpi_obj_free(location), INVALID_OBJECT, "is invalid", place);
  refused_with(cpi_obj_free(asset), STATE_HOLDS_OBJECT, "is held by object state", place);
  CHECK(cpi_obj_find_obj_hdl_in_state(a, fresh, 0, &found) == 0 && found == 1);
  made_and_freed(MADE_BETWEEN);
  state_ends(a, deletes[c].end);
  state_ends(b, deletes[c].end);
  if (deletes[c].end != AT_LOGOUT) refused_with(cpi_obj_free(asset), INVALID_OBJECT, "is invalid", place);
  if (failures > failed_before) fprintf(stderr, "the failures above: %s\n", place);
}

static void steps(long con) {
  int way, form;
  size_t c;
  for (way = HOST_COPIES; way <= MAKER_ROLLED_BACK; ++way)
    for (form = BY_HANDLES; form <= FROM_BY_ID; ++form) one_case(con, (enum way)way, (enum form)form);
  for (c = 0; c < sizeof deletes / sizeof deletes[0]; ++c) deleted_end(con, c);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_rel_ends", steps); }
