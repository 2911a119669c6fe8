#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace cux::bench {

/// What a comparison times: the processor's work, the system's share included, or the wall clock,
/// for jobs that wait for the disk.
enum class Clock { Processor, Wall };

/// A job, and the work that it is measured against.
struct Comparison {
  std::function<void()> job;
  std::function<void()> baseline;
  /// How many runs are timed as one, so that reading the clock does not count.
  int batch = 1;
  /// Precedes each batch and is not timed.
  std::function<void()> prepare = [] {};
  Clock clock = Clock::Processor;
};

/// Times the two in turns, so that whatever else the machine does bears on both alike. Reports the
/// median time of each on the comparison's clock, and their ratio.
void Compare(benchmark::State& state, const Comparison& comparison);

}  // namespace cux::bench
