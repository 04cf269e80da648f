// zentrovar-bench: the candidate test of the engine and its arithmetic,
// measured side by side with the same work done by GMP.
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/bench_options.h"
#include "bench/bench_timing.h"
#include "bench/engine_pipeline.h"
#include "bench/gmp_pipeline.h"
#include "bench/machine_info.h"
#include "bench/micro_figures.h"

namespace {

struct Rates {
  double syncOff = 0;
  double syncOn = 0;
  double gmp = 0;
};

// Medians of reps runs; the three kinds take turns, so that a change of the
// machine's load touches all of them alike.
Rates MeasureRates(int bits, unsigned threads, const BenchOptions& options) {
  std::vector<double> off, on, gmp;
  for (int r = 0; r < options.reps; ++r) {
    off.push_back(EngineRate(bits, threads, false, options.seconds));
    on.push_back(EngineRate(bits, threads, true, options.seconds));
    gmp.push_back(GmpRate(bits, threads, options.seconds));
  }
  return Rates{Median(off), Median(on), Median(gmp)};
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

void PrintPipeline(const BenchOptions& options, unsigned allThreads) {
  std::vector<unsigned> threadCounts{1};
  if (allThreads != 1) threadCounts.push_back(allThreads);
  std::vector<Rates> single, all;

  std::printf("\n## Candidate pipeline (candidates/s, median of %d runs of %.2f s)\n\n",
              options.reps, options.seconds);
  std::printf("Engine as the benchmark job sets it up: odd-only, 6 rounds, SetStartBits(bits, 0);\n"
              "Sync on = a prime callback accepting every prime. GMP: the same candidates,\n"
              "gcd with the same sieve product, Miller-Rabin with the same bases.\n\n");
  std::printf("| bits | threads | ours, Sync off | ours, Sync on | on/off |        GMP | ours/GMP off | ours/GMP on |\n");
  std::printf("|------|---------|----------------|---------------|--------|------------|--------------|-------------|\n");
  for (int bits : options.pipelineBits) {
    for (unsigned threads : threadCounts) {
      Rates rates = MeasureRates(bits, threads, options);
      (threads == 1 ? single : all).push_back(rates);
      std::printf("| %4d | %7u | %14.1f | %13.1f | %6.3f | %10.1f | %12.4f | %11.4f |\n", bits,
                  threads, rates.syncOff, rates.syncOn, Ratio(rates.syncOn, rates.syncOff),
                  rates.gmp, Ratio(rates.syncOff, rates.gmp), Ratio(rates.syncOn, rates.gmp));
      std::fflush(stdout);
    }
  }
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
    const double ours = Ratio(many.syncOff, allThreads * one.syncOff);
    const double gmp = Ratio(many.gmp, allThreads * one.gmp);
    std::printf("| %4d | %14.3f | %13.3f | %5.3f | %14.3f |\n", options.pipelineBits[i], ours,
                Ratio(many.syncOn, allThreads * one.syncOn), gmp, Ratio(ours, gmp));
  }
}

void PrintPrimeCountCheck(const BenchOptions& options) {
  std::printf("\n## Prime counts among the first %u candidates (1 thread)\n\n",
              options.checkCount);
  std::printf("| bits | ours, Sync off | ours, Sync on | GMP | same |\n");
  std::printf("|------|----------------|---------------|-----|------|\n");
  for (int bits : options.pipelineBits) {
    uint32_t off = EngineCountPrimes(bits, options.checkCount, false);
    uint32_t on = EngineCountPrimes(bits, options.checkCount, true);
    uint32_t gmp = GmpCountPrimes(bits, options.checkCount);
    std::printf("| %4d | %14u | %13u | %3u | %-4s |\n", bits, off, on, gmp,
                off == gmp && on == gmp ? "yes" : "NO");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  BenchOptions options;
  std::string error;
  if (!ParseBenchOptions(argc, argv, &options, &error)) {
    if (!error.empty()) std::fprintf(stderr, "zentrovar-bench: %s\n", error.c_str());
    std::fputs(BenchUsage(), error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  unsigned allThreads = options.threads;
  if (allThreads == 0) allThreads = std::thread::hardware_concurrency();
  if (allThreads == 0) allThreads = 1;

  if (options.engineOnly) {
    for (int bits : options.pipelineBits) {
      std::printf("%4d bits, 1 thread, Sync off: %.1f candidates/s\n", bits,
                  EngineRate(bits, 1, false, options.seconds));
    }
    return 0;
  }
  PrintMachineHeader(allThreads);
  if (options.micro) PrintMicroFigures(options.microBits, options.reps);
  if (options.pipeline) {
    PrintPipeline(options, allThreads);
    if (options.checkCount) PrintPrimeCountCheck(options);
  }
  std::printf("\n- load average at end: %s\n", LoadAverage().c_str());
  return 0;
}
