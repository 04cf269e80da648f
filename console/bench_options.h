// What a benchmark run is asked to do: its mode and target, tests, bits,
// threads, and what becomes of its result. The front ends fill it from their
// command line; the bench run and its JSON read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The benchmark parameters that the command line gave, as bits of
// BenchOptions::given: a baseline's parameters fill in the others.
enum BenchParameter {
  BENCH_GIVEN_MODE = 1,
  BENCH_GIVEN_TARGET = 2,
  BENCH_GIVEN_TESTS = 4,
  BENCH_GIVEN_BITS = 8,
  BENCH_GIVEN_THREADS = 16,
  BENCH_GIVEN_SYNC = 32,
};

// A benchmark run; the defaults are the Benchmark page's built-in defaults.
struct BenchOptions {
  int mode;         // a BenchMode
  uint32_t target;  // calculations, primes or seconds by mode
  uint32_t tests;   // 0: until interrupted
  uint32_t warmup;  // --warmup: untimed tests before the timed ones
  uint32_t bits;
  uint32_t threads;
  int sync;
  bool json;
  bool csv;        // --csv: a sweep's table as CSV
  unsigned given;  // BenchParameter bits
  std::string compareFile;             // --compare: a saved --json result
  std::vector<uint32_t> sweepThreads;  // --sweep-threads: one run per count
  std::string plotFile;                // --plot: the sweep's chart
  int kernel;                          // --kernel, as for a search
  BenchOptions();
};

// The range and default of the benchmark target that belongs to mode.
void BenchTargetField(int mode, uint32_t* min, uint32_t* max, uint32_t* fallback);
