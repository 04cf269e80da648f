// The fast path below 2^64: a segment's candidates decided by the wheel
// sieve alone (engine/wheel/), which proves every number below 2^64 prime or
// composite with the sieving primes up to its square root. Segments of
// candidates at 2^64 and above keep the segment sieve and the word
// arithmetic's test; a segment never straddles 2^64. (When every prime's
// text is kept, the segments must be short, and from 10^19 on a short
// wheel segment's start costs more than the test: those stay with the
// segment sieve too.)
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "bignum/bn_record.h"
#include "engine/fast/segment_result.h"
#include "engine/wheel/sieving_prime_table.h"
#include "engine/wheel/wheel_sieve.h"

struct SegmentTask;

// A worker's own state for the wheel's segments: its sieve, which runs on
// from one segment to the next when they adjoin, and room for the positions
// and the line ends of one sieve segment's primes.
struct WheelScratch {
  WheelSieve sieve;
  uint32_t step = 0;  // the stepping of the sieve's run
  std::unique_ptr<uint32_t[]> positions;
  std::unique_ptr<uint32_t[]> lineEnds;  // with positions and lines
  uint64_t positionCapacity = 0;
};

// Prepared once per run before the workers exist, then read-only: any
// worker may call SegmentLength, Covers and Decide at once (each with its
// own WheelScratch and result).
class WheelStrategy {
 public:
  // The run's start (at least 0 to be covered), its end (null: none) and
  // count limit (0: none), its workers, and what the slots keep of each
  // prime: its text in textForm, its position with
  // withPositions. Segments are long when neither lines nor positions are
  // kept (nothing waits in the slots but counts and the newest digits).
  // Makes the shared table of sieving primes up to the square root of the
  // run's largest candidate below 2^64 (at most 2^26: past it each sieve
  // makes its own). Returns 0 when memory is short.
  // processors: those the workers share (0: the CPUs the calling thread may
  // use); more workers than processors share the cores' caches.
  int Prepare(const BigNum* start, const BigNum* end, uint64_t countLimit, uint32_t workers, const TextForm& textForm,
              int withPositions, uint32_t processors = 0);

  // The most segments PieceLength cuts a run into (after Prepare): 1 when
  // the wheel decides nothing, or when every prime's line or position
  // waits in the slots (their texts stay within the slots' budget).
  uint32_t MostPiecesPerRun() const { return m_active && !m_keepsEach ? MOST_PIECES : 1; }

  // 1 (after Prepare) when the wheel decides every candidate of the run: a
  // start of at least 0 and a last candidate, by the end or the count
  // limit, that its segments take. The segment sieve is then not needed.
  int DecidesWholeRun() const { return m_active && m_wholeRun ? 1 : 0; }

  // 1, with *value set to next, when the candidate next is at least 0 and
  // below 2^64 (10^19 when lines or positions are kept) and the run decides it by the
  // wheel sieve.
  int Covers(const BigNum* next, uint64_t* value) const;
  // 1 when segment (of candidates at least 0) was taken where Covers held.
  int Covers(const SegmentTask& segment) const;

  // The candidates of a segment from next (Covers), with step 1 or 2: as
  // many as make the sieve's start (a division per sieving prime) small
  // beside its sieving, within the run's memory for the sieves and the
  // slots' texts, growing from the run's start on; never past 2^64 - 1.
  // At least 1.
  uint64_t SegmentLength(uint64_t next, uint32_t step) const;

  // The shortest segment worth its start from next, for the segments that
  // shrink near a bounded run's end: the more sieving primes, the longer
  // (near 2^64 a segment of a billion numbers costs as much to start as to
  // sieve); with a single worker the longest. At least 1.
  uint64_t ShortestSegment(uint64_t next, uint32_t step) const;

  // The numbers a worker's run of adjoining segments from next should span
  // at least, so that its sieve's one start (a division per sieving prime)
  // stays small beside the sieving: the longest segment's.
  uint64_t RunNumbers(uint64_t next) const { return LongestNumbers(next); }

  // The most segments a run of SegmentLength's candidates is cut into by
  // PieceLength.
  static constexpr uint32_t MOST_PIECES = 16;

  // The candidates of each segment of a run of runCandidates from next when
  // the run is cut into segments that its worker's sieve runs on through:
  // about a tenth of a second of one thread's sieving near 10^18 (2^28
  // numbers), so that the counting moves while a long run is sieved, and
  // at most MOST_PIECES of them; the whole run when every prime's line or
  // position waits in the slots. At least 1.
  uint32_t PieceLength(uint64_t next, uint32_t step, uint64_t runCandidates) const;

  // For the tests and measurements: each sieve's run spans at most numbers
  // numbers (0: as the memory allows), so that runs end inside segments.
  void LimitSieveRuns(uint64_t numbers) { m_sieveNumbers = numbers; }

  // Decides segment (below 2^64, taken where Covers held) with scratch, the
  // worker's own, into result (cleared): its candidates and its primes in
  // the result's form (counted only, the newest digits, or lines; positions
  // when it wants them). A segment that starts right after the last one
  // scratch decided, with the same stepping, continues its sieve (the
  // sieving primes' next multiples, the buckets) without a new start; any
  // other starts it again. With several workers a sieve started here ends
  // with the segment's run (its runRest candidates after it), so its
  // buckets hold no prime past the run; a single worker's runs adjoin, and
  // its sieve runs on from one to the next. A stop ends it after the
  // sieve's piece in progress (at least one piece is read after a start):
  // result->candidates is then its decided prefix, the candidates up to the
  // last number read, whose primes the result holds. An error (the count
  // closed) ends it before the next piece; nothing more is counted then.
  // Returns 0 when memory is short.
  int Decide(const SegmentTask& segment, WheelScratch* scratch, SegmentResult* result,
             const std::atomic<int32_t>* stop, const std::atomic<int32_t>* error) const;

 private:
  // Numbers of the longest segment from next, and of the shortest one
  // worth a start (at most the longest).
  uint64_t LongestNumbers(uint64_t next) const;
  uint64_t ShortestNumbers(uint64_t next) const;
  uint64_t Candidates(uint64_t next, uint64_t numbers, uint32_t step) const;
  // The last number of a sieve's run started at first with the stepping:
  // the run's last candidate, or sooner when the sieves' memory asks it.
  uint64_t SieveLast(uint64_t first, uint32_t step) const;

  int m_active = 0;
  uint64_t m_first = 0;          // the run's first candidate of at least 0
  uint32_t m_workers = 1;
  uint64_t m_coverLast = 0;      // the last number its segments take
  int m_keepsEach = 0;           // every prime's line or position waits in a slot
  uint64_t m_memoryNumbers = 0;  // the longest segment, in numbers, the sieves' memory allows
  uint64_t m_runLast = 0;        // the run's largest candidate below 2^64 (bounded by m_coverLast)
  uint64_t m_sieveNumbers = 0;   // the longest run of one sieve; 0: no bound
  int m_fullSieveFits = 0;       // every sieving prime's bucket entry fits in a worker's share
  uint32_t m_segmentShift = 0;   // of the sieves' segments: the cache's share of a worker
  uint64_t m_share = 0;          // a worker's share of a bounded run, in numbers (0: one worker or none)
  int m_wholeRun = 0;            // every candidate of the run is at most m_coverLast
  SievingPrimeTable m_table;
};
