/* A commit met by the end of memory at each of its allocations in turn, on
 * a CRM database with the types of docs/own_type.sql and the ticket of
 * tests/data/crm_objects.sql, preloaded with tests/lib/fail_alloc_preload.c.
 *
 *   cpi_c_mem_commit SOCKET DATABASE LOGIN PASSWORD
 *
 * Each round stores an asset to change, an asset to delete and a location,
 * then fills a state: the first asset queried and its pieces set, the
 * second marked for delete by the commit, a new ticket whose amount has
 * more places than its number(19,2) column, a new asset related to the
 * stored location and a new asset related to a new location. The state's
 * commit is refused its allocation K alone (the next ones let through, as
 * a transient end of memory would), or K and every one after it until it
 * returns. A refused commit answers the memory alert in words and leaves
 * everything as it was: the state's count and listing (the same handles in
 * the same order, each valid), the new objects without ids, the rows (read
 * with plain SQL through the mariadb client, ORB_MARIADB_DATABASE naming
 * the database). A commit served has written them all. Either way the next
 * commit is served and the rows are then as one commit writes them, each
 * object once. K runs from 0 until the commit meets no refusal.
 *
 * Exit status 0 when every check held, 1 otherwise, 2 on a wrong command
 * line. Standard output: the allocations of the commit and the refusals. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cpi_c_assets.h"
#include "cpi_c_check.h"
#include "cpi_c_values.h"
#include "client/cpi_obj.h"
#include "client/cpi_rel.h"
#include "client/cpi_state.h"

#define NO_MEMORY 0x100003L
/* More objects than a round's state holds. */
#define MOST_HELD 16

/* The preloaded gate (tests/lib/fail_alloc_preload.c). */
typedef struct {
  long* left;
  long* refused;
  long* once;
} alloc_gate;

/* A round's state and what it holds; `fresh` the objects its commit
 * inserts. */
typedef struct {
  long state;
  void* fresh[4];
  long count;
  void* listed[MOST_HELD];
  char tag[48];
} round_state;

static const char* g_socket = "";

/* The round's rows by plain SQL, one line: the new ticket and its amount,
 * the new assets (with a location, at the stored one), the new location,
 * the changed asset's pieces, the deleted asset's rows. */
static void rows_of(const char* tag, char* line, size_t size) {
  char command[2048];
  FILE* p = NULL;
  size_t n = 0;
  const char* db = getenv("ORB_MARIADB_DATABASE");
  snprintf(command, sizeof command,
           "mariadb --no-defaults --socket='%s' -uroot --batch --skip-column-names '%s' -e \""
           "select concat_ws(' ', (select count(*) from table_ticket where title = 't%s'),"
           " coalesce((select max(amount) from table_ticket where title = 't%s'), '-'),"
           " (select count(*) from table_asset where label = 'n%s'),"
           " (select count(*) from table_asset a join table_location l on l.objid = a.asset2location"
           "  where a.label = 'n%s' and l.name = 'l%s'),"
           " (select count(*) from table_asset where label = 'm%s'),"
           " (select count(*) from table_location where name = 'k%s'),"
           " (select count(*) from table_asset a join table_location l on l.objid = a.asset2location"
           "  where a.label = 'm%s' and l.name = 'k%s'),"
           " coalesce((select max(pieces) from table_asset where label = 'c%s'), '-'),"
           " (select count(*) from table_asset where label = 'd%s'))\" 2>&1",
           g_socket, db != NULL ? db : "", tag, tag, tag, tag, tag, tag, tag, tag, tag, tag, tag);
  line[0] = '\0';
  p = popen(command, "r");
  CHECK(p != NULL);
  if (p == NULL) return;
  n = fread(line, 1, size - 1, p);
  line[n] = '\0';
  if (n > 0 && line[n - 1] == '\n') line[n - 1] = '\0';
  CHECK(pclose(p) == 0);
}

/* The rows before the commit and after one commit wrote the state. */
#define ROWS_BEFORE "0 - 0 0 0 0 0 1 1"
#define ROWS_WRITTEN "1 12345678901234567.89 1 1 1 1 1 2 0"

static void* new_in(long state, const char* type, const char* field, const char* text) {
  void* object = NULL;
  CHECK(cpi_obj_create(state, type, 0, &object) == 0 && object != NULL);
  if (object != NULL) CHECK(cpi_obj_set_field(object, field, text, 0) == 0);
  return object;
}

/* The round's stored objects and its state, filled; its listing read. */
static void fill_round(long con, round_state* r) {
  char label[64];
  long pieces = 2, i = 0;
  void* changed = NULL;
  void* deleted = NULL;
  void* stored_location = NULL;
  cmn_ty_decimal amount;
  snprintf(label, sizeof label, "c%s", r->tag), store_asset(con, label, 1);
  snprintf(label, sizeof label, "d%s", r->tag), store_asset(con, label, 1);
  snprintf(label, sizeof label, "l%s", r->tag), store_location(con, label);
  CHECK(cpi_state_create(con, 0, &r->state) == 0);
  snprintf(label, sizeof label, "c%s", r->tag), changed = queried(con, r->state, label);
  if (changed != NULL) CHECK(cpi_obj_set_field(changed, "pieces", &pieces, 0) == 0);
  if (changed != NULL) CHECK(cpi_obj_update(r->state, changed, 0) == 0);
  snprintf(label, sizeof label, "d%s", r->tag), deleted = queried(con, r->state, label);
  if (deleted != NULL) CHECK(cpi_obj_delete(r->state, deleted, 2) == 0);
  snprintf(label, sizeof label, "t%s", r->tag), r->fresh[0] = new_in(r->state, "ticket", "title", label);
  decimal_of("12345678901234567.891", &amount);
  if (r->fresh[0] != NULL) CHECK(cpi_obj_set_field(r->fresh[0], "amount", &amount, 0) == 0);
  snprintf(label, sizeof label, "n%s", r->tag), r->fresh[1] = new_in(r->state, "asset", "label", label);
  snprintf(label, sizeof label, "l%s", r->tag);
  stored_location = queried_one(con, r->state, "location", "name", label);
  CHECK(cpi_rel_objs(r->state, r->fresh[1], stored_location, "asset2location", 1) == 0);
  snprintf(label, sizeof label, "m%s", r->tag), r->fresh[2] = new_in(r->state, "asset", "label", label);
  snprintf(label, sizeof label, "k%s", r->tag), r->fresh[3] = new_in(r->state, "location", "name", label);
  CHECK(cpi_rel_objs(r->state, r->fresh[2], r->fresh[3], "asset2location", 1) == 0);
  CHECK(cpi_state_count(r->state, NULL, &r->count) == 0 && r->count > 0 && r->count <= MOST_HELD);
  for (i = 0; i < r->count && i < MOST_HELD; ++i)
    CHECK(cpi_state_get_obj_by_index(r->state, i, NULL, &r->listed[i]) == 0);
}

/* The state as it was filled: the same count, the same handles in the same
 * order, each valid, the new ones without ids. `what` names the round. */
static void state_as_filled(const round_state* r, const char* what) {
  long count = -1, i = 0, differ = 0;
  CHECK(cpi_state_count(r->state, NULL, &count) == 0);
  if (count != r->count) fprintf(stderr, "%s: the state counts %ld, not %ld\n", what, count, r->count);
  CHECK(count == r->count);
  for (i = 0; i < r->count; ++i) {
    void* object = NULL;
    cpi_ty_objid id;
    long saved = -1;
    CHECK(cpi_state_get_obj_by_index(r->state, i, NULL, &object) == 0);
    differ += object != r->listed[i];
    CHECK(cpi_obj_id(r->listed[i], &id, &saved, NULL, NULL) == 0);
  }
  if (differ != 0) fprintf(stderr, "%s: %ld of the state's %ld places hold another object\n", what, differ, count);
  CHECK(differ == 0);
  for (i = 0; i < 4; ++i) {
    cpi_ty_objid id;
    long saved = -1;
    id.id_number = -1;
    CHECK(cpi_obj_id(r->fresh[i], &id, &saved, NULL, NULL) == 0);
    if (id.id_number != 0 || saved != 0)
      fprintf(stderr, "%s: new object %ld keeps id %ld (saved %ld)\n", what, i, id.id_number, saved);
    CHECK(id.id_number == 0 && saved == 0);
  }
}

static void rows_are(const char* tag, const char* expected, const char* what) {
  char line[256];
  rows_of(tag, line, sizeof line);
  if (strcmp(line, expected) != 0) fprintf(stderr, "%s: the rows are '%s', not '%s'\n", what, line, expected);
  CHECK(strcmp(line, expected) == 0);
}

/* One round: its commit allowed `k` allocations (every one for -1), then
 * refused one (`once`) or all until it returns. The allocations refused in
 * *met; 1 when the commit answered the memory alert. */
static int round_gated(long con, const alloc_gate* g, long k, int once, long* met) {
  static long rounds = 0;
  round_state r;
  char what[96], text[512];
  long code = 0, before = 0;
  memset(&r, 0, sizeof r);
  snprintf(r.tag, sizeof r.tag, "%ld_%ld", ++rounds, k);
  snprintf(what, sizeof what, "the commit refused its allocation %ld%s", k, once ? " alone" : " and on");
  fill_round(con, &r);
  rows_are(r.tag, ROWS_BEFORE, "the filled state");
  before = *g->refused;
  *g->once = once;
  *g->left = k;
  code = cpi_state_commit(r.state);
  *g->left = -1;
  *g->once = 0;
  *met = *g->refused - before;
  top_alert(text, sizeof text);
  cpi_alert_clear();
  if (code != 0) {
    const int worded = code == NO_MEMORY && strstr(text, "Not enough memory to allocate") != NULL;
    if (!worded) fprintf(stderr, "%s: answered 0x%lx: %s\n", what, code, text);
    CHECK(worded);
    state_as_filled(&r, what);
    rows_are(r.tag, ROWS_BEFORE, what);
    code = cpi_state_commit(r.state);
    if (code != 0) fprintf(stderr, "%s: the next commit answered 0x%lx\n", what, code);
    CHECK(code == 0);
    cpi_alert_clear();
    code = NO_MEMORY;
  }
  rows_are(r.tag, ROWS_WRITTEN, code != 0 ? "the commit after the refused one" : what);
  CHECK(cpi_state_rollback(r.state) == 0);
  cpi_alert_clear();
  return code != 0;
}

static void commit_steps(long con) {
  enum { most = 3000 };
  alloc_gate g;
  int once = 1;
  g.left = (long*)dlsym(RTLD_DEFAULT, "fail_alloc_left");
  g.refused = (long*)dlsym(RTLD_DEFAULT, "fail_alloc_refused");
  g.once = (long*)dlsym(RTLD_DEFAULT, "fail_alloc_once");
  if (g.left == NULL || g.refused == NULL || g.once == NULL) {
    fprintf(stderr, "the allocation gate is not preloaded\n");
    CHECK(0);
    return;
  }
  for (; once >= 0; --once) {
    long k = 0, met = 0, alerts = 0;
    for (; k < most; ++k) {
      alerts += round_gated(con, &g, k, once, &met);
      if (met == 0) break;
    }
    printf("the commit refused one allocation%s: the memory alert at %ld of its %ld allocations\n",
           once ? " alone" : " and those after it", alerts, k);
    CHECK(k < most && alerts > 0);
  }
}

int main(int argc, char** argv) {
  if (argc == 5) g_socket = argv[1];
  return cpi_c_run_logged_in(argc, argv, "cpi_c_mem_commit", commit_steps);
}
