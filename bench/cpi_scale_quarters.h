// The cost per call in each quarter of a run of calls on one state (q1 to
// q4, in microseconds, summed over every run of a benchmark): a cost that
// grows with what the state holds grows through the quarters, one that
// does not stays flat. Beside them the minor page faults per call over the
// runs (faults_per_call): on a loaded machine the wall time of a call that
// does the same work at either size still grows with the fresh memory it
// touches, and this tells the two apart.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>

class cpi_scale_quarters {
 public:
  explicit cpi_scale_quarters(long calls) : calls_(calls) {}
  // A run of `calls` calls starts.
  void start() {
    quarter_ = 0;
    from_ = 0;
    mark_ = clock::now();
    faults_at_ = minor_faults();
  }
  // Call `i` (from 0) of the run is done: a quarter's time is taken at its
  // last call.
  void done(long i) {
    if (quarter_ > 3 || i + 1 != calls_ * (quarter_ + 1) / 4) return;
    const auto now = clock::now();
    seconds_[quarter_] += std::chrono::duration<double>(now - mark_).count();
    counts_[quarter_] += static_cast<double>(i + 1 - from_);
    from_ = i + 1;
    ++quarter_;
    mark_ = now;
    if (quarter_ == 4) faults_ += static_cast<double>(minor_faults() - faults_at_);
  }
  void report(benchmark::State& st) const {
    static const char* const names[] = {"q1_us", "q2_us", "q3_us", "q4_us"};
    double calls = 0;
    for (int q = 0; q < 4; ++q) {
      st.counters[names[q]] = counts_[q] > 0 ? seconds_[q] * 1e6 / counts_[q] : 0.0;
      calls += counts_[q];
    }
    st.counters["faults_per_call"] = calls > 0 ? faults_ / calls : 0.0;
  }

 private:
  using clock = std::chrono::steady_clock;
  static long minor_faults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
  }
  long calls_;
  clock::time_point mark_{};
  double seconds_[4] = {0, 0, 0, 0};
  double counts_[4] = {0, 0, 0, 0};
  int quarter_ = 0;
  long from_ = 0;
  long faults_at_ = 0;
  double faults_ = 0;
};
