#include <benchmark/benchmark.h>

#include <exception>
#include <iostream>

// A job that fails ends the run, so no figure stands for work that was not done.
int main(int argc, char** argv) try {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::SetDefaultTimeUnit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
} catch (const std::exception& error) {
  std::cerr << "cux_bench: " << error.what() << '\n';
  return 1;
}
