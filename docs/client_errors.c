/* A host's error handler: when a call fails it prints the call, its status
 * and the alert stack, and when a commit fails, every object the state
 * was committing (its type, its id, new or stored, and its fields). Here
 * a second ticket with the title of the first is refused by the table's
 * unique index.
 *
 *   client_errors SOCKET LOGIN PASSWORD */
#include <stdio.h>

#include "client/cpi_obj.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"

/* The objects of a state, as a commit of it writes them. */
static void print_state(long state) {
  long count = 0, i;
  if (cpi_state_count(state, NULL, &count) != 0) return;
  for (i = 0; i < count; ++i) {
    void* object = NULL;
    cpi_ty_objid id;
    long saved = 0;
    const char* type = NULL;
    if (cpi_state_get_obj_by_index(state, i, NULL, &object) != 0 ||
        cpi_obj_id(object, &id, &saved, &type, NULL) != 0)
      continue;
    fprintf(stderr, "in the state: %s %ld%s\n", type, id.id_number, saved ? "" : " (new)");
    cpi_obj_dump(object, stderr);
  }
}

/* 0 when the call worked; else the call, its status and its alerts, and the
 * state's objects when a state is given (the one a failed commit wrote). */
static int failed(long status, const char* call, long state) {
  if (status == 0) return 0;
  fprintf(stderr, "%s: status 0x%lx\n", call, status);
  cpi_alert_print(stderr, 0);
  cpi_alert_clear();
  if (state != 0) print_state(state);
  return 1;
}

int main(int argc, char** argv) {
  long con = 0, state = 0;
  void* ticket = NULL;
  int bad;
  if (argc != 4) {
    fprintf(stderr, "usage: client_errors SOCKET LOGIN PASSWORD\n");
    return 2;
  }
  if (failed(cpi_sess_login(argv[1], "crm", argv[2], argv[3], 0, &con), "cpi_sess_login", 0)) return 1;
  bad = failed(cpi_state_create(con, 0, &state), "cpi_state_create", 0) ||
        failed(cpi_obj_create(state, "ticket", 0, &ticket), "cpi_obj_create", 0) ||
        failed(cpi_obj_set_field(ticket, "title", "Guide example", 0), "set title", 0) ||
        failed(cpi_state_commit(state), "cpi_state_commit", state);
  if (state != 0) cpi_state_rollback(state);
  if (failed(cpi_sess_logout(con), "cpi_sess_logout", 0)) bad = 1;
  return bad ? 1 : 0;
}
