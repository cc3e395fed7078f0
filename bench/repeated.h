// Every benchmark here runs nine times and reports the minimum, median and maximum (with
// the mean and spread) of the nine.
#pragma once

#include <algorithm>

#include <benchmark/benchmark.h>

inline void repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(9)->ReportAggregatesOnly(true);
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}
