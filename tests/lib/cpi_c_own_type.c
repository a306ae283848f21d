/* A host application written in C on a CRM database with the types of
 * docs/own_type.sql (a location, an asset with a field of each value type):
 * it creates a location and assets, relates them, commits, queries the
 * location with its assets and re-reads their fields; then it writes and
 * re-reads the values a host must know the rules of (fields left unset, an
 * empty text, a decimal finer than its column, a float that is no finite number,
 * dates at the ends of the
 * range, without a time and with PM, short years, a relation to an id naming no
 * object, whose commit is refused until it is cancelled) and runs
 * a table of conditions (empty texts, case, wildcards, in-lists, doubles).
 * The caller checks the table with plain SQL.
 *
 *   cpi_c_own_type SOCKET DATABASE LOGIN PASSWORD
 *
 * Exit status 0 when every call and check went through, 1 otherwise (the
 * failed checks and the client's alerts on standard error). */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"

#include "cpi_c_check.h"
#include "cpi_c_values.h"

#define ID_NAMING_NOTHING 999L
#define REFUSED_VALUE 0x700027L /* a value no field of its type holds */
#define END_HAS_NO_ROW 0x2000026L  /* a commit's relation names no row */

/* A date written and read back, in the form ORBISAN_DATE_FORMAT chooses:
 * the default's (%m/%d/%Y, also for a form that is unusable) or %d.%m.%Y. */
struct date_case {
  const char* label;
  const char* slashed; /* written, then read, in the default form */
  const char* slashed_read;
  const char* dotted; /* the same under %d.%m.%Y */
  const char* dotted_read;
};

static const struct date_case date_cases[] = {
    {"no time", "05/06/2024", "05/06/2024 00:00:00", "06.05.2024", "06.05.2024 00:00:00"},
    {"first day", "01/01/1753 00:00:00", "?/?/? ?:?:?", "01.01.1753 00:00:00", "?.?.? ?:?:?"},
    {"unset mark", "?/?/? ?:?:?", "?/?/? ?:?:?", "?.?.? ?:?:?", "?.?.? ?:?:?"},
    {"end mark", "*/*/* *:*:*", "*/*/* *:*:*", "*.*.* *:*:*", "*.*.* *:*:*"},
    {"last day", "12/31/4712 00:00:00", "*/*/* *:*:*", "31.12.4712 00:00:00", "*.*.* *:*:*"},
    {"short year", "05/06/24 10:11:12", "05/06/2024 10:11:12", "06.05.24 10:11:12", "06.05.2024 10:11:12"},
    {"last second", "12/31/4712 23:59:59", "*/*/* *:*:*", "31.12.4712 23:59:59", "*.*.* *:*:*"},
    {"year 29", "05/06/29 10:11:12", "05/06/2029 10:11:12", "06.05.29 10:11:12", "06.05.2029 10:11:12"},
    {"year 30", "05/06/30 10:11:12", "05/06/1930 10:11:12", "06.05.30 10:11:12", "06.05.1930 10:11:12"},
    {"year 199", "05/06/199 10:11:12", "05/06/2099 10:11:12", "06.05.199 10:11:12", "06.05.2099 10:11:12"},
    {"year 150", "05/06/150 10:11:12", "05/06/2050 10:11:12", "06.05.150 10:11:12", "06.05.2050 10:11:12"},
    /* A 12-hour mark after a time in the 24-hour form: PM adds 12 hours. */
    {"evening", "05/06/2024 10:11:12 PM", "05/06/2024 22:11:12", "06.05.2024 10:11:12 PM", "06.05.2024 22:11:12"},
};

static int dotted_dates(void) {
  const char* form = getenv("ORBISAN_DATE_FORMAT");
  return form != NULL && strcmp(form, "%d.%m.%Y") == 0;
}

static const char* date_written(const struct date_case* c) { return dotted_dates() ? c->dotted : c->slashed; }
static const char* date_read(const struct date_case* c) { return dotted_dates() ? c->dotted_read : c->slashed_read; }

/* A location and the asset "Drill" at it, with every field set; assets
 * with their label only (or an empty one) and one related by id to a
 * location id number that names no stored location: the commit is refused
 * naming it and writes nothing until the relation is cancelled. */
static void write_assets(long con) {
  static const char* const labels[] = {"Spare", "", "drill", "50%_off", "50 off", "a'b,c", "x"};
  long state = 0, pieces = 3;
  double weight = 2.5;
  float ratio = 0.1f, refused[] = {NAN, INFINITY, -INFINITY};
  cmn_ty_decimal price;
  void *depot = NULL, *drill = NULL, *far = NULL, *other = NULL;
  cpi_ty_objid nowhere = {4200, ID_NAMING_NOTHING, 0};
  size_t i;
  decimal_of("12.345", &price); /* finer than the column's scale 2 */
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "location", 0, &depot) == 0);
  CHECK(cpi_obj_set_field(depot, "name", "Depot", 0) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &drill) == 0);
  CHECK(cpi_obj_set_field(drill, "label", "Drill", 0) == 0);
  CHECK(cpi_obj_set_field(drill, "pieces", &pieces, 0) == 0);
  CHECK(cpi_obj_set_field(drill, "weight", &weight, 0) == 0);
  CHECK(cpi_obj_set_field(drill, "price", &price, 0) == 0);
  CHECK(cpi_obj_set_field(drill, "ratio", &ratio, 0) == 0);
  for (i = 0; i < sizeof refused / sizeof refused[0]; ++i) { /* the 0.1f stays */
    CHECK(cpi_obj_set_field(drill, "ratio", &refused[i], 0) == REFUSED_VALUE);
    cpi_alert_clear();
  }
  CHECK(cpi_obj_set_field(drill, "bought", date_written(&date_cases[0]), 0) == 0);
  CHECK(cpi_rel_objs(state, drill, depot, "asset2location", 1) == 0);
  for (i = 0; i < sizeof labels / sizeof labels[0]; ++i) {
    CHECK(cpi_obj_create(state, "asset", 0, &other) == 0);
    CHECK(cpi_obj_set_field(other, "label", labels[i], 0) == 0);
  }
  CHECK(cpi_obj_create(state, "asset", 0, &other) == 0); /* nothing set */
  CHECK(cpi_obj_create(state, "asset", 0, &far) == 0);
  CHECK(cpi_obj_set_field(far, "label", "Far", 0) == 0);
  CHECK(cpi_rel_toid(state, far, &nowhere, "asset2location", 1) == 0);
  refused_with(cpi_state_commit(state), END_HAS_NO_ROW, "the 'location' of id 999 has no row", "Far");
  CHECK(cpi_rel_toid(state, far, &nowhere, "asset2location", 0) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

/* The location by its name with its assets (level 1, related to level 0),
 * and the asset's fields as they read back. */
static void read_assets(long con) {
  long state = 0, n = 0, assets = 0, pieces = 0;
  double weight = 0;
  float ratio = 0;
  const char *label = NULL, *bought = NULL;
  const cmn_ty_decimal* price = NULL;
  char rounded[CMN_DEC_TEXT_SIZE];
  void** found = NULL;
  void** at_depot = NULL;
  cpi_ty_fcond by_name = {CPI_OP_EQUAL, "name", "Depot"};
  cpi_ty_trav_map map[2];
  cpi_ty_qry_result* result = NULL;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  cpi_qry_trav_map_init(2, map);
  map[0].type_name = "location";
  map[0].cond_count = 1;
  map[0].conds = &by_name;
  map[1].kind = CPI_KIND_RELATED;
  map[1].parent = 0;
  map[1].rel_name = "location2asset";
  CHECK(cpi_qry_traverse_map(con, state, NULL, 2, map, 0, &result) == 0);
  CHECK(cpi_qry_get_result(result, 0, 0, &n, &found) == 0 && n == 1);
  CHECK(cpi_qry_get_result(result, 1, 0, &assets, &at_depot) == 0 && assets == 1);
  if (assets == 1) {
    CHECK(cpi_obj_get_field(at_depot[0], "label", 0, &label, NULL) == 0 && strcmp(label, "Drill") == 0);
    CHECK(cpi_obj_get_field(at_depot[0], "pieces", 0, &pieces, NULL) == 0 && pieces == 3);
    CHECK(cpi_obj_get_field(at_depot[0], "weight", 0, &weight, NULL) == 0 && weight == 2.5);
    CHECK(cpi_obj_get_field(at_depot[0], "ratio", 0, &ratio, NULL) == 0 && ratio == 0.1f);
    user_form("12.35", rounded, sizeof rounded);
    CHECK(cpi_obj_get_field(at_depot[0], "price", 0, &price, NULL) == 0 && strcmp(price->text, rounded) == 0);
    CHECK(cpi_obj_get_field(at_depot[0], "bought", 0, &bought, NULL) == 0 &&
          strcmp(bought, date_read(&date_cases[0])) == 0);
  }
  if (result != NULL) cpi_qry_free_results(result);
  CHECK(cpi_state_rollback(state) == 0);
}

/* A condition on the asset's fields (numbers written with '.') and how
 * many assets meet it, or the status that refuses it. */
struct cond_case {
  int op;
  const char* field;
  const char* value;
  long count;
  long status;
};

#define TOO_LARGE 0x10001fL
#define TOO_SMALL 0x100020L
#define NOT_REAL 0x100016L

static const struct cond_case cond_cases[] = {
    {CPI_OP_EQUAL, "label", "", 2, 0},            /* empty and never set: NULL */
    {CPI_OP_NOT_EQUAL, "label", "Drill", 9, 0},    /* NULL labels included */
    {CPI_OP_EQUAL, "label", "drill", 1, 0},        /* case counts */
    {CPI_OP_STARTS_WITH, "label", "50%", 2, 0},    /* % is any run */
    {CPI_OP_STARTS_WITH, "label", "50_", 2, 0},    /* _ is any one character */
    {CPI_OP_CONTAINS, "label", "%", 8, 0},         /* no label is left out */
    {CPI_OP_IN, "label", "'a'b,c'", 0, 0},
    {CPI_OP_IN, "label", "\"a'b,c\"", 0, 0},
    {CPI_OP_IN, "label", "'x', 'Drill'", 2, 0},
    {CPI_OP_GREATER, "weight", "2", 1, 0},
    {CPI_OP_LESS, "weight", "9999999.99", 10, 0},
    {CPI_OP_GREATER, "weight", "-9999999.99", 10, 0},
    {CPI_OP_LESS, "weight", "10000000", -1, TOO_LARGE},
    {CPI_OP_GREATER, "weight", "-10000000", -1, TOO_SMALL},
    {CPI_OP_GREATER, "weight", "1e3", -1, NOT_REAL},
};

static void run_conditions(long con) {
  size_t i;
  for (i = 0; i < sizeof cond_cases / sizeof cond_cases[0]; ++i) {
    const struct cond_case* c = &cond_cases[i];
    cpi_ty_fcond cond;
    long state = 0, n = -1, status;
    char value[64];
    user_form(c->value, value, sizeof value); /* a number in the region's form */
    cond.op = c->op;
    cond.field = c->field;
    cond.value = value;
    CHECK(cpi_state_create(con, 0, &state) == 0);
    status = query_one_level(con, state, "asset", &cond, &n, NULL);
    if (status != 0) n = -1;
    if (n != c->count || status != c->status)
      fprintf(stderr, "case %u: %s %d '%s': %ld found (status 0x%lx), %ld expected (0x%lx)\n", (unsigned)i,
              c->field, c->op, c->value, n, status, c->count, c->status);
    CHECK(n == c->count && status == c->status);
    cpi_alert_clear();
    CHECK(cpi_state_rollback(state) == 0);
  }
}

/* A year written with leading zeros is that year: before 1753, refused. */
static const char* const years_as_written[][2] = {{"05/06/0150 10:11:12", "06.05.0150 10:11:12"},
                                                  {"01/01/0001 00:00:00", "01.01.0001 00:00:00"},
                                                  {"12/31/0099", "31.12.0099"}};

/* Each date by an asset of its own, committed, read back by a query; the
 * years written with leading zeros refused, naming nothing stored. */
static void write_dates(long con) {
  size_t i;
  for (i = 0; i < sizeof years_as_written / sizeof years_as_written[0]; ++i) {
    const char* text = years_as_written[i][dotted_dates() ? 1 : 0];
    long state = 0;
    void* asset = NULL;
    CHECK(cpi_state_create(con, 0, &state) == 0);
    CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
    if (cpi_obj_set_field(asset, "bought", text, 0) != REFUSED_VALUE) {
      fprintf(stderr, "the date '%s' was not refused\n", text);
      CHECK(0);
    }
    cpi_alert_clear();
    CHECK(cpi_state_rollback(state) == 0);
  }
  for (i = 0; i < sizeof date_cases / sizeof date_cases[0]; ++i) {
    const struct date_case* c = &date_cases[i];
    const char* expected = date_read(c);
    const char* read = NULL;
    cpi_ty_fcond by_label;
    long state = 0, n = 0;
    void* asset = NULL;
    CHECK(cpi_state_create(con, 0, &state) == 0);
    CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
    CHECK(cpi_obj_set_field(asset, "label", c->label, 0) == 0);
    CHECK(cpi_obj_set_field(asset, "bought", date_written(c), 0) == 0);
    CHECK(cpi_state_commit(state) == 0);
    CHECK(cpi_state_rollback(state) == 0);
    by_label.op = CPI_OP_EQUAL;
    by_label.field = "label";
    by_label.value = c->label;
    CHECK(cpi_state_create(con, 0, &state) == 0);
    CHECK(query_one_level(con, state, "asset", &by_label, &n, &asset) == 0 && n == 1);
    if (asset != NULL) CHECK(cpi_obj_get_field(asset, "bought", 0, &read, NULL) == 0);
    if (read == NULL || strcmp(read, expected) != 0)
      fprintf(stderr, "'%s' reads '%s', not '%s'\n", c->label, read != NULL ? read : "(none)", expected);
    CHECK(read != NULL && strcmp(read, expected) == 0);
    CHECK(cpi_state_rollback(state) == 0);
  }
}

static void steps(long con) {
  write_assets(con);
  read_assets(con);
  run_conditions(con);
  write_dates(con);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_own_type", steps); }
