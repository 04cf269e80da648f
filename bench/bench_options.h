// The command line of zentrovar-bench.
#pragma once

#include <string>
#include <vector>

struct BenchOptions {
  std::vector<int> microBits{512, 1024};
  std::vector<int> pipelineBits{256, 512, 768, 1024};
  std::vector<int> batchBits{256, 512, 768, 1024};
  unsigned threads = 0;        // all cores when 0
  double seconds = 1.0;        // per timed pipeline run
  int reps = 3;                // repetitions; the median is shown
  unsigned checkCount = 2000;  // candidates of the prime-count check; 0 skips it
  bool micro = true;
  bool batch = true;                 // the batch family's figures
  bool pipeline = true;
  bool search = true;                // the search pipeline (4 rounds, four ways)
  unsigned sieveLimit = 1u << 24;    // the GMP sieve's primes are below it
  bool engineOnly = false;  // one-thread engine rates only (for profiling)
  int kernel = -1;          // --kernel: the search's kernel family; -1 the default
};

// Fills options from argv. Returns false, with a message in error (empty for
// --help), when the program should print the usage and end.
bool ParseBenchOptions(int argc, char** argv, BenchOptions* options, std::string* error);

const char* BenchUsage();
