/* Handles kept past their end, whatever is made after them: a state, an
 * object of a state, an object of no state, a query's result with its
 * object, and the connection id. Each is ended by its free (or rollback),
 * by a logout, or by both in turn; then one of its kind is made anew (where
 * memory that comes back at once would give it the old one's address), and
 * a third after the second is ended. Every use and every end of an ended
 * handle is refused with the "not valid" alert of its kind and touches
 * nothing; the handle made after it still works. The runner checks with
 * plain SQL that each new state wrote its asset and no ended one wrote.
 *
 *   cpi_c_stale SOCKET DATABASE LOGIN PASSWORD
 *
 * Exit status 0 when every call and check went through, 1 otherwise (the
 * failed checks and the client's alerts on standard error). */
#include <stdio.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"

#include "cpi_c_assets.h"

#define STALE_PIECES 666L
#define STATE_WORDS "'tstate' is invalid"
#define FRESH_PIECES 1L

/* What one handle of a kind holds: a state, an object, a result. */
struct handle {
  long state;
  void* object;
  cpi_ty_qry_result* result;
};

/* A kind of handle: made with an asset of a label, its uses refused once
 * ended, working while alive, ended (a second end refused with end_code and
 * end_words). kept_past_logout: what a logout leaves of it is released by
 * its end after the logout. */
struct kind {
  const char* name;
  void (*open)(long con, const char* label, struct handle* h);
  void (*uses_refused)(const struct handle* h, const char* what);
  void (*works)(const struct handle* h);
  long (*end)(const struct handle* h);
  long end_code;
  const char* end_words;
  int kept_past_logout;
};

/* A state with a created asset of the label. */
static void open_state(long con, const char* label, struct handle* h) {
  long pieces = FRESH_PIECES;
  CHECK(cpi_state_create(con, 0, &h->state) == 0);
  CHECK(cpi_obj_create(h->state, "asset", 0, &h->object) == 0);
  CHECK(cpi_obj_set_field(h->object, "label", label, 0) == 0);
  CHECK(cpi_obj_set_field(h->object, "pieces", &pieces, 0) == 0);
}

static long end_state(const struct handle* h) { return cpi_state_rollback(h->state); }

/* An ended state is neither committed nor counted. */
static void state_refused(const struct handle* h, const char* what) {
  long count = -1;
  refused_with(cpi_state_commit(h->state), CPI_ALRT_BAD_PARAM, STATE_WORDS, what);
  refused_with(cpi_state_count(h->state, NULL, &count), CPI_ALRT_BAD_PARAM, STATE_WORDS, what);
  CHECK(count == -1);
}

static void state_works(const struct handle* h) {
  long count = 0;
  CHECK(cpi_state_count(h->state, "asset", &count) == 0 && count == 1);
  CHECK(cpi_state_commit(h->state) == 0);
}

/* An ended object is neither written nor read. */
static void object_refused(const struct handle* h, const char* what) {
  long pieces = STALE_PIECES;
  refused_with(cpi_obj_set_field(h->object, "pieces", &pieces, 0), CPI_ALRT_BAD_OBJECT, "is invalid", what);
  refused_with(cpi_obj_get_field(h->object, "pieces", 0, &pieces, NULL), CPI_ALRT_BAD_OBJECT, "is invalid", what);
  CHECK(pieces == STALE_PIECES);
}

/* An object its state ended is neither written, read nor freed. */
static void held_refused(const struct handle* h, const char* what) {
  object_refused(h, what);
  refused_with(cpi_obj_free(h->object), CPI_ALRT_BAD_OBJECT, "is invalid", what);
}

/* The object holds what it was given (no ended handle wrote into it). */
static void object_reads_fresh(const struct handle* h) {
  long pieces = 0;
  CHECK(cpi_obj_get_field(h->object, "pieces", 0, &pieces, NULL) == 0 && pieces == FRESH_PIECES);
}

/* An object of a state: its state's commit writes it. */
static void held_works(const struct handle* h) {
  object_reads_fresh(h);
  CHECK(cpi_state_commit(h->state) == 0);
}

/* An object of no state, made by the host. */
static void open_made(long con, const char* label, struct handle* h) {
  long pieces = FRESH_PIECES;
  (void)con;
  CHECK(cpi_obj_make("asset", 0, &h->object) == 0);
  CHECK(cpi_obj_set_field(h->object, "label", label, 0) == 0);
  CHECK(cpi_obj_set_field(h->object, "pieces", &pieces, 0) == 0);
}

static long end_made(const struct handle* h) { return cpi_obj_free(h->object); }

/* A result of a query without a state, holding the stored asset "kept". */
static void open_result(long con, const char* label, struct handle* h) {
  static const cpi_ty_fcond kept = {CPI_OP_EQUAL, "label", "kept"};
  cpi_ty_trav_map map;
  void** objects = NULL;
  long n = 0;
  (void)label;
  cpi_qry_trav_map_init(1, &map);
  map.type_name = "asset";
  map.cond_count = 1;
  map.conds = (cpi_ty_fcond*)&kept;
  CHECK(cpi_qry_traverse_map(con, 0, NULL, 1, &map, 0, &h->result) == 0);
  CHECK(cpi_qry_get_result(h->result, 0, 0, &n, &objects) == 0 && n == 1);
  h->object = n == 1 ? objects[0] : NULL;
}

static long end_result(const struct handle* h) { return cpi_qry_free_results(h->result); }

/* An object procedure of cpi_qry_object_apply: counts its calls. */
static long count_object(void* object, long level, long index, void* calls, long* stop) {
  (void)object;
  (void)level;
  (void)index;
  (void)stop;
  ++*(long*)calls;
  return 0;
}

/* An ended result is not read, nor walked, nor its object read. */
static void result_refused(const struct handle* h, const char* what) {
  long n = -1, pieces = STALE_PIECES, calls = 0;
  void** objects = NULL;
  refused_with(cpi_qry_get_result(h->result, 0, 0, &n, &objects), CPI_ALRT_BAD_RESULTS, "results-col", what);
  CHECK(n == 0 && objects == NULL);
  refused_with(cpi_qry_object_apply(h->result, NULL, NULL, 2, count_object, &calls, NULL, NULL), CPI_ALRT_BAD_RESULTS,
               "results-col", what);
  CHECK(calls == 0);
  refused_with(cpi_obj_get_field(h->object, "pieces", 0, &pieces, NULL), CPI_ALRT_BAD_OBJECT, "is invalid", what);
}

static void result_works(const struct handle* h) {
  long n = 0, pieces = 0, calls = 0;
  void** objects = NULL;
  CHECK(cpi_qry_get_result(h->result, 0, 0, &n, &objects) == 0 && n == 1);
  CHECK(cpi_qry_object_apply(h->result, NULL, NULL, 2, count_object, &calls, NULL, NULL) == 0 && calls == 1);
  CHECK(n == 1 && objects[0] == h->object);
  CHECK(cpi_obj_get_field(h->object, "pieces", 0, &pieces, NULL) == 0 && pieces == 3);
}

static const struct kind kinds[] = {
    {"state", open_state, state_refused, state_works, end_state, CPI_ALRT_BAD_PARAM, STATE_WORDS, 0},
    {"held", open_state, held_refused, held_works, end_state, CPI_ALRT_BAD_PARAM, STATE_WORDS, 0},
    {"made", open_made, object_refused, object_reads_fresh, end_made, CPI_ALRT_BAD_OBJECT, "is invalid", 1},
    {"result", open_result, result_refused, result_works, end_result, CPI_ALRT_BAD_RESULTS, "results-col", 1},
};
#define KINDS (sizeof kinds / sizeof kinds[0])

/* How the first handle ends before the next is made. */
enum ending { BY_FREE, BY_LOGOUT, BY_FREE_THEN_LOGOUT, ENDINGS };
static const char* const ending_names[ENDINGS] = {"free", "out", "both"};

/* The session a case runs in; a logout and a login change it. */
struct session {
  char** argv;
  long con;
};

/* Ends the session; a kept connection id and a call without a session are
 * refused; a new login gives another id. */
static void log_in_again(struct session* s) {
  long old = s->con, state = 0;
  CHECK(cpi_sess_logout(s->con) == 0);
  refused_with(cpi_sess_ping(old), CPI_ALRT_BAD_CON_ID, "is not valid", "pinging a closed connection");
  CHECK(cpi_sess_login(s->argv[1], s->argv[2], s->argv[3], s->argv[4], 0, &s->con) == 0 && s->con != 0);
  CHECK(s->con != old);
  refused_with(cpi_sess_ping(old), CPI_ALRT_BAD_CON_ID, "is not valid", "pinging a connection of a closed session");
  refused_with(cpi_state_create(old, 0, &state), CPI_ALRT_BAD_CON_ID, "is not valid", "a state on a closed connection");
  CHECK(state == 0);
}

/* Every use and the end of an ended handle are refused. */
static void ended_refused(const struct kind* k, const struct handle* h, const char* what) {
  k->uses_refused(h, what);
  refused_with(k->end(h), k->end_code, k->end_words, what);
}

/* One kind, one ending: the first handle ends, a second is made, ended,
 * and a third made; the ended ones stay refused throughout. */
static void stale_case(struct session* s, const struct kind* k, enum ending e) {
  struct handle first, second, third;
  char label[64], what[96];
  memset(&first, 0, sizeof first);
  memset(&second, 0, sizeof second);
  memset(&third, 0, sizeof third);
  snprintf(what, sizeof what, "%s ended by %s", k->name, ending_names[e]);
  snprintf(label, sizeof label, "stale-%s-%s", k->name, ending_names[e]);
  k->open(s->con, label, &first);
  if (e != BY_LOGOUT) CHECK(k->end(&first) == 0);
  if (e != BY_FREE) {
    CHECK(cpi_sess_logout(s->con) == 0);
    k->uses_refused(&first, what); /* no session open */
    CHECK(cpi_sess_login(s->argv[1], s->argv[2], s->argv[3], s->argv[4], 0, &s->con) == 0 && s->con != 0);
  }
  snprintf(label, sizeof label, "fresh-%s-%s", k->name, ending_names[e]);
  k->open(s->con, label, &second);
  k->uses_refused(&first, what);
  if (e == BY_LOGOUT && k->kept_past_logout) CHECK(k->end(&first) == 0);
  ended_refused(k, &first, what);
  k->works(&second);
  ended_refused(k, &first, what);
  CHECK(k->end(&second) == 0);
  snprintf(label, sizeof label, "third-%s-%s", k->name, ending_names[e]);
  k->open(s->con, label, &third);
  ended_refused(k, &first, what);
  ended_refused(k, &second, what);
  CHECK(k->end(&third) == 0);
  ended_refused(k, &third, what);
}

int main(int argc, char** argv) {
  struct session s;
  size_t k;
  int e;
  if (argc != 5) {
    fprintf(stderr, "usage: cpi_c_stale SOCKET DATABASE LOGIN PASSWORD\n");
    return 2;
  }
  s.argv = argv;
  s.con = 0;
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &s.con) == 0 && s.con != 0);
  if (s.con == 0) return 1;
  store_asset(s.con, "kept", 3);
  for (e = 0; e < ENDINGS; ++e)
    for (k = 0; k < KINDS; ++k) stale_case(&s, &kinds[k], (enum ending)e);
  log_in_again(&s);
  CHECK(stored_pieces(s.con, "kept") == 3);
  CHECK(cpi_sess_logout(s.con) == 0);
  return cpi_c_status();
}
