// Candidates per second of the prime engine, set up like the benchmark job
// (odd-only stepping, 6 rounds, the smallest number of the bit length, no
// prime callback), on one thread and on every core, over a fixed time.
//
//   zentrovar-engine-rate [seconds]     rates at 512 and 1024 bits (default 5 s)
//   zentrovar-engine-rate --order-check 100 threads from 2^511, 20000
//                                       calculations, delivered in order and
//                                       equal to the primes of a one-thread run
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/prime_engine.h"

namespace {

double MeasureRate(int bits, uint32_t threads, double seconds) {
  CPrimeEngine engine;
  engine.Reset();
  engine.SetOddOnly(1);
  engine.SetRounds(6);
  engine.SetStartBits(bits, 0);
  auto begin = std::chrono::steady_clock::now();
  if (!engine.Start(threads, 1)) {
    std::fprintf(stderr, "the workers could not be started\n");
    std::exit(1);
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  engine.Stop();
  auto end = std::chrono::steady_clock::now();
  engine.Wait();
  uint32_t handedOut = 0, tested = 0, primes = 0;
  engine.GetCounters(&handedOut, &tested, &primes);
  return tested / std::chrono::duration<double>(end - begin).count();
}

struct Delivery {
  std::vector<std::string> primes;  // appended under the engine lock
};

int Collect(const char* text, void* data) {
  static_cast<Delivery*>(data)->primes.push_back(text);
  return 1;
}

// Runs from 2^511 with ordered delivery; returns the primes delivered.
Delivery RunOrdered(uint32_t threads, int limitKind, uint32_t limit, uint32_t* primesCounted) {
  CPrimeEngine engine;
  Delivery delivery;
  engine.Reset();
  engine.SetLimit(limitKind, limit);
  engine.SetRounds(6);
  engine.SetPrimeCallback(Collect, &delivery);
  engine.SetStartBits(512, 0);
  if (!engine.Start(threads, 1)) {
    std::fprintf(stderr, "the workers could not be started\n");
    std::exit(1);
  }
  engine.Wait();
  uint32_t handedOut = 0, tested = 0;
  engine.GetCounters(&handedOut, &tested, primesCounted);
  return delivery;
}

int OrderCheck() {
  uint32_t counted = 0;
  auto begin = std::chrono::steady_clock::now();
  Delivery many = RunOrdered(100, LIMIT_COUNT, 20000, &counted);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  uint32_t countedSingle = 0;
  Delivery single = RunOrdered(1, LIMIT_PRIMES, static_cast<uint32_t>(many.primes.size()),
                               &countedSingle);
  bool ascending = true;
  for (size_t i = 1; i < many.primes.size(); ++i) {
    const std::string& a = many.primes[i - 1];
    const std::string& b = many.primes[i];
    if (a.size() > b.size() || (a.size() == b.size() && a >= b)) ascending = false;
  }
  bool same = many.primes == single.primes;
  std::printf("100 threads from 2^511, 20000 calculations: %zu primes delivered, %u counted, "
              "%.2f s\n",
              many.primes.size(), counted, seconds);
  std::printf("strictly ascending: %s; equal to the one-thread list: %s\n",
              ascending ? "yes" : "NO", same ? "yes" : "NO");
  return ascending && same && counted == many.primes.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--order-check") == 0) return OrderCheck();
  double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  if (seconds <= 0) seconds = 5.0;
  uint32_t cores = std::thread::hardware_concurrency();
  if (cores == 0) cores = 1;
  std::printf("cores: %u, %.1f s per figure, odd-only, 6 rounds\n", cores, seconds);
  for (int bits : {512, 1024}) {
    double one = MeasureRate(bits, 1, seconds);
    double all = MeasureRate(bits, cores, seconds);
    std::printf("%4d bits: %10.1f candidates/s on 1 thread, %10.1f on %u threads (x%.2f)\n", bits,
                one, all, cores, one > 0 ? all / one : 0.0);
  }
  return 0;
}
