// The first pass over a block of the sieve: the multiples of the smallest
// odd primes after 5 are crossed off by copying precomputed patterns
// instead of one prime at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest pre-sieved prime; the sieving primes start above it.
constexpr uint32_t PRESIEVE_LARGEST_PRIME = 163;

// Patterns of the primes 7 to PRESIEVE_LARGEST_PRIME, grouped so that a
// group's period (the product of its primes, in bytes) stays small. Built
// once; read-only and shared by every thread afterwards.
class Presieve {
 public:
  // The shared instance, built on the first call (thread-safe).
  static const Presieve& Shared();

  // Writes bytes bytes of the sieve from byte
  // firstByte on: every number with a factor among 2 to
  // PRESIEVE_LARGEST_PRIME crossed off, except those primes themselves,
  // and 1 crossed off.
  void Fill(uint8_t* block, uint64_t firstByte, uint32_t bytes) const;

 private:
  Presieve();

  struct Pattern {
    uint32_t period;               // bytes
    std::vector<uint8_t> bytes;    // period + a span, so that a span from any offset lies inside
  };
  std::vector<Pattern> m_patterns;
};
