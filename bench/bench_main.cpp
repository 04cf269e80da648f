// zentrovar-bench: the candidate test of the engine and its arithmetic,
// measured side by side with the same work done by GMP.
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/batch_figures.h"
#include "bench/bench_options.h"
#include "bench/bench_timing.h"
#include "bench/engine_pipeline.h"
#include "bench/gmp_pipeline.h"
#include "bench/gmp_sieve_pipeline.h"
#include "bench/machine_info.h"
#include "bench/micro_figures.h"
#include "bench/openssl_reference.h"
#include "bench/word_figures.h"
#include "platform/core/processor_count.h"
#include "words/mw_kernels.h"
#include "words/mw_mont.h"

namespace {

// The benchmark job's rounds, and the search page's default.
constexpr int kBenchmarkRounds = 6;
// The rounds go to the engine and to GMP alike, so a ratio between them compares equal numbers of
// Miller-Rabin rounds.
constexpr int kSearchRounds = 4;

// Leaves searchPath at its default of false, which selects the specified test; sync decides
// whether the run has the prime callback.
EngineSetup BenchmarkSetup(int bits, bool sync) {
  EngineSetup setup;
  setup.bits = bits;
  setup.rounds = kBenchmarkRounds;
  setup.sync = sync;
  return setup;
}

// Both paths deliver every prime, as the search does.
EngineSetup SearchSetup(int bits, bool searchPath) {
  EngineSetup setup;
  setup.bits = bits;
  setup.rounds = kSearchRounds;
  setup.sync = true;
  setup.searchPath = searchPath;
  return setup;
}

// Candidates per second. A run that could not start contributes a rate of 0 to the median.
struct Rates {
  double syncOff = 0;
  double syncOn = 0;
  double gmp = 0;
};

// Medians of reps runs; the three kinds take turns, so that a change of the
// machine's load touches all of them alike.
Rates MeasureRates(int bits, unsigned threads, const BenchOptions& options) {
  // One sample of each kind per pass, each lasting about options.seconds. With the defaults (3
  // repetitions of 1 s) a call takes about 3 x 3 x 1 = 9 s.
  std::vector<double> off, on, gmp;
  for (int r = 0; r < options.reps; ++r) {
    off.push_back(EngineRate(BenchmarkSetup(bits, false), threads, options.seconds));
    on.push_back(EngineRate(BenchmarkSetup(bits, true), threads, options.seconds));
    gmp.push_back(GmpRate(bits, threads, options.seconds, kBenchmarkRounds));
  }
  return Rates{Median(off), Median(on), Median(gmp)};
}

// A zero denominator, such as the rate of a run that could not start, gives 0, so the tables never
// print inf or nan.
double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

void PrintPipeline(const BenchOptions& options, unsigned allThreads) {
  std::vector<unsigned> threadCounts{1};
  // On a single-processor run the list stays {1}: the one-thread row is not measured twice, and
  // the vector `all` below stays empty.
  if (allThreads != 1) threadCounts.push_back(allThreads);
  std::vector<Rates> single, all;

  std::printf("\n## Candidate pipeline (candidates/s, median of %d runs of %.2f s)\n\n",
              options.reps, options.seconds);
  // The 6 rounds are written out in this text, so a change of kBenchmarkRounds has to be made here
  // as well.
  std::printf("Engine as the benchmark job sets it up: odd-only, 6 rounds, SetStartBits(bits, 0);\n"
              "Sync on = a prime callback accepting every prime. GMP: the same candidates,\n"
              "gcd with the same sieve product, Miller-Rabin with the same bases.\n\n");
  std::printf("| bits | threads | ours, Sync off | ours, Sync on | on/off |        GMP | ours/GMP off | ours/GMP on |\n");
  std::printf("|------|---------|----------------|---------------|--------|------------|--------------|-------------|\n");
  for (int bits : options.pipelineBits) {
    for (unsigned threads : threadCounts) {
      // Each size adds one entry to `single` and, with more than one thread, one to `all`. Both
      // therefore run parallel to pipelineBits, and the scaling table relies on that when it uses
      // one index for all three.
      Rates rates = MeasureRates(bits, threads, options);
      (threads == 1 ? single : all).push_back(rates);
      std::printf("| %4d | %7u | %14.1f | %13.1f | %6.3f | %10.1f | %12.4f | %11.4f |\n", bits,
                  threads, rates.syncOff, rates.syncOn, Ratio(rates.syncOn, rates.syncOff),
                  rates.gmp, Ratio(rates.syncOff, rates.gmp), Ratio(rates.syncOn, rates.gmp));
      // A row takes seconds to measure, so it is flushed at once; otherwise output sent to a file
      // or pipe would sit in the buffer.
      std::fflush(stdout);
    }
  }
  // Must come before the scaling loop: with one thread `all` is empty and all[i] would read past
  // its end.
  if (allThreads == 1) return;

  std::printf("\n## Thread scaling: rate on %u threads / (%u x rate on 1 thread)\n\n", allThreads,
              allThreads);
  std::printf("From the rates above. GMP's threads share nothing, so its figure is what the\n"
              "machine allows; the last column compares ours with it.\n\n");
  std::printf("| bits | ours, Sync off | ours, Sync on |   GMP | ours off / GMP |\n");
  std::printf("|------|----------------|---------------|-------|----------------|\n");
  for (size_t i = 0; i < options.pipelineBits.size(); ++i) {
    const Rates& one = single[i];
    const Rates& many = all[i];
    // 1 means perfect scaling. For example, 1000/s on one thread and 7200/s on 8 give 7200 / (8 x
    // 1000) = 0.9; if GMP reaches 0.96 on the same machine, the last column shows 0.9 / 0.96 =
    // 0.9375.
    const double ours = Ratio(many.syncOff, allThreads * one.syncOff);
    const double gmp = Ratio(many.gmp, allThreads * one.gmp);
    std::printf("| %4d | %14.3f | %13.3f | %5.3f | %14.3f |\n", options.pipelineBits[i], ours,
                Ratio(many.syncOn, allThreads * one.syncOn), gmp, Ratio(ours, gmp));
  }
}

// The four ways of deciding the same candidates with the search page's
// rounds: the engine's search path and benchmark path, and their GMP
// counterparts.
struct SearchRates {
  double search = 0;     // (a) the engine's fast path
  // Run with the search's 4 rounds and with the callback, so this figure is not interchangeable
  // with Rates::syncOn, which uses 6 rounds.
  double benchmark = 0;  // (b) the engine's specified test
  double gmpSieve = 0;   // (c) GMP: sieve, then Miller-Rabin
  double gmpGcd = 0;     // (d) GMP: the benchmark's gcd, then Miller-Rabin
};

// The four kinds take turns within each repetition, as in MeasureRates, so that a drift in machine
// load spreads over all of them. The sieve limit from the options reaches GmpSieveRate alone; the
// engine is not given it.
SearchRates MeasureSearchRates(int bits, unsigned threads, const BenchOptions& options) {
  std::vector<double> a, b, c, d;
  for (int r = 0; r < options.reps; ++r) {
    a.push_back(EngineRate(SearchSetup(bits, true), threads, options.seconds));
    b.push_back(EngineRate(SearchSetup(bits, false), threads, options.seconds));
    c.push_back(GmpSieveRate(bits, threads, options.seconds, kSearchRounds, options.sieveLimit));
    d.push_back(GmpRate(bits, threads, options.seconds, kSearchRounds));
  }
  return SearchRates{Median(a), Median(b), Median(c), Median(d)};
}

void PrintSearchPipeline(const BenchOptions& options, unsigned allThreads) {
  std::vector<unsigned> threadCounts{1};
  if (allThreads != 1) threadCounts.push_back(allThreads);
  std::vector<SearchRates> single, all;

  std::printf("\n## Search pipeline (candidates/s, median of %d runs of %.2f s)\n\n", options.reps,
              options.seconds);
  std::printf("The same candidates for all: 2^(bits-1), then the odd numbers above it; %d rounds.\n"
              "(a) the engine's search path (TEST_FAST, its own sieve limit) and (b) its\n"
              "benchmark path (TEST_SPECIFIED: gcd, reduction table, 16-bit limbs), both with a\n"
              "prime callback that accepts every prime; (c) GMP: segmented sieve by the odd\n"
              "primes below %u, then Miller-Rabin with mpz_powm and random bases; (d) GMP: the\n"
              "benchmark's gcd, then the same Miller-Rabin.\n\n",
              kSearchRounds, options.sieveLimit);
  std::printf("| bits | threads | (a) search | (b) benchmark | (c) GMP sieve | (d) GMP gcd |  a/c  |  b/d  |  a/b   |\n");
  std::printf("|------|---------|------------|---------------|---------------|-------------|-------|-------|--------|\n");
  for (int bits : options.pipelineBits) {
    for (unsigned threads : threadCounts) {
      const SearchRates rates = MeasureSearchRates(bits, threads, options);
      (threads == 1 ? single : all).push_back(rates);
      // The ratios pair like with like: a/c sets the two sieving paths against each other, b/d the
      // two that start with the gcd, and a/b shows what the engine's search path gains over its
      // benchmark path.
      std::printf("| %4d | %7u | %10.1f | %13.1f | %13.1f | %11.1f | %5.3f | %5.3f | %6.2f |\n",
                  bits, threads, rates.search, rates.benchmark, rates.gmpSieve, rates.gmpGcd,
                  Ratio(rates.search, rates.gmpSieve), Ratio(rates.benchmark, rates.gmpGcd),
                  Ratio(rates.search, rates.benchmark));
      std::fflush(stdout);
    }
  }
  // The same guard as in PrintPipeline: `all` has no entries when there is one thread.
  if (allThreads == 1) return;

  std::printf("\n## Search pipeline, thread scaling: rate on %u threads / (%u x rate on 1 thread)\n\n",
              allThreads, allThreads);
  std::printf("| bits | (a) search | (c) GMP sieve | a / c |\n");
  std::printf("|------|------------|---------------|-------|\n");
  for (size_t i = 0; i < options.pipelineBits.size(); ++i) {
    const double ours = Ratio(all[i].search, allThreads * single[i].search);
    const double gmp = Ratio(all[i].gmpSieve, allThreads * single[i].gmpSieve);
    std::printf("| %4d | %10.3f | %13.3f | %5.3f |\n", options.pipelineBits[i], ours, gmp,
                Ratio(ours, gmp));
  }
}

// Here the runs are bounded by a candidate count instead of by time, so every path decides the
// same candidates and the counts can be compared exactly. A difference shows as NO in the table
// and does not change the program's exit status.
void PrintPrimeCountCheck(const BenchOptions& options) {
  std::printf("\n## Prime counts among the first %u candidates (1 thread)\n\n",
              options.checkCount);
  std::printf("Benchmark path with %d rounds; search path and GMP sieve with %d.\n\n",
              kBenchmarkRounds, kSearchRounds);
  std::printf("| bits | ours, Sync off | ours, Sync on | GMP | search path | GMP sieve | same |\n");
  std::printf("|------|----------------|---------------|-----|-------------|-----------|------|\n");
  for (int bits : options.pipelineBits) {
    uint32_t off = EngineCountPrimes(BenchmarkSetup(bits, false), options.checkCount);
    uint32_t on = EngineCountPrimes(BenchmarkSetup(bits, true), options.checkCount);
    uint32_t gmp = GmpCountPrimes(bits, options.checkCount, kBenchmarkRounds);
    const uint32_t search = EngineCountPrimes(SearchSetup(bits, true), options.checkCount);
    const uint32_t sieve =
        GmpSieveCountPrimes(bits, options.checkCount, kSearchRounds, options.sieveLimit);
    // GMP's count is the common reference: if the other four equal it, all five agree.
    const bool same = off == gmp && on == gmp && sieve == gmp && search == gmp;
    std::printf("| %4d | %14u | %13u | %3u | %11u | %9u | %-4s |\n", bits, off, on, gmp, search,
                sieve, same ? "yes" : "NO");
    std::fflush(stdout);
  }
}

}  // namespace

// Parses the options, fixes the kernel family and thread count, then prints the chosen sections in
// turn. Settings that affect the measurements have to be made before the first section runs.
// Returns 0 after a run or --help, 2 after a bad command line.
int main(int argc, char** argv) {
  BenchOptions options;
  std::string error;
  if (!ParseBenchOptions(argc, argv, &options, &error)) {
    // An empty error means --help: the usage then goes to stdout with status 0, otherwise to
    // stderr after the message.
    if (!error.empty()) std::fprintf(stderr, "zentrovar-bench: %s\n", error.c_str());
    std::fputs(BenchUsage(), error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  // Done ahead of every measurement, the engine-only one included; -1 leaves the default family in
  // place.
  if (options.kernel >= 0) mw_mont_set_kernel_family(MwKernelFamily(options.kernel));
  unsigned allThreads = options.threads;
  // The processors this run may use (taskset, a cgroup), as zentrovar-cli
  // counts them: more threads than those would measure the scheduler.
  if (allThreads == 0) allThreads = AvailableProcessorCount();

  // For profiling: returns before the machine header and the GMP sections, so the process spends
  // its time in the engine. Each rate is a single run, not a median.
  if (options.engineOnly) {
    for (int bits : options.pipelineBits) {
      std::printf("%4d bits, 1 thread, Sync off: %.1f candidates/s\n", bits,
                  EngineRate(BenchmarkSetup(bits, false), 1, options.seconds));
    }
    return 0;
  }
  PrintMachineHeader(allThreads);
  if (options.micro) {
    PrintMicroFigures(options.microBits, options.reps);
    PrintWordFigures(options.microBits, options.reps);
  }
  if (options.batch) {
    PrintBatchFigures(options.batchBits, options.reps);
    PrintOpenSslReference();
  }
  if (options.search) PrintSearchPipeline(options, allThreads);
  if (options.pipeline) {
    PrintPipeline(options, allThreads);
    // Nested under the pipeline option, so switching the pipeline off also drops the count check,
    // whatever checkCount says.
    if (options.checkCount) PrintPrimeCountCheck(options);
  }
  std::printf("\n- load average at end: %s\n", LoadAverage().c_str());
  return 0;
}
