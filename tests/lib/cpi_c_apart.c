/* A host application written in C on the types of docs/own_type.sql that
 * takes its states apart in a random order (seeded: the seed is printed,
 * and the same seed gives the same order):
 *
 *   cpi_c_apart SOCKET DATABASE LOGIN PASSWORD store COUNT (16 to 999,999)
 *     COUNT assets and COUNT locations ("s-" and a number), stored by one
 *     commit, not related;
 *   cpi_c_apart SOCKET DATABASE LOGIN PASSWORD apart COUNT SEED
 *     (SEED a number, or `random`) on those stored pairs:
 *     1. each pair related by ids in a state, then each relate cancelled by
 *        an unrelate of the same pair in a random order, a quarter of them
 *        each way: by ids or with one end's handle, named from the near end
 *        (asset2location) or the far end (location2asset). Each unrelate
 *        meets its pending relate (nothing is stored, so one that did not
 *        would be refused); the handles named are held by the state as
 *        ends, in the order the unrelates named them; the commit writes
 *        no link;
 *     2. COUNT new objects created in a state ("r-" and a number, assets
 *        and locations in turn), among them stored assets changed and
 *        marked for update, stored locations held as ends by a relate and
 *        its cancel, and some of those ends added; then every marked asset
 *        and a random half of the others removed in a random order (the
 *        created ones freed at once). After a third of the removals and
 *        after all, the state is walked by index, all types and each type:
 *        its objects in the order they came in, then the ends not among
 *        them in the order first named, each live handle once, none
 *        removed, as many as cpi_state_count says. The commit writes the
 *        kept created objects and nothing else (a line `kept asset LABEL
 *        PIECES` or `kept location NAME` for each, which the runner
 *        compares with the tables).
 *
 * Exit status 0 when every call and check went through, 1 otherwise (the
 * failed checks and the client's alerts on standard error), 2 on a wrong
 * command line. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_state.h"

#include "cpi_c_check.h"
#include "cpi_c_pairs.h"
#include "cpi_c_random.h"
#include "cpi_c_walk.h"

#define NOT_RELATED 0x2000023L
#define NOT_IN_STATE 0x2000024L

enum { UNRELATE = 0, RELATE = 1 };

/* The ways an unrelate names a pair: by ids or with one end's handle, from
 * the asset's end or the location's. */
enum { NEAR_BY_IDS, FAR_BY_IDS, NEAR_BY_HANDLE, FAR_BY_HANDLE, WAYS };
static const char* const way_names[WAYS] = {"near end by ids", "far end by ids", "near end's handle",
                                            "far end's handle"};

static long unrelate(long state, const stored_pairs* s, long i, int way) {
  switch (way) {
    case NEAR_BY_IDS: return cpi_rel_ids(state, &s->asset_ids[i], &s->location_ids[i], "asset2location", UNRELATE);
    case FAR_BY_IDS: return cpi_rel_ids(state, &s->location_ids[i], &s->asset_ids[i], "location2asset", UNRELATE);
    case NEAR_BY_HANDLE: return cpi_rel_toid(state, s->assets[i], &s->location_ids[i], "asset2location", UNRELATE);
    default: return cpi_rel_toid(state, s->locations[i], &s->asset_ids[i], "location2asset", UNRELATE);
  }
}

/* Every pair's relate by ids cancelled in the order `order`, each way in
 * turn; the handles named, in the order named, in `ends`. */
static void cancel_in_order(long state, const stored_pairs* s, const long* order, walk_list* ends) {
  long k, bad = 0, by_way[WAYS] = {0};
  for (k = 0; k < s->count; ++k) bad += !each_ok(cpi_rel_ids(state, &s->asset_ids[k], &s->location_ids[k],
                                                             "asset2location", RELATE), "relate by ids", k);
  CHECK(walk_count(state) == 0);
  for (k = 0; k < s->count; ++k) {
    const long i = order[k];
    const int way = (int)(k % WAYS);
    bad += !each_ok(unrelate(state, s, i, way), way_names[way], i);
    ++by_way[way];
    if (way == NEAR_BY_HANDLE) walk_list_add(ends, s->assets[i], 1);
    if (way == FAR_BY_HANDLE) walk_list_add(ends, s->locations[i], 0);
  }
  CHECK(bad == 0);
  printf("%ld relates by ids cancelled (%ld %s, %ld %s, %ld %s, %ld %s)\n", s->count, by_way[0], way_names[0],
         by_way[1], way_names[1], by_way[2], way_names[2], by_way[3], way_names[3]);
}

static void cancels(long con, const stored_pairs* s, cpi_c_random* r) {
  long state = 0, k;
  long* order = cpi_c_random_order(r, s->count);
  walk_list ends;
  CHECK(order != NULL && walk_list_init(&ends, s->count));
  if (order == NULL || ends.handles == NULL) return;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  cancel_in_order(state, s, order, &ends);
  walk_check(state, &ends, "the relates cancelled");
  /* Nothing pending any more, nothing stored: a second unrelate is refused. */
  for (k = 0; k < s->count; k += s->count / 3 > 0 ? s->count / 3 : 1)
    refused_with(unrelate(state, s, order[k], (int)(k % WAYS)), NOT_RELATED, "there is nothing to unrelate",
                 "a second unrelate");
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  walk_list_free(&ends);
  free(order);
}

/* Where an object the second state holds came from. */
enum { CREATED, MARKED, END };

typedef struct {
  void* handle;
  int is_asset, origin;
  int in_state; /* one of the state's objects now, not only an end */
  long number;  /* a created object's label number */
} held;

/* What the state holds, as the host keeps track of it: the handles, those
 * that became its objects in that order, and the ends in the order the
 * relations first named them. */
typedef struct {
  held* items;
  long count;
  long* own;
  long owns;
  long* ends;
  long end_count;
} held_model;

static int model_init(held_model* m, long size) {
  m->items = calloc((size_t)size, sizeof *m->items);
  m->own = calloc((size_t)size, sizeof *m->own);
  m->ends = calloc((size_t)size, sizeof *m->ends);
  m->count = m->owns = m->end_count = 0;
  return m->items != NULL && m->own != NULL && m->ends != NULL;
}

static void model_free(held_model* m) {
  free(m->items);
  free(m->own);
  free(m->ends);
}

static long model_push(held_model* m, void* handle, int is_asset, int origin, long number) {
  held* h = &m->items[m->count];
  h->handle = handle;
  h->is_asset = is_asset;
  h->origin = origin;
  h->in_state = origin != END;
  h->number = number;
  if (h->in_state) m->own[m->owns++] = m->count;
  else m->ends[m->end_count++] = m->count;
  return m->count++;
}

/* An end becomes one of the state's objects. */
static void model_add(held_model* m, long item) {
  m->items[item].in_state = 1;
  m->own[m->owns++] = item;
}

/* The handles a walk of the state answers, in their order. */
static void model_expected(const held_model* m, walk_list* list) {
  long i;
  list->count = 0;
  for (i = 0; i < m->owns; ++i)
    if (m->items[m->own[i]].in_state) walk_list_add(list, m->items[m->own[i]].handle, m->items[m->own[i]].is_asset);
  for (i = 0; i < m->end_count; ++i)
    if (!m->items[m->ends[i]].in_state) walk_list_add(list, m->items[m->ends[i]].handle, 0);
}

/* Step i of the filling: a new object, and now and then a stored asset
 * changed and marked, a stored location held as an end (its relate by
 * handle cancelled by ids from the other end), an end added. */
static int fill_step(long state, const stored_pairs* s, held_model* m, long i) {
  const int is_asset = i % 2 == 0;
  long pieces = -1;
  char label[24];
  void* object = NULL;
  int ok = each_ok(cpi_obj_create(state, is_asset ? "asset" : "location", 0, &object), "create", i);
  label_of(label, "r-", i);
  if (ok) ok = each_ok(cpi_obj_set_field(object, is_asset ? "label" : "name", label, 0), "set label", i) &&
               (!is_asset || each_ok(cpi_obj_set_field(object, "pieces", &i, 0), "set pieces", i));
  if (ok) model_push(m, object, is_asset, CREATED, i);
  if (ok && i % 8 == 3 &&
      (ok = each_ok(cpi_obj_set_field(s->assets[i], "pieces", &pieces, 0), "change stored", i) &&
            each_ok(cpi_obj_update(state, s->assets[i], 0), "mark stored", i)))
    model_push(m, s->assets[i], 1, MARKED, i);
  if (ok && i % 8 == 5 &&
      (ok = each_ok(cpi_rel_toid(state, s->locations[i], &s->asset_ids[i], "location2asset", RELATE), "relate", i) &&
            each_ok(cpi_rel_ids(state, &s->asset_ids[i], &s->location_ids[i], "asset2location", UNRELATE),
                    "cancel", i)))
    model_push(m, s->locations[i], 0, END, i);
  /* The end named eight steps before this one's. */
  if (ok && i % 16 == 13 && (ok = each_ok(cpi_obj_add(state, m->items[m->ends[m->end_count - 2]].handle, 0),
                                          "add end", i)))
    model_add(m, m->ends[m->end_count - 2]);
  return ok;
}

/* The objects to remove, in a random order: every marked one, and a random
 * half of the others; their count in *n. */
static long* removal_order(const held_model* m, cpi_c_random* r, long* n) {
  long* chosen = malloc((size_t)m->owns * sizeof *chosen);
  long* order = NULL;
  long i, k;
  *n = 0;
  if (chosen == NULL) return NULL;
  for (i = 0; i < m->owns; ++i)
    if (m->items[m->own[i]].origin == MARKED || cpi_c_random_below(r, 2) == 1) chosen[(*n)++] = m->own[i];
  order = cpi_c_random_order(r, *n);
  for (k = 0; order != NULL && k < *n; ++k) order[k] = chosen[order[k]];
  free(chosen);
  return order;
}

static void walk_model(long state, const held_model* m, walk_list* list, const char* when) {
  model_expected(m, list);
  walk_check(state, list, when);
}

/* The items of `order` removed in turn, a created one freed at once; the
 * state walked before, after a third, and after all. */
static void remove_in_order(long state, held_model* m, const long* order, long n, walk_list* list) {
  long k, bad = 0;
  walk_model(state, m, list, "before the removals");
  for (k = 0; k < n; ++k) {
    held* h = &m->items[order[k]];
    bad += !each_ok(cpi_obj_remove(state, h->handle), "remove", k);
    h->in_state = 0;
    if (h->origin == CREATED) bad += !each_ok(cpi_obj_free(h->handle), "free removed", k);
    if (k + 1 == n / 3) walk_model(state, m, list, "after a third of the removals");
  }
  CHECK(bad == 0);
  walk_model(state, m, list, "after the removals");
}

/* A removed object that stays valid (a marked one, an added end) is not
 * the state's to remove again. */
static void removed_again(long state, const held_model* m, const long* order, long n) {
  long k;
  int done[2] = {0, 0};
  for (k = 0; k < n; ++k) {
    const held* h = &m->items[order[k]];
    if (h->origin == CREATED || done[h->origin == END]) continue;
    done[h->origin == END] = 1;
    refused_with(cpi_obj_remove(state, h->handle), NOT_IN_STATE, "there is nothing to remove", "removed again");
  }
}

static void print_kept(const held_model* m) {
  long i, kept = 0;
  for (i = 0; i < m->owns; ++i) {
    const held* h = &m->items[m->own[i]];
    if (h->origin != CREATED || !h->in_state) continue;
    ++kept;
    if (h->is_asset) printf("kept asset r-%06ld %ld\n", h->number, h->number);
    else printf("kept location r-%06ld\n", h->number);
  }
  printf("%ld created objects kept and committed\n", kept);
}

static void removals(long con, const stored_pairs* s, cpi_c_random* r) {
  held_model m;
  walk_list list;
  long state = 0, i, n = 0, bad = 0;
  long* order = NULL;
  /* Each step holds at most four objects: created, marked, end, added. */
  CHECK(model_init(&m, 2 * s->count) && walk_list_init(&list, 2 * s->count));
  if (m.items == NULL || list.handles == NULL) return;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  for (i = 0; i < s->count; ++i) bad += !fill_step(state, s, &m, i);
  CHECK(bad == 0);
  order = removal_order(&m, r, &n);
  CHECK(order != NULL);
  if (order != NULL) {
    printf("%ld objects in the state (%ld of them ends), %ld removed in a random order\n", m.count, m.end_count, n);
    remove_in_order(state, &m, order, n, &list);
    removed_again(state, &m, order, n);
    CHECK(cpi_state_commit(state) == 0);
    print_kept(&m);
  }
  CHECK(cpi_state_rollback(state) == 0);
  free(order);
  walk_list_free(&list);
  model_free(&m);
}

static void steps(long con, const char* mode, long count, const char* seed_text) {
  stored_pairs pairs;
  cpi_c_random r;
  if (strcmp(mode, "store") == 0) {
    store_pairs(con, count);
    return;
  }
  r.state = cpi_c_random_seed(seed_text);
  printf("ORBISAN_APART_SEED=%llu\n", r.state);
  if (load_pairs(con, count, &pairs)) {
    cancels(con, &pairs, &r);
    removals(con, &pairs, &r);
  }
  free_pairs(&pairs);
}

int main(int argc, char** argv) {
  long con = 0;
  const int store_mode = argc == 7 && strcmp(argv[5], "store") == 0;
  const int apart_mode = argc == 8 && strcmp(argv[5], "apart") == 0;
  const long count = argc > 6 ? strtol(argv[6], NULL, 10) : 0;
  /* From 16 pairs on, each kind of step of the second state comes at least once. */
  if ((!store_mode && !apart_mode) || count < 16 || count > 999999) {
    fprintf(stderr, "usage: %s SOCKET DATABASE LOGIN PASSWORD store COUNT|apart COUNT SEED\n", argv[0]);
    return 2;
  }
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  if (con == 0) return 1;
  steps(con, argv[5], count, apart_mode ? argv[7] : "0");
  CHECK(cpi_sess_logout(con) == 0);
  return cpi_c_status();
}
