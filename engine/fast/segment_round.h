// The round of a worker of the search's fast path: takes runs of segments
// from the search's CSegmentSearch under its owner's lock, decides them
// outside it, a segment at a time, and hands each one in as it is done;
// whoever hands in the oldest outstanding segment counts the segments then
// in turn and delivers their primes, a block per segment or a text per
// prime, all under the lock (the callbacks' contract). A round:
//
//   lock:   HandIn(the segment decided last); count what is in turn; then
//           the next segment of the run, or Take() a new run:
//             TAKEN        -> the owner moves its next candidate and its
//                             handed-out counter past the whole run;
//             NO_FREE_SLOT -> unlock, WaitForSlot(), lock, Take() again;
//             NOTHING_LEFT -> leave;
//           once IsComplete() the run has ended (the owner's Finish);
//   unlock: Decide(the segment).
//
// A stop (the owner's flag) lets every segment in flight be decided and
// handed in (a wheel segment, sized by its sieve's start rather than by
// time, only up to the end of its sieve's piece in progress: that prefix
// is handed in) and abandons the rest of each run: the counting goes on in
// turn up to the first segment abandoned or the end of the first prefix,
// so the counters and the primes delivered are exactly those of the
// candidates below the lowest one not decided. A limit reached or an error
// closes the counting at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/fast/delivery_gate.h"
#include "engine/fast/prime_text_form.h"
#include "engine/fast/segment_search.h"
#include "platform/core/critical_section.h"

// One prime's text (NUL-terminated digits), or a block of a segment's
// primes in the run's form: the owner's callbacks (see CPrimeEngine's
// PrimeCallback and PrimeBlockCallback). Non-zero lets the run go on.
typedef int (*RoundTextCallback)(const char* text, void* data);
typedef int (*RoundBlockCallback)(const PrimeBlock* block, void* data);

// What the round asks of the engine that owns it. Every member is called
// with the owner's lock held.
class CRoundOwner {
 public:
  virtual ~CRoundOwner() = default;

  // Where the hand-out stands now.
  virtual HandOutPoint HandOutFrom() = 0;
  // A run of candidates candidates with step was taken from HandOutFrom:
  // moves the next candidate past it and the handed-out counter by them.
  virtual void HandedOut(uint64_t candidates, uint32_t step) = 0;
  // The primes still to deliver before the prime limit; ~0 for none (the
  // count limit wins, and is kept by the search's hand-out).
  virtual uint64_t PrimeRoom() = 0;
  // decided candidates and primes of them are counted, in order.
  virtual void Count(uint32_t decided, uint32_t primes) = 0;
  // A limit is reached or every candidate handed out is counted: ends the
  // run (the finish callback), unless it is stopped or has failed already.
  virtual void Finish() = 0;
  // After the stop or the error flag was set: the workers waiting at the
  // delivery gate look again.
  virtual void WakeGate() = 0;
};

// What the round shares with the owner for one run; set before the workers
// start, read-only while they run.
struct RoundSetup {
  CriticalSection* lock;              // the owner's lock
  const std::atomic<int32_t>* stop;   // written under the lock; read anywhere
  std::atomic<int32_t>* error;        // the round sets it (under the lock) on a failure
  CDeliveryGate* gate;                // null for none
  RoundTextCallback textCallback;     // one text per prime, or null
  RoundBlockCallback blockCallback;   // a block per segment, or null
  TextForm blockForm;                 // the blocks' form
  void* callbackData;
};

class CSegmentRound {
 public:
  // The worker's index (below the search's workers) and the rounds of its
  // tests. search and owner outlive the round.
  CSegmentRound(CSegmentSearch& search, CRoundOwner& owner, const RoundSetup& setup, int index,
                int rounds);
  CSegmentRound(const CSegmentRound&) = delete;
  CSegmentRound& operator=(const CSegmentRound&) = delete;

  // The worker's whole life: returns when the run has ended for it.
  void Run();

 private:
  // Hands in the held segment as decided (abandons it when it was cut, or
  // fails the run), counts what is now in turn, and moves to the next
  // segment of the run or takes a new run: 1 when m_segment holds a
  // segment to decide, 0 when the worker is to end.
  int Exchange(CSegmentSearch::DecideResult decided);
  // With the lock held: counts and delivers the segments in turn.
  void CountInTurn();
  // With the lock held: hands the segment's first primes, as many as
  // asked, to the callback set; returns how many it took (all, or those
  // before the one it refused; 0 for a refused block). The text is cut and
  // split where the result's line ends say, never read back.
  uint32_t Deliver(const SegmentResult& result, uint32_t primes);
  bool Ending() const { return m_setup.stop->load() || m_setup.error->load(); }

  CSegmentSearch& m_search;
  CRoundOwner& m_owner;
  const RoundSetup m_setup;
  const int m_index;
  const int m_rounds;
  SegmentTask m_segment{};
  bool m_inRun = false;  // m_segment is a segment of a run taken, not yet handed in
};
