// The primes on their way from the search workers to the front end's thread
// (the window's, the command line's, a rank's main thread), which takes
// them out through DrainOutputQueue (output/queue_drain.h). They come in
// blocks, a segment's primes at a time, already in the run's text form:
// whole lines, or the newest prime alone for a display.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/fast/delivery_gate.h"
#include "engine/fast/prime_text_form.h"

// What the queue holds before the workers wait: a few megabytes, enough
// for one write of the consumer to cover many segments.
constexpr std::size_t OUTPUT_QUEUE_BUDGET = std::size_t(4) << 20;

// Lines and a newest text with their own lock, and the engine's delivery
// gate over them: a worker of the search waits before its next segment
// while the queue holds its budget or more (CDeliveryGate). The workers add
// under the engine lock, the consumer takes without it; every member locks
// by itself, and the queue's lock is never held while the engine's is
// taken. What the queue holds passes its budget by at most what the
// segments already in flight carry.
class COutputQueue final : public CDeliveryGate {
 public:
  explicit COutputQueue(std::size_t budget = OUTPUT_QUEUE_BUDGET) : m_budget(budget) {}
  COutputQueue(const COutputQueue&) = delete;
  COutputQueue& operator=(const COutputQueue&) = delete;

  // A block of primes as the engine delivers it: its whole lines, one per
  // prime, after the lines held; or the text of its newest prime alone
  // (only the primes' number comes with it), which replaces the newest text
  // held.
  void AddBlock(const PrimeBlock& block);

  // Moves every line held to the end of *lines (without a copy when *lines
  // is empty) and adds their primes to *primes; returns the bytes moved.
  std::size_t TakeLines(std::string* lines, uint64_t* primes);

  // Appends the newest prime's text to *text, without a line end: the last
  // newest text added, or else the newest line held (where its block said
  // its digits lie); adds the primes of everything held to *primes and
  // drops it all. Returns the bytes appended.
  std::size_t TakeNewest(std::string* text, uint64_t* primes);

  // Drops everything held; returns the number of primes dropped.
  uint64_t Clear();

  // 1 when nothing is held.
  int IsEmpty() const { return m_held.load() == 0 ? 1 : 0; }

  // The budget, for the next run; set while no search runs.
  void SetBudget(std::size_t bytes);
  std::size_t Budget() const { return m_budget.load(); }

  // What the queue has held: now, at most, and in its largest block, in
  // bytes, since it was made or the last ResetCounters. For tests and
  // measurements.
  std::size_t HeldBytes() const { return m_held.load(); }
  std::size_t PeakBytes() const;
  std::size_t LargestBlock() const;
  void ResetCounters();
  // The workers waiting for room now.
  int WaitingForRoom() const;

  // From now until Rearm no worker waits for room: the consumer is going,
  // or aborts the search. Any thread, without the engine lock.
  void ReleaseWaiters();
  void Rearm();

  // CDeliveryGate.
  int HasRoom() override;
  void WaitForRoom(const std::atomic<int32_t>& stop, const std::atomic<int32_t>& error) override;
  void Wake() override;

 private:
  // With m_mutex held: the bytes now held; wakes the waiters once the
  // queue has room again.
  void Held(std::size_t bytes);
  // With m_mutex held: a block has come, of that many bytes and primes.
  void Arrived(std::size_t bytes, uint32_t primes);

  mutable std::mutex m_mutex;
  std::condition_variable m_roomFreed;
  std::string m_lines;
  std::string m_newest;
  // The newest line's digits in m_lines (while it holds lines).
  std::size_t m_newestLineBegin = 0;
  std::size_t m_newestLineDigits = 0;
  uint64_t m_heldPrimes = 0;  // of everything held
  std::size_t m_peak = 0;
  std::size_t m_largestBlock = 0;
  int m_waiting = 0;
  // Read without the lock by HasRoom, which runs under the engine lock.
  std::atomic<std::size_t> m_held{0};
  std::atomic<std::size_t> m_budget;
  std::atomic<bool> m_released{false};
};
