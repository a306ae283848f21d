/* A host that commits many new related objects at once and frees them, on
 * a CRM database with the types of docs/own_type.sql, and the memory its
 * process holds after each commit (read from /proc/self).
 *
 *   cpi_c_commit_mem SOCKET DATABASE LOGIN PASSWORD PAIRS ROUNDS [unbounded]
 *
 * ROUNDS times: a state creates PAIRS assets and PAIRS locations, relates
 * each asset to its location by handle, commits, and is rolled back, which
 * frees every object. After each round the resident memory added since the
 * login is within the guide's allowance for a host whose every object is
 * freed, plus twice the MiB of ORBISAN_KEEP_FREED_MIB when it is set (the
 * pages of ended records and as much of ended fields that the host asked
 * the library to keep); `unbounded` prints the figures without that check
 * (under valgrind, whose own memory the process's figures count).
 *
 * Exit status 0 when every call and check went through, 1 otherwise, 2 on
 * a wrong command line. Standard output: the figures measured. */
#define _GNU_SOURCE
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "cpi_c_check.h"
#include "client/cpi_obj.h"
#include "client/cpi_rel.h"
#include "client/cpi_state.h"

#define MIB (1024L * 1024L)
/* The guide's allowance over the login with every object freed: the
 * library's arenas (ended records sharing pages with live ones, up to 2 MiB
 * of pages waiting to go back in each range, the bookkeeping) and what the
 * heap keeps after a commit gave its free pages back. Measured on the
 * optimised library: 7 to 9 MiB after each of 3 commits of 50,000 pairs and
 * of 30 commits of 10,000, so the bound leaves a margin of 27 MiB (three
 * times what was measured) for another machine's pages and heap. */
#define ALLOWANCE (36 * MIB)

/* The process's resident memory in bytes. */
static long resident(void) {
  char line[128];
  char* rest = line;
  long pages = -1;
  FILE* f = fopen("/proc/self/statm", "r");
  if (f == NULL) return -1;
  if (fgets(line, sizeof line, f) != NULL) {
    pages = strtol(rest, &rest, 10);
    pages = strtol(rest, &rest, 10);
  }
  fclose(f);
  return pages * sysconf(_SC_PAGESIZE);
}

/* One round: the pairs made, related, committed and freed by the
 * rollback; 0 when a call failed. */
static int round_committed(long con, long pairs) {
  long state = 0, i = 0, pieces = 0;
  int served = 1;
  char text[32];
  CHECK(cpi_state_create(con, 0, &state) == 0);
  if (state == 0) return 0;
  for (; i < pairs && served; ++i) {
    void* asset = NULL;
    void* location = NULL;
    pieces = i;
    snprintf(text, sizeof text, "m%ld", i);
    served = cpi_obj_create(state, "asset", 0, &asset) == 0 && cpi_obj_set_field(asset, "label", text, 0) == 0 &&
             cpi_obj_set_field(asset, "pieces", &pieces, 0) == 0 &&
             cpi_obj_create(state, "location", 0, &location) == 0 &&
             cpi_obj_set_field(location, "name", text, 0) == 0 &&
             cpi_rel_objs(state, asset, location, "asset2location", 1) == 0;
  }
  CHECK(served);
  if (served) CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  return served;
}

/* A line's figure of /proc/self/status in KiB (RssAnon, RssFile), -1 when
 * it cannot be read. */
static long status_kib(const char* name) {
  char line[256];
  long kib = -1;
  const size_t n = strlen(name);
  FILE* f = fopen("/proc/self/status", "r");
  if (f == NULL) return -1;
  while (kib < 0 && fgets(line, sizeof line, f) != NULL)
    if (strncmp(line, name, n) == 0 && line[n] == ':') kib = strtol(line + n + 1, NULL, 10);
  fclose(f);
  return kib;
}

static void print_resident(const char* when, long at_login) {
  const struct mallinfo2 heap = mallinfo2();
  const long now = resident();
  printf("%-16s resident %7ld KiB (%+6ld KiB over the login; anonymous %ld, files %ld), heap %zu KiB in use, "
         "%zu KiB free, %zu KiB mapped\n", when, now / 1024, (now - at_login) / 1024, status_kib("RssAnon"),
         status_kib("RssFile"), heap.uordblks / 1024, heap.fordblks / 1024, heap.hblkhd / 1024);
}

/* The MiB of ORBISAN_KEEP_FREED_MIB as the library reads it (1 to 1024),
 * else 0. */
static long keep_asked(void) {
  const char* text = getenv("ORBISAN_KEEP_FREED_MIB");
  char* end = NULL;
  long mib = 0;
  if (text == NULL || *text == '\0') return 0;
  mib = strtol(text, &end, 10);
  return *end == '\0' && mib > 0 && mib <= 1024 ? mib : 0;
}

int main(int argc, char** argv) {
  long con = 0, pairs = 0, rounds = 0, round = 0, at_login = 0, most = 0, allowance = 0;
  int bounded = argc == 7;
  char when[48];
  if (argc != 7 && !(argc == 8 && strcmp(argv[7], "unbounded") == 0)) {
    fprintf(stderr, "usage: %s SOCKET DATABASE LOGIN PASSWORD PAIRS ROUNDS [unbounded]\n", argv[0]);
    return 2;
  }
  pairs = strtol(argv[5], NULL, 10);
  rounds = strtol(argv[6], NULL, 10);
  allowance = ALLOWANCE + 2 * keep_asked() * MIB;
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  if (con == 0) return 1;
  at_login = resident();
  print_resident("after the login", at_login);
  for (; round < rounds; ++round) {
    if (!round_committed(con, pairs)) break;
    snprintf(when, sizeof when, "after commit %ld", round + 1);
    print_resident(when, at_login);
    if (resident() - at_login > most) most = resident() - at_login;
  }
  printf("%ld related pairs committed %ld times, every object freed: at most %ld KiB over the login, "
         "allowance %ld KiB%s\n", pairs, round, most / 1024, allowance / 1024, bounded ? "" : " (not checked)");
  CHECK(round == rounds);
  if (bounded) CHECK(most <= allowance);
  CHECK(cpi_sess_logout(con) == 0);
  return cpi_c_status();
}
