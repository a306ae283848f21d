/* A host whose calls that change a state meet the end of memory, on a CRM
 * database with the types of docs/own_type.sql, preloaded with the
 * allocation gate of tests/lib/fail_alloc_preload.c.
 *
 *   cpi_c_mem_state SOCKET DATABASE LOGIN PASSWORD
 *
 * Each call of the table below (an object created, updated with either
 * flag, added, queried into a state; relations made and cancelled between
 * a state's new asset, a made asset and another state's committed objects;
 * a rollback) is refused at each of its allocations in turn, once (the next
 * allocations let through) and from that one on, in a state with an asset
 * of its own and, for the calls that put an object into a state, in an
 * empty one. A refused call answers the memory alert in words and changes
 * nothing: the state lists the same objects by index, counts them alike and
 * has none past its count, every handle reads its id, and an object the
 * call was given stays the host's. With memory back the same call is
 * served, the state's commit is served and its rollback frees it.
 *
 * Standard output: per call, the allocations refused, then the labels
 * "ms-..." of the assets the commits wrote (each must be a row once, which
 * the runner checks with plain SQL) as a count.
 * Exit status 0 when every call and check went through, 1 otherwise, 2 on a
 * wrong command line. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cpi_c_assets.h"
#include "cpi_c_mem_gate.h"
#include "client/cpi_obj.h"
#include "client/cpi_rel.h"
#include "client/cpi_state.h"

/* The objects a state lists that the checks compare, at most. */
#define LISTED 8
/* A call refused at more allocations than this is taken as never served. */
#define MOST_ALLOCATIONS 3000

/* The preloaded gate. */
static alloc_gate gate;

/* The committed objects of another state: a location, an asset stored
 * alone and an asset linked to the location. */
typedef struct {
  long con;
  long other;
  void* home;
  void* stored;
  void* linked;
} world;

/* A trial: its state, the asset the state made (or null), an object made by
 * the host, the result of a query without a state and its object. */
typedef struct {
  long state;
  void* own;
  void* made;
  cpi_ty_qry_result* loaded_result;
  void* loaded;
  void* created;
  char label[64];
} trial;

enum { call_create, call_update0, call_update1, call_add, call_query, call_relate_pending, call_unrelate_pending,
       call_unrelate_made, call_relate_committed, call_unrelate_committed, call_rollback, calls };
static const char* const call_names[calls] = {"cpi_obj_create", "cpi_obj_update flags 0", "cpi_obj_update flags 1",
                                               "cpi_obj_add", "a query in the state",
                                               "a relate of the state's new asset",
                                               "an unrelate of the state's new asset",
                                               "an unrelate of a made asset", "a relate of committed ends",
                                               "an unrelate of committed ends", "cpi_state_rollback"};
/* The calls that put an object into a state run in an empty state too. */
#define ENTERS(c) ((c) <= call_query)

/* What a state lists: its count and its objects by index. */
typedef struct {
  long count;
  void* objects[LISTED];
} listing;

static long written = 0;

static void listed(long state, listing* l) {
  long i = 0;
  memset(l, 0, sizeof *l);
  CHECK(cpi_state_count(state, NULL, &l->count) == 0);
  for (; i < l->count && i < LISTED; ++i) CHECK(cpi_state_get_obj_by_index(state, i, NULL, &l->objects[i]) == 0);
}

/* The state lists what it did, has nothing past its count, and every handle
 * it lists reads its id. */
static int listed_as(long state, const listing* before, const char* what) {
  listing now;
  void* past = NULL;
  long i = 0, saved = 0;
  int same = 1;
  cpi_ty_objid id;
  listed(state, &now);
  same = now.count == before->count && memcmp(now.objects, before->objects, sizeof now.objects) == 0;
  if (!same) fprintf(stderr, "%s: the state lists %ld objects, not %ld, or others\n", what, now.count, before->count);
  CHECK(same);
  CHECK(cpi_state_get_obj_by_index(state, now.count, NULL, &past) != 0);
  cpi_alert_clear();
  for (; i < now.count && i < LISTED; ++i) CHECK(cpi_obj_id(now.objects[i], &id, &saved, NULL, NULL) == 0);
  return same;
}

/* The trial's state, with an asset of its own (`own`) and what the call
 * needs; 0 when a call failed. */
static int trial_made(const world* w, int call, int own, const char* label, trial* t) {
  const int before = failures;
  long pieces = 7;
  memset(t, 0, sizeof *t);
  snprintf(t->label, sizeof t->label, "%s", label);
  CHECK(cpi_state_create(w->con, 0, &t->state) == 0);
  if (own) {
    CHECK(cpi_obj_create(t->state, "asset", 0, &t->own) == 0 && t->own != NULL);
    CHECK(cpi_obj_set_field(t->own, "label", label, 0) == 0);
    CHECK(cpi_obj_set_field(t->own, "pieces", &pieces, 0) == 0);
  }
  if (call == call_add || call == call_unrelate_made) {
    CHECK(cpi_obj_make("asset", 0, &t->made) == 0);
    CHECK(cpi_obj_set_field(t->made, "label", "ms-made", 0) == 0);
  }
  if (call == call_update0 || call == call_update1) t->loaded = loaded(w->con, "ms-stored", &t->loaded_result);
  if (call == call_unrelate_pending || call == call_rollback)
    CHECK(cpi_rel_objs(t->state, t->own, w->home, "asset2location", 1) == 0);
  if (call == call_unrelate_made) CHECK(cpi_rel_objs(t->state, t->made, w->home, "asset2location", 1) == 0);
  if (call == call_rollback) CHECK(query_label_into(w->con, t->state, "ms-stored") == 0);
  if (call == call_unrelate_committed) {
    /* The pair linked again, by a state of its own. */
    long state = 0;
    CHECK(cpi_state_create(w->con, 0, &state) == 0);
    CHECK(cpi_rel_objs(state, w->linked, w->home, "asset2location", 1) == 0);
    CHECK(cpi_state_commit(state) == 0 && cpi_state_rollback(state) == 0);
  }
  return failures == before;
}

static long call_trial(int call, const world* w, trial* t) {
  switch (call) {
    case call_create: return cpi_obj_create(t->state, "asset", 0, &t->created);
    case call_update0: return cpi_obj_update(t->state, t->loaded, 0);
    case call_update1: return cpi_obj_update(t->state, t->loaded, 1);
    case call_add: return cpi_obj_add(t->state, t->made, 0);
    case call_query: return query_label_into(w->con, t->state, "ms-stored");
    case call_relate_pending: return cpi_rel_objs(t->state, t->own, w->home, "asset2location", 1);
    case call_unrelate_pending: return cpi_rel_objs(t->state, t->own, w->home, "asset2location", 0);
    case call_unrelate_made: return cpi_rel_objs(t->state, t->made, w->home, "asset2location", 0);
    case call_relate_committed: return cpi_rel_objs(t->state, w->stored, w->home, "asset2location", 1);
    case call_unrelate_committed: return cpi_rel_objs(t->state, w->linked, w->home, "asset2location", 0);
    default: return cpi_state_rollback(t->state);
  }
}

/* A refused call left nothing changed; what it was given is as before. */
static void unchanged(int call, const trial* t, const listing* before, const char* what) {
  long saved = 0;
  cpi_ty_objid id;
  listed_as(t->state, before, what);
  if (call == call_create) CHECK(t->created == NULL);
  if (t->made != NULL) CHECK(cpi_obj_id(t->made, &id, &saved, NULL, NULL) == 0);
  if (t->loaded != NULL) CHECK(cpi_obj_id(t->loaded, &id, &saved, NULL, NULL) == 0);
}

/* With memory back: the call served (a rollback is left to the end), the
 * commit served, the state rolled back, the host's objects freed. */
static void served_after(int call, const world* w, trial* t, long code) {
  if (code == 0 && call == call_rollback) return;
  if (code != 0 && call != call_rollback) CHECK(call_trial(call, w, t) == 0);
  if (call == call_create && t->created != NULL) {
    char label[72];
    snprintf(label, sizeof label, "%s-c", t->label);
    CHECK(cpi_obj_set_field(t->created, "label", label, 0) == 0);
    ++written;
  }
  CHECK(cpi_state_commit(t->state) == 0);
  if (t->own != NULL) ++written;
  if (t->made != NULL) {
    /* The state's now (added, or an end of its relations): its rollback
     * frees it. */
    CHECK(cpi_obj_free(t->made) != 0);
    cpi_alert_clear();
  }
  CHECK(cpi_state_rollback(t->state) == 0);
  if (t->loaded_result != NULL) CHECK(cpi_qry_free_results(t->loaded_result) == 0);
}

/* One trial: the call allowed `k` allocations, then refused one (`once`) or
 * every one until it returns. 1 when it was served with nothing refused. */
static int one_trial(const world* w, int call, int own, int once, long k) {
  trial t;
  listing before;
  long code = 0, met = 0;
  char label[64], what[160];
  snprintf(label, sizeof label, "ms-%d-%d-%d-%ld", call, own, once, k);
  snprintf(what, sizeof what, "%s %s, %s at allocation %ld", call_names[call], own ? "(own asset)" : "(empty state)",
           once ? "refused once" : "refused from there", k);
  if (!trial_made(w, call, own, label, &t)) return 1;
  listed(t.state, &before);
  met = gate_closed_at(&gate, k, once);
  code = call_trial(call, w, &t);
  met = gate_opened(&gate, met);
  if (refused_in_words(code, met, what)) unchanged(call, &t, &before, what);
  served_after(call, w, &t, code);
  return code == 0 && met == 0;
}

/* The call refused at each of its allocations in turn, both ways. */
static void each_allocation(const world* w, int call, int own) {
  int once = 0;
  for (; once < 2; ++once) {
    long k = 0;
    const int before = failures;
    while (k < MOST_ALLOCATIONS && !one_trial(w, call, own, once, k) && failures - before < 5) ++k;
    printf("%s%s, %s: refused at each of %ld allocations\n", call_names[call], own ? "" : " (empty state)",
           once ? "once" : "from there", k);
    CHECK(k < MOST_ALLOCATIONS);
  }
}

static void world_made(long con, world* w) {
  w->con = con;
  store_location(con, "ms-home");
  store_asset(con, "ms-stored", 1);
  store_asset(con, "ms-linked", 2);
  CHECK(cpi_state_create(con, 0, &w->other) == 0);
  w->home = queried_one(con, w->other, "location", "name", "ms-home");
  w->stored = queried(con, w->other, "ms-stored");
  w->linked = queried(con, w->other, "ms-linked");
}

static void steps(long con) {
  world w;
  int call = 0;
  /* Each line out at once: a crash keeps what came before it. */
  setvbuf(stdout, NULL, _IONBF, 0);
  CHECK(gate_found(&gate));
  if (failures != 0) return;
  world_made(con, &w);
  if (failures != 0) return;
  for (; call < calls; ++call) {
    if (ENTERS(call)) each_allocation(&w, call, 0);
    each_allocation(&w, call, 1);
  }
  CHECK(cpi_state_rollback(w.other) == 0);
  printf("%ld assets of the states' own written\n", written);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_mem_state", steps); }
