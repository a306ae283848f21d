/* A host application written in C on the types of docs/own_type.sql,
 * checking calls whose answers the guide gives without a row to read:
 *
 * - cpi_obj_find_related_in_state sends no statement (the session's SQL
 *   log, a file in the working folder, does not grow): a new asset related
 *   by id to a stored location the state does not hold, and to an id naming
 *   no row, lists neither and answers 0; the location the state holds is
 *   listed; a pair named from its far end is listed from either end;
 * - cpi_obj_allocate's blocks are aligned for any value;
 * - cpi_obj_typename of a type id the schema does not know pushes no alert;
 * - a commit after cpi_sess_disconnect is refused with its reason on the
 *   alert stack (its status the top alert's code), writing nothing;
 * - cpi_sess_validate_user before the login is refused as no session.
 *
 *   cpi_c_state_answers SOCKET DATABASE LOGIN PASSWORD
 *
 * Exit status 0 when every call and check went through, 1 otherwise (the
 * failed checks and the client's alerts on standard error). */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"

#include "cpi_c_assets.h"

#define NO_SESSION 0x2c0000aL
#define SQL_LOG "sql.log"
#define ID_NAMING_NOTHING 999L

/* The alignment of the most demanding value (C99 has no max_align_t). */
struct widest {
  char c;
  union {
    long double ld;
    long long ll;
    void* p;
  } u;
};
#define ANY_VALUE_ALIGN offsetof(struct widest, u)

static long log_size(void) {
  long size = -1;
  FILE* f = fopen(SQL_LOG, "rb");
  if (f == NULL) return -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  fclose(f);
  return size;
}

/* The objects the state lists as related to `object`, without a statement
 * sent: their count, and whether `want` (when given) is among them. */
static long related_quietly(long state, void* object, const char* relation, void* want, int* found) {
  cpi_ty_qry_result* result = NULL;
  void** objects = NULL;
  long n = 0, i, before = log_size();
  CHECK(before >= 0);
  CHECK(cpi_obj_find_related_in_state(state, object, relation, 0, &result) == 0);
  if (log_size() != before) fprintf(stderr, "find_related_in_state sent a statement (the SQL log grew)\n");
  CHECK(log_size() == before);
  *found = 0;
  if (result == NULL) return 0;
  CHECK(cpi_qry_get_result(result, 0, 0, &n, &objects) == 0);
  for (i = 0; i < n; ++i) *found = *found || (want != NULL && objects[i] == want);
  CHECK(cpi_qry_free_results(result) == 0);
  return n;
}

static void related_without_statements(long con) {
  long state = 0;
  int found = 0;
  void *asset = NULL, *held_depot = NULL, *far_asset = NULL, *new_location = NULL;
  cpi_ty_objid depot_id, nowhere = {4200, ID_NAMING_NOTHING, 0};
  cpi_ty_opt_value log;
  store_location(con, "r depot");
  store_location(con, "r store");
  memset(&log, 0, sizeof log);
  snprintf(log.file_name, sizeof log.file_name, "%s", SQL_LOG);
  CHECK(cpi_sess_set_option(con, CPI_OPT_SQL_LOG_FILE, &log) == 0);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  held_depot = queried_one(con, state, "location", "name", "r depot");
  CHECK(cpi_obj_id(held_depot, &depot_id, NULL, NULL, NULL) == 0);
  {
    /* The store's id, from a result the state does not hold. */
    cpi_ty_qry_result* result = NULL;
    cpi_ty_objid store_id;
    void* store = loaded_one(con, "location", "name", "r store", &result);
    CHECK(cpi_obj_id(store, &store_id, NULL, NULL, NULL) == 0);
    CHECK(cpi_qry_free_results(result) == 0);
    CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
    CHECK(cpi_rel_toid(state, asset, &store_id, "asset2location", 1) == 0);
    CHECK(related_quietly(state, asset, "asset2location", NULL, &found) == 0);
  }
  CHECK(cpi_rel_toid(state, asset, &nowhere, "asset2location", 1) == 0);
  CHECK(related_quietly(state, asset, "asset2location", NULL, &found) == 0);
  CHECK(cpi_rel_toid(state, asset, &depot_id, "asset2location", 1) == 0);
  CHECK(related_quietly(state, asset, "asset2location", held_depot, &found) == 1 && found);
  /* A pair named from the location's end is listed from the asset's too. */
  CHECK(cpi_obj_create(state, "location", 0, &new_location) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &far_asset) == 0);
  CHECK(cpi_rel_objs(state, new_location, far_asset, "location2asset", 1) == 0);
  CHECK(related_quietly(state, new_location, "location2asset", far_asset, &found) == 1 && found);
  CHECK(related_quietly(state, far_asset, "asset2location", new_location, &found) == 1 && found);
  CHECK(cpi_rel_objs(state, far_asset, new_location, "asset2location", 0) == 0); /* cancels the pair */
  CHECK(related_quietly(state, new_location, "location2asset", NULL, &found) == 0);
  CHECK(related_quietly(state, far_asset, "asset2location", NULL, &found) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

static void blocks_aligned(void) {
  void* asset = NULL;
  long size;
  CHECK(cpi_obj_make("asset", 0, &asset) == 0);
  for (size = 1; size <= 200; ++size) {
    void* block = NULL;
    CHECK(cpi_obj_allocate(asset, size, &block) == 0 && block != NULL);
    if ((uintptr_t)block % ANY_VALUE_ALIGN != 0) fprintf(stderr, "a block of %ld bytes at %p\n", size, block);
    CHECK((uintptr_t)block % ANY_VALUE_ALIGN == 0);
  }
  CHECK(cpi_obj_free(asset) == 0);
}

static void unknown_type_named_quietly(void) {
  char text[256];
  cpi_alert_clear();
  CHECK(cpi_obj_typename(987654) != NULL);
  top_alert(text, sizeof text);
  if (text[0] != '\0') fprintf(stderr, "cpi_obj_typename pushed '%s'\n", text);
  CHECK(text[0] == '\0');
}

/* The code of the alert on top of the stack (0 for none), as the full
 * print shows it, top first; the stack stays. */
static void top_code(long* code) {
  char text[2048];
  const char* at = NULL;
  size_t n = 0;
  FILE* f = tmpfile();
  *code = 0;
  if (f == NULL) return;
  cpi_alert_print(f, 0);
  rewind(f);
  n = fread(text, 1, sizeof text - 1, f);
  text[n] = '\0';
  fclose(f);
  at = strstr(text, "(0x");
  if (at != NULL) *code = strtol(at + 3, NULL, 16);
}

/* Refused with its reason on the stack, the status its code; nothing of it
 * is written (the runner looks for the label). */
static void commit_after_disconnect(long con) {
  long state = 0, status, code = 0;
  void* asset = NULL;
  char text[512];
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "asset", 0, &asset) == 0);
  CHECK(cpi_obj_set_field(asset, "label", "x disconnected", 0) == 0);
  CHECK(cpi_sess_disconnect() == 0);
  cpi_alert_clear();
  status = cpi_state_commit(state);
  top_code(&code);
  top_alert(text, sizeof text);
  if (status == 0 || text[0] == '\0' || code != status)
    fprintf(stderr, "the commit after the disconnect: 0x%lx, alert '%s'\n", status, text);
  CHECK(status != 0);
  CHECK(text[0] != '\0');
  CHECK(code == status);
  cpi_alert_clear();
  CHECK(cpi_sess_reconnect() == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

static void steps(long con) {
  related_without_statements(con);
  blocks_aligned();
  unknown_type_named_quietly();
  commit_after_disconnect(con);
}

int main(int argc, char** argv) {
  long valid = -1;
  refused_with(cpi_sess_validate_user("someone", "secret", 0, &valid), NO_SESSION, "login session", "validate");
  CHECK(valid == 0);
  return cpi_c_run_logged_in(argc, argv, "cpi_c_state_answers", steps);
}
