// The blocks of osl_fresh (the records a host holds by their address)
// against the C library's malloc/free, in the same pattern: records of a
// host's usual sizes made and freed one after the other, one in `keep`
// kept until the end of its batch of 50,000. Prints the ratio of our time
// per record made and freed to malloc/free's: ./bench/fresh_bench.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "core/osl/osl_fresh.h"

namespace {

constexpr long kBatch = 50000;
// An object, a state with its name, a query result of two levels, an
// object with many fields.
constexpr long kSizes[] = {112, 200, 96, 424, 112, 160, 64, 1000};

struct fresh_side {
  static void* make(long size) { return osl_fresh_alloc("bench", size); }
  static void end(void* p) { osl_fresh_free("bench", p); }
};
struct malloc_side {
  static void* make(long size) { return std::malloc(static_cast<size_t>(size)); }
  static void end(void* p) { std::free(p); }
};

// One batch per iteration; the record's first bytes are written, as a
// host's record is.
template <typename Side>
void BM_made_and_freed(benchmark::State& state) {
  const long keep = state.range(0);
  std::vector<void*> kept;
  kept.reserve(static_cast<size_t>(kBatch / keep + 1));
  rusage start{};
  getrusage(RUSAGE_SELF, &start);
  for (auto _ : state) {
    for (long n = 0; n < kBatch; ++n) {
      void* p = Side::make(kSizes[n % 8]);
      if (!p) {
        state.SkipWithError("no block");
        return;
      }
      std::memset(p, 1, 16);
      benchmark::DoNotOptimize(p);
      if (n % keep == 0) kept.push_back(p);
      else Side::end(p);
    }
    for (void* p : kept) Side::end(p);
    kept.clear();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  // Each page first written costs a fault: the price of addresses that
  // come back only long after, which malloc's hot blocks do not pay.
  rusage end{};
  getrusage(RUSAGE_SELF, &end);
  state.counters["faults/record"] =
      static_cast<double>(end.ru_minflt - start.ru_minflt) / static_cast<double>(state.iterations() * kBatch);
}
BENCHMARK_TEMPLATE(BM_made_and_freed, fresh_side)->Name("BM_fresh_keep100")->Arg(100);
BENCHMARK_TEMPLATE(BM_made_and_freed, malloc_side)->Name("BM_malloc_keep100")->Arg(100);
BENCHMARK_TEMPLATE(BM_made_and_freed, fresh_side)->Name("BM_fresh_keep20000")->Arg(20000);
BENCHMARK_TEMPLATE(BM_made_and_freed, malloc_side)->Name("BM_malloc_keep20000")->Arg(20000);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratio = osl_fresh time / malloc+free time per record made and freed (goal: at most 2)\n");
  for (const char* keep : {"100", "20000"}) {
    const auto ours = reporter.times.find(std::string("BM_fresh_keep") + keep);
    const auto ref = reporter.times.find(std::string("BM_malloc_keep") + keep);
    if (ours == reporter.times.end() || ref == reporter.times.end() || ref->second <= 0) continue;
    std::printf("one in %-6s kept: %.1f ns vs %.1f ns per record, ratio %.2f\n", keep, ours->second / kBatch,
                ref->second / kBatch, ours->second / ref->second);
  }
  benchmark::Shutdown();
  return 0;
}
