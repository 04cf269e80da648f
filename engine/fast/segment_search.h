// The search's fast path, TEST_FAST of CPrimeEngine: runs of consecutive
// candidates handed out in order, each run cut into segments that are
// sieved and decided by the workers outside the owner's lock and given back
// in hand-out order through a ring of reorder slots, one slot a segment.
//
// The owner keeps the lock, the candidate to hand out next, the counters,
// the limits and the callbacks; this class keeps the run's sieve, the slots
// and the sequence numbers, and knows nothing of its owner beyond the two
// flags of SegmentSearchSetup. CSegmentRound (segment_round.h) is the
// worker's round over it.
#pragma once

#include <atomic>
#include <cstdint>

#include "bignum/bn_record.h"
#include "words/mw_words.h"
#include "engine/fast/segment_result.h"
#include "engine/fast/segment_sieve.h"
#include "engine/fast/wheel_strategy.h"
#include "words/batch/wb_backend.h"

class AutoResetEvent;
class CBatchSurvivors;

// A segment as the worker that took it holds it: one of the consecutive
// segments of the run Take handed out, which the worker decides in order
// (NextInRun moves it on). A strategy may keep state of its own in the
// worker's scratch from one segment of a run to the next: a run's segments
// reach the same worker, in order, and indexInRun 0 starts a run.
struct SegmentTask {
  uint64_t sequence;             // hand-out order, from 0, one a segment
  uint64_t first[MW_MAX_WORDS];  // magnitude of the first candidate
  uint32_t count;                // candidates of this segment (at least 1)
  uint32_t step;                 // 1 or 2
  int negative;                  // candidates below 0: handed out, decided by nobody
  uint32_t indexInRun;           // 0 for a run's first segment
  uint64_t runRest;              // candidates of the run after this segment
  uint32_t segmentLength;        // of the run's segments but its last
};

// value = the candidate at position index of segment (MW_MAX_WORDS words);
// returns its significant words (at least 1).
int SegmentCandidate(const SegmentTask& segment, uint32_t index, uint64_t* value);

// Where the owner's hand-out stands; Take reads it and writes nothing.
struct HandOutPoint {
  const BigNum* next;  // the next candidate
  int oddOnly;         // after an even candidate only odd ones
  const BigNum* end;   // candidates only below it; null for none
};

struct SegmentSearchSetup {
  uint32_t workers;      // the worker indices of Take and WaitForSlot are below it
  const BigNum* start;   // the sieve's residues are taken from it (from 0 below 0)
  uint32_t sieveLimit;   // 0: chosen by the start's bit length
  uint64_t countLimit;   // candidates of at least 0 to hand out in all; 0: no limit
  TextForm textForm;     // what Decide keeps of each prime
  int withPositions;     // non-zero: every prime's position is kept too
  // The owner's stop and error flags, written under its lock and read here
  // without it: either one ends the run. Both outlive the object.
  const std::atomic<int32_t>* stop;
  const std::atomic<int32_t>* error;
  // For the wheel sieve's segments below 2^64 (wheel_strategy.h): the
  // hand-out's end (HandOutPoint::end, which MUST outlive the run; null for
  // none).
  const BigNum* end;
  // What a candidate costs and how many threads share the processors: the
  // segments are cut so that the oldest one in flight is decided within
  // about a quarter of a second (the counters move that often) also when
  // many threads share few processors. processors 0: the CPUs the calling
  // thread may run on.
  int rounds = 4;
  uint32_t processors = 0;
};

// Prepare runs before any worker exists and the object is destroyed after
// the last one has ended. Take, HandIn, HandInPrefix, Abandon, InTurn,
// InTurnAbandoned, InTurnIsPrefix,
// CloseCount, Counted and IsComplete are called with the owner's lock held, which orders every hand-out and every
// slot's passing from its worker to the thread that counts it; Decide and
// WaitForSlot without it. The class has no lock of its own.
class CSegmentSearch {
 public:
  enum TakeResult { NOTHING_LEFT = 0, TAKEN = 1, NO_FREE_SLOT = -1 };

  // A worker's own scratch for Decide, made and freed on that worker's
  // thread after Prepare.
  class Scratch {
   public:
    explicit Scratch(const CSegmentSearch& search);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    // 0 when memory is short: the worker is then to fail the run.
    int IsReady() const;

   private:
    friend class CSegmentSearch;
    uint8_t* m_composite;  // a mark per candidate of the longest run
    int m_proved = 0;      // the run's sieve proved its survivors prime
    int m_wantsBatch;          // the run is on a batch kernel family
    CBatchSurvivors* m_batch;  // its test of the survivors
    WheelScratch m_wheel;      // for the segments below 2^64
  };

  CSegmentSearch() = default;
  ~CSegmentSearch();
  CSegmentSearch(const CSegmentSearch&) = delete;
  CSegmentSearch& operator=(const CSegmentSearch&) = delete;

  // Once per object: the run's sieve, segment length and slots (a few per
  // worker). Returns 0 when memory is short.
  int Prepare(const SegmentSearchSetup& setup);

  // The next run from `from` on: TAKEN with *segment its first segment,
  // held, after which the owner moves its next candidate by the run's
  // candidates (count + runRest) times step and its handed-out counter by
  // them; each slot of the run's segments stays the worker's until it hands
  // the segment in or abandons it. A run never crosses 0, the wrap past
  // 2^1024 - 1, the end or the count limit, and shrinks near a bounded
  // run's end. NOTHING_LEFT once nothing is left below the end or the
  // count limit (for good). NO_FREE_SLOT while too few slots are free for
  // the run, or while the lines decided and not yet counted pass their
  // bound: the worker is then marked as waiting (until a slot is freed or
  // its next Take), and is to leave the lock and call WaitForSlot.
  TakeResult Take(uint32_t worker, const HandOutPoint& from, SegmentTask* segment);

  // Moves segment to the next segment of its run: 0 when it was the run's
  // last. Any thread (the worker's own record).
  static int NextInRun(SegmentTask* segment);

  // After NO_FREE_SLOT, without the lock: returns once Counted has freed a
  // slot since that Take, or within about a millisecond of a stop or an
  // error.
  void WaitForSlot(uint32_t worker);

  // By the worker holding segment, without the lock: sieves it (a run's
  // first segment sieves the whole run into the scratch, whose marks its
  // later segments read) and decides the candidates the sieve does not
  // settle (Miller-Rabin with rounds; below 2^64 the wheel sieve settles
  // them all, see wheel_strategy.h), leaving in its slot its primes in the
  // run's form (SegmentSearchSetup). A segment cut by its cost is decided
  // whole, also after the owner's stop: it ends early only once the
  // counting is closed (CloseCount) or on an error, as nothing more is
  // counted then. A wheel segment, sized by its sieve's start, ends at the
  // owner's stop too, after the sieve's piece in progress: DECIDE_CUT, its
  // slot holding the decided prefix (its result's candidates, fewer than
  // the segment's, and their primes), which the owner hands in with
  // HandInPrefix. DECIDE_FAILED when memory is short (the slot is then
  // incomplete: the run must fail).
  enum DecideResult { DECIDE_FAILED = 0, DECIDE_DONE = 1, DECIDE_CUT = 2 };
  DecideResult Decide(const SegmentTask& segment, Scratch* scratch, int rounds);

  // The worker's decided segment is finished.
  void HandIn(const SegmentTask& segment);

  // The worker's segment is decided up to its result's candidates (it was
  // cut by the stop): that prefix is counted, and the counting ends after
  // it. The rest of its run is to be abandoned.
  void HandInPrefix(const SegmentTask& segment);

  // The worker leaves segment, not decided, and the rest of its run: the
  // counting ends before it (the owner is stopping).
  void Abandon(const SegmentTask& segment);

  // The result of the oldest segment not yet counted, when it has been
  // handed in; null otherwise. Valid until Counted.
  const SegmentResult* InTurn() const;

  // The oldest segment not yet counted was abandoned: nothing from it on
  // will be counted.
  int InTurnAbandoned() const;

  // InTurn's segment was handed in as a prefix: nothing after it is to be
  // counted.
  int InTurnIsPrefix() const;

  // Nothing more is counted (a limit reached, an error, an abandoned
  // segment in turn): the segments in flight end early. Once; any later
  // call does nothing.
  void CloseCount();
  int CountClosed() const { return m_abandon.load(); }

  // The bytes of lines the segments handed in and not yet counted hold:
  // for tests and measurements.
  size_t HeldLineBytes() const { return m_heldLineBytes; }

  // The owner has counted InTurn's segment: its slot is freed and every
  // worker waiting for a slot is woken.
  void Counted();

  // Nothing is left to hand out and every segment handed out is counted.
  int IsComplete() const;

 private:
  int IsEnding() const { return m_stop->load() || m_error->load(); }
  int IsAbandoned() const { return m_abandon.load() || m_error->load(); }

  SegmentSieve m_sieve;
  WheelStrategy m_wheel;
  const std::atomic<int32_t>* m_stop = nullptr;
  const std::atomic<int32_t>* m_error = nullptr;
  int m_batch = 0;  // the run's kernel family tests eight candidates at once, on:
  WbBackEnd m_batchBackEnd = WB_BACKEND_EMULATED;
  uint32_t m_workers = 0;
  uint32_t m_segmentLength = 0;  // of the longest run
  uint32_t m_cutLength = 0;      // of a run's segments, by their cost
  double m_lineShare = 0;        // a wheel segment's share of the lines decided; 0 without lines
  size_t m_heldLineBytes = 0;    // of the segments handed in and not yet counted
  uint32_t m_shortestTail = 0;  // segments near a bounded run's end shrink to this
  uint64_t m_countLimit = 0;    // 0: none
  uint32_t m_slotCount = 0;
  SegmentResult* m_slots = nullptr;  // a slot belongs to its segment's worker until HandIn
  uint8_t* m_slotState = nullptr;  // SLOT_OPEN, SLOT_DONE or SLOT_ABANDONED
  uint8_t* m_waitingForSlot = nullptr;   // per worker
  AutoResetEvent* m_slotFreed = nullptr;  // per worker: set by Counted while it waits
  uint32_t m_waitingCount = 0;
  uint64_t m_nextSequence = 0;       // of the next segment handed out
  uint64_t m_deliverSequence = 0;    // of the oldest segment not yet counted
  uint32_t m_deliverSlot = 0;        // its slot
  uint64_t m_decidedHandedOut = 0;   // candidates of at least 0 handed out
  int m_exhausted = 0;               // nothing left below the end or the count limit
  std::atomic<int32_t> m_abandon{0};  // set by CloseCount; read by the workers without the lock
};
