/* A host of the client interface: logs in, creates a ticket and a note,
 * relates the note to the ticket, commits, queries the ticket by its title
 * with its notes, changes the queried ticket and commits that change, then
 * logs out. Prints what it read; exit status 0 when every call went through.
 *
 *   client_example SOCKET LOGIN PASSWORD */
#include <stdio.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"

/* Every call answers 0 or a status; the reasons are on the alert stack. */
static int failed(long status, const char* call) {
  if (status == 0) return 0;
  fprintf(stderr, "%s: status 0x%lx\n", call, status);
  cpi_alert_print(stderr, 0);
  cpi_alert_clear();
  return 1;
}

/* A new ticket with a note related to it, written by one commit. The
 * table's unique index holds one ticket of a title: on a database an
 * earlier run wrote it into, the commit is refused (0x70002c) and the run
 * goes on with that ticket. */
static int write_ticket(long con) {
  long state = 0, count = 3, status;
  void *ticket = NULL, *note = NULL;
  cmn_ty_decimal amount;
  memset(&amount, 0, sizeof amount);
  strcpy(amount.text, "12"); /* a decimal in the region's form */
  amount.precision = 2;
  if (failed(cpi_state_create(con, 0, &state), "cpi_state_create")) return 1;
  if (failed(cpi_obj_create(state, "ticket", 0, &ticket), "cpi_obj_create ticket") ||
      failed(cpi_obj_set_field(ticket, "title", "Guide example", 0), "set title") ||
      failed(cpi_obj_set_field(ticket, "count", &count, 0), "set count") ||
      failed(cpi_obj_set_field(ticket, "amount", &amount, 0), "set amount") ||
      failed(cpi_obj_set_field(ticket, "opened", "05/06/2024 10:11:12", 0), "set opened") ||
      failed(cpi_obj_create(state, "note", 0, &note), "cpi_obj_create note") ||
      failed(cpi_obj_set_field(note, "text", "written by the guide", 0), "set text") ||
      failed(cpi_rel_objs(state, note, ticket, "note2ticket", 1), "cpi_rel_objs")) {
    cpi_state_rollback(state);
    return 1;
  }
  status = cpi_state_commit(state);
  if (status == 0x70002c) {
    printf("ticket 'Guide example' is there already: written by an earlier run\n");
    cpi_alert_clear();
  } else if (failed(status, "cpi_state_commit")) {
    cpi_state_rollback(state);
    return 1;
  }
  return failed(cpi_state_rollback(state), "cpi_state_rollback"); /* frees the state */
}

/* The ticket by its title (level 0) and its notes (level 1); the ticket's
 * count is raised and written by a second commit. */
static int read_ticket(long con) {
  long state = 0, n = 0, notes = 0, count = 0;
  void** found = NULL;
  void** their_notes = NULL;
  const char* title = NULL;
  const char* text = NULL;
  const char* opened = NULL;
  const cmn_ty_decimal* amount = NULL;
  cpi_ty_fcond by_title = {CPI_OP_EQUAL, "title", "Guide example"};
  cpi_ty_trav_map map[2];
  cpi_ty_qry_result* result = NULL;
  int bad = 0;
  if (failed(cpi_state_create(con, 0, &state), "cpi_state_create")) return 1;
  cpi_qry_trav_map_init(2, map);
  map[0].type_name = "ticket";
  map[0].cond_count = 1;
  map[0].conds = &by_title;
  map[1].kind = CPI_KIND_RELATED; /* related to its parent level ... */
  map[1].parent = 0;
  map[1].rel_name = "ticket2note"; /* ... through this relation */
  bad = failed(cpi_qry_traverse_map(con, state, NULL, 2, map, 0, &result), "cpi_qry_traverse_map") ||
        failed(cpi_qry_get_result(result, 0, 0, &n, &found), "cpi_qry_get_result 0") ||
        failed(cpi_qry_get_result(result, 1, 0, &notes, &their_notes), "cpi_qry_get_result 1");
  if (!bad && (n != 1 || notes != 1)) {
    fprintf(stderr, "%ld tickets and %ld notes found, 1 and 1 expected\n", n, notes);
    bad = 1;
  }
  if (!bad) {
    bad = failed(cpi_obj_get_field(found[0], "title", 0, &title, NULL), "get title") ||
          failed(cpi_obj_get_field(found[0], "count", 0, &count, NULL), "get count") ||
          failed(cpi_obj_get_field(found[0], "amount", 0, &amount, NULL), "get amount") ||
          failed(cpi_obj_get_field(found[0], "opened", 0, &opened, NULL), "get opened") ||
          failed(cpi_obj_get_field(their_notes[0], "text", 0, &text, NULL), "get text");
  }
  if (!bad) {
    printf("ticket '%s' count %ld amount %s opened %s\n", title, count, amount->text, opened);
    printf("its note '%s'\n", text);
    count += 1;
    /* A queried object's change is written only once it is marked for update. */
    bad = failed(cpi_obj_set_field(found[0], "count", &count, 0), "set count") ||
          failed(cpi_obj_update(state, found[0], 0), "cpi_obj_update") ||
          failed(cpi_state_commit(state), "cpi_state_commit");
  }
  if (result != NULL) cpi_qry_free_results(result);
  cpi_state_rollback(state);
  return bad;
}

int main(int argc, char** argv) {
  long con = 0;
  int bad;
  if (argc != 4) {
    fprintf(stderr, "usage: client_example SOCKET LOGIN PASSWORD\n");
    return 2;
  }
  /* The server is the socket; on MariaDB the database is ORB_MARIADB_DATABASE's. */
  if (failed(cpi_sess_login(argv[1], "crm", argv[2], argv[3], 0, &con), "cpi_sess_login")) return 1;
  bad = write_ticket(con) || read_ticket(con);
  if (failed(cpi_sess_logout(con), "cpi_sess_logout")) bad = 1;
  return bad ? 1 : 0;
}
