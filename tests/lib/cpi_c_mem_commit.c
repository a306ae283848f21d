/* Commits met by the end of memory, on a CRM database with the types of
 * docs/own_type.sql and the ticket of tests/data/crm_objects.sql,
 * preloaded with tests/lib/fail_alloc_preload.c.
 *
 *   cpi_c_mem_commit SOCKET DATABASE LOGIN PASSWORD steps
 *     each allocation of one commit refused in turn, K from 0 until the
 *     commit meets no refusal: alone (the next ones let through, as a
 *     transient end of memory would), then with every one after it until
 *     the commit returns;
 *   ... random SEED ROUNDS
 *     ROUNDS commits, each of a state drawn from SEED (0 to 2 objects of
 *     each kind below), refused at an allocation drawn, alone or from there
 *     on (a draw past the commit's allocations leaves it served).
 *
 * A round stores the assets it changes and deletes and a location, then
 * fills a state: each asset to change queried and its pieces set, each to
 * delete marked for delete by the commit, new tickets whose amount has more
 * places than its number(19,2) column, new assets related to the stored
 * location and new assets related to new locations. A refused commit
 * answers the memory alert in words and leaves everything as it was: the
 * state's count and listing (the same handles in the same order, each
 * valid), the new objects without ids, the rows (read with plain SQL
 * through the mariadb client, ORB_MARIADB_DATABASE naming the database).
 * A commit served has written them all. Either way the next commit is
 * served, and the rows are then as one commit writes them, each object
 * once.
 *
 * Exit status 0 when every check held, 1 otherwise, 2 on a wrong command
 * line. Standard output: the allocations met and the refusals. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cpi_c_assets.h"
#include "cpi_c_check.h"
#include "cpi_c_mem_gate.h"
#include "cpi_c_random.h"
#include "cpi_c_values.h"
#include "client/cpi_obj.h"
#include "client/cpi_rel.h"
#include "client/cpi_state.h"

/* Objects of each kind a round's state holds at most. */
#define MOST_OF_A_KIND 2
/* More objects than a round's state holds. */
#define MOST_HELD 32
/* A ticket's amount, and as its number(19,2) column holds it once, twice. */
#define AMOUNT "12345678901234567.891"
static const char* const amounts_held[MOST_OF_A_KIND + 1] = {"-", "12345678901234567.89", "24691357802469135.78"};

/* How many objects of each kind a round's state holds. */
typedef struct {
  int changed, deleted, tickets, at_stored, pairs;
} composition;

/* A round's state and what it holds; `fresh` the objects its commit
 * inserts. */
typedef struct {
  composition c;
  long state;
  void* fresh[3 * MOST_OF_A_KIND + 2 * MOST_OF_A_KIND];
  int fresh_count;
  long count;
  void* listed[MOST_HELD];
  char tag[64];
} round_state;

static const char* g_socket = "";
/* What starts the tags of this run's rounds: "s" for the steps, "r", the
 * seed and "p" for a seed's rounds (each seed runs on the same database). */
static char g_run[32] = "s";

/* The round's rows by plain SQL, one line: its tickets and their amounts'
 * sum, its new assets (those at the stored location), its new locations
 * and the assets at each, the changed assets' pieces summed, the rows of
 * the deleted ones. Every label of the round starts with a letter and its
 * tag, which ends with 'x' (g_run). */
static void rows_of(const char* tag, char* line, size_t size) {
  char command[3072];
  FILE* p = NULL;
  size_t n = 0;
  const char* db = getenv("ORB_MARIADB_DATABASE");
  snprintf(command, sizeof command,
           "mariadb --no-defaults --socket='%s' -uroot --batch --skip-column-names '%s' -e \""
           "select concat_ws(' ', (select count(*) from table_ticket where title like 't%s%%'),"
           " coalesce((select sum(amount) from table_ticket where title like 't%s%%'), '-'),"
           " (select count(*) from table_asset where label like 'n%s%%'),"
           " (select count(*) from table_asset a join table_location l on l.objid = a.asset2location"
           "  where a.label like 'n%s%%' and l.name = 'l%s'),"
           " (select count(*) from table_asset where label like 'm%s%%'),"
           " (select count(*) from table_location where name like 'k%s%%'),"
           " (select count(*) from table_asset a join table_location l on l.objid = a.asset2location"
           "  where a.label like 'm%s%%' and l.name = concat('k', substring(a.label, 2))),"
           " coalesce((select sum(pieces) from table_asset where label like 'c%s%%'), '-'),"
           " (select count(*) from table_asset where label like 'd%s%%'))\" 2>&1",
           g_socket, db != NULL ? db : "", tag, tag, tag, tag, tag, tag, tag, tag, tag, tag);
  line[0] = '\0';
  p = popen(command, "r");
  CHECK(p != NULL);
  if (p == NULL) return;
  n = fread(line, 1, size - 1, p);
  line[n] = '\0';
  if (n > 0 && line[n - 1] == '\n') line[n - 1] = '\0';
  CHECK(pclose(p) == 0);
}

/* The rows a round expects: before its commit, or once a commit wrote it. */
static void rows_expected(const composition* c, int written, char* line, size_t size) {
  char pieces[24] = "-";
  if (c->changed > 0) snprintf(pieces, sizeof pieces, "%d", c->changed * (written ? 2 : 1));
  if (!written) {
    snprintf(line, size, "0 - 0 0 0 0 0 %s %d", pieces, c->deleted);
    return;
  }
  snprintf(line, size, "%d %s %d %d %d %d %d %s 0", c->tickets, amounts_held[c->tickets], c->at_stored, c->at_stored,
           c->pairs, c->pairs, c->pairs, pieces);
}

static void* new_in(round_state* r, const char* type, const char* field, const char* text) {
  void* object = NULL;
  CHECK(cpi_obj_create(r->state, type, 0, &object) == 0 && object != NULL);
  if (object != NULL) CHECK(cpi_obj_set_field(object, field, text, 0) == 0);
  r->fresh[r->fresh_count++] = object;
  return object;
}

/* The round's stored assets of a letter, `count` of them, each queried into
 * the state and changed (pieces 2) or marked for delete. */
static void stored_into(long con, round_state* r, char letter, int count) {
  char label[80];
  long pieces = 2;
  int i = 0;
  for (; i < count; ++i) {
    void* asset = NULL;
    snprintf(label, sizeof label, "%c%s%d", letter, r->tag, i);
    store_asset(con, label, 1);
    asset = queried(con, r->state, label);
    if (asset == NULL) continue;
    if (letter == 'd') {
      CHECK(cpi_obj_delete(r->state, asset, 2) == 0);
      continue;
    }
    CHECK(cpi_obj_set_field(asset, "pieces", &pieces, 0) == 0);
    CHECK(cpi_obj_update(r->state, asset, 0) == 0);
  }
}

/* The round's new objects: tickets, assets at the stored location, assets
 * at new locations. */
static void new_into(long con, round_state* r) {
  char label[80];
  void* stored_location = NULL;
  cmn_ty_decimal amount;
  int i = 0;
  decimal_of(AMOUNT, &amount);
  for (i = 0; i < r->c.tickets; ++i) {
    void* ticket = NULL;
    snprintf(label, sizeof label, "t%s%d", r->tag, i);
    ticket = new_in(r, "ticket", "title", label);
    if (ticket != NULL) CHECK(cpi_obj_set_field(ticket, "amount", &amount, 0) == 0);
  }
  snprintf(label, sizeof label, "l%s", r->tag);
  store_location(con, label);
  if (r->c.at_stored > 0) stored_location = queried_one(con, r->state, "location", "name", label);
  for (i = 0; i < r->c.at_stored; ++i) {
    snprintf(label, sizeof label, "n%s%d", r->tag, i);
    CHECK(cpi_rel_objs(r->state, new_in(r, "asset", "label", label), stored_location, "asset2location", 1) == 0);
  }
  for (i = 0; i < r->c.pairs; ++i) {
    void* asset = NULL;
    snprintf(label, sizeof label, "m%s%d", r->tag, i);
    asset = new_in(r, "asset", "label", label);
    snprintf(label, sizeof label, "k%s%d", r->tag, i);
    CHECK(cpi_rel_objs(r->state, asset, new_in(r, "location", "name", label), "asset2location", 1) == 0);
  }
}

/* The round's stored objects and its state, filled; its listing read. */
static void fill_round(long con, round_state* r) {
  long i = 0;
  CHECK(cpi_state_create(con, 0, &r->state) == 0);
  stored_into(con, r, 'c', r->c.changed);
  stored_into(con, r, 'd', r->c.deleted);
  new_into(con, r);
  CHECK(cpi_state_count(r->state, NULL, &r->count) == 0 && r->count <= MOST_HELD);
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
  for (i = 0; i < r->fresh_count; ++i) {
    cpi_ty_objid id;
    long saved = -1;
    id.id_number = -1;
    CHECK(cpi_obj_id(r->fresh[i], &id, &saved, NULL, NULL) == 0);
    if (id.id_number != 0 || saved != 0)
      fprintf(stderr, "%s: new object %ld keeps id %ld (saved %ld)\n", what, i, id.id_number, saved);
    CHECK(id.id_number == 0 && saved == 0);
  }
}

static void rows_are(const round_state* r, int written, const char* what) {
  char line[256], expected[256];
  rows_of(r->tag, line, sizeof line);
  rows_expected(&r->c, written, expected, sizeof expected);
  if (strcmp(line, expected) != 0) fprintf(stderr, "%s: the rows are '%s', not '%s'\n", what, line, expected);
  CHECK(strcmp(line, expected) == 0);
}

/* The next commit of a round's state, with memory back: served, and the
 * rows then as one commit writes them, each object once (whether or not
 * the commit before wrote them); the state rolled back. */
static void next_commit(const round_state* r, const char* what, const char* which) {
  const long code = cpi_state_commit(r->state);
  if (code != 0) fprintf(stderr, "%s: %s answered 0x%lx\n", what, which, code);
  CHECK(code == 0);
  cpi_alert_clear();
  rows_are(r, 1, which);
  CHECK(cpi_state_rollback(r->state) == 0);
  cpi_alert_clear();
}

/* One round of a composition: its commit allowed `k` allocations, then
 * refused one (`once`) or all until it returns. The allocations refused in
 * *met; 1 when the commit answered the memory alert. */
static int round_gated(long con, const alloc_gate* g, const composition* c, long k, int once, long* met) {
  static long rounds = 0;
  round_state r;
  char what[96];
  long code = 0;
  memset(&r, 0, sizeof r);
  r.c = *c;
  snprintf(r.tag, sizeof r.tag, "%s%ldx", g_run, ++rounds);
  snprintf(what, sizeof what, "round %ld: the commit refused its allocation %ld%s", rounds, k,
           once ? " alone" : " and on");
  fill_round(con, &r);
  rows_are(&r, 0, "the filled state");
  *met = gate_closed_at(g, k, once);
  code = cpi_state_commit(r.state);
  *met = gate_opened(g, *met);
  if (refused_in_words(code, *met, what)) {
    state_as_filled(&r, what);
    rows_are(&r, 0, what);
  }
  next_commit(&r, what, code != 0 ? "the commit after the refused one" : "the commit after the served one");
  return code != 0;
}

/* One commit of each kind of object refused at each of its allocations in
 * turn, alone, then from there on. */
static void commit_steps(long con, const alloc_gate* g) {
  enum { most = 3000 };
  const composition each = {1, 1, 1, 1, 1};
  int once = 1;
  for (; once >= 0; --once) {
    long k = 0, met = 0, alerts = 0;
    for (; k < most; ++k) {
      alerts += round_gated(con, g, &each, k, once, &met);
      if (met == 0) break;
    }
    printf("the commit refused one allocation%s: the memory alert at %ld of its %ld allocations\n",
           once ? " alone" : " and those after it", alerts, k);
    CHECK(k < most && alerts > 0);
  }
}

/* Commits of states drawn from the seed, each refused at an allocation
 * drawn (below `reach`, about a whole commit's allocations). */
static void commit_random(long con, const alloc_gate* g, unsigned long long seed, long rounds) {
  enum { reach = 260 };
  cpi_c_random draw;
  long i = 0, alerts = 0, met = 0;
  draw.state = seed;
  snprintf(g_run, sizeof g_run, "r%llup", seed);
  for (; i < rounds; ++i) {
    composition c;
    c.changed = (int)cpi_c_random_below(&draw, MOST_OF_A_KIND + 1);
    c.deleted = (int)cpi_c_random_below(&draw, MOST_OF_A_KIND + 1);
    c.tickets = (int)cpi_c_random_below(&draw, MOST_OF_A_KIND + 1);
    c.at_stored = (int)cpi_c_random_below(&draw, MOST_OF_A_KIND + 1);
    c.pairs = (int)cpi_c_random_below(&draw, MOST_OF_A_KIND + 1);
    alerts += round_gated(con, g, &c, cpi_c_random_below(&draw, reach), (int)cpi_c_random_below(&draw, 2), &met);
  }
  printf("seed %llu: %ld commits drawn, the memory alert at %ld of them\n", seed, rounds, alerts);
}

int main(int argc, char** argv) {
  long con = 0;
  alloc_gate g;
  const char* mode = argc > 5 ? argv[5] : "";
  const int steps = argc == 6 && strcmp(mode, "steps") == 0;
  const int drawn = argc == 8 && strcmp(mode, "random") == 0;
  if (!steps && !drawn) {
    fprintf(stderr, "usage: %s SOCKET DATABASE LOGIN PASSWORD steps|random SEED ROUNDS\n", argv[0]);
    return 2;
  }
  g_socket = argv[1];
  CHECK(gate_found(&g));
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  if (con == 0 || failures > 0) return 1;
  if (steps) commit_steps(con, &g);
  if (drawn) commit_random(con, &g, cpi_c_random_seed(argv[6]), strtol(argv[7], NULL, 10));
  CHECK(cpi_sess_logout(con) == 0);
  return cpi_c_status();
}
