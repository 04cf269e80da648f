// A sieve of Eratosthenes for 64-bit numbers: every prime of a range
// [first, last] (closed, anywhere in 0 .. 2^64 - 1) found by sieving alone,
// segment by segment, with a count and an ascending walk per segment.
//
// Design: a bit array of 8 numbers per byte (the residues coprime to 30,
// see wheel_geometry.h), sieved in segments of half the processor's
// second-level cache (CacheSegmentShift: 512 KiB, 15.7 million numbers, on
// a core with 1 MiB; 2^SEGMENT_SHIFT bytes where the cache is not known).
// Each segment is built in blocks of 32 KiB (the first-level cache) from
// the pre-sieve patterns of 7 to 163 (combined on the widest vectors the
// processor has, presieve_kernels.h), then crossed off by the sieving primes up to the square root
// of its last number, by size: the small ones (below 4096) per block and
// the medium ones (below four segments' length) per segment, a whole turn of
// the wheel per loop step (turn_crosser.h); the large ones from bucket
// lists that hold each prime only for the segment of its next multiple,
// along the modulo 210 wheel (bucket_crosser.h). The sieving primes come
// from a sieve of their own (SievingPrimeFeed) as the segments reach their
// squares.
//
// Threads: a WheelSieve is one thread's state, used by one thread at a
// time: its segment (about 512 KB), its own sieve of the sieving primes
// (256 KB), and 8 bytes per large sieving prime that
// has a multiple left in the range (at most pi(sqrt(last)) of them: 400 MB
// for a range of 10^9 or more near 10^18, 1.6 GB near 2^64). The pre-sieve
// patterns and the primes below 2^16 are built once and shared read-only,
// so any number of WheelSieve objects may run at once on ranges of their
// own: a driver gives each thread its own ranges. A run costs one division
// per sieving prime to start (pi(sqrt(last)): 9,592 up to 10^10, 50.8
// million near 10^18, 203 million near 2^64, which takes about a second),
// so a thread's range should hold many more numbers than sqrt(last).
//
// Pieces: a run is read in pieces that adjoin, each at most one segment
// (Next(through) ends a piece at through, the next piece starts right
// after it, in the same segment while it lasts), so a caller that is given
// consecutive ranges one after another keeps one run going across them
// and pays its start once.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/wheel/wheel_bits.h"
#include "engine/wheel/wheel_segments.h"

class SievingPrimeFeed;
class SievingPrimeTable;

class WheelSieve {
 public:
  // Bytes of a full segment (30 numbers each) where the caches are not
  // known: 2^SEGMENT_SHIFT.
  static constexpr uint32_t SEGMENT_SHIFT = 18;

  // The segments' shift by default: half the second-level cache of the
  // processor at hand (measured: on a Zen 5 core with 1 MiB, 512 KiB
  // segments take 4 to 6 % off a count below 10^10 beside 256 KiB, and 1
  // MiB ones lose again), 2^15 to 2^20 bytes; with sharers threads taking
  // turns on each core (more threads than processors), that half shared
  // among them (halved for each doubling of sharers, at least 2^15): their
  // segments would only push each other out of the cache.
  static uint32_t CacheSegmentShift(uint32_t sharers = 1);

  // segmentShift (10 to 23) sets other segment lengths, 2^segmentShift
  // bytes (0: CacheSegmentShift): any gives the same primes; it is here
  // for the tests and measurements.
  explicit WheelSieve(uint32_t segmentShift = 0);
  ~WheelSieve();
  WheelSieve(const WheelSieve&) = delete;
  WheelSieve& operator=(const WheelSieve&) = delete;

  // Starts a run over the candidates first, first + step, first + 2 step, ...
  // up to last: first <= last (any 64-bit values, 2^64 - 1 included), step
  // 1 (every number) or 2 (those of first's parity: with an odd first every
  // prime of the range but 2; with an even one at most 2 itself). 0 and 1
  // are not prime; 2, 3 and 5 are reported like any other prime. The
  // sieving primes come from table where it reaches (it MUST stay unchanged
  // until the run's end), the others from the sieve's own feed. Returns
  // false when memory is short (Failed).
  bool Start(uint64_t first, uint64_t last, uint32_t step = 1, const SievingPrimeTable* table = nullptr);

  // Segments of 2^segmentShift bytes (as the constructor's) from the next
  // Start on; a run in progress ends (not Running).
  void UseSegmentShift(uint32_t segmentShift);
  uint32_t SegmentShift() const { return m_segmentShift; }

  // Reads the run's next piece: the numbers from the one after the last
  // piece read (from first at the run's start) up to through, or to the
  // end of the segment that holds them when it ends before; sieves the next
  // segment when the last one is read to its end. through MUST be at least
  // NextNumber(). False when nothing is left, or when memory ran short
  // (Failed: the run is over).
  bool Next(uint64_t through = ~uint64_t(0));
  bool Failed() const { return m_failed; }
  // Numbers are left to read: the next piece starts at NextNumber().
  bool Running() const { return m_running; }
  uint64_t NextNumber() const { return m_nextNumber; }

  // Of the piece Next read last: the range of numbers it covers
  // (consecutive pieces adjoin, the first starts at the run's first and
  // the last ends at its last), the number of primes among its candidates,
  // and those primes, ascending.
  uint64_t SegmentFirst() const { return m_segmentFirst; }
  uint64_t SegmentLast() const { return m_segmentLast; }
  uint64_t Count() const;
  template <typename F>
  void ForEachPrime(F&& f) const;
  // Writes the Count() primes to out; returns their number.
  uint64_t CopyPrimes(uint64_t* out) const;
  // The largest of them at *p, without reading the others; false when the
  // segment has none.
  bool LastPrime(uint64_t* p) const;

 private:
  bool Allocate();
  void AddSievingPrimes(uint64_t top);
  bool SieveSegment();
  // Cuts the bits of the piece [from, to] of the segment in the buffer out
  // in place (the bytes beside it saved), and puts them back.
  void CutPiece(uint64_t from, uint64_t to);
  void RestorePiece();
  const uint8_t* PieceBits() const { return m_segments->Bytes() + m_pieceOffset; }

  uint32_t m_segmentShift;
  std::unique_ptr<WheelSegments> m_segments;
  std::unique_ptr<SievingPrimeFeed> m_feed;
  uint64_t m_first = 0;
  uint64_t m_last = 0;
  uint64_t m_lastByte = 0;
  const SievingPrimeTable* m_table = nullptr;
  size_t m_tableAt = 0;          // the next of its primes to add
  bool m_feedStarted = false;    // rewound to the first prime past the table
  bool m_feedDone = false;       // every sieving prime below 2^32 added
  // The segment in the buffer.
  bool m_sieved = false;
  uint64_t m_sievedByte = 0;     // its first byte
  uint64_t m_sievedFirst = 0;    // its first number of the run
  uint64_t m_sievedLast = 0;     // and its last
  uint32_t m_sievedBytes = 0;
  // The piece read last.
  uint64_t m_segmentFirst = 0;
  uint64_t m_segmentLast = 0;
  uint64_t m_nextNumber = 0;
  uint64_t m_segmentByte = 0;    // the piece's first byte
  uint32_t m_pieceOffset = 0;    // of that byte in the buffer
  uint32_t m_segmentBytes = 0;   // its length: 0 when it has no bits
  // The bytes the cut of a piece changed: its first byte and the eight
  // from its last byte on, at these offsets.
  bool m_cut = false;
  uint32_t m_cutFirst = 0;
  uint32_t m_cutLast = 0;
  uint8_t m_savedFirst = 0;
  uint8_t m_savedLast[8] = {};
  uint8_t m_extra[3] = {};       // 2, 3, 5 when in the segment and candidates
  uint32_t m_extraCount = 0;
  bool m_oddOnly = false;
  bool m_evenOnly = false;       // step 2 from an even first: at most 2
  bool m_running = false;
  bool m_failed = false;
};

template <typename F>
void WheelSieve::ForEachPrime(F&& f) const {
  for (uint32_t i = 0; i < m_extraCount; ++i) f(uint64_t(m_extra[i]));
  if (m_segmentBytes) ForEachWheelNumber(PieceBits(), m_segmentBytes, m_segmentByte, f);
}
