#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace cux::bench {

/// A job, and the work that it is measured against.
struct Comparison {
  std::function<void()> job;
  std::function<void()> baseline;
  /// How many runs are timed as one, so that reading the clock does not count.
  int batch = 1;
  /// Precedes each batch and is not timed.
  std::function<void()> prepare = [] {};
};

/// Times the two in turns, so that whatever else the machine does bears on both alike. Reports the
/// median processor time of each, the system's share included, and their ratio.
void Compare(benchmark::State& state, const Comparison& comparison);

}  // namespace cux::bench
