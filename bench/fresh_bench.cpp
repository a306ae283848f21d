// The blocks of osl_fresh (the records a host holds by their address)
// against the C library's malloc/free, in the same patterns: records of a
// host's usual sizes made and freed one after the other, one in `keep`
// kept until the end of its batch of 50,000 (or, for the pattern "40 for
// good", one in 40 kept until 250,000 are, then all freed). For each
// pattern and side it prints the wall time, the CPU time in the process
// and in the kernel, and the minor page faults a record, and the ratio of
// our CPU time outside the kernel to malloc's (goal: at most 2). Two more
// references show what the records' promises cost on their own: calloc
// (blocks zeroed, as ours are) and a ring of zeroed blocks over 32 MiB, no
// bookkeeping at all (an address not given out again before 32 MiB of
// blocks were made, as ours): ./bench/fresh_bench.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/osl/osl_fresh.h"

namespace {

constexpr long kBatch = 50000;
constexpr long kKeptForGood = 250000;
// An object, a state with its name, a query result of two levels, an
// object with many fields.
constexpr long kSizes[] = {112, 200, 96, 424, 112, 160, 64, 1000};

struct fresh_side {
  static constexpr const char* kName = "fresh";
  static void* make(long size) { return osl_fresh_alloc("bench", size); }
  static void end(void* p) { osl_fresh_free("bench", p); }
};
struct malloc_side {
  static constexpr const char* kName = "malloc";
  static void* make(long size) { return std::malloc(static_cast<size_t>(size)); }
  static void end(void* p) { std::free(p); }
};

struct calloc_side {
  static constexpr const char* kName = "calloc";
  static void* make(long size) { return std::calloc(1, static_cast<size_t>(size)); }
  static void end(void* p) { std::free(p); }
};
// Blocks cut one after the other from 32 MiB made resident beforehand,
// zeroed, a 16-byte head before each; the cut starts over at the end.
struct ring_side {
  static constexpr const char* kName = "ring";
  static constexpr size_t kBytes = size_t{32} << 20;
  static char* base() {
    static char* the = static_cast<char*>(
        mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0));
    return the;
  }
  static void* make(long size) {
    static size_t cut = 0;
    const size_t total = (static_cast<size_t>(size) + 16 + 15) / 16 * 16;
    if (cut + total > kBytes) cut = 0;
    char* p = base() + cut;
    cut += total;
    std::memset(p, 0, total);
    return p + 16;
  }
  static void end(void*) {}
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// What a run cost, a record.
struct cost {
  double wall_ns = 0, user_ns = 0, sys_ns = 0, faults = 0;
};
std::map<std::string, cost> g_costs;

// One batch per iteration; the record's first bytes are written, as a
// host's record is. keep < 0: one in -keep kept for good (to 250,000).
template <typename Side>
void BM_made_and_freed(benchmark::State& state) {
  const long keep = state.range(0) > 0 ? state.range(0) : -state.range(0);
  const bool for_good = state.range(0) < 0;
  std::vector<void*> kept;
  kept.reserve(static_cast<size_t>(for_good ? kKeptForGood : kBatch / keep + 1));
  rusage start{};
  getrusage(RUSAGE_SELF, &start);
  const auto wall_start = std::chrono::steady_clock::now();
  long made = 0;
  for (auto _ : state) {
    for (long n = 0; n < kBatch; ++n, ++made) {
      void* p = Side::make(kSizes[n % 8]);
      if (!p) {
        state.SkipWithError("no block");
        return;
      }
      std::memset(p, 1, 16);
      benchmark::DoNotOptimize(p);
      if (made % keep == 0) kept.push_back(p);
      else Side::end(p);
    }
    if (!for_good || kept.size() >= static_cast<size_t>(kKeptForGood)) {
      for (void* p : kept) Side::end(p);
      kept.clear();
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  rusage end{};
  getrusage(RUSAGE_SELF, &end);
  for (void* p : kept) Side::end(p);
  const double records = static_cast<double>(made);
  cost c;
  c.wall_ns = wall * 1e9 / records;
  c.user_ns = (seconds(end.ru_utime) - seconds(start.ru_utime)) * 1e9 / records;
  c.sys_ns = (seconds(end.ru_stime) - seconds(start.ru_stime)) * 1e9 / records;
  c.faults = static_cast<double>(end.ru_minflt - start.ru_minflt) / records;
  g_costs[std::string(Side::kName) + std::to_string(state.range(0))] = c;
  state.SetItemsProcessed(made);
  state.counters["user_ns"] = c.user_ns;
  state.counters["sys_ns"] = c.sys_ns;
  state.counters["faults"] = c.faults;
}

#define FRESH_PATTERN(label, arg)                                                                           \
  BENCHMARK_TEMPLATE(BM_made_and_freed, fresh_side)->Name("BM_fresh_" label)->Arg(arg)->MinTime(1.0);     \
  BENCHMARK_TEMPLATE(BM_made_and_freed, malloc_side)->Name("BM_malloc_" label)->Arg(arg)->MinTime(1.0);    \
  BENCHMARK_TEMPLATE(BM_made_and_freed, calloc_side)->Name("BM_calloc_" label)->Arg(arg)->MinTime(1.0);    \
  BENCHMARK_TEMPLATE(BM_made_and_freed, ring_side)->Name("BM_ring_" label)->Arg(arg)->MinTime(1.0)
FRESH_PATTERN("keep100", 100);
FRESH_PATTERN("keep20000", 20000);
FRESH_PATTERN("keep40_for_good", -40);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nper record made and freed: wall, CPU in the process (user) and in the kernel (sys), minor faults\n");
  std::printf("%-18s %-7s %9s %9s %9s %9s\n", "pattern", "side", "wall ns", "user ns", "sys ns", "faults");
  const std::pair<const char*, long> patterns[] = {{"keep100", 100}, {"keep20000", 20000}, {"keep40_for_good", -40}};
  for (const auto& [pattern, arg] : patterns) {
    const auto ours = g_costs.find("fresh" + std::to_string(arg));
    const auto ref = g_costs.find("malloc" + std::to_string(arg));
    if (ours == g_costs.end() || ref == g_costs.end()) continue;
    for (const char* side : {"fresh", "malloc", "calloc", "ring"}) {
      const auto c = g_costs.find(side + std::to_string(arg));
      if (c == g_costs.end()) continue;
      std::printf("%-18s %-7s %9.1f %9.1f %9.1f %9.4f\n", pattern, side, c->second.wall_ns, c->second.user_ns,
                  c->second.sys_ns, c->second.faults);
    }
    const double ratio = ref->second.user_ns > 0 ? ours->second.user_ns / ref->second.user_ns : 0;
    std::printf("%-18s user time ratio %.2f (goal: at most 2)\n", pattern, ratio);
  }
  benchmark::Shutdown();
  return 0;
}
