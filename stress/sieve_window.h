// The sieve windows of the stress test: every prime of a closed range below
// 2^64, found by the wheel sieve, its result stream the primes themselves in
// ascending order (a flipped bit in any prime changes the checksum, a prime
// more or less the count).
#pragma once

#include <cstdint>
#include <memory>

#include "stress/stress_checksum.h"

class WheelSieve;

struct SieveWindow {
  uint64_t first;
  uint64_t last;  // closed
};

// One thread's sieve of a fixed segment length, kept from unit to unit.
class SieveWindowRunner {
 public:
  // Segments of 2^segmentShift bytes (30 numbers each; 10 to 23).
  explicit SieveWindowRunner(uint32_t segmentShift);
  ~SieveWindowRunner();
  SieveWindowRunner(const SieveWindowRunner&) = delete;
  SieveWindowRunner& operator=(const SieveWindowRunner&) = delete;

  // The primes of window into stream; their number, or -1 when memory ran
  // short.
  int64_t Run(const SieveWindow& window, StressResultStream* stream);

 private:
  std::unique_ptr<WheelSieve> m_sieve;
};
