// The sieving primes above the pre-sieved ones, ascending, up to 2^32: made
// by a sieve of their own as they are asked for, from the primes up to 2^16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/wheel/wheel_segments.h"

class SievingPrimeFeed {
 public:
  // Throws std::bad_alloc when memory is short.
  SievingPrimeFeed();

  // Back to the first prime above PRESIEVE_LARGEST_PRIME, or to the first
  // prime at least from (below 2^32).
  void Rewind(uint64_t from = 0);

  // The primes not yet taken of the feed's current stretch, sieving the
  // next one when it is used up (one segment of the main sieve's length,
  // shorter when the primes up to upTo are all that is asked for): sets
  // *primes and *count (at least 1) and returns true, or returns false
  // after the last prime below 2^32 (4294967291). Throws std::bad_alloc when
  // memory is short.
  bool Peek(uint64_t upTo, const uint32_t** primes, size_t* count);

  // Takes the first count (at most Peek's) of them.
  void Take(size_t count) { m_at += count; }

 private:
  // Sieves the next stretch into m_primes; false when none is left.
  bool Refill(uint64_t upTo);

  WheelSegments m_segments;
  std::vector<uint32_t> m_primes;  // of the last segment sieved
  size_t m_at = 0;
  uint64_t m_from = 0;             // the first prime to give
  size_t m_nextBase = 0;           // index of the next base prime to add
};
