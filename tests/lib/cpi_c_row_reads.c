/* A host application written in C on the asset type of docs/own_type.sql,
 * checking that what it reads of an object is what its row holds and what
 * the guide says:
 *
 * - a decimal set finer than its column (price, number(9,2)) and committed
 *   reads as the row holds it, rounded, with that text's counts, in the
 *   committing state and in a query there, and is clean; the host prints
 *   "label|price" of each such asset, which the runner compares with the
 *   rows read by plain SQL;
 * - a decimal read right after a set has both counts from its text;
 * - cpi_obj_set_modified marks an object the state holds, however it came
 *   in (created, made and added by cpi_obj_update with flags 1, another
 *   state's new object added, a result's object added, a stored object
 *   added or found by a query in the state), and its commit writes the
 *   field set (the runner reads the pieces by SQL); an object the state
 *   does not hold, or holds only as a relation's end, answers 1.
 *
 *   cpi_c_row_reads SOCKET DATABASE LOGIN PASSWORD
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

#define NOT_MARKED 1L

struct committed_case {
  const char* label;
  const char* text;   /* set with '.' */
  long scale;         /* the record's scale */
  int stored_first;   /* an update of a stored asset, not an insert */
  const char* reads;  /* what the row holds, with '.' */
};

/* The decimal's text with '.', whatever the region's mark. */
static void plain_text(const cmn_ty_decimal* d, char* out, size_t size) {
  const char* mark = localeconv()->decimal_point;
  const char* at = strstr(d->text, mark);
  if (at == NULL || strcmp(mark, ".") == 0) {
    snprintf(out, size, "%s", d->text);
    return;
  }
  snprintf(out, size, "%.*s.%s", (int)(at - d->text), d->text, at + strlen(mark));
}

/* The price reads `want` (with '.') with its text's counts, and is clean. */
static void reads_as(void* asset, const char* want, const char* label) {
  const cmn_ty_decimal* price = NULL;
  char text[CMN_DEC_TEXT_SIZE];
  const char* point = strchr(want, '.');
  long digits = (long)strlen(want) - (point != NULL ? 1 : 0) - (want[0] == '-' ? 1 : 0);
  long dirty = -1;
  CHECK(cpi_obj_get_field(asset, "price", 0, &price, NULL) == 0 && price != NULL);
  if (price == NULL) return;
  plain_text(price, text, sizeof text);
  if (strcmp(text, want) != 0 || price->precision != digits ||
      price->scale != (point != NULL ? (long)strlen(point + 1) : 0))
    fprintf(stderr, "%s reads '%s' (%ld, %ld), not '%s'\n", label, text, price->precision, price->scale, want);
  CHECK(strcmp(text, want) == 0);
  CHECK(price->precision == digits);
  CHECK(price->scale == (point != NULL ? (long)strlen(point + 1) : 0));
  CHECK(cpi_obj_check_dirty(asset, "price", &dirty) == 0 && dirty == 0);
}

static void committed_decimal(long con, const struct committed_case* c) {
  long state = 0;
  void* asset = NULL;
  cmn_ty_decimal price;
  cmn_ty_decimal* set = &price;
  decimal_of(c->text, &price);
  price.scale = c->scale;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  if (c->stored_first) {
    store_asset(con, c->label, 1);
    asset = queried(con, state, c->label);
    CHECK(cpi_obj_update(state, asset, 0) == 0);
  } else {
    CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
    CHECK(cpi_obj_set_field(asset, "label", c->label, 0) == 0);
  }
  CHECK(cpi_obj_set_field(asset, "price", set, 0) == 0);
  CHECK(cpi_state_commit(state) == 0);
  reads_as(asset, c->reads, c->label);
  /* A query in the committing state answers the same handle. */
  CHECK(queried(con, state, c->label) == asset);
  reads_as(asset, c->reads, c->label);
  CHECK(cpi_state_commit(state) == 0); /* nothing left to write */
  reads_as(asset, c->reads, c->label);
  printf("%s|%s\n", c->label, c->reads);
  CHECK(cpi_state_rollback(state) == 0);
}

/* Both counts of a decimal read right after its set come from its text,
 * whatever the record set said. */
static void counts_after_set(long con) {
  static const struct {
    const char* text;
    long precision, scale;      /* as set */
    long read_precision, read_scale;
  } cases[] = {
      {"0.005", 0, -1, 4, 3},
      {"123.45", 2, 2, 5, 2},
      {"-7.5", 9, 1, 2, 1},
      {"40", 0, 0, 2, 0},
  };
  long state = 0;
  size_t i;
  void* asset = NULL;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    cmn_ty_decimal given;
    const cmn_ty_decimal* got = NULL;
    decimal_of(cases[i].text, &given);
    given.precision = cases[i].precision;
    given.scale = cases[i].scale;
    CHECK(cpi_obj_set_field(asset, "price", &given, 0) == 0);
    CHECK(cpi_obj_get_field(asset, "price", 0, &got, NULL) == 0 && got != NULL);
    if (got == NULL) continue;
    if (got->precision != cases[i].read_precision || got->scale != cases[i].read_scale)
      fprintf(stderr, "'%s' reads precision %ld, scale %ld\n", cases[i].text, got->precision, got->scale);
    CHECK(got->precision == cases[i].read_precision);
    CHECK(got->scale == cases[i].read_scale);
  }
  CHECK(cpi_state_rollback(state) == 0);
}

enum way_in { CREATED, MADE_UPDATED, OTHER_STATES_NEW, RESULTS, ADDED_STORED, QUERIED };

/* An asset of the label held by `state`, come in the way named; stored
 * before the mark (a new one committed first). *result holds a result to
 * free, *other a state to roll back. */
static void* held_asset(long con, long state, enum way_in way, const char* label, cpi_ty_qry_result** result,
                        long* other) {
  void* asset = NULL;
  switch (way) {
    case CREATED:
      CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
      CHECK(cpi_obj_set_field(asset, "label", label, 0) == 0);
      CHECK(cpi_state_commit(state) == 0);
      break;
    case MADE_UPDATED:
      CHECK(cpi_obj_make("asset", 0, &asset) == 0);
      CHECK(cpi_obj_set_field(asset, "label", label, 0) == 0);
      CHECK(cpi_obj_update(state, asset, 1) == 0);
      CHECK(cpi_state_commit(state) == 0);
      break;
    case OTHER_STATES_NEW:
      CHECK(cpi_state_create(con, 0, other) == 0);
      CHECK(cpi_obj_create(*other, "asset", 0, &asset) == 0);
      CHECK(cpi_obj_set_field(asset, "label", label, 0) == 0);
      CHECK(cpi_obj_add(state, asset, 0) == 0);
      CHECK(cpi_state_commit(*other) == 0);
      break;
    case RESULTS:
      store_asset(con, label, 1);
      asset = loaded(con, label, result);
      CHECK(cpi_obj_add(state, asset, 0) == 0);
      break;
    case ADDED_STORED:
      store_asset(con, label, 1);
      CHECK(cpi_state_create(con, 0, other) == 0);
      asset = queried(con, *other, label);
      CHECK(cpi_obj_add(state, asset, 0) == 0);
      break;
    case QUERIED:
      store_asset(con, label, 1);
      asset = queried(con, state, label);
      break;
  }
  return asset;
}

/* However the asset came into the state, the mark makes its commit write
 * the pieces set since (the runner reads them). */
static void marked_ways_in(long con) {
  static const struct {
    enum way_in way;
    const char* label;
    long pieces;
  } cases[] = {
      {CREATED, "m created", 21},       {MADE_UPDATED, "m made", 22}, {OTHER_STATES_NEW, "m other new", 23},
      {RESULTS, "m result", 24},        {ADDED_STORED, "m added", 25}, {QUERIED, "m queried", 26},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    long state = 0, other = 0, found = 0;
    cpi_ty_qry_result* result = NULL;
    void* asset = NULL;
    CHECK(cpi_state_create(con, 0, &state) == 0);
    asset = held_asset(con, state, cases[i].way, cases[i].label, &result, &other);
    CHECK(cpi_obj_find_obj_hdl_in_state(state, asset, 0, &found) == 0 && found == 1);
    CHECK(cpi_obj_set_field(asset, "pieces", &cases[i].pieces, 0) == 0);
    if (cpi_obj_set_modified(state, asset) != 0) fprintf(stderr, "%s: not marked\n", cases[i].label);
    CHECK(cpi_state_commit(state) == 0);
    CHECK(cpi_state_rollback(state) == 0);
    if (other != 0) CHECK(cpi_state_rollback(other) == 0);
    if (result != NULL) CHECK(cpi_qry_free_results(result) == 0);
  }
}

/* An object the state does not hold as one of its objects is not marked:
 * 1, no alert, nothing written. */
static void not_marked(long con) {
  long state = 0, pieces = 31;
  void *made = NULL, *end = NULL, *location = NULL;
  char text[256];
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_make("asset", 0, &made) == 0);
  CHECK(cpi_obj_set_field(made, "label", "u made", 0) == 0);
  CHECK(cpi_obj_set_modified(state, made) == NOT_MARKED);
  store_asset(con, "u end", 1);
  store_location(con, "u depot");
  {
    long holder = 0;
    CHECK(cpi_state_create(con, 0, &holder) == 0);
    end = queried(con, holder, "u end");
    location = queried_one(con, holder, "location", "name", "u depot");
    CHECK(cpi_rel_objs(state, end, location, "asset2location", 1) == 0);
    CHECK(cpi_obj_set_field(end, "pieces", &pieces, 0) == 0);
    CHECK(cpi_obj_set_modified(state, end) == NOT_MARKED);
    top_alert(text, sizeof text);
    CHECK(text[0] == '\0');
    CHECK(cpi_state_commit(state) == 0); /* the link only */
    CHECK(cpi_state_rollback(holder) == 0);
  }
  CHECK(cpi_state_rollback(state) == 0);
  CHECK(cpi_obj_free(made) == 0);
}

static void steps(long con) {
  static const struct committed_case cases[] = {
      {"d rounded", "12.345", 3, 0, "12.35"},   {"d padded", "12.3", 1, 0, "12.30"},
      {"d fraction", "0.5", 1, 0, "0.50"},      {"d whole", "7", 0, 0, "7.00"},
      {"d negative", "-1.005", 3, 0, "-1.01"},  {"d neg zero", "-0.004", 3, 0, "0.00"},
      {"d updated", "3.456", 3, 1, "3.46"},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) committed_decimal(con, &cases[i]);
  counts_after_set(con);
  marked_ways_in(con);
  not_marked(con);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_row_reads", steps); }
