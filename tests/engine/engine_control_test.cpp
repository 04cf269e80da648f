// The engine's set-up, its held start, stopping and aborting, failures and
// the counters at their limits.
#include <gmp.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "bignum/bignum.h"
#include "engine/prime_engine.h"
#include "tests/engine/engine_gmp_text.h"

// A window into the engine for these tests only.
class CPrimeEngineTestAccess {
 public:
  enum Counter { HANDED_OUT, TESTED, PRIMES };

  static std::string Next(CPrimeEngine& engine) {
    CriticalSectionLock hold(engine.m_lock);
    char* text = bn_to_decimal(&engine.m_next);
    std::string next = text ? text : "(no memory)";
    bn_free(text);
    return next;
  }

  static int Rounds(CPrimeEngine& engine) {
    CriticalSectionLock hold(engine.m_lock);
    return engine.m_rounds;
  }

  static void SetCounter(CPrimeEngine& engine, Counter counter, const BigNum& value) {
    CriticalSectionLock hold(engine.m_lock);
    BigNum* target = counter == HANDED_OUT ? &engine.m_handedOut
                     : counter == TESTED   ? &engine.m_tested
                                           : &engine.m_primeCount;
    bn_copy(target, &value);
    engine.PublishCounters();
  }

  // Puts record at the oldest end of the list that Start(n, 0) made, where
  // it stands for a worker still testing a smaller candidate, so every real
  // worker's prime is out of turn. Called while Start still holds the lock.
  static void HoldOldestPlace(CPrimeEngine& engine, WorkerLink* record) {
    CriticalSectionLock hold(engine.m_lock);
    record->next = &engine.m_oldestEnd;
    record->prev = engine.m_oldestEnd.prev;
    engine.m_oldestEnd.prev->next = record;
    engine.m_oldestEnd.prev = record;
  }

  // As if that worker's result had been counted: it leaves the list, and its
  // pass through the engine wakes the worker that is now the oldest.
  static void ReleaseOldestPlace(CPrimeEngine& engine, WorkerLink* record) {
    CriticalSectionLock hold(engine.m_lock);
    record->prev->next = record->next;
    record->next->prev = record->prev;
    engine.WakeOldest();
  }

  // The turn event of worker index of the current run.
  static AutoResetEvent& TurnEvent(CPrimeEngine& engine, int index) {
    return engine.m_turnEvents[index];
  }
};

namespace {

using Access = CPrimeEngineTestAccess;

// Prime texts and the number of callback calls; the engine lock orders the
// calls, and Wait orders them before the test reads.
struct Delivery {
  std::vector<std::string> primes;
  int answer = 1;  // what the callback returns
  int finishCalls = 0;
  int finishAnswer = 1;
};

int Collect(const char* text, void* data) {
  Delivery* delivery = static_cast<Delivery*>(data);
  delivery->primes.push_back(text);
  return delivery->answer;
}

int Finish(void* data) {
  Delivery* delivery = static_cast<Delivery*>(data);
  ++delivery->finishCalls;
  return delivery->finishAnswer;
}

struct Counters {
  uint32_t handedOut = 0, tested = 0, primes = 0;
  int fit = -1;
};

Counters ReadCounters(CPrimeEngine& engine) {
  Counters c;
  c.fit = engine.GetCounters(&c.handedOut, &c.tested, &c.primes);
  return c;
}

struct Flags {
  int aborted = -1, error = -1;
};

Flags ReadFlags(CPrimeEngine& engine) {
  Flags f;
  engine.GetFlags(&f.aborted, &f.error);
  return f;
}

// Lets every thread be created again when a test ends.
struct ThreadCreationRestore {
  ~ThreadCreationRestore() { FailThreadCreationAfter(-1); }
};

// --- Start values -----------------------------------------------------------

TEST(EngineStartValueTest, AcceptsUpToTheLargestValueAndKeepsTheStartOtherwise) {
  const std::string largest = PowerOfTwoText(1024, -1);  // 309 digits
  ASSERT_EQ(largest.size(), 309u);
  struct Case {
    std::string text;
    int accepted;
    std::string next;  // what the start is afterwards
  } cases[] = {
      {largest, 1, largest},
      {PowerOfTwoText(1024), 0, "12345"},  // 309 digits, one too many bits
      {"0" + largest, 0, "12345"},            // 310 characters, though it fits
      {std::string(310, '1'), 0, "12345"},
      {"-5", 1, "-5"},
      {"", 1, "0"},
      {"no digits", 1, "0"},
      {"1,000", 1, "1000"},
      {"00017", 1, "17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CPrimeEngine engine;
    ASSERT_EQ(engine.SetStartValue("12345"), 1);
    EXPECT_EQ(engine.SetStartValue(c.text.c_str()), c.accepted);
    EXPECT_EQ(Access::Next(engine), c.next);
  }
}

TEST(EngineStartValueTest, StartBitsGiveTheSmallestNumberOfThatLength) {
  struct Case {
    int bits;
    int odd;
    int accepted;
    std::string next;
  } cases[] = {
      {0, 0, 1, "0"},
      {1, 0, 1, "1"},
      {16, 0, 1, "32768"},
      {17, 0, 1, "65536"},
      {1024, 0, 1, PowerOfTwoText(1023)},
      {2, 1, 1, "3"},
      {0, 1, 1, "1"},
      {1, 1, 1, "1"},
      {1024, 1, 1, PowerOfTwoText(1023, 1)},
      {-1, 0, 0, "12345"},
      {1025, 0, 0, "12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    CPrimeEngine engine;
    ASSERT_EQ(engine.SetStartValue("12345"), 1);
    EXPECT_EQ(engine.SetStartBits(c.bits, c.odd), c.accepted);
    EXPECT_EQ(Access::Next(engine), c.next);
  }
}

TEST(EngineSetupTest, RoundsBelowOneMeanFour) {
  struct Case {
    int rounds, stored;
  } cases[] = {{0, 4}, {-3, 4}, {1, 1}, {6, 6}};
  for (const Case& c : cases) {
    CPrimeEngine engine;
    engine.SetRounds(c.rounds);
    EXPECT_EQ(Access::Rounds(engine), c.stored) << c.rounds;
  }
}

// --- Counters ---------------------------------------------------------------

BigNum FromDecimal(const std::string& text) {
  BigNum value;
  EXPECT_EQ(bn_from_decimal(&value, text.c_str(), 2048), BN_OK);
  return value;
}

// GetCounters gives the low 32 bits, GetCounters64 the low 64; each says
// whether every counter fits.
TEST(EngineCountersTest, ReportWhenACounterNeedsMoreThan32Or64Bits) {
  struct Case {
    std::string value;
    int fit;
    uint32_t low;
    int fit64;
    uint64_t low64;
  } cases[] = {
      {"4294967295", 1, 0xFFFFFFFFu, 1, 0xFFFFFFFFu},                   // 2^32 - 1
      {"4294967296", 0, 0, 1, 0x100000000u},                            // 2^32
      {"4294967301", 0, 5, 1, 0x100000005u},                            // 2^32 + 5
      {"18446744073709551615", 0, 0xFFFFFFFFu, 1, UINT64_MAX},          // 2^64 - 1
      {"18446744073709551616", 0, 0, 0, 0},                             // 2^64
      {"18446744073709551623", 0, 7, 0, 7},                             // 2^64 + 7
  };
  for (Access::Counter counter : {Access::HANDED_OUT, Access::TESTED, Access::PRIMES}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.value);
      SCOPED_TRACE(counter);
      CPrimeEngine engine;
      Access::SetCounter(engine, counter, FromDecimal(c.value));
      Counters read = ReadCounters(engine);
      uint32_t low = counter == Access::HANDED_OUT ? read.handedOut
                     : counter == Access::TESTED   ? read.tested
                                                   : read.primes;
      EXPECT_EQ(read.fit, c.fit);
      EXPECT_EQ(low, c.low);
      uint64_t wide[3] = {};
      EXPECT_EQ(engine.GetCounters64(&wide[0], &wide[1], &wide[2]), c.fit64);
      EXPECT_EQ(wide[counter], c.low64);
      EXPECT_EQ(wide[(counter + 1) % 3], 0u);
    }
  }
}

// A counter that crosses 2^64 during a run clears the fit flag, on either
// path (the queries read copies that each step publishes, not the counters).
TEST(EngineCountersTest, ACounterCrossingTwoToTheSixtyFourInARunNoLongerFits) {
  for (const int strategy : {TEST_SPECIFIED, TEST_FAST}) {
    for (Access::Counter counter : {Access::HANDED_OUT, Access::TESTED, Access::PRIMES}) {
      SCOPED_TRACE(counter);
      SCOPED_TRACE(strategy);
      CPrimeEngine engine;
      Delivery delivery;
      engine.Reset();
      engine.SetTestStrategy(strategy);
      ASSERT_EQ(engine.SetEndValue("10"), 1);
      engine.SetPrimeCallback(Collect, &delivery);
      Access::SetCounter(engine, counter, FromDecimal(PowerOfTwoText(64, -2)));
      uint64_t wide[3] = {};
      ASSERT_EQ(engine.GetCounters64(&wide[0], &wide[1], &wide[2]), 1);
      ASSERT_EQ(engine.Start(1, 1), 1);
      ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
      EXPECT_EQ(delivery.primes, (std::vector<std::string>{"2", "3", "5", "7"}));
      EXPECT_EQ(engine.GetCounters64(&wide[0], &wide[1], &wide[2]), 0);
      // 2 to 9: eight candidates, four primes past 2^64 - 2.
      EXPECT_EQ(wide[counter], counter == Access::PRIMES ? 2u : 6u);
    }
  }
}

// A counter that wraps past 2^1024 - 1 is reported and the run goes on.
TEST(EngineCountersTest, WrapOfTheCalculationCounterIsReported) {
  CPrimeEngine engine;
  Delivery delivery;
  engine.Reset();
  engine.SetLimit(LIMIT_PRIMES, 3);
  engine.SetPrimeCallback(Collect, &delivery);
  Access::SetCounter(engine, Access::TESTED, FromDecimal(PowerOfTwoText(1024, -1)));
  ASSERT_EQ(engine.Start(1, 1), 1);
  ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(delivery.primes, (std::vector<std::string>{"2", "3", "5"}));
  Counters read = ReadCounters(engine);
  EXPECT_EQ(read.tested, 3u);  // 2 wrapped it to 0; then 3, 4, 5
  EXPECT_EQ(read.fit, 1);
  EXPECT_EQ(engine.IsOverflow(), 1);
}

// --- Starting, waiting, stopping ---------------------------------------------

TEST(EngineRunTest, WaitAndIsRunningWithoutThreadsReturnAtOnce) {
  CPrimeEngine engine;
  EXPECT_EQ(engine.Wait(), WAIT_FAILED);
  EXPECT_EQ(engine.IsRunning(), 0);
  engine.Reset();
  engine.SetLimit(LIMIT_COUNT, 20);
  ASSERT_EQ(engine.Start(3, 1), 1);
  EXPECT_EQ(engine.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(engine.IsRunning(), 0);
  engine.Reset();
  EXPECT_EQ(engine.Wait(), WAIT_FAILED);
  EXPECT_EQ(engine.IsRunning(), 0);
}

TEST(EngineRunTest, StartWithNoThreadStartsNothing) {
  CPrimeEngine engine;
  engine.Reset();
  engine.SetLimit(LIMIT_COUNT, 20);
  EXPECT_EQ(engine.Start(0, 1), 0);
  EXPECT_EQ(engine.Wait(), WAIT_FAILED);
  EXPECT_EQ(engine.IsRunning(), 0);
  EXPECT_EQ(ReadCounters(engine).handedOut, 0u);
  EXPECT_EQ(ReadFlags(engine).error, 0);
}

// Start(n, 0) keeps the lock: no worker takes a candidate before Unlock, so
// the start value may still change in between.
TEST(EngineRunTest, HeldStartReleasesTheWorkersAtUnlock) {
  CPrimeEngine engine;
  Delivery delivery;
  engine.Reset();
  engine.SetLimit(LIMIT_PRIMES, 5);
  engine.SetRounds(24);  // no small composite slips through whatever the bases
  engine.SetPrimeCallback(Collect, &delivery);
  ASSERT_EQ(engine.Start(8, 0), 1);
  EXPECT_EQ(engine.IsRunning(), 1);  // blocked on the lock, which this thread holds
  EXPECT_EQ(ReadCounters(engine).handedOut, 0u);
  ASSERT_EQ(engine.SetStartValue("1000"), 1);
  engine.Unlock();
  ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(delivery.primes,
            (std::vector<std::string>{"1009", "1013", "1019", "1021", "1031"}));
}

TEST(EngineRunTest, StopEndsARunWithoutLimit) {
  CPrimeEngine engine;
  engine.Reset();
  ASSERT_EQ(engine.Start(4, 1), 1);
  engine.Stop();
  EXPECT_EQ(engine.Wait(), WAIT_OBJECT_0);
  Flags flags = ReadFlags(engine);
  EXPECT_EQ(flags.aborted, 0);
  EXPECT_EQ(flags.error, 0);
  Counters read = ReadCounters(engine);
  EXPECT_LE(read.tested, read.handedOut);
}

// A worker holds the prime 7 while a smaller candidate is still in flight
// (the record held at the oldest end), so 7 waits for its turn.
class EngineTurnTest : public ::testing::Test {
 protected:
  void StartWithAPrimeWaiting() {
    engine.Reset();
    engine.SetLimit(LIMIT_PRIMES, 1);
    engine.SetPrimeCallback(Collect, &delivery);
    ASSERT_EQ(engine.SetStartValue("7"), 1);
    ASSERT_EQ(engine.Start(1, 0), 1);
    Access::HoldOldestPlace(engine, &smallerInFlight);
    engine.Unlock();
    // A worker's turn event is waited on only while its prime is out of
    // turn: once a wait has begun, 7 is waiting.
    Access::TurnEvent(engine, 0).WaitForWaitCalls(1);
  }

  CPrimeEngine engine;
  Delivery delivery;
  WorkerLink smallerInFlight{};
};

TEST_F(EngineTurnTest, AbortLeavesAWaitingPrimeUncountedAndUndelivered) {
  StartWithAPrimeWaiting();
  engine.Abort();
  EXPECT_EQ(engine.Wait(), WAIT_OBJECT_0);
  Flags flags = ReadFlags(engine);
  EXPECT_EQ(flags.aborted, 1);
  EXPECT_EQ(flags.error, 0);
  Counters read = ReadCounters(engine);
  EXPECT_EQ(read.handedOut, 1u);
  EXPECT_EQ(read.tested, 0u);
  EXPECT_EQ(read.primes, 0u);
  EXPECT_TRUE(delivery.primes.empty());
}

TEST_F(EngineTurnTest, WaitingPrimeIsDeliveredOnceTheSmallerOneIsCounted) {
  StartWithAPrimeWaiting();
  Access::ReleaseOldestPlace(engine, &smallerInFlight);
  EXPECT_EQ(engine.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(delivery.primes, (std::vector<std::string>{"7"}));
  Counters read = ReadCounters(engine);
  EXPECT_EQ(read.tested, 1u);
  EXPECT_EQ(read.primes, 1u);
  EXPECT_EQ(ReadFlags(engine).error, 0);
}

// Reset keeps the flags of the last run and the rounds; Start clears them.
TEST_F(EngineTurnTest, ResetKeepsTheFlagsAndStartClearsThem) {
  StartWithAPrimeWaiting();
  engine.SetRounds(5);
  engine.Abort();
  ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
  engine.Reset();
  EXPECT_EQ(ReadFlags(engine).aborted, 1);
  EXPECT_EQ(Access::Rounds(engine), 5);
  engine.SetLimit(LIMIT_COUNT, 5);
  ASSERT_EQ(engine.Start(2, 1), 1);
  ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(ReadFlags(engine).aborted, 0);
}

// --- Failures ---------------------------------------------------------------

TEST(EngineFailureTest, PrimeCallbackReturningZeroEndsTheRunWithAnError) {
  CPrimeEngine engine;
  Delivery delivery;
  delivery.answer = 0;
  engine.Reset();
  engine.SetLimit(LIMIT_COUNT, 100000);
  engine.SetPrimeCallback(Collect, &delivery);
  ASSERT_EQ(engine.Start(4, 1), 1);
  ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(delivery.primes, (std::vector<std::string>{"2"}));
  Flags flags = ReadFlags(engine);
  EXPECT_EQ(flags.error, 1);
  EXPECT_EQ(flags.aborted, 0);
  EXPECT_EQ(ReadCounters(engine).primes, 0u);  // the refused prime is not counted
}

TEST(EngineFailureTest, FinishCallbackRunsOnceAndItsZeroIsAnError) {
  for (int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    CPrimeEngine engine;
    Delivery delivery;
    delivery.finishAnswer = answer;
    engine.Reset();
    engine.SetLimit(LIMIT_COUNT, 50);
    engine.SetFinishCallback(Finish, &delivery);
    ASSERT_EQ(engine.Start(4, 1), 1);
    ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
    EXPECT_EQ(delivery.finishCalls, 1);
    EXPECT_EQ(ReadFlags(engine).error, answer ? 0 : 1);
    EXPECT_EQ(ReadCounters(engine).tested, 50u);
  }
}

// A thread that cannot be created fails the start: the workers made before
// it end without a candidate, and nothing is left to wait for.
TEST(EngineFailureTest, ThreadCreationFailureEndsTheCreatedWorkers) {
  ThreadCreationRestore restore;
  struct Case {
    uint32_t threads;
    int createdBeforeFailure;
    int releaseLock;
  } cases[] = {{100, 0, 1}, {100, 3, 1}, {100, 70, 1}, {8, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.createdBeforeFailure);
    CPrimeEngine engine;
    engine.Reset();
    FailThreadCreationAfter(c.createdBeforeFailure);
    EXPECT_EQ(engine.Start(c.threads, c.releaseLock), 0);
    FailThreadCreationAfter(-1);
    EXPECT_EQ(engine.Wait(), WAIT_FAILED);
    EXPECT_EQ(engine.IsRunning(), 0);
    EXPECT_EQ(ReadFlags(engine).error, 1);
    // The lock is free again, even after a held start: another thread gets it.
    Counters read;
    std::thread reader([&] { read = ReadCounters(engine); });
    reader.join();
    EXPECT_EQ(read.handedOut, 0u);
    EXPECT_EQ(read.tested, 0u);
    // The next start clears the error.
    engine.SetLimit(LIMIT_COUNT, 10);
    ASSERT_EQ(engine.Start(2, 1), 1);
    ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
    EXPECT_EQ(ReadFlags(engine).error, 0);
    EXPECT_EQ(ReadCounters(engine).tested, 10u);
  }
}

}  // namespace
