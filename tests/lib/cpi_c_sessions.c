/* Two host processes on one CRM database with the types of
 * docs/own_type.sql, and a connection that is lost. Both processes read
 * the same asset and each writes its pieces plus one: both commits answer
 * 0 and the later one's value stands (one increment is lost; no conflict
 * is reported). Then the server ends this process's connection:
 * cpi_sess_ping reports it lost, a query is refused as on a lost
 * connection, cpi_sess_reconnect opens a new one, and a query runs again.
 * A second login of a process is refused while its session is open.
 *
 *   cpi_c_sessions SOCKET DATABASE LOGIN PASSWORD
 *
 * Exit status 0 when every call and check went through, 1 otherwise (the
 * failed checks and the client's alerts on standard error). */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"

#include "cpi_c_check.h"
#include "cpi_c_assets.h"

#define CONNECTION_LOST 0x70002eL

static const cpi_ty_fcond shared_asset = {CPI_OP_EQUAL, "label", "shared"};

/* One byte through a pipe: the other process's turn. */
static void signal_turn(int fd) { CHECK(write(fd, "x", 1) == 1); }
static void await_turn(int fd) {
  char c;
  CHECK(read(fd, &c, 1) == 1);
}

/* Reads the shared asset into a state of its own: its pieces. */
static long read_shared(long con, long* state, void** asset) {
  long n = 0, pieces = -1;
  CHECK(cpi_state_create(con, 0, state) == 0);
  CHECK(query_one_level(con, *state, "asset", &shared_asset, &n, asset) == 0 && n == 1);
  if (*asset != NULL) CHECK(cpi_obj_get_field(*asset, "pieces", 0, &pieces, NULL) == 0);
  return pieces;
}

/* Writes the asset read with its new pieces; the commit answers 0. */
static void write_shared(long state, void* asset, long pieces) {
  if (asset != NULL) {
    CHECK(cpi_obj_set_field(asset, "pieces", &pieces, 0) == 0);
    CHECK(cpi_obj_update(state, asset, 0) == 0);
  }
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

static long login(char** argv) {
  long con = 0;
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  return con;
}

/* The other process: once the asset is stored it reads it, and once this
 * process has written its increment it writes its own, 10 more. */
static int other_host(char** argv, int turn_in, int turn_out) {
  long con, state = 0, pieces;
  void* asset = NULL;
  await_turn(turn_in);
  con = login(argv);
  pieces = read_shared(con, &state, &asset);
  CHECK(pieces == 1);
  signal_turn(turn_out);
  await_turn(turn_in);
  write_shared(state, asset, pieces + 10);
  CHECK(cpi_sess_logout(con) == 0);
  return cpi_c_status();
}

/* This process stores the asset with 1 piece; both read it before either
 * writes; this one writes 1 more, the other then 10 more: the table holds
 * the later commit's 11. */
static void last_commit_wins(long con, int turn_in, int turn_out) {
  long state = 0, pieces;
  void* asset = NULL;
  store_asset(con, "shared", 1);
  signal_turn(turn_out);
  await_turn(turn_in);
  pieces = read_shared(con, &state, &asset);
  CHECK(pieces == 1);
  write_shared(state, asset, pieces + 1);
  CHECK(stored_pieces(con, "shared") == 2);
  signal_turn(turn_out);
}

/* The server ends the connections to this process's MariaDB database
 * (ORB_MARIADB_DATABASE); ping reports the loss, reconnect mends it. */
static void lost_connection(long con, char** argv) {
  char command[512];
  long state = 0, n = 0;
  const char* database = getenv("ORB_MARIADB_DATABASE");
  CHECK(database != NULL);
  if (database == NULL) return;
  snprintf(command, sizeof command,
           "mariadb --no-defaults --socket='%s' -uroot --batch --skip-column-names -e \"select concat('kill ', id, ';') "
           "from information_schema.processlist where db = '%s' and id <> connection_id()\" | "
           "mariadb --no-defaults --socket='%s' -uroot",
           argv[1], database, argv[1]);
  CHECK(cpi_sess_ping(con) == 0);
  CHECK(system(command) == 0);
  CHECK(cpi_sess_ping(con) != 0);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(query_one_level(con, state, "asset", &shared_asset, &n, NULL) == CONNECTION_LOST);
  cpi_alert_clear();
  CHECK(cpi_state_rollback(state) == 0);
  CHECK(cpi_sess_reconnect() == 0);
  CHECK(cpi_sess_ping(con) == 0);
  CHECK(stored_pieces(con, "shared") == 11);
}

int main(int argc, char** argv) {
  int to_other[2], to_this[2], status = 0;
  long con;
  pid_t other;
  if (argc != 5) {
    fprintf(stderr, "usage: cpi_c_sessions SOCKET DATABASE LOGIN PASSWORD\n");
    return 2;
  }
  if (pipe(to_other) != 0 || pipe(to_this) != 0) return 1;
  fflush(NULL);
  other = fork();
  if (other < 0) return 1;
  if (other == 0) _exit(other_host(argv, to_other[0], to_this[1]));
  con = login(argv);
  if (con == 0) return 1;
  {
    long second = 0; /* one session per process */
    CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &second) == CPI_ALRT_SESSION_EXISTS);
    cpi_alert_clear();
  }
  last_commit_wins(con, to_this[0], to_other[1]);
  CHECK(waitpid(other, &status, 0) == other && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  CHECK(stored_pieces(con, "shared") == 11);
  lost_connection(con, argv);
  CHECK(cpi_sess_logout(con) == 0);
  return cpi_c_status();
}
