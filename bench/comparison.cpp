/*
 * Times a job and its baseline alternately, one batch of each per benchmark iteration, and keeps
 * the time per run of every batch. The medians and their ratio become counters once the loop has
 * ended.
 */
#include "comparison.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace cux::bench {
namespace {

double Microseconds(Clock clock) {
  // The processor clock is that of the calling thread, so work done on other threads does not
  // count.
  timespec now = {};
  ::clock_gettime(clock == Clock::Wall ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double MicrosecondsPerRun(const Comparison& comparison, const std::function<void()>& run) {
  // Runs once per batch, before the clock is read; later runs in a batch find what the earlier
  // ones left.
  comparison.prepare();
  const double start = Microseconds(comparison.clock);
  for (int i = 0; i < comparison.batch; ++i) run();
  return (Microseconds(comparison.clock) - start) / comparison.batch;
}

// Reorders `times`, which must not be empty. Of an even number it takes the upper middle: the
// third of four.
double Median(std::vector<double>& times) {
  const auto middle = times.begin() + std::ssize(times) / 2;
  std::ranges::nth_element(times, middle);
  return *middle;
}

}  // namespace

void Compare(benchmark::State& state, const Comparison& comparison) {
  std::vector<double> job;
  std::vector<double> baseline;
  while (state.KeepRunning()) {
    job.push_back(MicrosecondsPerRun(comparison, comparison.job));
    baseline.push_back(MicrosecondsPerRun(comparison, comparison.baseline));
  }
  state.counters["job_us"] = Median(job);
  state.counters["baseline_us"] = Median(baseline);
  state.counters["ratio"] = Median(job) / Median(baseline);
}

}  // namespace cux::bench
