/* What the C hosts of the tests share: a check that counts its failures and
 * prints the client's alerts, and a main that logs in to a CRM database,
 * runs the host's steps and logs out. Plain C99, as the hosts are. */
#ifndef CPI_C_CHECK_H
#define CPI_C_CHECK_H

#include <stdio.h>
#include <string.h>

#include "client/cpi_sess.h"
#include "client/cpi_utl.h"

static int failures = 0;

/* The refusal of a free of an object that a query result made without a
 * state holds (the result frees it). */
#define RESULT_HOLDS_OBJECT 0x2000025L

#define CHECK(cond)                                                      \
  do {                                                                   \
    if (!(cond)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      cpi_alert_print(stderr, 0);                                        \
      cpi_alert_clear();                                                 \
      ++failures;                                                        \
    }                                                                    \
  } while (0)

/* What cpi_alert_print writes with `options`: the whole stack, top first
 * (0), or the top alert's text (1). */
static inline void printed_alerts(char* text, size_t size, long options) {
  FILE* f = tmpfile();
  size_t n = 0;
  text[0] = '\0';
  if (f == NULL) return;
  cpi_alert_print(f, options);
  rewind(f);
  n = fread(text, 1, size - 1, f);
  text[n] = '\0';
  fclose(f);
}

/* The top alert's text, as cpi_alert_print writes it. */
static inline void top_alert(char* text, size_t size) { printed_alerts(text, size, 1); }

/* The call was refused: its status is `code` and the top alert's text holds
 * `words`; `what` names the call in a failure. The alerts are cleared. */
static inline void refused_with(long status, long code, const char* words, const char* what) {
  char text[512];
  top_alert(text, sizeof text);
  if (status != code || strstr(text, words) == NULL)
    fprintf(stderr, "%s: status 0x%lx, alert '%s'\n", what, status, text);
  CHECK(status == code);
  CHECK(strstr(text, words) != NULL);
  cpi_alert_clear();
}

/* Exit status 1 and the count of failed checks when any failed, else 0. */
static inline int cpi_c_status(void) {
  if (failures == 0) return 0;
  fprintf(stderr, "%d check(s) failed\n", failures);
  return 1;
}

/* `name SOCKET DATABASE LOGIN PASSWORD`: logs in, runs `steps` on the
 * connection, logs out; 2 on a wrong command line. */
static inline int cpi_c_run_logged_in(int argc, char** argv, const char* name, void (*steps)(long con)) {
  long con = 0;
  if (argc != 5) {
    fprintf(stderr, "usage: %s SOCKET DATABASE LOGIN PASSWORD\n", name);
    return 2;
  }
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  if (con == 0) return 1;
  steps(con);
  CHECK(cpi_sess_logout(con) == 0);
  return cpi_c_status();
}

#endif
