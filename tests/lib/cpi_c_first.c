/* A host application written in C whose first calls come before its login:
 * each is refused with an alert whose text it reads, and nothing of the
 * library reaches its standard output; then it logs in and out. The
 * caller runs it beside different locale folders and checks its output.
 *
 *   cpi_c_first SOCKET DATABASE LOGIN PASSWORD
 *
 * Prints one line on standard output once logged in when every check went
 * through; exit status 0 when all did, else 1 with the failed checks on
 * standard error. */
#include <stdio.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_state.h"

#include "cpi_c_check.h"

#define NO_SESSION 0x2c0000aL
#define NULL_INPUT 0x2c0000cL
#define NO_SESSION_TEXT "A login session must be established using 'cpi_sess_login' before using session option routines.\n"

/* The top alert's text; the stack is emptied. */
static void top_alert(char* text, size_t size) {
  FILE* f = tmpfile();
  size_t n = 0;
  text[0] = '\0';
  if (f != NULL) {
    cpi_alert_print(f, 1);
    rewind(f);
    n = fread(text, 1, size - 1, f);
    text[n] = '\0';
    fclose(f);
  }
  cpi_alert_clear();
}

static void refused(const char* what, long status, long code, const char* text) {
  char top[2048];
  top_alert(top, sizeof top);
  if (status != code || strcmp(top, text) != 0) fprintf(stderr, "%s: status 0x%lx, alert '%s'\n", what, status, top);
  CHECK(status == code && strcmp(top, text) == 0);
}

static void before_login(void) {
  long state = 0, con = 0;
  void* object = NULL;
  cpi_ty_trav_map map;
  cpi_ty_qry_result* result = NULL;
  refused("state", cpi_state_create(0, 0, &state), NO_SESSION, NO_SESSION_TEXT);
  refused("object", cpi_obj_make("ticket", 0, &object), NO_SESSION, NO_SESSION_TEXT);
  CHECK(cpi_qry_trav_map_init(1, &map) == 0);
  map.type_name = "ticket";
  refused("query", cpi_qry_traverse_map(0, 0, NULL, 1, &map, 0, &result), NO_SESSION, NO_SESSION_TEXT);
  refused("login", cpi_sess_login(NULL, "crm", "a", "b", 0, &con), NULL_INPUT, "Null input parameters are not allowed.\n");
  CHECK(state == 0 && object == NULL && result == NULL && con == 0);
}

/* Logged in: its one line, when nothing failed before. */
static void logged_in(long con) {
  if (con != 0 && failures == 0) printf("refused before its login with readable alerts, then logged in\n");
}

int main(int argc, char** argv) {
  before_login();
  return cpi_c_run_logged_in(argc, argv, "cpi_c_first", logged_in);
}
