// Candidates per second of the prime engine, on one thread and on every core,
// over a fixed time: the benchmark's set-up (the specified test, odd-only
// stepping, 6 rounds, the smallest number of the bit length, no prime
// callback), or the search's (the fast path, 4 rounds, with ordered delivery
// to a callback that only counts, so the hand-out and the reorder step are
// measured as the search runs them).
//
//   zentrovar-engine-rate [seconds]            specified path at 512 and 1024 bits (default 5 s)
//   zentrovar-engine-rate --fast [seconds]     fast path from 2, 2^32, 2^64, at 256, 512 and 1024 bits
//   zentrovar-engine-rate --fast --every [s]   the same with every number, not only the odd ones
//   zentrovar-engine-rate --fast --bits B --sieve L [--threads T] [s]
//                                              one bit length (0: from 2) with sieve limit L
//   zentrovar-engine-rate --handout [--threads T]
//                                              the fast path's hand-out alone: segments of
//                                              negative candidates, which nobody decides,
//                                              handed out and counted in order, 1 and T threads
//   zentrovar-engine-rate --order-check        100 threads from 2^511, 20000
//                                              calculations, delivered in order and
//                                              equal to the primes of a one-thread run
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/prime_engine.h"

namespace {

struct RateSetup {
  int strategy = TEST_SPECIFIED;
  int bits = 512;  // 0: from 2
  int oddOnly = 1;
  uint32_t sieveLimit = 0;
  double seconds = 5.0;
};

int CountOnly(const char*, void*) { return 1; }

double MeasureRate(const RateSetup& setup, uint32_t threads) {
  CPrimeEngine engine;
  engine.Reset();
  engine.SetTestStrategy(setup.strategy);
  engine.SetOddOnly(setup.oddOnly);
  engine.SetSieveLimit(setup.sieveLimit);
  if (setup.strategy == TEST_FAST) {
    engine.SetRounds(4);
    engine.SetPrimeCallback(CountOnly, nullptr);
  } else {
    engine.SetRounds(6);
  }
  if (setup.bits == 0) {
    engine.SetStartValue("2");
  } else {
    engine.SetStartBits(setup.bits, 0);
  }
  auto begin = std::chrono::steady_clock::now();
  if (!engine.Start(threads, 1)) {
    std::fprintf(stderr, "the workers could not be started\n");
    std::exit(1);
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(setup.seconds));
  engine.Stop();
  auto end = std::chrono::steady_clock::now();
  engine.Wait();
  uint32_t handedOut = 0, tested = 0, primes = 0;
  engine.GetCounters(&handedOut, &tested, &primes);
  return tested / std::chrono::duration<double>(end - begin).count();
}

void PrintRates(const RateSetup& setup, uint32_t threads) {
  double one = MeasureRate(setup, 1);
  double all = MeasureRate(setup, threads);
  std::printf("%5d bits: %12.1f candidates/s on 1 thread, %12.1f on %u threads (x%.2f)\n",
              setup.bits, one, all, threads, one > 0 ? all / one : 0.0);
  std::fflush(stdout);
}

// Segments per second that the fast path's hand-out and reorder step pass
// when the work per segment is nil: the closed range [-2^36, 0) of negative
// candidates, in segments of 32768.
double HandOutRate(uint32_t threads) {
  CPrimeEngine engine;
  engine.Reset();
  engine.SetTestStrategy(TEST_FAST);
  engine.SetPrimeCallback(CountOnly, nullptr);
  engine.SetStartValue("-68719476736");  // -2^36
  engine.SetEndValue("0");
  auto begin = std::chrono::steady_clock::now();
  if (!engine.Start(threads, 1)) {
    std::fprintf(stderr, "the workers could not be started\n");
    std::exit(1);
  }
  engine.Wait();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return (68719476736.0 / 32768) / seconds;
}

int HandOut(uint32_t threads) {
  for (uint32_t t : {1u, threads}) {
    double rate = HandOutRate(t);
    std::printf("%3u threads: %10.0f segments/s handed out and counted in order: room for "
                "%.2g candidates/s at 1024 bits (8192 a segment), %.2g below 2^128 (32768)\n",
                t, rate, rate * 8192, rate * 32768);
  }
  return 0;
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

const char* const USAGE =
    "usage: zentrovar-engine-rate [--fast [--every]] [--bits B] [--sieve L] [--threads T] "
    "[SECONDS]\n"
    "       zentrovar-engine-rate --handout [--threads T]\n"
    "       zentrovar-engine-rate --order-check\n"
    "  (no option)   the specified path at 512 and 1024 bits, SECONDS per figure (default 5)\n"
    "  --fast        the search's fast path from 2, 2^32, 2^64, at 256, 512 and 1024 bits\n"
    "  --every       every number, not only the odd ones\n"
    "  --bits B      one bit length (0: from 2)\n"
    "  --sieve L     the fast path's sieve limit\n"
    "  --threads T   the 'all cores' thread count (default: every processor)\n"
    "  --handout     the fast path's hand-out alone, on 1 and T threads\n"
    "  --order-check 100 threads from 2^511: delivered in order, as on one thread\n"
    "  -h, --help    this text\n";

// The number of an option's value; false when it is none.
bool ReadCount(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 0);
  if (end == text || *end != '\0' || number < low || number > high) return false;
  *value = number;
  return true;
}

int Usage(const char* complaint) {
  if (complaint == nullptr) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  std::fprintf(stderr, "zentrovar-engine-rate: %s\n%s", complaint, USAGE);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  RateSetup setup;
  std::vector<int> bitLengths = {512, 1024};
  uint32_t threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  bool handOut = false;
  bool orderCheck = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool hasValue = i + 1 < argc;
    long number = 0;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      return Usage(nullptr);
    } else if (std::strcmp(arg, "--order-check") == 0) {
      orderCheck = true;
    } else if (std::strcmp(arg, "--handout") == 0) {
      handOut = true;
    } else if (std::strcmp(arg, "--fast") == 0) {
      setup.strategy = TEST_FAST;
      bitLengths = {0, 33, 65, 256, 512, 1024};
    } else if (std::strcmp(arg, "--every") == 0) {
      setup.oddOnly = 0;
    } else if (std::strcmp(arg, "--bits") == 0) {
      if (!hasValue || !ReadCount(argv[++i], 0, 1024, &number)) return Usage("--bits wants 0 to 1024");
      bitLengths = {static_cast<int>(number)};
    } else if (std::strcmp(arg, "--sieve") == 0) {
      if (!hasValue || !ReadCount(argv[++i], 0, 1l << 24, &number)) {
        return Usage("--sieve wants 0 to 2^24");
      }
      setup.sieveLimit = static_cast<uint32_t>(number);
    } else if (std::strcmp(arg, "--threads") == 0) {
      if (!hasValue || !ReadCount(argv[++i], 1, 100, &number)) return Usage("--threads wants 1 to 100");
      threads = static_cast<uint32_t>(number);
    } else if (arg[0] != '-' && std::atof(arg) > 0) {
      setup.seconds = std::atof(arg);
    } else {
      return Usage((std::string("unknown argument ") + arg).c_str());
    }
  }
  if (orderCheck) return OrderCheck();
  if (handOut) return HandOut(threads);
  std::printf("%s path, %u threads, %.1f s per figure, %s, %d rounds%s\n",
              setup.strategy == TEST_FAST ? "fast" : "specified", threads, setup.seconds,
              setup.oddOnly ? "odd-only" : "every number", setup.strategy == TEST_FAST ? 4 : 6,
              setup.strategy == TEST_FAST ? ", ordered delivery" : "");
  for (int bits : bitLengths) {
    setup.bits = bits;
    PrintRates(setup, threads);
  }
  return 0;
}
