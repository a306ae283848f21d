// A host's work at scale through liborbisan.so, per object: the query of
// tickets (one level) and of tickets with their notes (two levels, the
// relation level), with a state and without, and the free of its result;
// and cpi_obj_free of objects made by cpi_obj_make with no state and with
// 3,000 live states; filling one state (cpi_scale_fill.cpp); relations
// pending in a state, their commit, and cpi_obj_remove (cpi_scale_rel.cpp);
// taking a state apart in random order and reading it by index
// (cpi_scale_order.cpp). Each at
// two sizes: the cost per object at the larger one should stay within twice
// the cost at the smaller (linear work). Then the resident memory a host
// keeps after 300,000 and 600,000 objects made and freed, against the
// allowance the client guide names.
// Run by bench/cpi_scale_bench.sh, which makes the database (tickets with
// one note each, in sets of 1,000 and 50,000 told apart by their count).
//
//   cpi_scale_bench SOCKET DATABASE LOGIN PASSWORD [benchmark options]
//
// Prints Google Benchmark's table (per_item: the wall time per object, the
// database's share in it), then one
// line per case: the cost per object at each size, their ratio, and whether
// it is within 2x; beside them the same from the benchmark thread's CPU time,
// which other work on a shared machine does not inflate.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "cpi_scale_costs.h"
#include "cpi_scale_fill.h"
#include "cpi_scale_order.h"
#include "cpi_scale_rel.h"
#include "cpi_scale_tickets.h"

namespace {

constexpr long kSmall = 1000;
constexpr long kLarge = 50000;
constexpr long kFewStates = 0;
constexpr long kManyStates = 3000;
constexpr long kFreedPerRound = 1000;
constexpr long kFreeRounds = 3;
constexpr double kGoal = 2.0;

long g_con = 0;

void must(long status, const char* what) { cpi_scale_check(status, what); }

// The tickets of one set (count equal to the set's size), with their notes
// when two levels are asked for.
struct ticket_query {
  long levels;

  ticket_query(long, long level_count) : levels(level_count) {}
  // The result, its objects counted and checked: one ticket and one note
  // per ticket of the set.
  cpi_ty_qry_result* run(long state, long tickets, long* objects) const {
    *objects = tickets * levels;
    return cpi_scale_tickets(g_con, state, tickets, levels);
  }
};

long new_state(bool with_state) {
  long state = 0;
  if (with_state) must(cpi_state_create(g_con, 0, &state), "cpi_state_create");
  return state;
}

void end_state(long state) {
  if (state) must(cpi_state_rollback(state), "cpi_state_rollback");
}

void per_item(benchmark::State& st, long items) {
  st.counters["per_item"] = benchmark::Counter(static_cast<double>(items),
                                               benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
  st.counters["items"] = static_cast<double>(items);
}

// The query alone is timed.
void query(benchmark::State& st, long tickets, long levels, bool with_state) {
  ticket_query q(tickets, levels);
  long objects = 0;
  for (auto _ : st) {
    st.PauseTiming();
    const long state = new_state(with_state);
    st.ResumeTiming();
    cpi_ty_qry_result* result = q.run(state, tickets, &objects);
    st.PauseTiming();
    must(cpi_qry_free_results(result), "cpi_qry_free_results");
    end_state(state);
    st.ResumeTiming();
  }
  per_item(st, objects);
}

// The results' free alone is timed. A round frees as many objects at
// either size (kLarge / tickets results, each in a state of its own when
// with a state), so that both free memory of the same temperature (see
// cpi_scale_fill.cpp).
void free_results(benchmark::State& st, long tickets, long levels, bool with_state) {
  ticket_query q(tickets, levels);
  const long results = kLarge / tickets;
  long objects = 0;
  for (auto _ : st) {
    st.PauseTiming();
    std::vector<std::pair<long, cpi_ty_qry_result*>> round;
    for (long i = 0; i < results; ++i) {
      const long state = new_state(with_state);
      round.emplace_back(state, q.run(state, tickets, &objects));
    }
    st.ResumeTiming();
    for (auto& made : round) must(cpi_qry_free_results(made.second), "cpi_qry_free_results");
    st.PauseTiming();
    for (auto& made : round) end_state(made.first);
    st.ResumeTiming();
  }
  per_item(st, objects * results);
}

// Objects made by cpi_obj_make (untimed), then freed, with `states` live
// states that hold nothing of them.
void obj_free(benchmark::State& st, long states) {
  std::vector<long> live;
  for (long i = 0; i < states; ++i) live.push_back(new_state(true));
  std::vector<void*> objects(static_cast<size_t>(kFreedPerRound));
  for (auto _ : st) {
    st.PauseTiming();
    for (void*& o : objects) must(cpi_obj_make("ticket", 0, &o), "cpi_obj_make");
    st.ResumeTiming();
    for (void* o : objects) must(cpi_obj_free(o), "cpi_obj_free");
  }
  for (long s : live) end_state(s);
  per_item(st, kFreedPerRound);
}

// Keeps each benchmark's per-object time by its name.
class per_item_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("per_item");
      if (r.run_type != Run::RT_Iteration || it == r.counters.end()) continue;
      per_object[r.run_name.function_name] = it->second;
      // The CPU time of the benchmark's thread per object: on a machine
      // shared with other work the wall time counts their turns too.
      auto items = r.counters.find("items");
      if (items != r.counters.end() && items->second > 0)
        cpu_per_object[r.run_name.function_name] =
            r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) / items->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> per_object;
  std::map<std::string, double> cpu_per_object;
};

std::string case_name(const char* what, long levels, bool with_state) {
  return std::string(what) + "/levels:" + std::to_string(levels) + (with_state ? "/state" : "/no_state");
}

void register_all() {
  for (const char* what : {"query", "free_results"})
    for (long levels : {1L, 2L})
      for (bool with_state : {false, true})
        for (long tickets : {kSmall, kLarge}) {
          const std::string name = case_name(what, levels, with_state) + "/tickets:" + std::to_string(tickets);
          const bool is_query = what[0] == 'q';
          auto* b = benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) {
            if (is_query) query(st, tickets, levels, with_state);
            else free_results(st, tickets, levels, with_state);
          });
          b->Unit(benchmark::kMillisecond)->UseRealTime();
          // A free is short beside the queries each round needs first: a
          // fixed number of rounds rather than a minimum time.
          if (is_query) b->MinTime(1.0);
          else b->Iterations(kFreeRounds);
        }
  for (long states : {kFewStates, kManyStates})
    benchmark::RegisterBenchmark(("cpi_obj_free/states:" + std::to_string(states)).c_str(),
                                 [=](benchmark::State& st) { obj_free(st, states); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MinTime(0.5);
  cpi_scale_fill_register(g_con, kSmall, kLarge);
  cpi_scale_rel_register(g_con, kSmall, kLarge);
  cpi_scale_order_register(g_con, kSmall, kLarge);
  cpi_scale_costs_register(g_con);
}

void print_ratios(const per_item_reporter& r) {
  std::printf("\n%-34s %14s %14s %8s %6s  %-12s %12s %12s %8s\n", "case", "small ns/obj", "large ns/obj", "ratio",
              "goal", "within goal?", "small cpu ns", "large cpu ns", "cpu ratio");
  auto row = [&](const std::string& label, const std::string& small, const std::string& large) {
    auto a = r.per_object.find(small), b = r.per_object.find(large);
    if (a == r.per_object.end() || b == r.per_object.end() || a->second <= 0) {
      std::printf("%-34s not run\n", label.c_str());
      return;
    }
    const double ratio = b->second / a->second;
    std::printf("%-34s %14.2f %14.2f %7.2fx %5.1fx  %-12s", label.c_str(), a->second * 1e9, b->second * 1e9, ratio,
                kGoal, ratio <= kGoal ? "within" : "MISS");
    auto ca = r.cpu_per_object.find(small), cb = r.cpu_per_object.find(large);
    if (ca != r.cpu_per_object.end() && cb != r.cpu_per_object.end() && ca->second > 0)
      std::printf(" %12.2f %12.2f %7.2fx", ca->second * 1e9, cb->second * 1e9, cb->second / ca->second);
    std::printf("\n");
  };
  for (const char* what : {"query", "free_results"})
    for (long levels : {1L, 2L})
      for (bool with_state : {false, true}) {
        const std::string base = case_name(what, levels, with_state);
        row(base, base + "/tickets:" + std::to_string(kSmall), base + "/tickets:" + std::to_string(kLarge));
      }
  row("cpi_obj_free 0 / 3000 states", "cpi_obj_free/states:" + std::to_string(kFewStates),
      "cpi_obj_free/states:" + std::to_string(kManyStates));
  cpi_scale_fill_rows(kSmall, kLarge, row);
  cpi_scale_rel_rows(kSmall, kLarge, row);
  cpi_scale_order_rows(kSmall, kLarge, row);
}

// The process's resident memory in bytes (/proc/self/statm), 0 when it
// cannot be read.
long resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Objects made by cpi_obj_make, all kept, then all freed: the resident
// memory added since before the first, within the guide's allowance
// beyond the records alive (none are).
void print_resident_after_free() {
  constexpr long kAllowance = 36L << 20;
  std::printf("\n%-34s %14s %14s  %s\n", "objects made, then freed", "resident KiB", "allowance KiB",
              "within allowance?");
  for (long records : {300000L, 600000L}) {
    const long before = resident_bytes();
    std::vector<void*> objects(static_cast<size_t>(records));
    for (void*& o : objects) must(cpi_obj_make("ticket", 0, &o), "cpi_obj_make");
    for (void* o : objects) must(cpi_obj_free(o), "cpi_obj_free");
    std::vector<void*>().swap(objects);
    const long added = resident_bytes() - before;
    std::printf("%-34ld %14ld %14ld  %s\n", records, added / 1024, kAllowance / 1024,
                added <= kAllowance ? "within" : "MISS");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: cpi_scale_bench SOCKET DATABASE LOGIN PASSWORD [benchmark options]\n");
    return 2;
  }
  must(cpi_sess_login(argv[1], argv[2], argv[3], argv[4], 0, &g_con), "cpi_sess_login");
  argv[4] = argv[0];
  int rest = argc - 4;
  benchmark::Initialize(&rest, argv + 4);
  register_all();
  per_item_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_ratios(reporter);
  cpi_scale_costs_print();
  print_resident_after_free();
  must(cpi_sess_logout(g_con), "cpi_sess_logout");
  return 0;
}
