/* A host application written in C on a CRM database with the types of
 * docs/own_type.sql: the guide's way of loading a stored object (a query
 * of its type without a state) followed by a change in a state. Each of
 * the three ways of putting the result's object into a state
 * (cpi_obj_update, cpi_obj_add, cpi_obj_delete with flag 2), with the
 * state's rollback or its commit, and the result freed after the state's
 * end or before it: the object has one owner at a time, so that no call
 * frees it twice or reads it freed (valgrind's memcheck runs this host on
 * the optimised library). Between the steps the object still reads what
 * was set, a free of it is refused naming its owner, and objects made
 * after each case read what is set in them. An object two states hold is
 * freed by the one that ends last. The runner checks the rows with plain
 * SQL.
 *
 *   cpi_c_owners SOCKET DATABASE LOGIN PASSWORD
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

#include "cpi_c_check.h"
#include "cpi_c_assets.h"

/* The refusal of a free of an object a state holds (the state frees it). */
#define STATE_HOLDS_OBJECT 0x2000021L

enum way { BY_UPDATE, BY_ADD, BY_DELETE };
enum end { ROLLBACK, COMMIT };
enum order { RESULT_FREED_AFTER, RESULT_FREED_BEFORE };

/* Labels are short ("owner upd cm bf": update, commit, result freed before). */
static const char* const way_names[] = {"upd", "add", "del"};
static const char* const end_names[] = {"rb", "cm"};
static const char* const order_names[] = {"af", "bf"};

/* The pieces a case sets in its object (its row keeps 1 unless written). */
#define SET_PIECES 7L

static long pieces_of(void* object) {
  long pieces = -1;
  CHECK(cpi_obj_get_field(object, "pieces", 0, &pieces, NULL) == 0);
  return pieces;
}

static void put_in_state(long state, void* object, enum way way) {
  if (way == BY_UPDATE) CHECK(cpi_obj_update(state, object, 0) == 0);
  if (way == BY_ADD) CHECK(cpi_obj_add(state, object, 0) == 0);
  if (way == BY_DELETE) CHECK(cpi_obj_delete(state, object, 2) == 0);
}

/* The state's commit (it stays) or its rollback (it ends). */
static void end_state(long state, enum end end) {
  if (end == COMMIT) CHECK(cpi_state_commit(state) == 0);
  else CHECK(cpi_state_rollback(state) == 0);
}

/* Objects made after a case: each reads what is set in it. */
static void made_after(void) { made_and_freed(40); }

/* One case, its label naming it. */
static void one_case(long con, enum way way, enum end end, enum order order) {
  char label[64];
  cpi_ty_qry_result* result = NULL;
  void* object = NULL;
  long state = 0, pieces = SET_PIECES;
  snprintf(label, sizeof label, "owner %s %s %s", way_names[way], end_names[end], order_names[order]);
  store_asset(con, label, 1);
  object = loaded(con, label, &result);
  if (object == NULL) return;
  CHECK(cpi_obj_set_field(object, "pieces", &pieces, 0) == 0);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  put_in_state(state, object, way);
  refused_with(cpi_obj_free(object), STATE_HOLDS_OBJECT, "is held by object state", label);
  if (order == RESULT_FREED_BEFORE) {
    /* The state keeps what it took: it writes and frees it. */
    CHECK(cpi_qry_free_results(result) == 0);
    CHECK(pieces_of(object) == SET_PIECES);
    end_state(state, end);
    if (end == COMMIT) {
      CHECK(pieces_of(object) == SET_PIECES);
      refused_with(cpi_obj_free(object), STATE_HOLDS_OBJECT, "is held by object state", label);
      CHECK(cpi_state_rollback(state) == 0);
    }
  } else {
    end_state(state, end);
    /* The result still holds its object, as it was set. */
    CHECK(pieces_of(object) == SET_PIECES);
    if (end == COMMIT) {
      CHECK(cpi_qry_free_results(result) == 0);
      CHECK(pieces_of(object) == SET_PIECES);
      CHECK(cpi_state_rollback(state) == 0);
    } else {
      refused_with(cpi_obj_free(object), RESULT_HOLDS_OBJECT, "is held by query result", label);
      CHECK(cpi_qry_free_results(result) == 0);
    }
  }
  made_after();
}

/* An object two states hold: a third state's cpi_obj_free_not_in_state is
 * refused (the holders free it), the first state's rollback leaves it to
 * the second, whose commit writes it and whose rollback frees it. */
static void two_states(long con) {
  long first = 0, second = 0, other = 0, pieces = 8;
  void* object = NULL;
  store_asset(con, "owner two states", 1);
  CHECK(cpi_state_create(con, 0, &first) == 0);
  CHECK(cpi_state_create(con, 0, &second) == 0);
  CHECK(cpi_state_create(con, 0, &other) == 0);
  object = queried(con, first, "owner two states");
  if (object == NULL) return;
  CHECK(cpi_obj_set_field(object, "pieces", &pieces, 0) == 0);
  CHECK(cpi_obj_update(second, object, 0) == 0);
  refused_with(cpi_obj_free_not_in_state(other, object), STATE_HOLDS_OBJECT, "is held by object state",
               "freeing another state's object");
  CHECK(cpi_obj_free_not_in_state(first, object) == 0);
  CHECK(cpi_state_rollback(first) == 0);
  CHECK(pieces_of(object) == 8);
  CHECK(cpi_state_commit(second) == 0);
  CHECK(cpi_state_rollback(second) == 0);
  CHECK(cpi_state_rollback(other) == 0);
  made_after();
}

static void steps(long con) {
  int way, end, order;
  for (way = BY_UPDATE; way <= BY_DELETE; ++way)
    for (end = ROLLBACK; end <= COMMIT; ++end)
      for (order = RESULT_FREED_AFTER; order <= RESULT_FREED_BEFORE; ++order)
        one_case(con, (enum way)way, (enum end)end, (enum order)order);
  two_states(con);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_owners", steps); }
