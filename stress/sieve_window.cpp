/*
 * Feeds the primes of a closed range into a stream, reusing one wheel sieve.
 */
#include "stress/sieve_window.h"

#include "engine/wheel/wheel_sieve.h"

SieveWindowRunner::SieveWindowRunner(uint32_t segmentShift)
    : m_sieve(std::make_unique<WheelSieve>(segmentShift)) {}

// Defined here because unique_ptr needs the complete WheelSieve to delete it.
SieveWindowRunner::~SieveWindowRunner() = default;

int64_t SieveWindowRunner::Run(const SieveWindow& window, StressResultStream* stream) {
  if (!m_sieve->Start(window.first, window.last)) return -1;
  uint64_t primes = 0;
  while (m_sieve->Next()) {
    primes += m_sieve->Count();
    m_sieve->ForEachPrime([stream](uint64_t p) { stream->Add(p); });
  }
  // The loop's end alone does not tell a finished range from a failure.
  return m_sieve->Failed() ? -1 : static_cast<int64_t>(primes);
}
