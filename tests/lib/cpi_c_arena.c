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
 *   ... dense EVERY KEPT
 *     the same, many kept: the resident memory added is within three
 *     times the records' bytes (their blocks and their heap) plus the
 *     allowance the guide states;
 *   ... freed COUNT EVERY ROUNDS
 *     COUNT objects made and kept, then all freed but one in EVERY (0:
 *     none), then ROUNDS objects made and freed one at a time: the
 *     resident memory added since the login is within the guide's
 *     allowance plus two pages for each object still kept (its record's
 *     page and the page of its fields);
 *   ... refill COUNT ROUNDS MOST
 *     ROUNDS rounds of COUNT objects made (a field set) and kept, then all
 *     freed: over the last half of the rounds, the bytes the library gives
 *     back to the system (its madvise, process_madvise and munmap calls,
 *     counted here) at most MOST per object made (run with
 *     ORBISAN_KEEP_FREED_MIB, the pages of ended records and of their
 *     fields stay in memory and are cut from again); the minor page faults
 *     per object are printed, not checked: how many a page taken back
 *     costs is the kernel's (large pages, fault-around);
 *   ... survivors EVERY KEPT ROUNDS MIB
 *     under an address-space limit MIB MiB above the process's size,
 *     objects made and freed with one in EVERY kept until KEPT are (one a
 *     page and more), then ROUNDS rounds (at least 10) of state, object,
 *     field and rollback: each served, the rounds' places reused rather
 *     than new memory made writable (all together at most what two ranges'
 *     quarantines hold), and the bytes given back to the system per round
 *     over the last three tenths at most about twice what a round makes;
 *     per tenth the memory calls, page faults and time are printed (the
 *     last two are the kernel's and the machine's, not checked);
 *   ... figure EVERY KEPT ROUNDS MIB
 *     under an address-space limit MIB MiB above the process's size (none
 *     for 0), one object in EVERY kept until KEPT are (survivors on most
 *     pages), then an object freed and ROUNDS rounds made (the guide's
 *     figure of records after its end): its handle refused at every round;
 *   ... data-limit MIB
 *     under a data limit (RLIMIT_DATA) MIB MiB above the process's data,
 *     objects kept until a call is refused: refused with the memory alert,
 *     nothing aborts, and calls are served again once they are freed;
 *   ... alloc-steps
 *     preloaded with tests/lib/fail_alloc_preload.c: each call of a round
 *     of state, object, fields, commit, query and rollback met by the end
 *     of memory at each of its allocations in turn answers the memory
 *     alert in words (or is served, a query with the row committed), and
 *     rounds are served again once memory is back;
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
#include <time.h>
#include <unistd.h>
#include <malloc.h>
#include <dlfcn.h>

#include "cpi_c_check.h"
#include "cpi_c_memory_calls.h"
#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_state.h"

#define MIB (1024L * 1024L)
/* The bounds below hold the resident memory and the mappings the kernel
 * reports. The library's ranges of records and fields never take large
 * pages (it asks so), so their memory moves a 4 KiB page at a time on
 * every machine; the C library's heap may take large pages where the
 * system hands them out unasked, which each slack below covers at least
 * twice (2 MiB each). Fault-around reads ahead in files, not in this
 * memory. The figures quoted were measured on the optimised library of a
 * loaded 8-core machine (kernel 6.18, large pages on request). */
/* What the release of pages in batches and the heap's own rounding may
 * leave resident beyond the kept objects' pages. limit: after 2,000,000
 * rounds 664 KiB less resident than at their first quarter. Under the
 * address sanitizer its allocator's regions grow in steps of their own:
 * 2.1 MiB more over the last 30,000 of 40,000 rounds, and 6.6 MiB for
 * 1,000 objects kept one in 100 (bound 13.9 MiB). */
#ifdef __SANITIZE_ADDRESS__
#define RESIDENT_SLACK (8 * MIB)
#else
#define RESIDENT_SLACK (4 * MIB)
#endif
/* A kept object's page, its fields on the heap and the page tables: 3.35
 * KiB measured with one in 100 kept (10,000 kept), 1.8 times below. */
#define MOST_PER_KEPT (6L * 1024L)
/* Mappings the library may add while it runs (its arenas' regions, each
 * up to three mappings: its writable part, the rest it reserves, its page
 * table): none added in kept (92 before and after), nor in limit, whose
 * bound is 4. */
#define MOST_NEW_MAPPINGS 40
/* The guide's allowance beyond three times the records alive: the
 * quarantine where it shares pages with them, the batch of pages waiting
 * to go back and the bookkeeping. dense: 1.46 times the records' bytes
 * (167 MiB for 250,000 kept), 2.3 times below the bound; freed: 11.6 and
 * 16.9 MiB added for 300,000 and 600,000 made with none kept, and with one
 * in 40 kept 15.9 MiB beyond the 15,000 kept objects' two pages each (133
 * MiB added of 153): twice within 36 MiB. */
#define ALLOWANCE (36 * MIB)
/* What an object kept among freed ones holds: its record's page and the
 * page of its pool (its fields), each shared with ended ones. */
#define PAGES_PER_SURVIVOR 2L
/* An object's record in the library's range of addresses (80 bytes, its
 * head and rounding). */
#define OBJECT_RECORD 96L
/* An object's pool (its fields' slots and values) in the arena of the
 * library's pieces, head and rounding: at least this much. */
#define OBJECT_POOL 384L
/* The memory alert. */
#define NO_MEMORY 0x100003L
/* An object used after its free. */
#define OBJECT_INVALID 0x2c0000dL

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
    object = NULL;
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

static double now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

/* Objects made and freed, one in `every` kept until `count` are; the kept
 * ones in *kept (null when the memory for the list is not there). */
static void** keep_objects(long every, long count) {
  void** kept = calloc((size_t)count, sizeof *kept);
  long made = 0, n = 0, pieces = 7;
  CHECK(kept != NULL);
  while (kept != NULL && n < count) {
    void* object = NULL;
    CHECK(cpi_obj_make("asset", 0, &object) == 0 && cpi_obj_set_field(object, "pieces", &pieces, 0) == 0);
    if (object == NULL) break;
    if (made++ % every == 0) kept[n++] = object;
    else CHECK(cpi_obj_free(object) == 0);
  }
  return kept;
}

static void free_objects(void** kept, long count) {
  long n = 0;
  if (kept == NULL) return;
  for (; n < count; ++n)
    if (kept[n] != NULL) CHECK(cpi_obj_free(kept[n]) == 0);
  free(kept);
}

static void dense(long every, long count) {
  const long resident_before = statm(1);
  const size_t heap_before = mallinfo2().uordblks;
  void** kept = keep_objects(every, count);
  const long resident = statm(1) - resident_before;
  const long heap = (long)(mallinfo2().uordblks - heap_before);
  const long records = count * (OBJECT_RECORD + OBJECT_POOL) + heap;
  printf("one in %ld kept, %ld kept: %ld KiB resident added for %ld KiB of records (%ld KiB of heap), "
         "%.2f times, bound 3 times + %ld MiB\n", every, count, resident / 1024, records / 1024, heap / 1024,
         (double)resident / (double)records, ALLOWANCE / MIB);
  CHECK(resident <= 3 * records + ALLOWANCE);
  free_objects(kept, count);
}

/* The heap's bytes in use and free (glibc's count), for the figures. */
static void print_resident(const char* when, long resident_before) {
  const struct mallinfo2 heap = mallinfo2();
  printf("%-34s resident %7ld KiB (%+7ld KiB), heap %6zu KiB in use, %6zu KiB free\n", when, statm(1) / 1024,
         (statm(1) - resident_before) / 1024, heap.uordblks / 1024, heap.fordblks / 1024);
}

static void freed(long count, long every, long rounds) {
  const long resident_before = statm(1), page = sysconf(_SC_PAGESIZE);
  void** made = calloc((size_t)count, sizeof *made);
  long n = 0, kept = 0, pieces = 5, bound = 0;
  CHECK(made != NULL);
  if (made == NULL) return;
  print_resident("after the login", resident_before);
  for (; n < count; ++n)
    CHECK(cpi_obj_make("asset", 0, &made[n]) == 0 && cpi_obj_set_field(made[n], "pieces", &pieces, 0) == 0);
  print_resident("all made", resident_before);
  for (n = 0; n < count; ++n) {
    if (every > 0 && n % every == 0) ++kept;
    else CHECK(cpi_obj_free(made[n]) == 0);
  }
  print_resident("freed but the kept", resident_before);
  for (n = 0; n < rounds; ++n) {
    void* object = NULL;
    CHECK(cpi_obj_make("asset", 0, &object) == 0 && cpi_obj_set_field(object, "pieces", &pieces, 0) == 0);
    CHECK(cpi_obj_free(object) == 0);
  }
  print_resident("then made and freed one at a time", resident_before);
  bound = kept * PAGES_PER_SURVIVOR * page + ALLOWANCE;
  printf("%ld made, %ld kept, %ld more made and freed: %ld KiB resident added, bound %ld KiB\n", count, kept, rounds,
         (statm(1) - resident_before) / 1024, bound / 1024);
  CHECK(statm(1) - resident_before <= bound);
  for (n = 0; every > 0 && n < count; n += every) CHECK(cpi_obj_free(made[n]) == 0);
  free(made);
}

static long minor_faults(void) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

static void refill(long count, long rounds, long most) {
  void** made = calloc((size_t)count, sizeof *made);
  long n = 0, round = 0, pieces = 5, faults = 0, bytes = 0, measured = 0;
  CHECK(made != NULL);
  if (made == NULL) return;
  for (; round < rounds; ++round) {
    const long faults_before = minor_faults(), bytes_before = memory_counted.given_back;
    for (n = 0; n < count; ++n)
      CHECK(cpi_obj_make("asset", 0, &made[n]) == 0 && cpi_obj_set_field(made[n], "pieces", &pieces, 0) == 0);
    for (n = 0; n < count; ++n) CHECK(cpi_obj_free(made[n]) == 0);
    if (round >= rounds / 2) {
      faults += minor_faults() - faults_before;
      bytes += memory_counted.given_back - bytes_before;
      measured += count;
    }
  }
  printf("%ld rounds of %ld objects made and freed, in the last %ld rounds per object made: %.2f bytes given back "
         "to the system, at most %ld; %.4f page faults\n", rounds, count, rounds - rounds / 2,
         (double)bytes / (double)measured, most, (double)faults / (double)measured);
  CHECK(bytes <= most * measured);
  free(made);
}

/* survivors: the bytes the rounds may make writable, all together. The
 * records of the rounds wait out the quarantine (32 MiB of records made in
 * each of the library's two ranges, of records and of fields) before their
 * places come back, and a range is made writable 2 MiB at a time: each may
 * grow by that much, whatever lives beside the places. Measured on the
 * optimised library: 40 MiB over 400,000 rounds (1.8 times below; the
 * rounds also take pages given back before them), 23 MiB over 40,000 under
 * the sanitizers. Rounds whose places were not reused would make what they
 * make writable: about 600 bytes a round, 230 MiB over 400,000. The sizes
 * are the library's (its quarantine, its step, the page of x86_64), the
 * same on every machine. */
#define MOST_WRITABLE_IN_ROUNDS (2 * (32 + 4) * MIB)
/* survivors: the bytes given back per round over the last three tenths.
 * A page goes back once none of its records lives, and comes back once
 * they all passed the quarantine: at most what a round makes (about 600
 * bytes, on pages without survivors) in the long run. Measured: 506 to 557
 * on the optimised library and under the sanitizers; the bound is 1.8
 * times that. A library that gave pages back and took them again (its
 * tables of live records shrunk and grown at a boundary, say) would give
 * back more than it makes. */
#define MOST_GIVEN_BACK_PER_ROUND 1024L

/* What the rounds of survivors cost up to a moment: the library's memory
 * calls (counted here), the minor page faults and the time, the last two
 * printed only (the kernel's and the machine's). */
typedef struct {
  memory_calls calls;
  long faults;
  double ns;
} rounds_cost;

static rounds_cost cost_now(void) {
  rounds_cost now;
  now.calls = memory_counted;
  now.faults = minor_faults();
  now.ns = now_ns();
  return now;
}

static void print_tenth(int tenth, const rounds_cost* from, const rounds_cost* to, long rounds) {
  printf("  tenth %2d, per round: %4.0f bytes given back, %5.0f made writable, %.4f memory calls, %.3f faults, "
         "%.0f ns\n", tenth + 1, (double)(to->calls.given_back - from->calls.given_back) / (double)rounds,
         (double)(to->calls.writable - from->calls.writable) / (double)rounds,
         (double)(to->calls.calls - from->calls.calls) / (double)rounds,
         (double)(to->faults - from->faults) / (double)rounds, (to->ns - from->ns) / (double)rounds);
}

/* The rounds; their cost at the end of each tenth in marks[1..10]
 * (marks[0]: at the start); the count of rounds served. */
static long rounds_marked(long con, long rounds, rounds_cost* marks) {
  const long tenth = rounds / 10;
  long n = 0;
  marks[0] = cost_now();
  for (; n < rounds; ++n) {
    if (!round_served(con, n)) return n;
    if ((n + 1) % tenth == 0 && (n + 1) / tenth <= 10) marks[(n + 1) / tenth] = cost_now();
  }
  return n;
}

/* The memory calls of rounds served whole, within their bounds. */
static void rounds_checked(const rounds_cost* marks, long rounds) {
  const long tenth = rounds / 10;
  const long writable = marks[10].calls.writable - marks[0].calls.writable;
  const long given_back = marks[10].calls.given_back - marks[7].calls.given_back;
  int t = 0;
  printf("%ld KiB made writable over the rounds (at most %ld), %.0f bytes given back per round in the last three "
         "tenths (at most %ld)\n", writable / 1024, MOST_WRITABLE_IN_ROUNDS / 1024,
         (double)given_back / (double)(3 * tenth), MOST_GIVEN_BACK_PER_ROUND);
  for (t = 0; t < 10; ++t) print_tenth(t, &marks[t], &marks[t + 1], tenth);
  CHECK(writable <= MOST_WRITABLE_IN_ROUNDS);
  CHECK(given_back <= MOST_GIVEN_BACK_PER_ROUND * 3 * tenth);
}

static void survivors(long con, long every, long count, long rounds, long mib) {
  struct rlimit limit;
  rounds_cost marks[11];
  long served = 0;
  void** kept = NULL;
  limit.rlim_cur = limit.rlim_max = (rlim_t)(statm(0) + mib * MIB);
  CHECK(setrlimit(RLIMIT_AS, &limit) == 0);
  kept = keep_objects(every, count);
  served = rounds < 10 ? 0 : rounds_marked(con, rounds, marks);
  printf("%ld objects kept one in %ld under a limit %ld MiB above the start, then %ld rounds of %ld served; "
         "size %ld MiB, resident %ld MiB\n", count, every, mib, served, rounds, statm(0) / MIB, statm(1) / MIB);
  CHECK(rounds >= 10 && served == rounds);
  if (rounds >= 10 && served == rounds) rounds_checked(marks, rounds);
  free_objects(kept, count);
}

static void figure(long con, long every, long count, long rounds, long mib) {
  struct rlimit limit;
  void** kept = NULL;
  void* ended = NULL;
  long pieces = 1, n = 0, accepted = 0;
  limit.rlim_cur = limit.rlim_max = (rlim_t)(statm(0) + mib * MIB);
  if (mib > 0) CHECK(setrlimit(RLIMIT_AS, &limit) == 0);
  kept = keep_objects(every, count);
  CHECK(cpi_obj_make("asset", 0, &ended) == 0 && ended != NULL);
  CHECK(cpi_obj_free(ended) == 0);
  cpi_alert_clear();
  for (; n < rounds; ++n) {
    if (!round_served(con, n)) {
      fprintf(stderr, "round %ld was refused\n", n);
      CHECK(0);
      break;
    }
    if (cpi_obj_set_field(ended, "pieces", &pieces, 0) == 0) ++accepted;
    cpi_alert_clear();
  }
  printf("%ld objects kept one in %ld, then %ld rounds: the ended handle accepted %ld times\n", count, every, n,
         accepted);
  CHECK(accepted == 0);
  free_objects(kept, count);
}

/* The process's data in bytes (VmData), -1 when it cannot be read. */
static long vm_data(void) {
  char line[256];
  long kib = -1;
  FILE* f = fopen("/proc/self/status", "r");
  if (f == NULL) return -1;
  while (fgets(line, sizeof line, f) != NULL)
    if (sscanf(line, "VmData: %ld", &kib) == 1) break;
  fclose(f);
  return kib < 0 ? -1 : kib * 1024;
}

/* The first refusal under a data limit: the call, its status and its top
 * alert, read at once (before a rollback's alerts could cover it). */
typedef struct {
  const char* call;
  long code;
  char text[512];
} refusal;

static long refused_by(refusal* r, const char* call, long code) {
  if (code == 0) return 0;
  r->call = call;
  r->code = code;
  top_alert(r->text, sizeof r->text);
  return code;
}

/* One round as round_served, under a data limit: the status of its first
 * call that refused (0 when each was served), recorded in `r`; a refused
 * round's state is rolled back, and that rollback must be served. */
static long round_refused(long con, long n, refusal* r) {
  long state = 0, pieces = n, code = 0;
  void* asset = NULL;
  if (refused_by(r, "cpi_state_create", cpi_state_create(con, 0, &state)) != 0) return r->code;
  code = refused_by(r, "cpi_obj_create", cpi_obj_create(state, "asset", 0, &asset));
  if (code == 0) code = refused_by(r, "cpi_obj_set_field", cpi_obj_set_field(asset, "pieces", &pieces, 0));
  if (code != 0) {
    const long rolled_back = cpi_state_rollback(state);
    if (rolled_back != 0) fprintf(stderr, "the refused round's rollback answered 0x%lx\n", rolled_back);
    CHECK(rolled_back == 0);
    return code;
  }
  return refused_by(r, "cpi_state_rollback", cpi_state_rollback(state));
}

/* Objects made and kept, with a round of calls on the connection every
 * eight, until a call meets the limit: whichever call it is (the process's
 * layout decides), it answers the memory alert; nothing aborts, and once the
 * objects are freed, rounds are served again. */
static void data_limit(long con, long mib) {
  enum { most = 4000000 };
  struct rlimit limit, before;
  void** kept = calloc(most, sizeof *kept);
  long n = 0, code = 0, pieces = 3, served = 0, i = 0;
  refusal r = {"no call", 0, ""};
  CHECK(kept != NULL && getrlimit(RLIMIT_DATA, &before) == 0);
  if (kept == NULL) return;
  limit = before;
  limit.rlim_cur = (rlim_t)(vm_data() + mib * MIB);
  CHECK(setrlimit(RLIMIT_DATA, &limit) == 0);
  while (n < most && code == 0) {
    void* object = NULL;
    code = refused_by(&r, "cpi_obj_make", cpi_obj_make("asset", 0, &object));
    if (code == 0) code = refused_by(&r, "cpi_obj_set_field", cpi_obj_set_field(object, "pieces", &pieces, 0));
    if (object != NULL) kept[n++] = object;
    if (code == 0 && n % 8 == 0) code = round_refused(con, n, &r);
  }
  printf("under a data limit %ld MiB above the start: %ld objects kept, then %s refused with 0x%lx: %s\n", mib, n,
         r.call, r.code, r.text);
  CHECK(r.code == NO_MEMORY && strstr(r.text, "Not enough memory to allocate") != NULL);
  cpi_alert_clear();
  for (i = 0; i < n; ++i) cpi_obj_free(kept[i]);
  cpi_alert_clear();
  for (i = 0; i < 1000; ++i) {
    refusal after = {"no call", 0, ""};
    if (round_refused(con, i, &after) == 0) ++served;
    else if (served == i) printf("round %ld: %s refused with 0x%lx: %s\n", i, after.call, after.code, after.text);
    cpi_alert_clear();
  }
  printf("after the objects were freed: %ld of 1000 rounds served\n", served);
  CHECK(served == 1000);
  CHECK(setrlimit(RLIMIT_DATA, &before) == 0);
  free(kept);
}

/* The calls of a round met by the end of memory one at a time: a state
 * made, an asset made in it, its label (a text, whose copy is allocated)
 * and its pieces set, the state committed (the asset's row written), the
 * assets of those pieces queried without a state (the row read back), the
 * state rolled back. */
enum { step_state, step_create, step_label, step_pieces, step_commit, step_query, step_rollback, steps };
static const char* const step_names[steps] = {"cpi_state_create",
                                              "cpi_obj_create",
                                              "cpi_obj_set_field of a text",
                                              "cpi_obj_set_field of a number",
                                              "cpi_state_commit",
                                              "cpi_qry_traverse_map",
                                              "cpi_state_rollback"};
/* A query served without the row its round committed (a failure told as
 * success). */
#define QUERY_NO_ROW (-2L)

/* The preloaded gate on the process's allocations
 * (tests/lib/fail_alloc_preload.c): allocations let through (-1: all) and
 * the count refused. */
typedef struct {
  long* left;
  long* refused;
} alloc_gate;

/* What a round holds: its state, its asset, its query's result, the pieces
 * it sets (and queries by, as text). */
typedef struct {
  long state;
  void* asset;
  cpi_ty_qry_result* result;
  long pieces;
  char pieces_text[24];
} round_held;

static long query_pieces(long con, round_held* h) {
  cpi_ty_trav_map map;
  cpi_ty_fcond cond;
  long st = 0;
  cpi_qry_trav_map_init(1, &map);
  cond.op = CPI_OP_EQUAL;
  cond.field = "pieces";
  cond.value = h->pieces_text;
  map.type_name = "asset";
  map.cond_count = 1;
  map.conds = &cond;
  st = cpi_qry_traverse_map(con, 0, NULL, 1, &map, 0, &h->result);
  if (st != 0) return st;
  return h->result != NULL && h->result->levels > 0 && h->result->entries[0].count > 0 ? 0 : QUERY_NO_ROW;
}

static long call_step(int step, long con, round_held* h) {
  long st = 0;
  switch (step) {
    case step_state: return cpi_state_create(con, 0, &h->state);
    case step_create: return cpi_obj_create(h->state, "asset", 0, &h->asset);
    case step_label: return cpi_obj_set_field(h->asset, "label", "a label to copy", 0);
    case step_pieces: return cpi_obj_set_field(h->asset, "pieces", &h->pieces, 0);
    case step_commit: return cpi_state_commit(h->state);
    case step_query: return query_pieces(con, h);
    default:
      st = cpi_state_rollback(h->state);
      if (st == 0) h->state = 0;
      return st;
  }
}

/* A round whose call `gated` (none for -1) may allocate `k` times and no
 * more, as a data limit met at that allocation would have it: the status of
 * its first refused call (recorded in `r`), the allocations refused in
 * `met`. A refused round's result is freed and its state rolled back with
 * memory back, and that must be served. */
static long round_gated(long con, int gated, long k, const alloc_gate* g, refusal* r, long* met) {
  round_held h = {0, NULL, NULL, 0, ""};
  long code = 0, before = 0;
  int s = 0;
  h.pieces = k;
  snprintf(h.pieces_text, sizeof h.pieces_text, "%ld", k);
  for (; s < steps && code == 0; ++s) {
    if (s == gated) before = *g->refused, *g->left = k;
    code = call_step(s, con, &h);
    if (s == gated) *g->left = -1, *met = *g->refused - before;
    code = refused_by(r, step_names[s], code);
  }
  if (h.result != NULL) CHECK(cpi_qry_free_results(h.result) == 0);
  if (h.state != 0) CHECK(cpi_state_rollback(h.state) == 0);
  return code;
}

/* A whole round with every allocation let through: 1 when each call was
 * served (the query finding the row the commit wrote), the refusal told. */
static int round_whole(long con, long n, const alloc_gate* g, const char* after) {
  refusal r = {"no call", 0, ""};
  long met = 0;
  const long code = round_gated(con, -1, n, g, &r, &met);
  if (code != 0) fprintf(stderr, "%s: the next round's %s refused with 0x%lx: %s\n", after, r.call, code, r.text);
  return code == 0;
}

/* Each call of a round met by the end of memory at each of its allocations
 * in turn (every later one refused too, until it returns): it answers the
 * memory alert in words, or is served without what it could not have (a
 * query served finds its row); the next round is served once memory is
 * back, and 1,000 rounds after all. A call that allocates nothing is served
 * with every allocation refused. */
static void alloc_steps(long con) {
  enum { most = 4000 };
  alloc_gate g;
  long served = 0, i = 0;
  int s = 0;
  char after[160];
  g.left = (long*)dlsym(RTLD_DEFAULT, "fail_alloc_left");
  g.refused = (long*)dlsym(RTLD_DEFAULT, "fail_alloc_refused");
  if (g.left == NULL || g.refused == NULL) fprintf(stderr, "the allocation gate is not preloaded\n");
  CHECK(g.left != NULL && g.refused != NULL);
  if (g.left == NULL || g.refused == NULL) return;
  for (; s < steps; ++s) {
    long k = 0, met = 0, alerts = 0;
    int next = 0;
    for (; k < most; ++k) {
      refusal r = {"no call", 0, ""};
      const long code = round_gated(con, s, k, &g, &r, &met);
      const int worded = code == NO_MEMORY && strstr(r.text, "Not enough memory to allocate") != NULL;
      if (code == QUERY_NO_ROW) fprintf(stderr, "%s with %ld allocations: served without the row committed\n", step_names[s], k);
      else if (code != 0 && (!worded || r.call != step_names[s] || met == 0))
        fprintf(stderr, "%s with %ld allocations: %s refused with 0x%lx: %s\n", step_names[s], k, r.call, code, r.text);
      CHECK(code == 0 || (worded && r.call == step_names[s] && met > 0));
      alerts += code != 0;
      cpi_alert_clear();
      snprintf(after, sizeof after, "%s with %ld allocations", step_names[s], k);
      next = round_whole(con, k, &g, after);
      CHECK(next);
      cpi_alert_clear();
      if (code == 0 && met == 0) break;
    }
    printf("%s: the memory alert at %ld of its %ld allocations, then served\n", step_names[s], alerts, k);
    CHECK(k < most);
  }
  for (i = 0; i < 1000; ++i) {
    snprintf(after, sizeof after, "round %ld of 1000", i);
    served += round_whole(con, i, &g, after);
    cpi_alert_clear();
  }
  printf("then %ld of 1000 rounds served\n", served);
  CHECK(served == 1000);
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
  int arguments = 6;
  if (strcmp(mode, "limit") == 0 || strcmp(mode, "kept") == 0 || strcmp(mode, "dense") == 0) arguments = 8;
  if (strcmp(mode, "survivors") == 0) arguments = 10;
  if (strcmp(mode, "freed") == 0 || strcmp(mode, "refill") == 0) arguments = 9;
  if (strcmp(mode, "figure") == 0) arguments = 10;
  if (strcmp(mode, "data-limit") == 0) arguments = 7;
  if (argc != arguments || (arguments == 6 && strcmp(mode, "freed-result") != 0 && strcmp(mode, "leak") != 0 &&
                                 strcmp(mode, "alloc-steps") != 0)) {
    fprintf(stderr, "usage: %s SOCKET DATABASE LOGIN PASSWORD limit ROUNDS MIB|kept EVERY KEPT|dense EVERY KEPT|"
            "freed COUNT EVERY ROUNDS|refill COUNT ROUNDS MOST|survivors EVERY KEPT ROUNDS MIB|figure EVERY KEPT ROUNDS MIB|data-limit MIB|alloc-steps|freed-result|leak\n", argv[0]);
    return 2;
  }
  CHECK(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &con) == 0 && con != 0);
  if (con == 0) return 1;
  if (strcmp(mode, "limit") == 0) under_limit(con, strtol(argv[6], NULL, 10), strtol(argv[7], NULL, 10));
  if (strcmp(mode, "kept") == 0) kept_pattern(strtol(argv[6], NULL, 10), strtol(argv[7], NULL, 10));
  if (strcmp(mode, "dense") == 0) dense(strtol(argv[6], NULL, 10), strtol(argv[7], NULL, 10));
  if (strcmp(mode, "freed") == 0)
    freed(strtol(argv[6], NULL, 10), strtol(argv[7], NULL, 10), strtol(argv[8], NULL, 10));
  if (strcmp(mode, "refill") == 0)
    refill(strtol(argv[6], NULL, 10), strtol(argv[7], NULL, 10), strtol(argv[8], NULL, 10));
  if (strcmp(mode, "survivors") == 0)
    survivors(con, strtol(argv[6], NULL, 10), strtol(argv[7], NULL, 10), strtol(argv[8], NULL, 10),
              strtol(argv[9], NULL, 10));
  if (strcmp(mode, "figure") == 0)
    figure(con, strtol(argv[6], NULL, 10), strtol(argv[7], NULL, 10), strtol(argv[8], NULL, 10),
           strtol(argv[9], NULL, 10));
  if (strcmp(mode, "data-limit") == 0) data_limit(con, strtol(argv[6], NULL, 10));
  if (strcmp(mode, "alloc-steps") == 0) alloc_steps(con);
  if (strcmp(mode, "freed-result") == 0) freed_result(con);
  if (strcmp(mode, "leak") == 0) {
    void* object = NULL;
    CHECK(cpi_obj_make("asset", 0, &object) == 0 && object != NULL);
    printf("an object made and left: %p\n", object);
  }
  CHECK(cpi_sess_logout(con) == 0);
  return cpi_c_status();
}
