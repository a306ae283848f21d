// The cost of one call in everyday shapes of a growing state, through
// liborbisan.so, in the process's own processor time (CLOCK_PROCESS_CPUTIME_ID:
// other work on a shared machine does not inflate it). Each round makes
// what its case needs, untimed, times the calls the case is about, and
// rolls its states back, untimed. The bench database's tickets and notes
// stand for a host's locations and assets (a note names one ticket):
//
// - one_end: n new notes related by handle to one ticket made by
//   cpi_obj_make; then one stored note related to it and deleted at once
//   (cpi_obj_delete, flags 0: timed, delete_once) and n more new notes
//   related to the ticket (timed, relate_after).
// - after_commit: n new notes related by handle to made tickets; 200 times
//   a second state creates a ticket and commits, and the first relates one
//   more new note to a made ticket and looks for an object by id (these two
//   calls timed).
// - unrelate_moved: n stored notes of their stored tickets each related to
//   one new ticket, then each unrelated from its stored ticket (timed).
// - delete_among: n stored notes each related by handle to a made ticket;
//   200 of them, spread over the state, deleted at once (timed).
// - first_end_read: n new notes each related by handle to a made ticket;
//   the first cpi_state_get_obj_by_index at index 2n-1, the last end (timed).
//
// The notes deleted at once are gone from the database: they come from the
// set of 100,000 tickets (count 100000), each slice used once.
#include "cpi_scale_costs.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "cpi_scale_tickets.h"

namespace {

constexpr long kSizes[] = {1000, 2000, 20000, 50000};
constexpr long kRounds = 3;
constexpr long kCommits = 200;
constexpr long kDeletes = 200;
constexpr long kSpentSet = 100000;  // the set whose notes are deleted
constexpr long kSpentFirst = 3000001;
constexpr long kSharedSet = 50000;
constexpr long kSharedFirst = 2000001;

long g_con = 0;
long g_spent_next = kSpentFirst;

// Summed processor seconds and calls of each measure at each size.
struct tally {
  double seconds = 0;
  double calls = 0;
};
std::map<std::string, std::map<long, tally>> g_tallies;

void check(long status, const char* what) { cpi_scale_check(status, what); }

double cpu_now() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times the calls `f` makes (`calls` of them) under the measure's name.
template <class F>
void timed(const std::string& measure, long n, long calls, F f) {
  const double from = cpu_now();
  f();
  tally& t = g_tallies[measure][n];
  t.seconds += cpu_now() - from;
  t.calls += static_cast<double>(calls);
}

long new_state() {
  long state = 0;
  check(cpi_state_create(g_con, 0, &state), "cpi_state_create");
  return state;
}

void* made_ticket() {
  void* t = nullptr;
  check(cpi_obj_make("ticket", 0, &t), "cpi_obj_make");
  return t;
}

void* new_note(long state) {
  void* note = nullptr;
  check(cpi_obj_create(state, "note", 0, &note), "cpi_obj_create");
  return note;
}

void relate(long state, void* note, void* ticket) {
  check(cpi_rel_objs(state, note, ticket, "note2ticket", 1), "cpi_rel_objs");
}

// n new notes, each related by handle to a ticket of its own made by
// cpi_obj_make (the state holds 2n objects).
void notes_to_made(long state, long n) {
  for (long i = 0; i < n; ++i) relate(state, new_note(state), made_ticket());
}

// `n` stored notes (with their tickets) not used before, loaded without a
// state.
void spent_slice(cpi_scale_ticket_set* set, long n) {
  if (g_spent_next + n > kSpentFirst + kSpentSet) cpi_scale_fail("the set of 100,000 is used up", g_spent_next);
  set->load_slice(g_con, 0, kSpentSet, g_spent_next, n);
  g_spent_next += n;
}

void end(long state) {
  cpi_alert_clear();
  check(cpi_state_rollback(state), "cpi_state_rollback");
}

void one_end(long n) {
  const long state = new_state();
  void* location = made_ticket();
  for (long i = 0; i < n; ++i) relate(state, new_note(state), location);
  cpi_scale_ticket_set stored;
  spent_slice(&stored, 1);
  relate(state, stored.notes[0], location);
  timed("one_end: delete at once", n, 1, [&] { check(cpi_obj_delete(state, stored.notes[0], 0), "cpi_obj_delete"); });
  std::vector<void*> more(static_cast<size_t>(n));
  for (void*& note : more) note = new_note(state);
  timed("one_end: relate after", n, n, [&] {
    for (void* note : more) relate(state, note, location);
  });
  end(state);
  stored.free();
}

void after_commit(long n) {
  const long state = new_state();
  notes_to_made(state, n);
  cpi_ty_objid id{};
  for (long r = 0; r < kCommits; ++r) {
    const long other = new_state();
    void* ticket = nullptr;
    check(cpi_obj_create(other, "ticket", 0, &ticket), "cpi_obj_create");
    check(cpi_state_commit(other), "cpi_state_commit");
    check(cpi_obj_id(ticket, &id, nullptr, nullptr, nullptr), "cpi_obj_id");
    end(other);
    void* note = new_note(state);
    void* location = made_ticket();
    timed("after_commit: relate and find", n, 2, [&] {
      relate(state, note, location);
      void* found = nullptr;
      check(cpi_obj_find_byid(state, &id, 0, &found), "cpi_obj_find_byid");
    });
  }
  end(state);
}

void unrelate_moved(long n) {
  cpi_scale_ticket_set stored;
  stored.load_slice(g_con, 0, kSharedSet, kSharedFirst, n);
  const long state = new_state();
  void* moved_to = nullptr;
  check(cpi_obj_create(state, "ticket", 0, &moved_to), "cpi_obj_create");
  for (long i = 0; i < n; ++i) relate(state, stored.notes[static_cast<size_t>(i)], moved_to);
  timed("unrelate_moved: unrelate", n, n, [&] {
    for (long i = 0; i < n; ++i)
      check(cpi_rel_objs(state, stored.notes[static_cast<size_t>(i)], stored.tickets[static_cast<size_t>(i)],
                         "note2ticket", 0),
            "cpi_rel_objs (unrelate)");
  });
  end(state);
  stored.free();
}

void delete_among(long n) {
  cpi_scale_ticket_set stored;
  spent_slice(&stored, n);
  const long state = new_state();
  for (long i = 0; i < n; ++i) relate(state, stored.notes[static_cast<size_t>(i)], made_ticket());
  timed("delete_among: delete at once", n, kDeletes, [&] {
    for (long k = 0; k < kDeletes; ++k)
      check(cpi_obj_delete(state, stored.notes[static_cast<size_t>(k * n / kDeletes)], 0), "cpi_obj_delete");
  });
  end(state);
  stored.free();
}

void first_end_read(long n) {
  const long state = new_state();
  notes_to_made(state, n);
  void* object = nullptr;
  timed("first_end_read: by index 2n-1", n, 1, [&] {
    check(cpi_state_get_obj_by_index(state, 2 * n - 1, nullptr, &object), "cpi_state_get_obj_by_index");
  });
  if (!object) cpi_scale_fail("cpi_state_get_obj_by_index gave no end", 2 * n - 1);
  end(state);
}

struct cost_case {
  const char* name;
  void (*run)(long n);
  long rounds;
};

constexpr cost_case kCases[] = {
    {"one_end", one_end, kRounds},           {"after_commit", after_commit, 1},
    {"unrelate_moved", unrelate_moved, 1},   {"delete_among", delete_among, 1},
    {"first_end_read", first_end_read, kRounds},
};

}  // namespace

void cpi_scale_costs_register(long con) {
  g_con = con;
  for (const cost_case& c : kCases)
    for (long n : kSizes)
      benchmark::RegisterBenchmark((std::string("costs_") + c.name + "/state:" + std::to_string(n)).c_str(),
                                   [c, n](benchmark::State& st) {
                                     for (auto _ : st) c.run(n);
                                   })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(c.rounds);
}

void cpi_scale_costs_print() {
  if (g_tallies.empty()) return;
  std::printf("\nProcess CPU time per call (microseconds):\n");
  for (const auto& [measure, by_size] : g_tallies) {
    std::printf("%-34s", measure.c_str());
    double first = -1, last = -1;
    for (const auto& [n, t] : by_size) {
      const double us = t.calls > 0 ? t.seconds * 1e6 / t.calls : 0;
      std::printf("  %ld: %10.2f", n, us);
      if (first < 0) first = us;
      last = us;
    }
    const double ratio = first > 0 ? last / first : 0;
    std::printf("  ratio %.2f %s\n", ratio, ratio <= 2.0 ? "within 2x" : "OVER 2x");
  }
}
