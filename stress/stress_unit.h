// One unit of a stress workload: a window of known answer computed on the
// calling thread and checked against its answer when it completes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "stress/sieve_window.h"

struct StressUnitResult {
  int workload = 0;      // a StressWorkload
  std::string unit;      // e.g. "ifma-1024/3": the workload, its variant, the window
  uint64_t candidates = 0;  // numbers the unit decided
  uint64_t expectedPrimes = 0;
  uint64_t expectedChecksum = 0;
  int64_t foundPrimes = 0;  // -1: memory ran short, the unit was not decided
  uint64_t foundChecksum = 0;
  bool ok = false;       // checked and right
  bool undecided = false;  // memory ran short: no result to check, no error
  bool injected = false;  // the checker's test corrupted this result
  double seconds = 0;     // the computation and the check
};

// The buffers of one thread's units (the sieves of both segment sizes),
// kept from unit to unit.
class StressUnitRunner {
 public:
  StressUnitRunner();
  ~StressUnitRunner();
  StressUnitRunner(const StressUnitRunner&) = delete;
  StressUnitRunner& operator=(const StressUnitRunner&) = delete;

  // Unit number `sequence` of workload: even ones take the first variant
  // (512 bits; cache-sized segments), odd ones the second (1024 bits;
  // memory-sized segments), the window advancing every second unit. With
  // inject, the second word of the result stream has one bit flipped after
  // it was computed, before the check sees it.
  StressUnitResult Run(int workload, uint64_t sequence, bool inject);

  // The segment lengths of the sieve's two variants, 2^shift bytes: the
  // first-level cache and the largest the sieve takes (8 MiB, which the
  // segments of every CPU together carry past the last-level cache).
  static constexpr uint32_t CACHE_SEGMENT_SHIFT = 15;
  static constexpr uint32_t MEMORY_SEGMENT_SHIFT = 23;

 private:
  std::unique_ptr<SieveWindowRunner> m_cacheSieve;
  std::unique_ptr<SieveWindowRunner> m_memorySieve;
};

// 1 when the batch family's IFMA back end runs here.
bool StressIfmaAvailable();
