/* A model of a client's session met by the end of memory at random steps,
 * on a CRM database with the types of docs/own_type.sql, preloaded with the
 * allocation gate of tests/lib/fail_alloc_preload.c.
 *
 *   cpi_c_mem_random SOCKET DATABASE LOGIN PASSWORD SEED CALLS
 *
 * CALLS calls drawn from SEED over a few states: an asset created, a stored
 * one updated into a state (flags 0 or 1), a made one added, a stored one
 * queried into it, a new asset of the state related to a committed
 * location or unrelated from it, a commit, a rollback. Each call is let
 * through a drawn number of allocations and then refused one, or every one
 * from there on (a draw past the call's allocations leaves it served). A
 * refused call answers the memory alert in words and changes nothing: the
 * state counts and lists the same objects by index, every handle reads its
 * id, its new objects have none. A served call has its effect: an object
 * put into the state is counted and listed beside the others, a relate or
 * an unrelate keeps them (and may bring in the location), a commit gives
 * the created objects ids (an added one is marked for no change, so not
 * written), a rollback empties the state. At the end each state is committed and rolled back.
 *
 * Standard output: the calls refused and served, then the count of new
 * assets ("qr<SEED>-...") the commits wrote, which the runner checks with
 * plain SQL: each a row once.
 * Exit status 0 when every check held, 1 otherwise, 2 on a wrong command
 * line. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cpi_c_assets.h"
#include "cpi_c_mem_gate.h"
#include "cpi_c_random.h"
#include "client/cpi_obj.h"
#include "client/cpi_rel.h"
#include "client/cpi_state.h"

#define STATES 3
/* More objects than a state holds in a run. */
#define LISTED 256
/* A call's refusal drawn below this allocation (a commit's: COMMIT_REACH). */
#define REACH 48
#define COMMIT_REACH 240

enum { call_create, call_update0, call_update1, call_add, call_query, call_relate, call_unrelate, call_commit,
       call_rollback, calls };
static const char* const call_names[calls] = {"cpi_obj_create", "cpi_obj_update flags 0", "cpi_obj_update flags 1",
                                               "cpi_obj_add", "a query into the state", "a relate",
                                               "an unrelate", "cpi_state_commit", "cpi_state_rollback"};

/* A state, what it lists, its new assets not yet written (`fresh`) and the
 * one related to the location (or null). */
typedef struct {
  long state;
  long count;
  void* listed[LISTED];
  void* fresh[LISTED];
  long fresh_count;
  long fresh_step[LISTED];
  void* related;
} model_state;

typedef struct {
  long con;
  alloc_gate gate;
  cpi_c_random draw;
  unsigned long long seed;
  long home_state;
  void* home;
  model_state states[STATES];
  cpi_ty_qry_result* results[LISTED];
  long result_count;
  long steps, written, refused;
} model;

static void listing_read(model_state* s) {
  long i = 0;
  CHECK(cpi_state_count(s->state, NULL, &s->count) == 0 && s->count <= LISTED);
  for (; i < s->count && i < LISTED; ++i) CHECK(cpi_state_get_obj_by_index(s->state, i, NULL, &s->listed[i]) == 0);
}

/* Where the state listed `object`, or -1. */
static long listed_at(const model_state* s, const void* object) {
  long i = 0;
  for (; i < s->count && i < LISTED; ++i)
    if (s->listed[i] == object) return i;
  return -1;
}

/* The state lists `count` objects (or `count` + `more`), each handle reads
 * its id, nothing past its count; each it listed is listed at the same
 * place (`in_place`) or at some place. */
static void listing_is(const model_state* s, long count, long more, int in_place, const char* what) {
  long now = -1, i = 0, differ = 0, kept = 0;
  void* past = NULL;
  CHECK(cpi_state_count(s->state, NULL, &now) == 0);
  if (now != count && now != count + more) fprintf(stderr, "%s: the state counts %ld, not %ld\n", what, now, count);
  CHECK(now == count || now == count + more);
  for (; i < now && i < LISTED; ++i) {
    void* object = NULL;
    cpi_ty_objid id;
    long saved = 0;
    CHECK(cpi_state_get_obj_by_index(s->state, i, NULL, &object) == 0);
    differ += in_place && i < s->count && object != s->listed[i];
    kept += listed_at(s, object) >= 0;
    CHECK(cpi_obj_id(object, &id, &saved, NULL, NULL) == 0);
  }
  if (differ != 0) fprintf(stderr, "%s: %ld of the state's places hold another object\n", what, differ);
  CHECK(differ == 0);
  if (kept != s->count) fprintf(stderr, "%s: %ld of the %ld objects listed before are not\n", what, s->count - kept, s->count);
  CHECK(kept == s->count);
  CHECK(cpi_state_get_obj_by_index(s->state, now, NULL, &past) != 0);
  cpi_alert_clear();
}

/* The state's new objects have ids (`written`) or none. */
static void fresh_ids(const model_state* s, int written, const char* what) {
  long i = 0;
  for (; i < s->fresh_count; ++i) {
    cpi_ty_objid id;
    long saved = -1;
    id.id_number = -1;
    CHECK(cpi_obj_id(s->fresh[i], &id, &saved, NULL, NULL) == 0);
    if ((id.id_number != 0) != written)
      fprintf(stderr, "%s: new object %ld (step %ld) has id %ld (saved %ld)\n", what, i, s->fresh_step[i], id.id_number, saved);
    CHECK((id.id_number != 0) == written);
  }
}

static void labelled(model* m, void* object) {
  char label[64];
  snprintf(label, sizeof label, "qr%llu-%ld", m->seed, m->steps);
  CHECK(object != NULL && cpi_obj_set_field(object, "label", label, 0) == 0);
}

/* A stored asset of its own for the step, loaded without a state (its
 * result kept to the end) or left stored. */
static void* stored_for_step(model* m, int load, char* label, size_t size) {
  snprintf(label, size, "qs%llu-%ld", m->seed, m->steps);
  store_asset(m->con, label, 1);
  if (!load || m->result_count >= LISTED) return NULL;
  return loaded(m->con, label, &m->results[m->result_count++]);
}

/* What a call needs, made before the gate closes. */
typedef struct {
  void* object;
  char label[64];
} call_input;

static int input_made(model* m, model_state* s, int call, call_input* in) {
  memset(in, 0, sizeof *in);
  if (call == call_update0 || call == call_update1) in->object = stored_for_step(m, 1, in->label, sizeof in->label);
  if (call == call_query) stored_for_step(m, 0, in->label, sizeof in->label);
  if (call == call_add) {
    CHECK(cpi_obj_make("asset", 0, &in->object) == 0);
    labelled(m, in->object);
  }
  if (call == call_relate) in->object = s->fresh_count > 0 ? s->fresh[s->fresh_count - 1] : NULL;
  if (call == call_unrelate) in->object = s->related;
  return (call != call_relate && call != call_unrelate) || in->object != NULL;
}

static long call_made(model* m, model_state* s, int call, call_input* in) {
  switch (call) {
    case call_create: return cpi_obj_create(s->state, "asset", 0, &in->object);
    case call_update0: return cpi_obj_update(s->state, in->object, 0);
    case call_update1: return cpi_obj_update(s->state, in->object, 1);
    case call_add: return cpi_obj_add(s->state, in->object, 0);
    case call_query: return query_label_into(m->con, s->state, in->label);
    case call_relate: return cpi_rel_objs(s->state, in->object, m->home, "asset2location", 1);
    case call_unrelate: return cpi_rel_objs(s->state, in->object, m->home, "asset2location", 0);
    case call_commit: return cpi_state_commit(s->state);
    default: return cpi_state_rollback(s->state);
  }
}

/* A served call's effect on the model and on the state. */
static void served(model* m, model_state* s, int call, call_input* in, const char* what) {
  const int enters = call <= call_query;
  if (call == call_create) labelled(m, in->object);
  if (call == call_create) {
    s->fresh_step[s->fresh_count] = m->steps;
    s->fresh[s->fresh_count++] = in->object;
  }
  if (call == call_relate) s->related = in->object;
  if (call == call_unrelate) s->related = NULL;
  if (call == call_commit) {
    fresh_ids(s, 1, what);
    m->written += s->fresh_count;
    s->fresh_count = 0;
  }
  if (call == call_rollback) {
    CHECK(cpi_state_create(m->con, 0, &s->state) == 0);
    s->fresh_count = 0;
    s->related = NULL;
    s->count = 0;
  }
  listing_is(s, s->count + enters, call == call_relate || call == call_unrelate, 0, what);
  listing_read(s);
}

/* A refused call changed nothing; an object made for it is still the
 * host's, and freed. */
static void refused(model_state* s, int call, call_input* in, const char* what) {
  listing_is(s, s->count, 0, 1, what);
  fresh_ids(s, 0, what);
  if (call == call_add) CHECK(cpi_obj_free(in->object) == 0);
}

static void one_step(model* m) {
  model_state* s = &m->states[cpi_c_random_below(&m->draw, STATES)];
  const int call = (int)cpi_c_random_below(&m->draw, calls);
  const long k = cpi_c_random_below(&m->draw, call == call_commit ? COMMIT_REACH : REACH);
  const int once = (int)cpi_c_random_below(&m->draw, 2);
  call_input in;
  char what[160];
  long code = 0, met = 0;
  ++m->steps;
  snprintf(what, sizeof what, "seed %llu step %ld: %s in state %ld, refused %s at allocation %ld", m->seed, m->steps,
           call_names[call], (long)(s - m->states), once ? "once" : "from there", k);
  if (!input_made(m, s, call, &in)) return;
  met = gate_closed_at(&m->gate, k, once);
  code = call_made(m, s, call, &in);
  met = gate_opened(&m->gate, met);
  if (refused_in_words(code, met, what)) {
    ++m->refused;
    refused(s, call, &in, what);
  } else {
    served(m, s, call, &in, what);
  }
}

static void model_run(model* m, long steps) {
  long i = 0;
  char home[64];
  snprintf(home, sizeof home, "qhome%llu", m->seed);
  store_location(m->con, home);
  CHECK(cpi_state_create(m->con, 0, &m->home_state) == 0);
  m->home = queried_one(m->con, m->home_state, "location", "name", home);
  for (i = 0; i < STATES; ++i) CHECK(cpi_state_create(m->con, 0, &m->states[i].state) == 0);
  if (failures != 0) return;
  for (i = 0; i < steps && failures < 10; ++i) one_step(m);
  for (i = 0; i < STATES; ++i) {
    model_state* s = &m->states[i];
    CHECK(cpi_state_commit(s->state) == 0);
    fresh_ids(s, 1, "the last commit");
    m->written += s->fresh_count;
    CHECK(cpi_state_rollback(s->state) == 0);
  }
  for (i = 0; i < m->result_count; ++i) CHECK(cpi_qry_free_results(m->results[i]) == 0);
  CHECK(cpi_state_rollback(m->home_state) == 0);
}

int main(int argc, char** argv) {
  static model m;
  if (argc != 7) {
    fprintf(stderr, "usage: %s SOCKET DATABASE LOGIN PASSWORD SEED CALLS\n", argv[0]);
    return 2;
  }
  setvbuf(stdout, NULL, _IONBF, 0);
  m.seed = cpi_c_random_seed(argv[5]);
  m.draw.state = m.seed;
  CHECK(gate_found(&m.gate));
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &m.con) == 0 && m.con != 0);
  if (m.con == 0 || failures > 0) return 1;
  model_run(&m, strtol(argv[6], NULL, 10));
  printf("seed %llu: %ld calls drawn, %ld refused\n", m.seed, m.steps, m.refused);
  printf("%ld assets of seed %llu written\n", m.written, m.seed);
  CHECK(cpi_sess_logout(m.con) == 0);
  return cpi_c_status();
}
