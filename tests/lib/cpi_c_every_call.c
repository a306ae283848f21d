/* A host application written in C that tries every call the installed
 * headers declare in each of five states of the session, each call in a
 * process of its own started from that state:
 *
 *   fresh       nothing called before;
 *   refused     after a login the server refused (a wrong password);
 *   logged out  after a login and its logout, the connection id, the state,
 *               the objects and the query result of that session kept and
 *               passed;
 *   cut         logged in, after cpi_sess_disconnect;
 *   live        logged in: as cut, then cpi_sess_reconnect in the call's
 *               process (a connection of its own).
 *
 * The table of cpi_c_every_call_rows.h gives, for each call and state, the
 * guide's answer: the status (or the value of a call that answers one),
 * and the words of the alert it pushes on top of the stack (none for a
 * call that pushes nothing). Each call's process must end by itself (no
 * signal), leave nothing on standard output or standard error, answer the
 * table's status, and keep the alerts that were on the stack before it.
 *
 *   cpi_c_every_call SOCKET DATABASE LOGIN PASSWORD [STATE...]
 *
 * With EVERY_CALL_SHOW set in the environment it also prints each call's
 * answer (status, bytes on standard output and error, the top alert).
 *
 * The states to try (all five by default), by name. Exit status 0 when
 * every call answered as the table says, 1 otherwise (each failure on
 * standard error), 2 on a wrong command line. */
#define _POSIX_C_SOURCE 200809L
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cpi_c_every_call_rows.h"

/* What a call's process reports to the process that started it. */
struct outcome {
  long status;
  char alerts[2048];
};

static long file_size(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? (long)st.st_size : -1;
}

/* The call's process: standard output and error into files, the call,
 * then its status and the alert stack through `report`. */
static void run_call(const struct every_row* row, struct every_ctx* ctx, int report, const char* out,
                     const char* err) {
  struct outcome o;
  FILE* o_file = freopen(out, "w", stdout);
  FILE* e_file = freopen(err, "w", stderr);
  if (o_file == NULL || e_file == NULL) _exit(3);
  memset(&o, 0, sizeof o);
  o.status = row->call(ctx);
  fflush(stdout);
  fflush(stderr);
  printed_alerts(o.alerts, sizeof o.alerts, 0);
  if (write(report, &o, sizeof o) != (ssize_t)sizeof o) _exit(3);
  /* Nothing of the process is kept: no exit handlers (a sanitizer's leak
   * scan of the state's heap in each of 510 processes) run. */
  _exit(0);
}

/* The alert on top: the stack's first entry line ("#N) text (0x...)"),
 * empty without one. */
static void top_entry(const char* alerts, char* line, size_t size) {
  const char* top = strstr(alerts, "#");
  size_t n = 0;
  if (top != NULL) n = strcspn(top, "\n");
  if (n >= size) n = size - 1;
  memcpy(line, top != NULL ? top : "", n);
  line[n] = '\0';
}

static int failures_seen = 0;

static void failed(const struct every_row* row, const char* state, const char* what, const char* alerts) {
  fprintf(stderr, "%s in state %s: %s\n  the alert stack:%s\n", row->name, state, what,
          alerts[0] != '\0' ? alerts : " (none)");
  ++failures_seen;
}

/* Checks one call's process against the table's answer for the state. */
static void check_outcome(const struct every_row* row, const char* state, const struct every_answer* want,
                          int wait_status, const struct outcome* o, long out_bytes, long err_bytes,
                          const char* kept) {
  char what[512], top[512];
  top_entry(o->alerts, top, sizeof top);
  if (getenv("EVERY_CALL_SHOW") != NULL)
    fprintf(stderr, "%-30s %-10s 0x%-8lx %ld/%ld %s\n", row->name, state, (unsigned long)o->status, out_bytes,
            err_bytes, top);
  if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
    if (WIFSIGNALED(wait_status))
      snprintf(what, sizeof what, "the process ended by signal %d", WTERMSIG(wait_status));
    else
      snprintf(what, sizeof what, "the process exited %d", WEXITSTATUS(wait_status));
    failed(row, state, what, "");
    return;
  }
  if (o->status != want->status) {
    snprintf(what, sizeof what, "answered 0x%lx, not 0x%lx", (unsigned long)o->status,
             (unsigned long)want->status);
    failed(row, state, what, o->alerts);
  }
  if (want->words != NULL && strstr(top, want->words) == NULL) {
    snprintf(what, sizeof what, "no alert '%s' on top", want->words);
    failed(row, state, what, o->alerts);
  }
  if (want->words == NULL && !row->clears && (kept != NULL ? strstr(top, kept) == NULL : top[0] != '\0'))
    failed(row, state, "pushed an alert where the guide gives none", o->alerts);
  if (kept != NULL && !row->clears && strstr(o->alerts, kept) == NULL) {
    snprintf(what, sizeof what, "the alert '%s' that was on the stack is gone", kept);
    failed(row, state, what, o->alerts);
  }
  if (out_bytes != 0 || err_bytes != 0) {
    snprintf(what, sizeof what, "%ld bytes on standard output, %ld on standard error", out_bytes, err_bytes);
    failed(row, state, what, o->alerts);
  }
}

/* Every call of the table from the state `ctx` stands in: one process each
 * (the state's own, or one made by `prepare_each` in the process). */
static void try_every_call(int which, struct every_ctx* ctx, const char* work) {
  char out[1024], err[1024];
  size_t i;
  snprintf(out, sizeof out, "%s/out", work);
  snprintf(err, sizeof err, "%s/err", work);
  for (i = 0; i < every_row_count; ++i) {
    const struct every_row* row = &every_rows[i];
    struct outcome o;
    int pipe_fds[2], wait_status = 0;
    pid_t pid;
    memset(&o, 0, sizeof o);
    fflush(NULL);
    if (pipe(pipe_fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(pipe_fds[0]);
      if (every_states[which].prepare_each != NULL) every_states[which].prepare_each(ctx);
      if (failures != 0) _exit(4); /* the state was not made (its checks above) */
      run_call(row, ctx, pipe_fds[1], out, err);
    }
    close(pipe_fds[1]);
    if (read(pipe_fds[0], &o, sizeof o) != (ssize_t)sizeof o) o.alerts[0] = '\0';
    close(pipe_fds[0]);
    waitpid(pid, &wait_status, 0);
    check_outcome(row, every_states[which].name, &row->answers[which], wait_status, &o, file_size(out),
                  file_size(err), every_states[which].kept_alert);
  }
}

/* One state: made in a process of its own, which then starts the calls'. */
static int try_state(int which, char** login) {
  char work[] = "every_call.XXXXXX";
  pid_t pid;
  int wait_status = 0;
  if (mkdtemp(work) == NULL) return 1;
  fflush(NULL);
  pid = fork();
  if (pid == 0) {
    struct every_ctx ctx;
    memset(&ctx, 0, sizeof ctx);
    ctx.login = login;
    ctx.sink = fopen("/dev/null", "w");
    if (every_states[which].prepare != NULL) every_states[which].prepare(&ctx);
    try_every_call(which, &ctx, work);
    exit(failures_seen == 0 && failures == 0 ? 0 : 1);
  }
  waitpid(pid, &wait_status, 0);
  if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
    fprintf(stderr, "state %s: the calls' answers differ from the guide's (above)\n", every_states[which].name);
    return 1;
  }
  printf("state %s: %zu calls as the guide says\n", every_states[which].name, every_row_count);
  return 0;
}

static int state_named(const char* name) {
  int i;
  for (i = 0; i < EVERY_STATES; ++i)
    if (strcmp(every_states[i].name, name) == 0) return i;
  return -1;
}

int main(int argc, char** argv) {
  int i, bad = 0;
  if (argc < 5) {
    fprintf(stderr, "usage: %s SOCKET DATABASE LOGIN PASSWORD [STATE...]\n", argv[0]);
    return 2;
  }
  if (argc == 5) {
    for (i = 0; i < EVERY_STATES; ++i) bad |= try_state(i, argv + 1);
    return bad;
  }
  for (i = 5; i < argc; ++i) {
    const int which = state_named(argv[i]);
    if (which < 0) {
      fprintf(stderr, "no state '%s'\n", argv[i]);
      return 2;
    }
    bad |= try_state(which, argv + 1);
  }
  return bad;
}
