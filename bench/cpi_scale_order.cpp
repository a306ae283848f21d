// Taking a state apart in random order, and reading it by index, through
// liborbisan.so, per call: each round makes what the case needs (the
// tickets of one set with their notes, loaded by a query without a state or
// into the state; states; relations before the timed calls), untimed, then
// times one call per relation or object, then ends it all, untimed. As in
// cpi_scale_rel.cpp a round makes as many calls at either size: 50 states
// of 1,000 or one of 50,000.
//
// The cancels: a state's note i related to its ticket i + 1 (by handle or
// by id), then each pair unrelated in an order shuffled with a fixed seed
// (by handle, by id, or by handle from the ticket's end). The removals: the
// state's own query of a set of tickets, each removed in such an order (by
// its handle, or found first by its id). The look-ups by index: a state
// creating n tickets (its own objects) with a note of the 50,000 related
// to each by handle (n ends that are none of its objects), asked n times
// for the object at one index: the first, middle or last of its objects or
// of its ends.
#include "cpi_scale_order.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "cpi_scale_quarters.h"
#include "cpi_scale_tickets.h"

namespace {

constexpr long kRounds = 3;
constexpr long kRelate = 1;
constexpr long kUnrelate = 0;
constexpr unsigned kSeed = 138;

enum class order_case {
  cancel_handle,
  cancel_id,
  cancel_far,
  remove_handle,
  remove_byid,
  index_object,
  index_end
};

// Where in the objects (or the ends) a look-up by index asks: the first,
// the middle or the last.
enum class place { none, first, middle, last };

struct order_info {
  order_case what;
  place where;
  const char* name;
  const char* label;
};

constexpr order_info kCases[] = {
    {order_case::cancel_handle, place::none, "cancel_random", "cancelling unrelate, random order"},
    {order_case::cancel_id, place::none, "cancel_random_ids", "the same by id (cpi_rel_ids)"},
    {order_case::cancel_far, place::none, "cancel_random_far", "the same by handle from the far end"},
    {order_case::remove_handle, place::none, "remove_random", "cpi_obj_remove, random order"},
    {order_case::remove_byid, place::none, "remove_random_byid", "the same, found by id first"},
    {order_case::index_object, place::first, "index_object_first", "by index: first object"},
    {order_case::index_object, place::middle, "index_object_middle", "by index: middle object"},
    {order_case::index_object, place::last, "index_object_last", "by index: last object"},
    {order_case::index_end, place::first, "index_end_first", "by index: first end"},
    {order_case::index_end, place::middle, "index_end_middle", "by index: middle end"},
    {order_case::index_end, place::last, "index_end_last", "by index: last end"},
};

long g_con = 0;

void check(long status, const char* what) { cpi_scale_check(status, what); }

bool is_cancel(order_case what) {
  return what == order_case::cancel_handle || what == order_case::cancel_id || what == order_case::cancel_far;
}
bool is_remove(order_case what) { return what == order_case::remove_handle || what == order_case::remove_byid; }

using ticket_set = cpi_scale_ticket_set;

// One state and what its timed calls work on.
struct order_group {
  long state = 0;
  long first = 0;  // its first pair in the shared set
  long count = 0;
  std::vector<long> order;      // the shuffled order of its pairs or objects
  std::vector<void*> made;      // the tickets it created (look-ups by index)
  long index = 0;               // the index it asks for

  size_t note_of(long i) const { return static_cast<size_t>(first + i); }
  size_t ticket_of(long i) const { return static_cast<size_t>(first + (i + 1) % count); }

  void pair(const ticket_set& set, long i, order_case how, long mode) {
    const size_t a = note_of(i), b = ticket_of(i);
    if (how == order_case::cancel_id)
      check(cpi_rel_ids(state, &set.note_ids[a], &set.ticket_ids[b], "note2ticket", mode), "cpi_rel_ids");
    else if (how == order_case::cancel_far)
      check(cpi_rel_objs(state, set.tickets[b], set.notes[a], "ticket2note", mode), "cpi_rel_objs (far end)");
    else
      check(cpi_rel_objs(state, set.notes[a], set.tickets[b], "note2ticket", mode), "cpi_rel_objs");
  }

  void make(const order_info& c, ticket_set& set, long n, unsigned seed) {
    count = n;
    check(cpi_state_create(g_con, 0, &state), "cpi_state_create");
    order.resize(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0L);
    std::mt19937 random(seed);
    std::shuffle(order.begin(), order.end(), random);
    if (is_cancel(c.what))  // related by handle or by id as they are cancelled (from the far end: by handle)
      for (long i = 0; i < n; ++i) pair(set, i, c.what == order_case::cancel_id ? c.what : order_case::cancel_handle, kRelate);
    if (is_remove(c.what)) set.load(g_con, state, n);
    if (c.what == order_case::index_object || c.what == order_case::index_end) make_ends(set, n, c);
  }

  void make_ends(const ticket_set& set, long n, const order_info& c) {
    made.assign(static_cast<size_t>(n), nullptr);
    for (long i = 0; i < n; ++i) {
      check(cpi_obj_create(state, "ticket", 0, &made[static_cast<size_t>(i)]), "cpi_obj_create");
      check(cpi_rel_objs(state, set.notes[note_of(i)], made[static_cast<size_t>(i)], "note2ticket", kRelate),
            "cpi_rel_objs");
    }
    long held = 0;
    check(cpi_state_count(state, nullptr, &held), "cpi_state_count");
    if (held != 2 * n) cpi_scale_fail("the state's objects and ends", held);
    const long offset = c.what == order_case::index_end ? n : 0;
    index = offset + (c.where == place::first ? 0 : c.where == place::middle ? n / 2 : n - 1);
  }

  // The timed call number i.
  void one(order_case what, ticket_set& set, long i) {
    const long at = order[static_cast<size_t>(i)];
    switch (what) {
      case order_case::cancel_handle:
      case order_case::cancel_id:
      case order_case::cancel_far:
        pair(set, at, what, kUnrelate);
        break;
      case order_case::remove_handle:
        check(cpi_obj_remove(state, set.tickets[static_cast<size_t>(at)]), "cpi_obj_remove");
        break;
      case order_case::remove_byid: {
        void* found = nullptr;
        check(cpi_obj_find_byid(state, &set.ticket_ids[static_cast<size_t>(at)], 0, &found), "cpi_obj_find_byid");
        if (!found) cpi_scale_fail("cpi_obj_find_byid found nothing", at);
        check(cpi_obj_remove(state, found), "cpi_obj_remove");
        break;
      }
      case order_case::index_object:
      case order_case::index_end: {
        void* object = nullptr;
        check(cpi_state_get_obj_by_index(state, index, nullptr, &object), "cpi_state_get_obj_by_index");
        if (!object) cpi_scale_fail("cpi_state_get_obj_by_index gave no object", index);
        break;
      }
    }
  }

  void end() {
    cpi_alert_clear();
    check(cpi_state_rollback(state), "cpi_state_rollback");
  }
};

// Each round works on `calls / n` states of `n` relations (objects).
void run_case(benchmark::State& st, const order_info& c, long n, long calls) {
  const long groups = calls / n;
  cpi_scale_quarters quarters(n);
  for (auto _ : st) {
    st.PauseTiming();
    ticket_set shared;
    if (!is_remove(c.what)) shared.load(g_con, 0, calls);
    std::vector<order_group> round(static_cast<size_t>(groups));
    std::vector<ticket_set> own(is_remove(c.what) ? round.size() : 0);
    for (size_t g = 0; g < round.size(); ++g) {
      round[g].first = own.empty() ? static_cast<long>(g) * n : 0;
      round[g].make(c, own.empty() ? shared : own[g], n, kSeed + static_cast<unsigned>(g));
    }
    st.ResumeTiming();
    for (size_t g = 0; g < round.size(); ++g) {
      ticket_set& set = own.empty() ? shared : own[g];
      quarters.start();
      for (long i = 0; i < n; ++i) {
        round[g].one(c.what, set, i);
        quarters.done(i);
      }
    }
    st.PauseTiming();
    for (order_group& g : round) g.end();
    for (ticket_set& set : own) set.free();
    shared.free();
    st.ResumeTiming();
  }
  const double per_round = static_cast<double>(groups * n);
  st.counters["per_item"] =
      benchmark::Counter(per_round, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  st.counters["items"] = per_round;
  quarters.report(st);
}

std::string name_of(const order_info& c, long n) { return std::string(c.name) + "/state:" + std::to_string(n); }

}  // namespace

void cpi_scale_order_register(long con, long small, long large) {
  g_con = con;
  for (const order_info& c : kCases)
    for (long n : {small, large})
      benchmark::RegisterBenchmark(name_of(c, n).c_str(), [=](benchmark::State& st) { run_case(st, c, n, large); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(kRounds);
}

void cpi_scale_order_rows(long small, long large,
                          const std::function<void(const std::string&, const std::string&, const std::string&)>& row) {
  for (const order_info& c : kCases) row(c.label, name_of(c, small), name_of(c, large));
}
