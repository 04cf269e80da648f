// One benchmark run on the console: the Benchmark page's job with its log
// on a stream, and what the run measured.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "console/bench_options.h"
#include "jobs/job_host.h"

struct BenchTestResult {
  uint32_t calculations = 0;
  uint32_t primes = 0;
  uint32_t milliseconds = 0;  // as the log shows it: to the handling of the test's end
  bool overflow = false;  // the counters did not fit in 32 bits
  // What the score counts of this test (to its end; in pt to its last
  // prime), in milliseconds, and the same span in seconds to the microsecond.
  uint32_t scoredMilliseconds = 0;
  double seconds = 0;
  // Ended by Abort (Ctrl-C, a failed log write) before its target: the log
  // shows it as the window's does, but no figure of the run counts it.
  bool cut = false;
};

struct BenchRun {
  std::time_t started = 0;
  std::string header;  // the "テスト: " line without its line end
  std::vector<BenchTestResult> results;
  bool aborted = false;
  bool engineFailed = false;  // a worker thread could not start
  bool startFailed = false;   // the engine could not start a run (no memory)
  bool overflow = false;
  uint32_t score = 0;  // meaningful when not aborted
  bool interrupted = false;  // Ctrl-C
  bool writeFailed = false;  // the log could not be written
  int writeError = 0;        // then errno of the failed write
  // The process's processor time over the run, and the run's wall time.
  double userSeconds = 0;
  double systemSeconds = 0;
  double elapsedSeconds = 0;
};

// Copies the benchmark's parameters of options into host's job parameters
// and clears its abort request: what Run does before the job thread starts.
void SetBenchParameters(CJobHost* host, const BenchOptions& options);

// Runs the benchmark of options (its mode, target, tests, bits, threads and
// sync) and fills run. With log not null, log gets the header, one result
// line per test (each followed by the overflow line when its counters did
// not fit in 32 bits), then the score line (and the overflow line when the
// engine overflowed) and our summary line of the tests' spread, or, after
// Ctrl-C, the abort line, as the window's log holds them, one line per "\n".
// Returns false, with nothing run, when the
// job could not start; errorText then says why.
bool RunBenchmark(const BenchOptions& options, std::FILE* log, BenchRun* run,
                  std::string* errorText);

// The rate of a number of calculations done in a number of milliseconds;
// 0 for no time.
double CalculationsPerSecond(uint64_t calculations, uint64_t ms);

// The calculations per second of all of run's tests together, cut tests
// left out.
double RunCalculationsPerSecond(const BenchRun& run);
