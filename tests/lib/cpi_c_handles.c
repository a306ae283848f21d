/* A host application written in C on a CRM database with the types of
 * docs/own_type.sql: what each call that ends an object's or a state's
 * life does to it and to its row. A created object's later change needs
 * cpi_obj_update like a queried one's; a delete is at once (flags 0) or at
 * commit (flag 2), flag 1 at once as well, its handle then freed; a
 * removed object's change is not written; an object not in a state is
 * freed, one in a state kept; cpi_obj_find_byid looks in the state only; a
 * freed object's handle is not given out again soon after; an object of a query
 * without a state is its result's to free. Each effect on the rows
 * is read back by a query of a fresh state. A second query in a
 * state answers the objects the state holds with the values they had.
 *
 *   cpi_c_handles SOCKET DATABASE LOGIN PASSWORD
 *
 * Exit status 0 when every call and check went through, 1 otherwise (the
 * failed checks and the client's alerts on standard error). */
#include <stdio.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"

#include "cpi_c_check.h"
#include "cpi_c_assets.h"

/* A created object, once committed, is written again only when marked. */
static void created_then_changed(long con) {
  long state = 0, pieces = 1;
  void* asset = NULL;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
  CHECK(cpi_obj_set_field(asset, "label", "created", 0) == 0);
  CHECK(cpi_obj_set_field(asset, "pieces", &pieces, 0) == 0);
  CHECK(cpi_state_commit(state) == 0);
  pieces = 2;
  CHECK(cpi_obj_set_field(asset, "pieces", &pieces, 0) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(stored_pieces(con, "created") == 1);
  CHECK(cpi_obj_update(state, asset, 0) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(stored_pieces(con, "created") == 2);
  CHECK(cpi_state_rollback(state) == 0);
}

/* Flags 0 delete the row at once, and a rollback does not bring it back;
 * flag 2 deletes it at the commit; flag 1 deletes it at once and frees the
 * object: its handle is refused as not valid from then on. */
static void deletes(long con) {
  long state = 0, pieces = 0;
  void* forced = NULL;
  store_asset(con, "gone at once", 1);
  store_asset(con, "gone at commit", 1);
  store_asset(con, "forced", 1);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_delete(state, queried(con, state, "gone at once"), 0) == 0);
  CHECK(cpi_obj_delete(state, queried(con, state, "gone at commit"), 2) == 0);
  forced = queried(con, state, "forced");
  CHECK(cpi_obj_delete(state, forced, 1) == 0);
  CHECK(cpi_obj_get_field(forced, "pieces", 0, &pieces, NULL) == CPI_ALRT_BAD_OBJECT);
  cpi_alert_clear();
  CHECK(stored_pieces(con, "forced") == -1);
  CHECK(stored_pieces(con, "gone at once") == -1);
  CHECK(stored_pieces(con, "gone at commit") == 1);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(stored_pieces(con, "gone at commit") == -1);
  CHECK(cpi_state_rollback(state) == 0);
  store_asset(con, "rolled back", 1);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_delete(state, queried(con, state, "rolled back"), 0) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  CHECK(stored_pieces(con, "rolled back") == -1);
}

/* A removed object leaves the state: its change is not written, and the
 * host frees it; an object a rollback abandons is not written either. */
static void removes_and_rollbacks(long con) {
  long state = 0, pieces = 9, got = 0;
  void* asset = NULL;
  store_asset(con, "removed", 1);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  asset = queried(con, state, "removed");
  CHECK(cpi_obj_set_field(asset, "pieces", &pieces, 0) == 0);
  CHECK(cpi_obj_update(state, asset, 0) == 0);
  CHECK(cpi_obj_remove(state, asset) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(stored_pieces(con, "removed") == 1);
  CHECK(cpi_obj_get_field(asset, "pieces", 0, &got, NULL) == 0 && got == 9);
  CHECK(cpi_obj_free(asset) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
  CHECK(cpi_obj_set_field(asset, "label", "abandoned", 0) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  CHECK(stored_pieces(con, "abandoned") == -1);
}

/* cpi_obj_free_not_in_state frees an object the state does not hold and
 * keeps one it holds (the state still writes it); cpi_obj_free frees an
 * object of no state. A freed object's handle is not given out again soon after: a
 * second free of it is refused and leaves the object made after it alone. */
static void frees(long con) {
  long state = 0;
  void *loose = NULL, *again = NULL, *held = NULL;
  CHECK(cpi_obj_make("asset", 0, &loose) == 0);
  CHECK(cpi_obj_free(loose) == 0);
  CHECK(cpi_obj_make("asset", 0, &again) == 0 && again != loose);
  refused_with(cpi_obj_free(loose), CPI_ALRT_BAD_OBJECT, "is invalid", "freeing a freed object");
  CHECK(cpi_obj_set_field(again, "label", "again", 0) == 0);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_free_not_in_state(state, again) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &held) == 0);
  CHECK(cpi_obj_set_field(held, "label", "kept", 0) == 0);
  CHECK(cpi_obj_free_not_in_state(state, held) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  CHECK(stored_pieces(con, "kept") == 0);
}

/* The objects of a query without a state are the result's: cpi_obj_free and
 * cpi_obj_free_not_in_state refuse them, naming the result, and keep them
 * (the result still lists them and they still read); cpi_obj_delete deletes
 * the row and keeps the object. cpi_qry_free_results frees them. */
static void result_objects(long con) {
  static const cpi_ty_fcond by_label = {CPI_OP_STARTS_WITH, "label", "result "};
  static const cpi_ty_forder by_name = {"label", 1};
  cpi_ty_trav_map map;
  cpi_ty_qry_result* result = NULL;
  void** listed = NULL;
  void* objects[2] = {NULL, NULL};
  long n = 0, state = 0, pieces = 0, i;
  store_asset(con, "result deleted", 1);
  store_asset(con, "result kept", 2);
  cpi_qry_trav_map_init(1, &map);
  map.type_name = "asset";
  map.cond_count = 1;
  map.conds = (cpi_ty_fcond*)&by_label;
  map.order_count = 1;
  map.orders = (cpi_ty_forder*)&by_name;
  CHECK(cpi_qry_traverse_map(con, 0, NULL, 1, &map, 0, &result) == 0);
  CHECK(cpi_qry_get_result(result, 0, 0, &n, &listed) == 0 && n == 2);
  if (n != 2) return;
  objects[0] = listed[0];
  objects[1] = listed[1];
  CHECK(cpi_state_create(con, 0, &state) == 0);
  for (i = 0; i < 2; ++i) {
    refused_with(cpi_obj_free(objects[i]), RESULT_HOLDS_OBJECT, "is held by query result", "freeing its object");
    refused_with(cpi_obj_free_not_in_state(state, objects[i]), RESULT_HOLDS_OBJECT, "is held by query result",
                 "freeing its object not in a state");
  }
  CHECK(cpi_obj_delete(state, objects[0], 0) == 0);
  CHECK(cpi_qry_get_result(result, 0, 0, &n, &listed) == 0 && n == 2);
  CHECK(listed[0] == objects[0] && listed[1] == objects[1]);
  for (i = 0; i < 2; ++i) CHECK(cpi_obj_get_field(objects[i], "pieces", 0, &pieces, NULL) == 0 && pieces == i + 1);
  CHECK(cpi_state_rollback(state) == 0);
  CHECK(cpi_qry_free_results(result) == 0);
  for (i = 0; i < 2; ++i)
    refused_with(cpi_obj_free(objects[i]), CPI_ALRT_BAD_OBJECT, "is invalid", "freeing an object its result freed");
  CHECK(stored_pieces(con, "result deleted") == -1);
  CHECK(stored_pieces(con, "result kept") == 2);
}

/* cpi_obj_find_byid finds an object of its own state only; a stored
 * object is loaded by a query on its id. */
static void finds(long con) {
  long state = 0, other = 0, n = 0;
  void *asset = NULL, *found = NULL;
  cpi_ty_objid id;
  char id_text[32];
  cpi_ty_fcond by_id;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  asset = queried(con, state, "created");
  CHECK(cpi_obj_id(asset, &id, NULL, NULL, NULL) == 0 && id.id_number > 0);
  CHECK(cpi_obj_find_byid(state, &id, 0, &found) == 0 && found == asset);
  CHECK(cpi_state_create(con, 0, &other) == 0 && other != state);
  found = NULL;
  CHECK(cpi_obj_find_byid(other, &id, 0, &found) == 0 && found == NULL);
  sprintf(id_text, "%ld", id.id_number);
  by_id.op = CPI_OP_EQUAL;
  by_id.field = "objid";
  by_id.value = id_text;
  CHECK(query_one_level(con, other, "asset", &by_id, &n, &found) == 0 && n == 1 && found != NULL && found != asset);
  CHECK(cpi_state_rollback(other) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

/* A second query in a state answers the object the state holds already,
 * with the values it read first: another state's committed change is not
 * read into it (the row holds 5, the state's object still 1). */
static void queried_twice(long con) {
  long state = 0, other = 0, pieces = 5;
  void *first = NULL, *changed = NULL, *again = NULL;
  store_asset(con, "read twice", 1);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  first = queried(con, state, "read twice");
  CHECK(cpi_state_create(con, 0, &other) == 0);
  changed = queried(con, other, "read twice");
  CHECK(cpi_obj_set_field(changed, "pieces", &pieces, 0) == 0);
  CHECK(cpi_obj_update(other, changed, 0) == 0);
  CHECK(cpi_state_commit(other) == 0);
  CHECK(cpi_state_rollback(other) == 0);
  CHECK(stored_pieces(con, "read twice") == 5);
  again = queried(con, state, "read twice");
  pieces = 0;
  CHECK(again == first && first != NULL);
  CHECK(cpi_obj_get_field(again, "pieces", 0, &pieces, NULL) == 0 && pieces == 1);
  CHECK(cpi_state_rollback(state) == 0);
}

/* A call refused for one argument: its status and its top alert. */
static void refused_as(long status, const char* alert) {
  char text[256];
  top_alert(text, sizeof text);
  CHECK(status == CPI_ALRT_BAD_PARAM);
  if (strstr(text, alert) == NULL) fprintf(stderr, "the alert says '%s', not '%s'\n", text, alert);
  CHECK(strstr(text, alert) != NULL);
  cpi_alert_clear();
}

/* A null argument's alert names it as the library's alerts do, which is
 * not always the header's name: "tstate" for a state, "results_col" for a
 * query's result, "obj_type" for a type's name, "from_obj" for a relation's
 * first end. */
static void parameter_names(long con) {
  long state = 0;
  void* asset = NULL;
  cpi_ty_trav_map map;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
  cpi_qry_trav_map_init(1, &map);
  map.type_name = "asset";
  refused_as(cpi_state_create(con, 0, NULL), "Parameter number '3', 'tstate' is invalid.");
  refused_as(cpi_state_commit(0), "Parameter number '1', 'tstate' is invalid.");
  refused_as(cpi_qry_traverse_map(con, state, NULL, 1, &map, 0, NULL),
             "Parameter number '7', 'results_col' is invalid.");
  refused_as(cpi_obj_create(state, NULL, 0, &asset), "Parameter number '2', 'obj_type' is invalid.");
  refused_as(cpi_rel_objs(state, NULL, asset, "asset2location", 1), "Parameter number '2', 'from_obj' is invalid.");
  CHECK(cpi_state_rollback(state) == 0);
}

static void steps(long con) {
  created_then_changed(con);
  deletes(con);
  removes_and_rollbacks(con);
  frees(con);
  result_objects(con);
  finds(con);
  queried_twice(con);
  parameter_names(con);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_handles", steps); }
