/* Handles of a session kept past its logout: a query's result (with and
 * without a state), its objects (one of a result without a state held by
 * the state as well, which the logout leaves to the result), an object of
 * the host's own and the state.
 * After the logout, and again after a new login, each call on them is
 * refused as not valid, with the alert's text, and nothing of them is read;
 * freeing the results and the objects still alive releases them. The new
 * session then stores an asset of its own.
 *
 *   cpi_c_logout SOCKET DATABASE LOGIN PASSWORD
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

#define STATE_REFUSED CPI_ALRT_BAD_PARAM

/* What the closed session left behind. */
struct kept {
  long state;
  cpi_ty_qry_result* in_state; /* its objects were the state's */
  cpi_ty_qry_result* no_state; /* its objects are the result's */
  void* held;                  /* an object of the state */
  void* loose;                 /* an object of the result without a state */
  cpi_ty_qry_result* shared_in; /* without a state: its object ... */
  void* shared;                 /* ... the state marked for update too */
  void* own;                   /* made by the host, never freed */
};

static cpi_ty_qry_result* query(long con, long state, const char* label, void** first) {
  cpi_ty_fcond all = {CPI_OP_EQUAL, "label", NULL};
  cpi_ty_trav_map map;
  cpi_ty_qry_result* result = NULL;
  void** objects = NULL;
  long n = 0;
  cpi_qry_trav_map_init(1, &map);
  map.type_name = "asset";
  map.cond_count = 1;
  all.value = label;
  map.conds = &all;
  CHECK(cpi_qry_traverse_map(con, state, NULL, 1, &map, 0, &result) == 0);
  CHECK(cpi_qry_get_result(result, 0, 0, &n, &objects) == 0 && n == 1);
  *first = n > 0 ? objects[0] : NULL;
  return result;
}

static struct kept open_handles(long con) {
  struct kept k;
  long pieces = 3;
  memset(&k, 0, sizeof k);
  CHECK(cpi_state_create(con, 0, &k.state) == 0);
  k.in_state = query(con, k.state, "kept", &k.held);
  k.no_state = query(con, 0, "kept", &k.loose);
  k.shared_in = query(con, 0, "shared", &k.shared);
  CHECK(cpi_obj_set_field(k.held, "pieces", &pieces, 0) == 0);
  CHECK(cpi_obj_update(k.state, k.held, 0) == 0);
  CHECK(cpi_obj_set_field(k.shared, "pieces", &pieces, 0) == 0);
  CHECK(cpi_obj_update(k.state, k.shared, 0) == 0);
  CHECK(cpi_obj_make("asset", 0, &k.own) == 0);
  return k;
}

/* Every use of the kept handles is refused; nothing is freed (the objects
 * of the results without a state are the results' to free). */
static void uses_refused(const struct kept* k) {
  void* objects[] = {k->held, k->loose, k->own, k->shared};
  cpi_ty_qry_result* results[] = {k->in_state, k->no_state, k->shared_in};
  long pieces = 7, n = 0, i;
  void** got = NULL;
  for (i = 0; i < 4; ++i) {
    refused_with(cpi_obj_get_field(objects[i], "pieces", 0, &pieces, NULL), CPI_ALRT_BAD_OBJECT, "is invalid",
            "reading a field");
    refused_with(cpi_obj_set_field(objects[i], "pieces", &pieces, 0), CPI_ALRT_BAD_OBJECT, "is invalid",
            "writing a field");
  }
  for (i = 0; i < 3; ++i)
    refused_with(cpi_qry_get_result(results[i], 0, 0, &n, &got), CPI_ALRT_BAD_RESULTS, "results-col",
            "reading a result");
  refused_with(cpi_obj_free(k->loose), RESULT_HOLDS_OBJECT, "is held by query result", "freeing a result's object");
  refused_with(cpi_obj_free(k->shared), RESULT_HOLDS_OBJECT, "is held by query result",
               "freeing a result's object the state held");
  CHECK(n == 0 && got == NULL);
  refused_with(cpi_state_commit(k->state), STATE_REFUSED, "'tstate' is invalid", "committing the state");
}

/* The results are freed with what is still theirs, the objects still alive
 * are freed; a second free of any of them is refused. */
static void frees(struct kept* k) {
  CHECK(cpi_qry_free_results(k->in_state) == 0);
  CHECK(cpi_qry_free_results(k->no_state) == 0);
  CHECK(cpi_qry_free_results(k->shared_in) == 0);
  CHECK(cpi_obj_free(k->own) == 0);
  refused_with(cpi_qry_free_results(k->no_state), CPI_ALRT_BAD_RESULTS, "results-col", "freeing a result twice");
  refused_with(cpi_obj_free(k->own), CPI_ALRT_BAD_OBJECT, "is invalid", "freeing an object twice");
  refused_with(cpi_obj_free(k->loose), CPI_ALRT_BAD_OBJECT, "is invalid", "freeing an object its result freed");
  refused_with(cpi_obj_free(k->shared), CPI_ALRT_BAD_OBJECT, "is invalid", "freeing a shared object its result freed");
  refused_with(cpi_obj_free(k->held), CPI_ALRT_BAD_OBJECT, "is invalid", "freeing an object its state freed");
}

/* The type name cpi_obj_id gives is the session's, not the object's: it
 * reads the same after the object is freed (the address sanitizer would
 * stop a read of freed memory). */
static void type_name_outlives_its_object(void) {
  void* object = NULL;
  const char* type = NULL;
  CHECK(cpi_obj_make("asset", 0, &object) == 0);
  CHECK(cpi_obj_id(object, NULL, NULL, &type, NULL) == 0 && type != NULL);
  CHECK(cpi_obj_free(object) == 0);
  CHECK(type != NULL && strcmp(type, "asset") == 0);
}

int main(int argc, char** argv) {
  long con = 0;
  struct kept first, second;
  if (argc != 5) {
    fprintf(stderr, "usage: cpi_c_logout SOCKET DATABASE LOGIN PASSWORD\n");
    return 2;
  }
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  if (con == 0) return 1;
  store_asset(con, "kept", 1);
  store_asset(con, "shared", 2);
  type_name_outlives_its_object();
  first = open_handles(con);
  CHECK(cpi_sess_logout(con) == 0);
  uses_refused(&first); /* no session open */
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  second = open_handles(con);
  uses_refused(&first); /* a new session open */
  CHECK(cpi_sess_logout(con) == 0);
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  frees(&first);
  frees(&second);
  CHECK(stored_pieces(con, "kept") == 1);
  store_asset(con, "after", 5);
  CHECK(stored_pieces(con, "after") == 5);
  CHECK(cpi_sess_logout(con) == 0);
  return cpi_c_status();
}
