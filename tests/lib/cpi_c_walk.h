/* What the C hosts that take a state apart share: a check of each call of a
 * long run that reports the first few failures only, and a walk of a state
 * by index compared with the handles the host expects, in their order.
 * Plain C99. */
#ifndef CPI_C_WALK_H
#define CPI_C_WALK_H

#include <stdlib.h>
#include <string.h>

#include "client/cpi_state.h"
#include "cpi_c_check.h"

/* The refusal of an index past the state's last object. */
#define INDEX_PAST_LAST 0x2c0001bL

/* 1 when the call answered 0; else 0, the failure counted, and the first
 * five of a run reported with their alerts (`what` and the item `i`). */
static inline int each_ok(long status, const char* what, long i) {
  static int reported = 0;
  if (status == 0) return 1;
  ++failures;
  if (reported++ < 5) {
    fprintf(stderr, "%s of item %ld: status 0x%lx\n", what, i, status);
    cpi_alert_print(stderr, 0);
  }
  cpi_alert_clear();
  return 0;
}

/* Handles in the order a walk of a state should give them, each with its
 * type (asset or location). */
typedef struct {
  void** handles;
  int* is_asset;
  long count, size;
} walk_list;

/* 1 when the list has room for `size` handles. */
static inline int walk_list_init(walk_list* list, long size) {
  list->count = 0;
  list->size = size > 0 ? size : 1;
  list->handles = malloc((size_t)list->size * sizeof *list->handles);
  list->is_asset = malloc((size_t)list->size * sizeof *list->is_asset);
  return list->handles != NULL && list->is_asset != NULL;
}

static inline void walk_list_add(walk_list* list, void* handle, int is_asset) {
  CHECK(list->count < list->size);
  if (list->count >= list->size) return;
  list->handles[list->count] = handle;
  list->is_asset[list->count++] = is_asset;
}

static inline void walk_list_free(walk_list* list) {
  free(list->handles);
  free(list->is_asset);
}

/* cpi_state_count of the state, of a type or of all (null); -1 when it
 * is refused. */
static inline long walk_count_of(long state, const char* type) {
  long n = -1;
  if (cpi_state_count(state, type, &n) != 0) {
    cpi_alert_clear();
    return -1;
  }
  return n;
}

static inline long walk_count(long state) { return walk_count_of(state, NULL); }

/* The state walked by index over `type` (null: all): every index answers
 * the list's next handle of that type, the count is the list's, and the
 * index past the last is refused. The first difference is reported. */
static inline void walk_type(long state, const char* type, const walk_list* list, const char* when) {
  long i, at = 0, differ = 0;
  const int want_asset = type != NULL && strcmp(type, "asset") == 0;
  void* object = NULL;
  for (i = 0; i < list->count; ++i) {
    if (type != NULL && list->is_asset[i] != want_asset) continue;
    object = NULL;
    if (cpi_state_get_obj_by_index(state, at, type, &object) != 0 || object != list->handles[i]) {
      if (differ++ == 0)
        fprintf(stderr, "%s, walk of %s: index %ld answers %p, expected %p (the list's %ld)\n", when,
                type ? type : "all types", at, object, list->handles[i], i);
      cpi_alert_clear();
    }
    ++at;
  }
  if (walk_count_of(state, type) != at)
    fprintf(stderr, "%s: cpi_state_count of %s %ld, expected %ld\n", when, type ? type : "all types",
            walk_count_of(state, type), at);
  CHECK(differ == 0);
  CHECK(walk_count_of(state, type) == at);
  CHECK(cpi_state_get_obj_by_index(state, at, type, &object) == INDEX_PAST_LAST);
  cpi_alert_clear();
}

/* The walk over all types, then over each. */
static inline void walk_check(long state, const walk_list* list, const char* when) {
  walk_type(state, NULL, list, when);
  walk_type(state, "asset", list, when);
  walk_type(state, "location", list, when);
}

#endif
