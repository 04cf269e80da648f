// The multi-threaded prime tester: hands out successive candidates to a pool
// of worker threads, counts completed tests and primes in 1024-bit counters,
// stops at a limit, and delivers every prime in strictly ascending order.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "bignum/bn_record.h"
#include "engine/fast/delivery_gate.h"
#include "engine/fast/prime_text_form.h"
#include "engine/fast/segment_round.h"
#include "platform/core/auto_reset_event.h"
#include "platform/core/critical_section.h"
#include "platform/core/thread.h"

// Called once per prime, in ascending order, with the prime's decimal text
// (valid only during the call) and the data given to SetPrimeCallback.
// Non-zero lets the run go on; 0 ends it with the error flag set.
//
// It runs on a worker thread WITH THE ENGINE LOCK HELD: it must not call any
// member of the engine (the queries would re-enter the lock of another
// thread's run, Wait would never return), must not wait for the window's
// thread, and may take a lock of its own only if that lock is never held
// while the engine's lock is taken.
typedef int (*PrimeCallback)(const char* text, void* data);

// Called once per block of primes, blocks in ascending order, with the data
// given to SetPrimeBlockCallback: on TEST_FAST a block is the primes of one
// segment (every segment that holds any), on TEST_SPECIFIED one prime.
// The block's text, bytes long and not NUL-terminated, holds its primes in
// the run's form (PRIME_TEXT_LF or _CRLF: one line each, each with its line
// end; PRIME_TEXT_NEWEST: the digits of the block's last prime alone),
// written by the workers outside the lock and valid only during the call,
// and the block says where the newest prime's digits lie in it; primes is
// the number of primes the block delivers (with a prime limit, the last
// block ends at the prime that reaches it). Non-zero lets the run go on; 0
// ends it with the error flag set, and the block is not counted (neither
// its primes nor its candidates).
//
// Under PrimeCallback's rules: it runs on a worker thread WITH THE ENGINE
// LOCK HELD, must not call any member of the engine, must not wait for the
// consumer's thread (or for room: see CDeliveryGate), and may take a lock of
// its own only if that lock is never held while the engine's lock is taken.
typedef int (*PrimeBlockCallback)(const PrimeBlock* block, void* data);

// Called once per run, on the worker thread that reached the limit, under
// the same rules as PrimeCallback; 0 sets the error flag.
typedef int (*FinishCallback)(void* data);

// The limit kinds of SetLimit.
enum { LIMIT_COUNT = 0, LIMIT_PRIMES = 1 };

// How the workers decide candidates (SetTestStrategy); also CPrimeEngine's
// own names.
enum { TEST_SPECIFIED = 0, TEST_FAST = 1 };

// A node of the worker list: one per worker thread, plus the three nodes of
// the engine, which leave threadId unused.
struct WorkerLink {
  WorkerLink* next;
  WorkerLink* prev;
  uint32_t threadId;
};

class CPrimeEngineTestAccess;
class CSegmentSearch;

// One run: Reset; the setters (SetLimit, SetOddOnly, SetRounds, the two
// callbacks); SetStartValue or SetStartBits; Start; Unlock if Start kept the
// lock; Wait; then the queries. Reset, SetLimit, SetStartValue and
// SetStartBits are called only while no worker thread exists. Stop, Abort,
// GetCounters, GetCounters64, GetFlags and IsOverflow may be called from any
// thread at any time.
//
// Wait and IsRunning read the thread array without the lock (Wait cannot
// hold it: the workers need it to end), and Reset and Start replace that
// array. So a Wait or IsRunning on one thread MUST NOT overlap a Reset or
// Start on another: the owner calls them on the thread that runs the job, or,
// from another thread, only after that thread has ended (joined), or while no
// job thread exists at all.
class CPrimeEngine {
 public:
  enum { TEST_SPECIFIED = ::TEST_SPECIFIED, TEST_FAST = ::TEST_FAST };

  CPrimeEngine();
  // Releases the thread handles after the threads have ended; it does not
  // stop the workers, so the owner aborts and waits first.
  virtual ~CPrimeEngine();
  CPrimeEngine(const CPrimeEngine&) = delete;
  CPrimeEngine& operator=(const CPrimeEngine&) = delete;

  // Releases the last run's threads; start value 2, counters and limits 0,
  // no end value, odd-only stepping off, no callbacks, TEST_SPECIFIED and
  // the sieve limit chosen by the start. The rounds and the flags stay.
  void Reset();

  // How workers decide candidates, for the next Start: TEST_SPECIFIED is the
  // benchmark's work (gcd with the sieve product, reduction table,
  // Miller-Rabin on 16-bit limbs), candidate by candidate; TEST_FAST is the
  // search's sieve and word arithmetic. Reset sets TEST_SPECIFIED. Called only while no worker
  // exists.
  //
  // TEST_FAST hands out runs of consecutive candidates (under the run's
  // stepping), sieves them outside the lock and counts them in hand-out
  // order a segment at a time, the segments cut by their cost so that the
  // counters move within about a quarter of a second however many threads
  // share the processors. Its count limit is closed: exactly the first N
  // candidates are decided and every prime among them is delivered (unless
  // the run is stopped, aborted or fails). The prime limit ends the run at
  // the prime that reaches it, with the candidates up to that prime
  // counted. Without a prime callback the counting is in order all the
  // same. A stop or an abort keeps what was tested: the segments in flight
  // are decided, and the run counts and delivers every candidate below the
  // lowest one not decided, and nothing above it.
  void SetTestStrategy(int strategy);

  // A closed range: only candidates below the end are handed out, and the
  // run ends when every candidate handed out has been counted, so every
  // prime in [start, end) is delivered, in order, whatever the thread count.
  // Same text rules as SetStartValue; null or "" clears it; Reset clears it.
  // Returns 1 when accepted (also when cleared); 0 keeps the end unchanged.
  // Called only while no worker exists.
  int SetEndValue(const char* text);

  // TEST_FAST only: the bound below which the odd sieving primes lie (at
  // most 2^24); 0, the default, chooses it from the start's bit length.
  // Any value gives the same primes; it is here for measurements.
  void SetSieveLimit(uint32_t limit);

  // LIMIT_COUNT limits the calculations, LIMIT_PRIMES the primes; 0 means
  // none. Another kind does nothing. The count limit wins when both are set.
  void SetLimit(int kind, uint32_t value);

  // Parses a decimal start value of at most 2^1024 - 1 (309 characters at
  // most, compared as text with that number's digits when it has 309).
  // Characters other than digits are skipped and a '-' before the first digit
  // makes it negative. Returns 1 when accepted; 0 leaves the start unchanged.
  int SetStartValue(const char* text);

  // Start value 2^(bits-1), the smallest number of that bit length (0 for
  // bits 0), made odd when odd is non-zero. Returns 0 for bits outside
  // 0 .. 1024 and leaves the start unchanged.
  int SetStartBits(int bits, int odd);

  // Non-zero: after the first candidate only odd numbers are handed out (an
  // even start value is itself tested once).
  void SetOddOnly(int on);

  // Miller-Rabin rounds per candidate; 0 or less stores 4.
  void SetRounds(int rounds);

  // A null callback switches ordered delivery off: results are then counted
  // in completion order. Setting a prime callback clears a block callback.
  void SetPrimeCallback(PrimeCallback callback, void* data);

  // Ordered delivery in blocks instead of one text per call, the texts in
  // form (made from a PrimeTextForm), which the workers and the round are
  // given as it is. PRIME_TEXT_NONE, or a null callback, delivers nothing
  // and formats no text: as without a prime callback. Clears a prime
  // callback. Reset clears it.
  void SetPrimeBlockCallback(PrimeBlockCallback callback, const TextForm& form, void* data);

  // TEST_FAST only: before a worker takes its next run it waits while
  // gate has no room (see CDeliveryGate), so what the consumer holds stays
  // within its budget plus what the segments in flight carry (at most the
  // runs of 4 x threads + 4 workers). Stop, Abort, an error and the run's end wake
  // the waiting workers. Null for none; the gate outlives the run. Reset
  // clears it.
  void SetDeliveryGate(CDeliveryGate* gate);
  void SetFinishCallback(FinishCallback callback, void* data);

  // Creates threads workers. Returns 1 when all were created. With
  // releaseLock 0 it returns with the engine lock still held by the calling
  // thread, so no worker takes a candidate until that thread calls Unlock.
  // Returns 0, with no thread left running, when an array could not be
  // allocated (error flag 0), when a thread could not be created (error flag
  // 1), or when threads is 0 (nothing is started).
  int Start(uint32_t threads, int releaseLock);

  // Leaves the lock kept by Start(n, 0); only on the thread that called it.
  void Unlock();

  // Blocks until every worker has ended and returns the last wait result:
  // WAIT_OBJECT_0, or WAIT_FAILED when no run's threads exist (before any
  // Start, after Reset or a failed Start).
  uint32_t Wait();

  // 1 while any worker thread runs; never blocks. 0 when no threads exist.
  int IsRunning();

  // The low 32 bits of the candidates handed out, the calculations and the
  // primes. Returns 0 when any of the three needs more than 32 bits, else 1.
  // The queries, Stop and Abort take no lock a worker may hold: they never
  // wait for a worker.
  int GetCounters(uint32_t* handedOut, uint32_t* tested, uint32_t* primes);
  // The same counters to 64 bits, for totals past 2^32; returns 0 when any
  // of the three needs more than 64 bits (the values are then their low 64
  // bits), else 1.
  int GetCounters64(uint64_t* handedOut, uint64_t* tested, uint64_t* primes);

  void GetFlags(int* aborted, int* error);

  // Ends the run: each worker finishes the test it holds and leaves; a
  // worker waiting for its turn leaves within about a millisecond. On
  // TEST_SPECIFIED results still in flight are neither counted nor
  // delivered; on TEST_FAST the segments in flight are (see
  // SetTestStrategy).
  void Stop();

  // Stop, and the aborted flag set.
  void Abort();

  // 1 when a counter or the candidate wrapped past 2^1024 - 1 in the last run.
  int IsOverflow();

 private:
  friend class CPrimeEngineTestAccess;

  static uint32_t WorkerProc(void* param);
  // The worker's index; also the rounds, and whether primes are delivered
  // in order (a prime or block callback is set for the whole run).
  int RegisterWorker(int* rounds, int* ordered);
  // text: the decimal text of a prime when primes are delivered in order,
  // formatted by the worker before it hands the result in; null otherwise,
  // and when the text could not be allocated.
  int Exchange(int index, BigNum* candidate, int isPrime, int allocFailed, const char* text);
  // With m_lock held: one prime's text to whichever callback is set; 0 when
  // it refused it.
  int DeliverOne(const char* text);
  // With m_lock held: whether primes are delivered in order.
  bool Ordered() const;
  int AddToCounter(BigNum* counter, const BigNum* increment);
  // AddToCounter of an increment below 2^64; returns 1 on a wrap.
  int AddCountToCounter(BigNum* counter, uint64_t increment);

  // The owner's side of the fast path's worker round (CSegmentRound), and
  // the start routine of its workers (prime_engine.cpp).
  class FastRoundOwner;
  // What Reset clears (the constructor too, from another start value).
  void ClearSettings(uint16_t start);
  // With m_lock held, after the counters were set: the copies the queries
  // read without the lock, and whether all three fit in 64 bits.
  void PublishCounters();
  // With m_lock held, after counter moved (one of the three): its copy
  // shown, and the fit flag set again when it crossed 2^64 either way.
  void PublishCounter(const BigNum& counter, std::atomic<uint64_t>& shown);
  // With m_lock held: whether all three counters are below 2^64.
  int CountersFit() const;
  // With m_lock held, when a limit is reached or every candidate handed out
  // is counted: stops the run and calls the finish callback, unless the run
  // is stopped or has failed already.
  void FinishRun();
  // With m_lock held, after m_stop or m_error was set: the workers waiting
  // at the delivery gate look again.
  void WakeGate();

  // Releases the thread handles (waiting for threads that still end), the
  // per-run arrays and the segment search.
  void ReleaseRun();
  // Sets the turn event of the worker whose record is the oldest, if any.
  // With m_lock held.
  void WakeOldest();
  // Waits for all threads in groups of MAXIMUM_WAIT_OBJECTS.
  uint32_t WaitInGroups(uint32_t count, uint32_t timeoutMs);

  // Written only under m_lock; the turn wait of Exchange reads m_stop and
  // m_error without it.
  std::atomic<int32_t> m_stop;
  std::atomic<int32_t> m_aborted;
  std::atomic<int32_t> m_error;
  std::atomic<int32_t> m_overflow;
  CriticalSection m_lock;
  WorkerLink m_oldestEnd;
  WorkerLink m_newestEnd;
  WorkerLink m_unlinked;
  WorkerLink* m_workers;
  uint32_t m_threadCount;
  ThreadHandle* m_threads;
  // One auto-reset turn event per worker, same index as m_workers: a prime
  // out of turn waits on its own worker's event, and every pass through
  // Exchange sets the event of the worker that now holds the oldest record,
  // so the wake-up goes straight to the one worker whose turn it is. (A
  // single event handed from waiter to waiter costs a thread switch per hop,
  // which made many threads slower than one.)
  AutoResetEvent* m_turnEvents;
  BigNum m_next;
  BigNum m_handedOut;
  BigNum m_tested;
  BigNum m_countLimit;
  BigNum m_primeLimit;
  BigNum m_primeCount;
  BigNum m_sieveProduct;
  int32_t m_oddOnly;
  int32_t m_rounds;
  PrimeCallback m_primeCallback;
  void* m_primeCallbackData;
  PrimeBlockCallback m_blockCallback;
  void* m_blockCallbackData;
  TextForm m_blockForm;
  std::atomic<CDeliveryGate*> m_gate;  // read by Stop and Abort without the lock
  FinishCallback m_finishCallback;
  void* m_finishCallbackData;
  int32_t m_strategy;
  int32_t m_hasEnd;
  BigNum m_end;  // with m_hasEnd: candidates are handed out only below it
  uint32_t m_sieveLimit;
  CSegmentSearch* m_search;  // the run's hand-out, sieve and reorder slots with TEST_FAST, else null
  RoundSetup m_roundSetup{};  // what the fast path's workers share, set by Start
  // The low 64 bits of m_handedOut, m_tested and m_primeCount, and whether all
  // three fit in them: what the queries read, so that no query waits for
  // a worker that holds the lock.
  std::atomic<uint64_t> m_handedOutShown{0};
  std::atomic<uint64_t> m_testedShown{0};
  std::atomic<uint64_t> m_primesShown{0};
  std::atomic<int> m_countersFit{1};
};
