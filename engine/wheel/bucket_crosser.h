// The largest sieving primes, far apart beside a segment: each waits in the
// bucket list of the segment that holds its next multiple, so a segment
// costs only the primes that do cross it off (after Oliveira e Silva's
// bucket sieve). A ring of lists, one per segment ahead, reaches as far as
// the largest prime's longest step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/wheel/wheel_geometry.h"

class BucketCrosser {
 public:
  BucketCrosser();
  BucketCrosser(const BucketCrosser&) = delete;
  BucketCrosser& operator=(const BucketCrosser&) = delete;

  // Empties the lists for a run of segments of 2^segmentShift bytes
  // (at most 2^23), the first starting at byte firstByte, that crosses off
  // nothing past byte lastByte, with sieving primes up to largestPrime
  // (below 2^32). Throws std::bad_alloc when memory is short.
  void Reset(uint32_t segmentShift, uint64_t firstByte, uint64_t lastByte, uint32_t largestPrime);

  // Adds the sieving prime p (7 < p <= largestPrime) whose next multiple
  // lies offset bytes past the current segment's start, at wheel position
  // position (of the modulo 210 wheel); a multiple past lastByte drops it.
  // Throws std::bad_alloc when memory is short.
  void Add(uint32_t p, uint64_t offset, uint32_t position) {
    if (offset > m_lastByte - m_segmentStart) return;
    Push(offset, p / 30, WHEEL30_BITS.bit[p % 30] * 48u + position);
  }

  // Crosses off the multiples in the current segment (bytes bytes: the
  // whole segment, or up to lastByte in the last one), then moves every
  // prime that crossed it on to the list of its next segment and makes the
  // next segment current. Throws std::bad_alloc when memory is short.
  void Cross(uint8_t* segment, uint32_t bytes);

 private:
  struct Entry {
    uint32_t q;       // p / 30
    uint32_t packed;  // offset in its segment << 9 | index into the modulo 210 step table
  };
  static_assert(sizeof(Entry) == 8, "an entry is stored as one 64-bit word, q first");
  // A bucket is BUCKET_BYTES aligned to its size: ENTRIES entries, then the
  // address of the list's previous (full) bucket. A list is known by the
  // next free entry of its newest bucket, so adding needs no count: the
  // address tells when the bucket is full.
  static constexpr uintptr_t BUCKET_BYTES = 8192;
  static constexpr uint32_t ENTRIES = BUCKET_BYTES / sizeof(Entry) - 1;
  static constexpr uintptr_t LINK_OFFSET = ENTRIES * sizeof(Entry);
  struct alignas(BUCKET_BYTES) Bucket {
    Entry entries[ENTRIES];
    Bucket* previous;
  };

  static Bucket* BucketOf(const Entry* at) {
    return reinterpret_cast<Bucket*>(reinterpret_cast<uintptr_t>(at) & ~(BUCKET_BYTES - 1));
  }
  static bool AtLink(const Entry* at) {
    return (reinterpret_cast<uintptr_t>(at) & (BUCKET_BYTES - 1)) == LINK_OFFSET;
  }
  void Push(uint64_t offset, uint32_t q, uint32_t index) {
    Entry*& at = m_lists[(m_current + (offset >> m_shift)) & m_ringMask];
    if (AtLink(at)) at = Grow(at);
    const uint32_t within = static_cast<uint32_t>(offset & ((uint64_t(1) << m_shift) - 1));
    *at++ = Entry{q, within << 9 | index};
  }
  // Cross with the segments' shift FixedShift, or m_shift for 0.
  template <uint32_t FixedShift>
  void CrossWith(uint8_t* segment, uint32_t bytes);
  // A new bucket for the list whose newest bucket is full (or that is
  // empty, at m_empty); returns its first entry.
  Entry* Grow(Entry* full);
  // Returns a list's buckets to the free ones; the list is empty after.
  void Release(Entry*& list);

  uint32_t m_shift = 18;
  uint32_t m_current = 0;      // ring slot of the current segment
  uint32_t m_ringMask = 0;
  uint64_t m_segmentStart = 0; // byte
  uint64_t m_lastByte = 0;
  std::vector<Entry*> m_lists;  // per ring slot: the next free entry, or m_empty
  Entry* m_empty;               // the link place of a bucket of none: an empty list
  Bucket* m_free = nullptr;
  std::unique_ptr<Bucket> m_none;
  std::vector<std::unique_ptr<Bucket[]>> m_slabs;
};
