/* A host's own alerts pushed where no session is open: as its very first
 * call, after a call refused before its login, while logged in and after
 * its logout. Each lands on the alert stack with its text, and
 * cpi_alert_print prints it on standard output; the library prints nothing
 * of its own (the caller checks standard output and standard error).
 *
 *   cpi_c_alert_push SOCKET DATABASE LOGIN PASSWORD FIRST
 *
 * FIRST is the first call: "message" pushes a text of the host's,
 * "code" pushes a code of the library with its argument, "text" reads a
 * code's message text (cpi_utl_get_msg); "options" logs
 * in with cpi_sess_login_with_options and a cache folder, and out, and
 * does nothing else (where orbisan.env is missing the library names it no
 * more than cpi_sess_login does).
 * Exit status 0 when every check went through, 1 otherwise (the failed
 * checks on standard error), 2 on a wrong command line. */
#include <stdio.h>
#include <string.h>

#include "cpi_c_check.h"

#define NO_SESSION 0x2c0000aL
#define BAD_CON_ID 0x2c00004L
#define BAD_CON_ID_TEXT "The given connection  ID '77' is not valid.\n"
#define BAD_PARAM 0x2c00009L
#define BAD_PARAM_TEXT "Parameter number '%ld', '%s' is invalid.\n"

/* The top alert is `text`; the whole stack is printed on standard output,
 * then emptied. */
static void printed(const char* what, const char* text) {
  char top[2048];
  top_alert(top, sizeof top);
  if (strcmp(top, text) != 0) fprintf(stderr, "%s: the top alert is '%s', not '%s'\n", what, top, text);
  CHECK(strcmp(top, text) == 0);
  CHECK(cpi_alert_print(stdout, 0) == 0);
  fflush(stdout);
  CHECK(cpi_alert_clear() == 0);
}

static void push_message(const char* text) {
  CHECK(cpi_alert_push_message(text) == 0);
  printed(text, text);
}

static void push_code(const char* what) {
  CHECK(cpi_alert_push("host", BAD_CON_ID, 1, 77L) == 0);
  printed(what, BAD_CON_ID_TEXT);
}

int main(int argc, char** argv) {
  long con = 0;
  const char* first = argc == 6 ? argv[5] : "";
  const char* text = NULL;
  if (strcmp(first, "message") != 0 && strcmp(first, "code") != 0 && strcmp(first, "text") != 0 &&
      strcmp(first, "options") != 0) {
    fprintf(stderr, "usage: cpi_c_alert_push SOCKET DATABASE LOGIN PASSWORD message|code|text|options\n");
    return 2;
  }
  if (strcmp(first, "options") == 0) {
    CHECK(cpi_sess_login_with_options(argv[1], argv[2], argv[3], argv[4], 0, &con, ".") == 0 && con != 0);
    CHECK(cpi_sess_logout(con) == 0);
    return cpi_c_status();
  }
  if (strcmp(first, "message") == 0) {
    push_message("pushed before login");
  } else if (strcmp(first, "code") == 0) {
    push_code("a code pushed before login");
  } else {
    CHECK(cpi_utl_get_msg(BAD_PARAM, 0, &text) == 0);
    CHECK(text != NULL && strcmp(text, BAD_PARAM_TEXT) == 0);
  }
  CHECK(cpi_sess_logout(0) == NO_SESSION);
  CHECK(cpi_alert_clear() == 0);
  push_message("pushed after a refusal");
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  push_message("pushed while logged in");
  CHECK(cpi_sess_logout(con) == 0);
  push_message("pushed after logout");
  /* Whatever the library's message mode, the alert is on the stack. */
  CHECK(cpi_utl_set_msg_mode(1) == 0);
  push_message("pushed after logout, messages shown");
  push_code("a code pushed after logout");
  return cpi_c_status();
}
