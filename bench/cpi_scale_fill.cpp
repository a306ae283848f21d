// Filling states through liborbisan.so, per object, with each state's
// other objects already in it: each round makes what the case needs
// (queries of one set of tickets, states, objects), untimed, then times one
// call per object, then ends it all, untimed.
//
// A round fills states of the size asked for until it has made as many
// calls as one state of the larger size takes: 50 states of 1,000 or one of
// 50,000. Each round so touches as much new memory at either size, and the
// two costs per object differ only by how many objects a state holds. (A
// round of one state of 1,000 works on memory its round before warmed; one
// of 50,000 on pages that went back to the system, each a page fault when
// first written again: a cost of the memory's temperature, not of the
// state's size.) The page faults per call are counted beside the time.
#include "cpi_scale_fill.h"
#include "cpi_scale_quarters.h"
#include "cpi_scale_tickets.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"

namespace {

constexpr long kRounds = 3;

enum class fill_case {
  update_own,
  update_result,
  add_second,
  add_second_marked,
  add_second_counted,
  create,
  refused_free,
  refused_free_kept
};

struct fill_info {
  fill_case what;
  const char* name;
  const char* label;
};

constexpr fill_info kCases[] = {
    {fill_case::update_own, "fill_update_own", "update of the state's query objects"},
    {fill_case::update_result, "fill_update_result", "update of a stateless result's"},
    {fill_case::add_second, "fill_add_second", "add into a second state"},
    {fill_case::add_second_marked, "fill_add_second_marked", "add of a first state's marked"},
    {fill_case::add_second_counted, "fill_add_second_counted", "the same, the state counted each"},
    {fill_case::create, "fill_create", "create in the state"},
    {fill_case::refused_free, "fill_refused_free", "free refused (the state's)"},
    {fill_case::refused_free_kept, "fill_refused_free_kept", "free refused, alerts never cleared"},
};

long g_con = 0;

void check(long status, const char* what) { cpi_scale_check(status, what); }

long new_state() {
  long state = 0;
  check(cpi_state_create(g_con, 0, &state), "cpi_state_create");
  return state;
}

// One state being filled, and what it is filled from.
struct fill_group {
  long state = 0;
  long other = 0;  // the state a query's objects were taken into first
  cpi_ty_qry_result* result = nullptr;
  std::vector<void*> objects;

  // The tickets of the set of `tickets` (one level), into `into` (0: no state).
  void query(long into, long tickets) { result = cpi_scale_tickets(g_con, into, tickets, 1, &objects); }

  void make(fill_case what, long n) {
    switch (what) {
      case fill_case::update_own:
        state = new_state();
        query(state, n);
        break;
      case fill_case::update_result:
        query(0, n);
        state = new_state();
        break;
      case fill_case::add_second:
        other = new_state();
        query(other, n);
        state = new_state();
        break;
      case fill_case::add_second_marked:  // the first state's own query, each object updated there
      case fill_case::add_second_counted:
        other = new_state();
        query(other, n);
        for (void* o : objects) check(cpi_obj_update(other, o, 0), "cpi_obj_update");
        state = new_state();
        break;
      case fill_case::create:
        state = new_state();
        objects.assign(static_cast<size_t>(n), nullptr);
        break;
      case fill_case::refused_free:
      case fill_case::refused_free_kept:
        state = new_state();
        objects.assign(static_cast<size_t>(n), nullptr);
        for (void*& o : objects) check(cpi_obj_create(state, "ticket", 0, &o), "cpi_obj_create");
        break;
    }
  }

  // The timed part: one call per object.
  void fill_one(fill_case what, void*& o) {
    switch (what) {
      case fill_case::update_own:
      case fill_case::update_result:
        check(cpi_obj_update(state, o, 0), "cpi_obj_update");
        break;
      case fill_case::add_second:
      case fill_case::add_second_marked:
        check(cpi_obj_add(state, o, 0), "cpi_obj_add");
        break;
      case fill_case::add_second_counted: {  // a host that checks the state's count after each add
        long count = 0;
        check(cpi_obj_add(state, o, 0), "cpi_obj_add");
        check(cpi_state_count(state, nullptr, &count), "cpi_state_count");
        break;
      }
      case fill_case::create:
        check(cpi_obj_create(state, "ticket", 0, &o), "cpi_obj_create");
        break;
      case fill_case::refused_free:
        if (cpi_obj_free(o) == 0) check(-1, "the refusal of cpi_obj_free");
        cpi_alert_clear();  // as a host does after handling a refusal
        break;
      case fill_case::refused_free_kept:  // a host that never clears its alerts
        if (cpi_obj_free(o) == 0) check(-1, "the refusal of cpi_obj_free");
        break;
    }
  }

  void end() {
    cpi_alert_clear();
    if (result) check(cpi_qry_free_results(result), "cpi_qry_free_results");
    if (state) check(cpi_state_rollback(state), "cpi_state_rollback");
    if (other) check(cpi_state_rollback(other), "cpi_state_rollback");
  }
};

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Each round fills `calls / n` states of `n` objects. Beside the cost per
// call, the cost per call in each quarter of each state's calls (q1 to q4, in
// microseconds): a cost that grows with the state grows through the quarters.
void run_case(benchmark::State& st, fill_case what, long n, long calls) {
  const long groups = calls / n;
  long faults = 0;
  cpi_scale_quarters quarters(n);
  for (auto _ : st) {
    st.PauseTiming();
    std::vector<fill_group> round(static_cast<size_t>(groups));
    for (fill_group& g : round) g.make(what, n);
    const long before = minor_faults();
    st.ResumeTiming();
    for (fill_group& g : round) {
      quarters.start();
      for (long i = 0; i < n; ++i) {
        g.fill_one(what, g.objects[static_cast<size_t>(i)]);
        quarters.done(i);
      }
    }
    st.PauseTiming();
    faults += minor_faults() - before;
    for (fill_group& g : round) g.end();
    st.ResumeTiming();
  }
  const double per_round = static_cast<double>(groups * n);
  st.counters["per_item"] =
      benchmark::Counter(per_round, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  st.counters["items"] = per_round;
  st.counters["faults_per_item"] = static_cast<double>(faults) / (per_round * static_cast<double>(st.iterations()));
  quarters.report(st);
}
std::string name_of(const fill_info& c, long n) { return std::string(c.name) + "/objects:" + std::to_string(n); }

}  // namespace

void cpi_scale_fill_register(long con, long small, long large) {
  g_con = con;
  for (const fill_info& c : kCases)
    for (long n : {small, large})
      benchmark::RegisterBenchmark(name_of(c, n).c_str(),
                                   [=](benchmark::State& st) { run_case(st, c.what, n, large); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(kRounds);
}

void cpi_scale_fill_rows(long small, long large,
                         const std::function<void(const std::string&, const std::string&, const std::string&)>& row) {
  for (const fill_info& c : kCases) row(c.label, name_of(c, small), name_of(c, large));
}
