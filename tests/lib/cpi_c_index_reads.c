/* A host application written in C on the types of docs/own_type.sql: a
 * state's objects read by index, of every type and of each type, before
 * and after the calls that give its objects ids or take them back, while
 * the state itself does not change: a commit of new objects, an update's
 * commit, a failed commit and the commit after it, a removal before a
 * commit (with an end made by the host related after it), and another
 * state's commit (done and refused) of an object this state took. Each
 * case runs twice: with reads before the call (which build the state's
 * counted lists) and without. Every read must answer the object in its
 * place: the state's own objects in the order they came, then the ends its
 * relations hold by handle in the order they were first named; each type's
 * reads the same, of that type alone; the index at the count refused.
 *
 *   cpi_c_index_reads SOCKET DATABASE LOGIN PASSWORD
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

#define ROW_GONE 0x70002dL
#define BAD_INDEX 0x2c0001bL
#define MAX_HELD 8

/* What a state holds, in the order its reads answer it. */
struct held {
  int n;
  void* object[MAX_HELD];
  int asset[MAX_HELD]; /* 1 for an asset, 0 for a location */
};

static void hold(struct held* h, void* object, int asset) {
  if (h->n >= MAX_HELD) return;
  h->object[h->n] = object;
  h->asset[h->n] = asset;
  ++h->n;
}

/* The reads of one type (NULL: every type) answer the held objects of that
 * type in their order, the count refused. */
static void reads_of(long state, const struct held* h, const char* type, const char* what) {
  void* want[MAX_HELD];
  void* got = NULL;
  long count = -1, i;
  int n = 0, k;
  for (k = 0; k < h->n; ++k)
    if (type == NULL || (strcmp(type, "asset") == 0) == (h->asset[k] != 0)) want[n++] = h->object[k];
  CHECK(cpi_state_count(state, type, &count) == 0);
  if (count != n) fprintf(stderr, "%s, %s: count %ld, not %d\n", what, type ? type : "every type", count, n);
  CHECK(count == n);
  for (i = 0; i < n; ++i) {
    got = NULL;
    CHECK(cpi_state_get_obj_by_index(state, i, type, &got) == 0);
    if (got != want[i]) fprintf(stderr, "%s, %s: index %ld answers another object\n", what, type ? type : "every type", i);
    CHECK(got == want[i]);
  }
  refused_with(cpi_state_get_obj_by_index(state, n, type, &got), BAD_INDEX, "", what);
}

static void reads(long state, const struct held* h, const char* what) {
  reads_of(state, h, NULL, what);
  reads_of(state, h, "asset", what);
  reads_of(state, h, "location", what);
}

static cpi_ty_objid id_of(void* object) {
  cpi_ty_objid id;
  memset(&id, 0, sizeof id);
  CHECK(cpi_obj_id(object, &id, NULL, NULL, NULL) == 0);
  return id;
}

/* The id of a stored asset of a label (stored here). */
static cpi_ty_objid stored_asset_id(long con, const char* label) {
  long state = 0;
  cpi_ty_objid id;
  store_asset(con, label, 1);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  id = id_of(queried(con, state, label));
  CHECK(cpi_state_rollback(state) == 0);
  return id;
}

static void* created(long state, const char* type, struct held* h) {
  void* object = NULL;
  CHECK(cpi_obj_create(state, type, 0, &object) == 0);
  hold(h, object, strcmp(type, "asset") == 0);
  return object;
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

/* New objects of both types, committed. */
static void new_objects_committed(long con, int read_before, const char* what) {
  struct held h = {0};
  long state = 0;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  created(state, "asset", &h);
  created(state, "location", &h);
  created(state, "asset", &h);
  created(state, "asset", &h);
  if (read_before) reads(state, &h, what);
  CHECK(cpi_state_commit(state) == 0);
  reads(state, &h, what);
  CHECK(cpi_state_rollback(state) == 0);
}

/* A stored asset marked for update among new objects, committed. */
static void update_committed(long con, int read_before, const char* what) {
  struct held h = {0};
  long state = 0, pieces = 7;
  char label[64];
  void* stored = NULL;
  snprintf(label, sizeof label, "ix update %d", read_before);
  store_asset(con, label, 1);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  created(state, "location", &h);
  stored = queried(con, state, label);
  hold(&h, stored, 1);
  CHECK(cpi_obj_update(state, stored, 0) == 0);
  created(state, "asset", &h);
  if (read_before) reads(state, &h, what);
  CHECK(cpi_obj_set_field(stored, "pieces", &pieces, 0) == 0);
  CHECK(cpi_state_commit(state) == 0);
  reads(state, &h, what);
  CHECK(cpi_state_rollback(state) == 0);
}

/* A commit refused after it gave the new objects ids (a marked row is
 * gone): the ids taken back, every read as before; the gone one removed,
 * the next commit goes through. */
static void failed_commit_undone(long con, int read_before, const char* what) {
  struct held h = {0}, kept = {0};
  long state = 0;
  char label[64];
  void* gone = NULL;
  int k;
  snprintf(label, sizeof label, "ix gone %d", read_before);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  created(state, "asset", &h);
  created(state, "location", &h);
  created(state, "asset", &h);
  for (k = 0; k < h.n; ++k) hold(&kept, h.object[k], h.asset[k]);
  gone = marked_and_gone(con, state, label);
  hold(&h, gone, 1);
  if (read_before) reads(state, &h, what);
  refused_with(cpi_state_commit(state), ROW_GONE, "", what);
  reads(state, &h, what);
  CHECK(cpi_obj_remove(state, gone) == 0);
  CHECK(cpi_obj_free(gone) == 0);
  reads(state, &kept, what);
  CHECK(cpi_state_commit(state) == 0);
  reads(state, &kept, what);
  CHECK(cpi_state_rollback(state) == 0);
}

/* A location created and removed before another one is created, the state
 * committed; then a location the host made related by handle (its asset by
 * id): the made one counted and read after the state's own. */
static void removed_before_commit(long con, int read_before, const char* what) {
  struct held h = {0};
  long state = 0;
  char label[64];
  void *first = NULL, *made = NULL;
  void* got = NULL;
  cpi_ty_objid asset;
  snprintf(label, sizeof label, "ix removal %d", read_before);
  asset = stored_asset_id(con, label);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "location", 0, &first) == 0);
  CHECK(cpi_obj_remove(state, first) == 0);
  CHECK(cpi_obj_free(first) == 0);
  created(state, "location", &h);
  if (read_before) {
    reads(state, &h, what);
    refused_with(cpi_state_get_obj_by_index(state, 1, NULL, &got), BAD_INDEX, "", what);
  }
  CHECK(cpi_state_commit(state) == 0);
  reads(state, &h, what);
  CHECK(cpi_obj_make("location", 0, &made) == 0);
  CHECK(cpi_rel_fromid(state, &asset, made, "asset2location", 1) == 0);
  hold(&h, made, 0);
  reads(state, &h, what);
  CHECK(cpi_state_rollback(state) == 0);
}

/* A state relates two locations the host made (assets by id) and takes a
 * location another state created; the other state's commit (refused
 * first: a marked row is gone) gives it its id: this state's reads stay. */
static void other_state_committed(long con, int read_before, const char* what) {
  struct held h = {0};
  long first = 0, second = 0;
  char label[64];
  void *added = NULL, *gone = NULL;
  void* made[2];
  cpi_ty_objid assets[2];
  int k;
  for (k = 0; k < 2; ++k) {
    snprintf(label, sizeof label, "ix other %d %d", read_before, k);
    assets[k] = stored_asset_id(con, label);
  }
  CHECK(cpi_state_create(con, 0, &first) == 0);
  CHECK(cpi_state_create(con, 0, &second) == 0);
  CHECK(cpi_obj_create(first, "location", 0, &added) == 0);
  snprintf(label, sizeof label, "ix other gone %d", read_before);
  gone = marked_and_gone(con, first, label);
  for (k = 0; k < 2; ++k) {
    made[k] = NULL;
    CHECK(cpi_obj_make("location", 0, &made[k]) == 0);
    CHECK(cpi_rel_fromid(second, &assets[k], made[k], "asset2location", 1) == 0);
  }
  CHECK(cpi_obj_add(second, added, 0) == 0);
  /* Its own object first, then the ends in the order they were named. */
  hold(&h, added, 0);
  for (k = 0; k < 2; ++k) hold(&h, made[k], 0);
  if (read_before) reads(second, &h, what);
  refused_with(cpi_state_commit(first), ROW_GONE, "", what);
  reads(second, &h, what);
  CHECK(cpi_obj_remove(first, gone) == 0);
  CHECK(cpi_obj_free(gone) == 0);
  CHECK(cpi_state_commit(first) == 0);
  CHECK(id_of(added).id_number != 0);
  reads(second, &h, what);
  CHECK(cpi_state_rollback(first) == 0);
  reads(second, &h, what);
  CHECK(cpi_state_rollback(second) == 0);
}

static void steps(long con) {
  static const struct {
    const char* what;
    void (*run)(long con, int read_before, const char* what);
  } cases[] = {
      {"new objects committed", new_objects_committed},
      {"an update committed", update_committed},
      {"a failed commit undone", failed_commit_undone},
      {"a removal before a commit", removed_before_commit},
      {"another state's commit", other_state_committed},
  };
  char what[128];
  size_t i;
  int read_before;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    for (read_before = 1; read_before >= 0; --read_before) {
      const int failed_before = failures;
      snprintf(what, sizeof what, "%s, %s", cases[i].what, read_before ? "read before" : "not read before");
      cases[i].run(con, read_before, what);
      if (failures == failed_before) printf("%s: every read in its place\n", what);
    }
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_index_reads", steps); }
