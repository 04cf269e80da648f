// The spread of a benchmark run's tests, as tools that time commands report
// it (mean, standard deviation, median, minimum, maximum), and how the job
// made the score from the tests' figures, so that a reader can recompute it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/bench_run.h"

struct Spread {
  std::size_t count = 0;  // the other members are 0 without values
  double mean = 0;
  double median = 0;  // of an even count, the mean of the middle two
  double min = 0;
  double max = 0;
  bool hasDeviation = false;  // from two values on
  double deviation = 0;       // the sample's standard deviation (n - 1)
};

Spread SpreadOf(std::vector<double> values);

// The tests that ran to their end (not cut by an abort): the ones the
// figures below count.
std::size_t CountedTests(const BenchRun& run);

// Per test that ran to its end: its seconds (the span the score counts), its
// calculations, and its calculations per second as the JSON gives them
// (tests of 0 ms left out).
std::vector<double> TestSeconds(const BenchRun& run);
std::vector<double> TestCalculations(const BenchRun& run);
std::vector<double> TestRates(const BenchRun& run);

// The score as the job computes it: floor(sum of figures / divisor). In ct
// and pt the figures are the tests' scored milliseconds and the divisor the
// number of tests asked for (a smaller time is better); in tc they are the
// calculations of each test whose counters fitted in 32 bits, divided by
// their number (a larger count is better).
struct ScoreBasis {
  const char* unit = "milliseconds";  // or "calculations"
  bool smallerIsBetter = true;
  std::vector<uint64_t> figures;
  uint64_t divisor = 0;
};
ScoreBasis ScoreBasisOf(int mode, uint32_t tests, const BenchRun& run);

// One log line after the score, ending in "\n": the spread of what the score
// measures (the test time in seconds in ct and pt, the calculations in tc)
// and the processor time of the run. "" when no test finished.
std::string FormatBenchSummary(int mode, const BenchRun& run);
