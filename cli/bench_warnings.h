// Figures that cannot be trusted, said on standard error (and in the JSON):
// tests too short for a millisecond clock, fixed-time tests that ran well
// past their time, tests whose rate lies far from the others', more threads
// than the run may use, and a thread sweep whose efficiency passes what
// parallel work can give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/thread_sweep.h"
#include "console/bench_run.h"

// A test shorter than this is timed too coarsely to compare.
inline constexpr double SHORT_TEST_SECONDS = 0.5;
// Above this, a sweep's efficiency says more about its reference run than
// about scaling.
inline constexpr double EFFICIENCY_WARNING_LIMIT = 1.05;
// A fixed-time test that lasted this share longer than its target was held
// up (a busy machine, a late timer): its count is not the target's.
inline constexpr double OVERRUN_WARNING_LIMIT = 0.05;
// A test whose rate differs from the median of the tests' rates by more than
// this share of that median was disturbed (the median stays where most
// tests are, however far one test lies).
inline constexpr double OUTLIER_WARNING_LIMIT = 0.10;
// The fewest tests whose rates have a median to compare one test with (the
// test itself and at least two others).
inline constexpr std::size_t OUTLIER_MIN_TESTS = 3;

// The warnings about run's tests: none, or one naming how many tests were
// shorter than SHORT_TEST_SECONDS and the shortest. Without "\n".
std::vector<std::string> ShortTestWarnings(const BenchRun& run);

// One warning per fixed-time test (mode tc, target in seconds) that lasted
// more than OVERRUN_WARNING_LIMIT past the target; none in other modes.
std::vector<std::string> OverrunWarnings(int mode, uint32_t target, const BenchRun& run);

// One warning per test whose calculations per second lie further than
// OUTLIER_WARNING_LIMIT from the median of the tests' rates, from
// OUTLIER_MIN_TESTS timed tests on (tests cut by an abort or of 0 ms left
// out).
std::vector<std::string> OutlierWarnings(const BenchRun& run);

// The overrun and outlier warnings name at most this many tests each, then
// one more says how many others there are (a run of thousands of short
// tests would otherwise fill the terminal).
inline constexpr std::size_t NAMED_TESTS_MAX = 5;

// The short-test, overrun and outlier warnings of one run, in that order.
std::vector<std::string> TestWarnings(const BenchOptions& options, const BenchRun& run);

// One warning naming the thread counts above allowedProcessors (the
// processors the run may use): those threads take turns on a processor, so
// their rate measures the scheduler. None when every count fits.
std::vector<std::string> ThreadCountWarnings(const std::vector<uint32_t>& threadCounts,
                                             uint32_t allowedProcessors);

// One warning per point above EFFICIENCY_WARNING_LIMIT. Without "\n".
std::vector<std::string> EfficiencyWarnings(const std::vector<SweepPoint>& points);

// Each warning as a line of standard error: "zentrovar-cli: 警告: ...\n".
std::string FormatWarnings(const std::vector<std::string>& warnings);
