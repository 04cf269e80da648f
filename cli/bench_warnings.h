// Figures that cannot be trusted, said on standard error (and in the JSON):
// tests too short for a millisecond clock, and a thread sweep whose
// efficiency passes what parallel work can give.
#pragma once

#include <string>
#include <vector>

#include "cli/thread_sweep.h"
#include "console/bench_run.h"

// A test shorter than this is timed too coarsely to compare.
inline constexpr double SHORT_TEST_SECONDS = 0.5;
// Above this, a sweep's efficiency says more about its reference run than
// about scaling.
inline constexpr double EFFICIENCY_WARNING_LIMIT = 1.05;

// The warnings about run's tests: none, or one naming how many tests were
// shorter than SHORT_TEST_SECONDS and the shortest. Without "\n".
std::vector<std::string> ShortTestWarnings(const BenchRun& run);

// One warning per point above EFFICIENCY_WARNING_LIMIT. Without "\n".
std::vector<std::string> EfficiencyWarnings(const std::vector<SweepPoint>& points);

// Each warning as a line of standard error: "zentrovar-cli: 警告: ...\n".
std::string FormatWarnings(const std::vector<std::string>& warnings);
