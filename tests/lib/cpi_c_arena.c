/* A host that runs for long on a CRM database with the types of
 * docs/own_type.sql, and what its process holds meanwhile (the resident
 * memory and the mapping count, read from /proc/self).
 *
 *   cpi_c_arena SOCKET DATABASE LOGIN PASSWORD limit ROUNDS MIB
 *     under an address-space limit MIB MiB above the process's size after
 *     its login: ROUNDS rounds of state, object, field and rollback, each
 *     call served, the mappings and the resident memory flat from the
 *     first quarter of the rounds on;
 *   ... kept EVERY KEPT
 *     objects made and freed, one in EVERY kept until KEPT are: a kept
 *     object holds about its own page, and the mappings stay few;
 *   ... freed-result
 *     a result's level count read after the result was freed (memcheck
 *     reports the read);
 *   ... leak
 *     an object made and never freed (memcheck's leak check lists it).
 *
 * Exit status 0 when every call and check went through, 1 otherwise, 2 on
 * a wrong command line. Standard output: the figures measured. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include "cpi_c_check.h"
#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_state.h"

#define MIB (1024L * 1024L)
/* What the release of pages in batches and the heap's own rounding may
 * leave resident beyond the kept objects' pages. */
#define RESIDENT_SLACK (4 * MIB)
/* A kept object's page, its fields on the heap and the page tables. */
#define MOST_PER_KEPT (6L * 1024L)
/* Mappings the library may add while it runs (its arena's regions). */
#define MOST_NEW_MAPPINGS 40

/* The process's size (field 0) or resident memory (field 1) in bytes. */
static long statm(int field) {
  char line[128];
  char* rest = line;
  long pages = -1;
  int i = 0;
  FILE* f = fopen("/proc/self/statm", "r");
  if (f == NULL) return -1;
  if (fgets(line, sizeof line, f) != NULL)
    for (; i <= field; ++i) pages = strtol(rest, &rest, 10);
  fclose(f);
  return pages * sysconf(_SC_PAGESIZE);
}

static long mappings(void) {
  long lines = 0;
  int c = 0;
  FILE* f = fopen("/proc/self/maps", "r");
  if (f == NULL) return -1;
  while ((c = fgetc(f)) != EOF) lines += c == '\n';
  fclose(f);
  return lines;
}

/* One round: a state, an asset in it, a field set, the rollback; 0 when
 * every call answered 0. */
static int round_served(long con, long n) {
  long state = 0, pieces = n;
  void* asset = NULL;
  if (cpi_state_create(con, 0, &state) != 0) return 0;
  if (cpi_obj_create(state, "asset", 0, &asset) != 0 || cpi_obj_set_field(asset, "pieces", &pieces, 0) != 0) {
    cpi_state_rollback(state);
    return 0;
  }
  return cpi_state_rollback(state) == 0;
}

static void under_limit(long con, long rounds, long mib) {
  struct rlimit limit;
  long n = 0, maps_at = 0, resident_at = 0;
  limit.rlim_cur = limit.rlim_max = (rlim_t)(statm(0) + mib * MIB);
  CHECK(setrlimit(RLIMIT_AS, &limit) == 0);
  for (; n < rounds; ++n) {
    if (!round_served(con, n)) {
      fprintf(stderr, "round %ld was refused\n", n);
      CHECK(0);
      break;
    }
    if (n == rounds / 4) maps_at = mappings(), resident_at = statm(1);
  }
  printf("%ld rounds under a limit %ld MiB above the start: mappings %ld -> %ld, resident %ld -> %ld KiB, size %ld MiB\n",
         n, mib, maps_at, mappings(), resident_at / 1024, statm(1) / 1024, statm(0) / MIB);
  CHECK(mappings() <= maps_at + 4);
  CHECK(statm(1) <= resident_at + RESIDENT_SLACK);
}

static void kept_pattern(long every, long count) {
  void** kept = calloc((size_t)count, sizeof *kept);
  long made = 0, n = 0, pieces = 7, maps_before = 0, resident_before = 0, maps_after = 0, resident_after = 0;
  void* object = NULL;
  CHECK(kept != NULL);
  if (kept == NULL) return;
  maps_before = mappings();
  resident_before = statm(1);
  while (n < count) {
    CHECK(cpi_obj_make("asset", 0, &object) == 0 && cpi_obj_set_field(object, "pieces", &pieces, 0) == 0);
    if (object == NULL) break;
    if (made++ % every == 0) kept[n++] = object;
    else CHECK(cpi_obj_free(object) == 0);
  }
  maps_after = mappings();
  resident_after = statm(1);
  printf("one in %ld kept, %ld kept of %ld made: %.2f KiB resident and %.4f mappings per kept object "
         "(mappings %ld -> %ld)\n", every, n, made, (double)(resident_after - resident_before) / 1024.0 / (double)n,
         (double)(maps_after - maps_before) / (double)n, maps_before, maps_after);
  CHECK(resident_after - resident_before <= count * MOST_PER_KEPT + RESIDENT_SLACK);
  CHECK(maps_after - maps_before <= MOST_NEW_MAPPINGS);
  for (n = 0; n < count; ++n) CHECK(cpi_obj_free(kept[n]) == 0);
  free(kept);
}

/* The result of a query of every asset without a state, freed, then read
 * as a host that keeps its pointer would. */
static void freed_result(long con) {
  cpi_ty_trav_map map;
  cpi_ty_qry_result* result = NULL;
  volatile long levels = 0;
  cpi_qry_trav_map_init(1, &map);
  map.type_name = "asset";
  CHECK(cpi_qry_traverse_map(con, 0, NULL, 1, &map, 0, &result) == 0 && result != NULL);
  if (result == NULL) return;
  CHECK(cpi_qry_free_results(result) == 0);
  levels = result->levels;
  printf("a freed result's level count read: %ld\n", (long)levels);
}

int main(int argc, char** argv) {
  long con = 0;
  const char* mode = argc > 5 ? argv[5] : "";
  const int arguments = strcmp(mode, "limit") == 0 || strcmp(mode, "kept") == 0 ? 8 : 6;
  if (argc != arguments || (arguments == 6 && strcmp(mode, "freed-result") != 0 && strcmp(mode, "leak") != 0)) {
    fprintf(stderr, "usage: %s SOCKET DATABASE LOGIN PASSWORD limit ROUNDS MIB|kept EVERY KEPT|freed-result|leak\n",
            argv[0]);
    return 2;
  }
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  if (con == 0) return 1;
  if (strcmp(mode, "limit") == 0) under_limit(con, strtol(argv[6], NULL, 10), strtol(argv[7], NULL, 10));
  if (strcmp(mode, "kept") == 0) kept_pattern(strtol(argv[6], NULL, 10), strtol(argv[7], NULL, 10));
  if (strcmp(mode, "freed-result") == 0) freed_result(con);
  if (strcmp(mode, "leak") == 0) {
    void* object = NULL;
    CHECK(cpi_obj_make("asset", 0, &object) == 0 && object != NULL);
    printf("an object made and left: %p\n", object);
  }
  CHECK(cpi_sess_logout(con) == 0);
  return cpi_c_status();
}
