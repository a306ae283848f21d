/* A host that logs in again and again on a CRM database with the types of
 * docs/own_type.sql: each cycle logs in, stores an asset of its own,
 * queries it, updates its pieces and logs out. With `heap`, the memory the
 * process holds in use is read after the first cycles (whose caches stay
 * for the process) and again after the rest: a logout releases what its
 * login made, so the heap stays flat, and a cycle that keeps more than a
 * few bytes fails the host. Then as many plain cycles (a login, one query,
 * a logout) are measured the same way: the writes of the full cycle clear
 * the alert stack on their way, which would hide what a login leaves on
 * it. The heap is read from the allocator the
 * process runs on: AddressSanitizer's where the build has it, else the C
 * library's (mallinfo2).
 *
 *   cpi_c_cycles SOCKET DATABASE LOGIN PASSWORD CYCLES [heap]
 *
 * Exit status 0 when every call and check went through, 1 otherwise (the
 * failed checks and the client's alerts on standard error), 2 on a wrong
 * command line. Standard output: the cycles; with `heap`, the heap before
 * and after, one line for the full cycles and one for the plain ones. */
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cpi_c_assets.h"

/* Cycles run before the heap is first read: the first login loads what the
 * process keeps (locale data, message texts, the schema's names). */
#define WARM_CYCLES 2
/* The most bytes the heap may grow by over all the cycles, however many:
 * what the rounding of the allocator's bins may move and the bookkeeping of
 * the library's allocator of records (its list of pages to give back grows
 * by up to 4 KiB over the first few hundred cycles, then holds), far below
 * what one login's session holds (a login that kept 50 bytes fails 200
 * cycles). The heap's count is the allocator's, the same on any kernel:
 * 16 bytes over 200 full cycles and none over 200 plain ones, measured on
 * the optimised library. */
#define MOST_KEPT 8192

/* AddressSanitizer's count of the bytes in use, where the process has it. */
size_t __sanitizer_get_current_allocated_bytes(void) __attribute__((weak));

static size_t heap_in_use(void) {
  struct mallinfo2 info;
  if (__sanitizer_get_current_allocated_bytes != NULL) return __sanitizer_get_current_allocated_bytes();
  info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

/* A login, one query of the assets in a state, a logout. */
static void plain_cycle(char** argv) {
  long con = 0;
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  if (con == 0) return;
  CHECK(stored_pieces(con, "no such asset") == -1);
  CHECK(cpi_sess_logout(con) == 0);
}

/* The heap in use after the warm cycles, halfway through the rest and
 * after them. */
struct heap_reading {
  size_t before, halfway, after;
};

/* One login to logout: an asset stored under the cycle's label, queried
 * and updated in a state of its own, read back. */
static void cycle(char** argv, long number) {
  char label[32];
  long con = 0, state = 0, pieces = number + 1;
  void* asset = NULL;
  sprintf(label, "cycle %ld", number);
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  if (con == 0) return;
  store_asset(con, label, number);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  asset = queried(con, state, label);
  if (asset != NULL) {
    CHECK(cpi_obj_set_field(asset, "pieces", &pieces, 0) == 0);
    CHECK(cpi_obj_update(state, asset, 0) == 0);
  }
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  CHECK(stored_pieces(con, label) == pieces);
  CHECK(cpi_sess_logout(con) == 0);
}

/* Cycle n of `cycles`: the numbered one when `full`, else a plain one. */
static void any_cycle(char** argv, long n, int full) {
  if (full) cycle(argv, n);
  else plain_cycle(argv);
}

static struct heap_reading run_cycles(char** argv, long cycles, int full) {
  struct heap_reading r;
  long n = 0;
  for (; n < WARM_CYCLES; ++n) any_cycle(argv, n, full);
  r.before = heap_in_use();
  for (; n < (WARM_CYCLES + cycles) / 2; ++n) any_cycle(argv, n, full);
  r.halfway = heap_in_use();
  for (; n < cycles; ++n) any_cycle(argv, n, full);
  r.after = heap_in_use();
  return r;
}

/* Prints the reading; fails the host where the cycles kept memory. */
static void heap_check(struct heap_reading r, long cycles, const char* kind) {
  printf("%ld %s cycles; heap in use after %d: %lu bytes, after %ld: %lu bytes, after %ld: %lu bytes\n", cycles,
         kind, WARM_CYCLES, (unsigned long)r.before, (WARM_CYCLES + cycles) / 2, (unsigned long)r.halfway, cycles,
         (unsigned long)r.after);
  if (r.after > r.before + MOST_KEPT) {
    fprintf(stderr, "the heap grew by %lu bytes over %ld %s cycles\n", (unsigned long)(r.after - r.before),
            cycles - WARM_CYCLES, kind);
    ++failures;
  }
}

int main(int argc, char** argv) {
  long cycles = 0;
  struct heap_reading full;
  int heap = 0;
  if (argc < 6 || argc > 7 || (cycles = strtol(argv[5], NULL, 10)) <= WARM_CYCLES ||
      (argc == 7 && strcmp(argv[6], "heap") != 0)) {
    fprintf(stderr, "usage: %s SOCKET DATABASE LOGIN PASSWORD CYCLES(>%d) [heap]\n", argv[0], WARM_CYCLES);
    return 2;
  }
  heap = argc == 7;
  full = run_cycles(argv, cycles, 1);
  if (!heap) {
    printf("%ld cycles\n", cycles);
    return cpi_c_status();
  }
  heap_check(full, cycles, "full");
  heap_check(run_cycles(argv, cycles, 0), cycles, "plain");
  return cpi_c_status();
}
