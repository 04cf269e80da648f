// zentrovar-stress-answers: prints the table of stress/stress_answers.cpp,
// each window computed by two independent paths that must agree (the batch
// family and the portable word family; the wheel sieve and a plain sieve),
// and the benchmark's test for the prime stream. Built with the tests, run
// by hand when the windows change; the tests check the table against GMP.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "stress/prime_window.h"
#include "stress/sieve_window.h"
#include "tests/stress/plain_sieve.h"
#include "words/batch/wb_backend.h"

namespace {

constexpr int kWindowsPerSize = 6;

bool PrintPrimeWindows(int bits, uint32_t candidates) {
  const WbBackEnd backEnd =
      wb_backend_available(WB_BACKEND_IFMA) ? WB_BACKEND_IFMA : WB_BACKEND_EMULATED;
  int found = 0;
  for (uint64_t k = 1; found < kWindowsPerSize; ++k) {
    // Offsets spread over the 62-bit range, from a fixed sequence.
    const PrimeWindow window{bits, StressChecksum::Mix(k * 0x9e3779b97f4a7c15ull) >> 2,
                             candidates};
    StressResultStream batch, words, bench;
    const uint64_t batchPasses = TestPrimeWindowBatch(window, backEnd, &batch);
    const uint64_t wordPasses = TestPrimeWindowWords(window, MW_KERNELS_PORTABLE, &words);
    const uint64_t benchPrimes = TestPrimeWindowBench(window, &bench);
    if (batchPasses != wordPasses || batch.Checksum() != words.Checksum() ||
        benchPrimes != batchPasses) {
      std::fprintf(stderr, "paths disagree: %d bits, offset %" PRIu64 "\n", bits, window.offset);
      return false;
    }
    // Two primes at least, so that the checker's test has a second word to
    // corrupt in every stream.
    if (benchPrimes < 2) continue;
    ++found;
    std::printf("    {{%d, 0x%016" PRIx64 "u, %u}, %" PRIu64 ", 0x%016" PRIx64 "u, 0x%016" PRIx64
                "u},\n",
                bits, window.offset, candidates, batchPasses, batch.Checksum(), bench.Checksum());
  }
  return true;
}

bool PrintSieveWindows() {
  const uint64_t firsts[] = {1000000000000ull, 31415926535897ull, 1000000000000000ull,
                             uint64_t(1) << 50};
  constexpr uint64_t kWidth = uint64_t(1) << 28;
  SieveWindowRunner wheel(18);
  for (const uint64_t first : firsts) {
    const SieveWindow window{first, first + kWidth - 1};
    StressResultStream wheelStream, plainStream;
    const int64_t wheelPrimes = wheel.Run(window, &wheelStream);
    uint64_t plainPrimes = 0;
    PlainSieve(window.first, window.last, [&](uint64_t p) {
      ++plainPrimes;
      plainStream.Add(p);
    });
    if (wheelPrimes < 0 || static_cast<uint64_t>(wheelPrimes) != plainPrimes ||
        wheelStream.Checksum() != plainStream.Checksum()) {
      std::fprintf(stderr, "paths disagree: sieve from %" PRIu64 "\n", first);
      return false;
    }
    std::printf("    {{%" PRIu64 "u, %" PRIu64 "u}, %" PRIu64 ", 0x%016" PRIx64 "u},\n",
                window.first, window.last, plainPrimes, plainStream.Checksum());
  }
  return true;
}

}  // namespace

int main() {
  std::printf("512:\n");
  if (!PrintPrimeWindows(512, 4096)) return 1;
  std::printf("1024:\n");
  if (!PrintPrimeWindows(1024, 1024)) return 1;
  std::printf("sieve:\n");
  if (!PrintSieveWindows()) return 1;
  return 0;
}
