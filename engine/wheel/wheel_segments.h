// The sieve's segments: a run of consecutive bytes of the bit array (see
// wheel_geometry.h), sieved one segment at a time by the pre-sieve and the
// three kinds of sieving primes. Its owner adds the sieving primes as the
// segments reach their squares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/wheel/bucket_crosser.h"
#include "engine/wheel/turn_crosser.h"

class Presieve;

class WheelSegments {
 public:
  // Segments of 2^segmentShift bytes (blockBytes to 2^23), each pre-sieved
  // and crossed off by the small primes in blocks of blockBytes (a power of
  // two) that stay in the first-level cache.
  // Throws std::bad_alloc when memory is short.
  WheelSegments(uint32_t segmentShift, uint32_t blockBytes);
  WheelSegments(const WheelSegments&) = delete;
  WheelSegments& operator=(const WheelSegments&) = delete;

  // Starts a run over the bytes firstByte to lastByte, whose sieving primes
  // lie at most at largestPrime (below 2^32); no sieving prime yet. Throws
  // std::bad_alloc when memory is short.
  void Reset(uint64_t firstByte, uint64_t lastByte, uint32_t largestPrime);

  // The first byte of the segment SieveNext sieves next, and its length.
  uint64_t NextStart() const { return m_nextStart; }
  uint32_t NextBytes() const;
  bool Finished() const { return m_nextStart > m_lastByte; }

  // Adds the count sieving primes at primes (ascending, each above
  // PRESIEVE_LARGEST_PRIME and at most largestPrime), which cross off from
  // the next segment on: their multiples from p * p, or from that
  // segment's first number when p * p lies below it. Throws std::bad_alloc
  // when memory is short.
  void Add(const uint32_t* primes, size_t count);

  // Sieves the next segment (not Finished) into Bytes(): afterwards a bit
  // is set exactly when its number has no factor among 2 to
  // PRESIEVE_LARGEST_PRIME and the sieving primes added, other than
  // itself, and is not 1. A run without bucket primes (largestPrime below
  // four segments' length) MAY cut the segment short at maxBytes (at least
  // 1); the next one then starts right after. Returns its length. Throws
  // std::bad_alloc when memory is short.
  uint32_t SieveNext(uint32_t maxBytes = ~0u);

  // The last segment sieved, padded with zero bytes to a multiple of 8.
  const uint8_t* Bytes() const { return m_bytes.get(); }
  uint8_t* Bytes() { return m_bytes.get(); }

 private:
  const Presieve& m_presieve;
  uint32_t m_shift;
  uint32_t m_blockBytes;
  uint32_t m_smallBelow;   // sieving primes below this are small
  uint32_t m_mediumBelow;  // and below this medium; the others go to buckets
  uint64_t m_nextStart = 0;
  uint64_t m_lastByte = 0;
  bool m_buckets = false;  // the run has primes for the buckets
  std::unique_ptr<uint8_t[]> m_bytes;
  TurnCrosser m_small;     // per block
  GroupedTurnCrosser m_medium;  // per segment
  BucketCrosser m_large;
};
