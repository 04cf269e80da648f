// The benchmark job against the real engine, with a fake window and a
// scripted clock, so that every measured time and every score is exact.
#include "jobs/bench_job.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "jobs/job_host.h"
#include "platform/core/thread.h"
#include "tests/jobs/job_fake_clock.h"
#include "tests/jobs/job_fake_window.h"

namespace {

class BenchJobTest : public ::testing::Test {
 protected:
  void TearDown() override { FailThreadCreationAfter(-1); }

  void Configure(int mode, uint32_t target, uint32_t loops, uint32_t bits, uint32_t threads, int sync) {
    host.m_benchMode = mode;
    host.m_benchTarget = target;
    host.m_benchLoops = loops;
    host.m_benchBits = bits;
    host.m_benchThreads = threads;
    host.m_benchSync = sync;
  }

  void RunBench() {
    std::thread job([this] {
      jobThreadId = GetCurrentThreadId();
      BenchJobProc(&host);
    });
    job.join();
    window.WaitUntilIdle();
  }

  // `updates` sends of WM_BENCH_UPDATE from the job thread, then the one
  // WM_BENCH_DONE, posted last.
  void ExpectUpdatesThenDone(size_t updates, intptr_t sendResult) {
    std::vector<JobMessage> messages = window.Messages();
    ASSERT_EQ(messages.size(), updates + 1);
    for (size_t i = 0; i < updates; ++i) {
      EXPECT_EQ(messages[i].msg, WM_BENCH_UPDATE) << i;
      EXPECT_TRUE(messages[i].sent);
      EXPECT_EQ(messages[i].result, sendResult);
      EXPECT_EQ(messages[i].threadId, jobThreadId);
    }
    EXPECT_EQ(messages.back().msg, WM_BENCH_DONE);
    EXPECT_FALSE(messages.back().sent);
    EXPECT_EQ(messages.back().threadId, jobThreadId);
    EXPECT_EQ(window.ScoreAtBenchDone(), host.m_benchScore.load());
  }

  CJobHost host{&window};
  FakeJobWindow window{&host};  // destroyed first: its thread uses the host
  uint32_t jobThreadId = 0;
};

// Three tests of 1200, 1250 and 1260 ms: the score is their mean, rounded
// down. Each time runs from a reading taken while the workers are still held
// (none has taken a candidate) to one taken after every worker has ended.
TEST_F(BenchJobTest, FixedCountScoreIsTheMeanTimeRoundedDown) {
  FakeClock clock({50, 1000, 2200, 3000, 4250, 5000, 6260}, &host);
  Configure(BENCH_CT, 20, 3, 0, 2, 0);
  RunBench();

  EXPECT_EQ(host.m_benchScore.load(), 1236u);
  ExpectUpdatesThenDone(3, 1);
  std::vector<BenchUpdate> updates = window.BenchUpdates();
  ASSERT_EQ(updates.size(), 3u);
  const uint32_t starts[] = {1000, 3000, 5000};
  const uint32_t scored[] = {1200, 1250, 1260};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(updates[i].tested, 20u) << i;  // the count limit, exactly
    EXPECT_EQ(updates[i].countersFit, 1);
    EXPECT_EQ(updates[i].testStartTime, starts[i]);
    EXPECT_EQ(updates[i].jobStartTime, 50u);
    EXPECT_EQ(updates[i].scoredTime, scored[i]);  // what the window reports the score from
  }
  std::vector<ClockReading> readings = clock.Readings();
  ASSERT_EQ(readings.size(), 7u);
  for (size_t test = 0; test < 3; ++test) {
    const ClockReading& start = readings[1 + 2 * test];
    const ClockReading& end = readings[2 + 2 * test];
    EXPECT_EQ(start.running, 1) << test;
    EXPECT_EQ(start.handedOut, 0u) << test;
    EXPECT_EQ(end.running, 0) << test;
    EXPECT_EQ(end.tested, 20u) << test;
    EXPECT_EQ(end.threadId, jobThreadId);
  }
  EXPECT_TRUE(window.TimerSettings().empty());
}

class PrimeCountBenchTest : public BenchJobTest, public ::testing::WithParamInterface<int> {};

// A prime-count test ends when the prime that reaches the limit is counted:
// its time is stamped on that worker, and no later reading is taken.
TEST_P(PrimeCountBenchTest, TimeEndsWhenTheLastPrimeIsCounted) {
  FakeClock clock({0, 1000, 1700, 2000, 2900}, &host);
  Configure(BENCH_PT, 3, 2, 256, 4, GetParam());
  RunBench();

  EXPECT_EQ(host.m_benchScore.load(), 800u);  // (700 + 900) / 2
  ExpectUpdatesThenDone(2, 1);
  std::vector<ClockReading> readings = clock.Readings();
  ASSERT_EQ(readings.size(), 5u);
  for (size_t stamp : {2u, 4u}) {
    EXPECT_NE(readings[stamp].threadId, jobThreadId);  // a worker
    EXPECT_EQ(readings[stamp].running, 1);
    EXPECT_EQ(readings[stamp].primes, 3u);
  }
  for (const BenchUpdate& update : window.BenchUpdates()) {
    EXPECT_EQ(update.primes, 3u);
    EXPECT_EQ(update.error, 0);
  }
  // The times to the last prime, not to the update.
  ASSERT_EQ(window.BenchUpdates().size(), 2u);
  EXPECT_EQ(window.BenchUpdates()[0].scoredTime, 700u);
  EXPECT_EQ(window.BenchUpdates()[1].scoredTime, 900u);
}

INSTANTIATE_TEST_SUITE_P(SyncOffAndOn, PrimeCountBenchTest, ::testing::Values(0, 1));

// A fixed-time test has no limit: timer 2, set for the test's seconds while
// the workers are held, stops it. The score is the mean count, rounded down.
TEST_F(BenchJobTest, FixedTimeTestsEndByTimerTwoAndScoreTheMeanCount) {
  FakeClock clock({10, 100, 200, 300, 450}, &host);
  std::vector<size_t> timersAtStart;
  clock.SetAction([&](std::size_t index) {
    if (index == 1 || index == 3) timersAtStart.push_back(window.TimerSettings().size());
  });
  Configure(BENCH_TC, 7, 2, 0, 3, 1);
  RunBench();

  EXPECT_EQ(window.TimerSettings(), (std::vector<uint32_t>{7000, 7000}));
  EXPECT_EQ(window.TimerFirings(), 2u);
  EXPECT_EQ(timersAtStart, (std::vector<size_t>{1, 2}));
  ExpectUpdatesThenDone(2, 1);
  std::vector<BenchUpdate> updates = window.BenchUpdates();
  ASSERT_EQ(updates.size(), 2u);
  uint64_t sum = uint64_t{updates[0].tested} + updates[1].tested;
  EXPECT_EQ(host.m_benchScore.load(), static_cast<uint32_t>(sum / 2));
  EXPECT_EQ(updates[0].testStartTime, 100u);
  EXPECT_EQ(updates[1].testStartTime, 300u);
}

// With no test count the job runs test after test until Abort, sums nothing
// (no end-of-test reading) and leaves no score.
TEST_F(BenchJobTest, NoTestCountRunsUntilAbortWithScoreZero) {
  FakeClock clock({}, &host);
  Configure(BENCH_CT, 10, 0, 0, 2, 0);
  window.onBenchUpdate = [this](std::size_t index, const BenchUpdate&) {
    if (index == 2) host.m_engine.Abort();  // the Abort button during the third update
  };
  RunBench();

  ExpectUpdatesThenDone(3, 1);
  for (const BenchUpdate& update : window.BenchUpdates()) EXPECT_EQ(update.tested, 10u);
  EXPECT_EQ(clock.Readings().size(), 1u + 3u);  // the job's start and each test's start
  EXPECT_EQ(host.m_benchScore.load(), 0u);
}

// The abort arrives while the last of three tests runs, after two tests
// completed: that test is still reported, but there is no score.
TEST_F(BenchJobTest, AbortDuringTheLastTestGivesNoScore) {
  FakeClock clock({0, 1000, 2000, 3000, 4000, 5000, 6000}, &host);
  clock.SetAction([this](std::size_t index) {
    if (index == 5) host.m_engine.Abort();  // the third test's start, workers still held
  });
  Configure(BENCH_CT, 10, 3, 0, 2, 0);
  RunBench();

  ExpectUpdatesThenDone(3, 1);
  std::vector<BenchUpdate> updates = window.BenchUpdates();
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_EQ(updates[0].tested, 10u);
  EXPECT_EQ(updates[1].tested, 10u);
  EXPECT_EQ(updates[1].aborted, 0);
  EXPECT_EQ(updates[2].aborted, 1);
  EXPECT_EQ(updates[2].tested, 0u);
  EXPECT_EQ(host.m_benchScore.load(), 0u);
}

// An Abort pressed right after Run, before the job's first Start, must not
// be lost to Start clearing the engine's abort flag: no test runs at all,
// even with no test count, and there is no score.
TEST_F(BenchJobTest, AbortRequestedBeforeTheFirstTestRunsNoTest) {
  for (uint32_t loops : {3u, 0u}) {
    CJobHost host2{&window};
    FakeClock clock({}, &host2);
    host2.m_benchMode = BENCH_CT;
    host2.m_benchTarget = 10;
    host2.m_benchLoops = loops;
    host2.m_benchThreads = 2;
    host2.RequestAbort();
    BenchJobProc(&host2);

    int aborted = 0, error = 0;
    host2.m_engine.GetFlags(&aborted, &error);
    EXPECT_EQ(aborted, 1) << loops;
    EXPECT_EQ(host2.m_benchScore.load(), 0u) << loops;
    EXPECT_EQ(clock.Readings().size(), 1u) << loops;  // the job's start only: no test began
  }
  window.WaitUntilIdle();
  for (const JobMessage& m : window.Messages()) EXPECT_EQ(m.msg, WM_BENCH_DONE);
}

// A cleared request lets the next job run normally.
TEST_F(BenchJobTest, ClearedAbortRequestRunsEveryTest) {
  FakeClock clock({0, 1000, 1100, 2000, 2200}, &host);
  host.RequestAbort();
  host.ClearAbortRequest();
  Configure(BENCH_CT, 10, 2, 0, 2, 0);
  RunBench();

  ExpectUpdatesThenDone(2, 1);
  EXPECT_EQ(host.m_benchScore.load(), 150u);
}

// An engine error (here the second test's worker threads cannot be created)
// ends the loop, but the score still divides the sum so far by the count.
TEST_F(BenchJobTest, EngineErrorEndsTheLoopWithTheScoreSoFar) {
  FakeClock clock({0, 1000, 1600, 2000}, &host);
  FailThreadCreationAfter(2);  // the first test's two workers, then none
  Configure(BENCH_CT, 10, 3, 0, 2, 0);
  RunBench();

  ExpectUpdatesThenDone(1, 1);  // the failed start sends nothing
  int aborted = 0, error = 0;
  host.m_engine.GetFlags(&aborted, &error);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(clock.Readings().size(), 4u);
  EXPECT_EQ(host.m_testStartTime.load(), 2000u);
  EXPECT_EQ(host.m_benchScore.load(), 200u);  // 600 ms / 3 tests
  EXPECT_EQ(host.m_startFailed.load(), 1);
}

// A Start that fails with the engine's error flag 0 (no arrays for the run,
// or no thread asked for) is recorded and ends the loop as an engine error
// does, instead of trying the next test; a thread that cannot be created is
// recorded too.
TEST_F(BenchJobTest, AFailedStartIsRecordedAndEndsTheLoop) {
  struct StartCase {
    uint32_t threads;
    int threadCreationsLeft;
  };
  const StartCase cases[] = {{0, -1}, {2, 0}};
  for (const StartCase& c : cases) {
    CJobHost host2{&window};
    FakeClock clock({}, &host2);
    host2.m_benchMode = BENCH_CT;
    host2.m_benchTarget = 10;
    host2.m_benchLoops = 3;
    host2.m_benchThreads = c.threads;
    FailThreadCreationAfter(c.threadCreationsLeft);
    BenchJobProc(&host2);
    FailThreadCreationAfter(-1);
    EXPECT_EQ(host2.m_startFailed.load(), 1) << c.threads;
    // The job's start and the failed test's: no second test was tried.
    EXPECT_EQ(clock.Readings().size(), 2u) << c.threads;
    window.WaitUntilIdle();
  }
  for (const JobMessage& m : window.Messages()) EXPECT_EQ(m.msg, WM_BENCH_DONE);
}

// A window that is closing fails every send at once; the job neither waits
// nor stops for it, and still leaves its score.
TEST_F(BenchJobTest, FailedSendsDoNotHoldUpTheJob) {
  FakeClock clock({0, 100, 130, 200, 260, 300, 390}, &host);
  window.SetClosing();
  Configure(BENCH_CT, 10, 3, 0, 2, 0);
  RunBench();

  ExpectUpdatesThenDone(3, 0);
  EXPECT_TRUE(window.BenchUpdates().empty());
  EXPECT_EQ(host.m_benchScore.load(), 60u);  // (30 + 60 + 90) / 3
}

TEST_F(BenchJobTest, RejectedStartBitsRunNoTest) {
  FakeClock clock({}, &host);
  Configure(BENCH_CT, 10, 2, 1025, 2, 0);
  RunBench();

  ExpectUpdatesThenDone(0, 1);
  EXPECT_EQ(clock.Readings().size(), 1u);
  EXPECT_EQ(host.m_engine.Wait(), WAIT_FAILED);
  EXPECT_EQ(host.m_benchScore.load(), 0u);
}

struct StartBitsCase {
  uint32_t bits;
  uint32_t target;
  int sync;
};

class StartBitsBenchTest : public BenchJobTest, public ::testing::WithParamInterface<StartBitsCase> {};

// Odd-only stepping from the smallest number of the bit length: that number
// itself first (even from 2 bits on), then the odd numbers above it.
TEST_P(StartBitsBenchTest, CountsTheCandidatesFromTheSmallestNumberOfTheLength) {
  const StartBitsCase& p = GetParam();
  Configure(BENCH_CT, p.target, 1, p.bits, 1, p.sync);
  RunBench();

  uint32_t expectedPrimes = 0;
  mpz_t candidate;
  mpz_init(candidate);
  if (p.bits > 0) mpz_setbit(candidate, p.bits - 1);
  for (uint32_t i = 0; i < p.target; ++i) {
    if (mpz_probab_prime_p(candidate, 30) > 0) ++expectedPrimes;
    mpz_add_ui(candidate, candidate, mpz_odd_p(candidate) ? 2 : 1);
  }
  mpz_clear(candidate);

  std::vector<BenchUpdate> updates = window.BenchUpdates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].handedOut, p.target);
  EXPECT_EQ(updates[0].tested, p.target);
  EXPECT_EQ(updates[0].primes, expectedPrimes);
  EXPECT_EQ(updates[0].error, 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, StartBitsBenchTest,
                         ::testing::Values(StartBitsCase{0, 6, 0},      // 0 1 3 5 7 9: 2 never tested
                                           StartBitsCase{0, 6, 1},
                                           StartBitsCase{2, 4, 1},      // 2 3 5 7
                                           StartBitsCase{256, 40, 0},
                                           StartBitsCase{1024, 10, 1}));  // 2^1023, then 2^1023 + 1, + 3, ...

TEST(BenchCallbackTest, StampAndAcceptReturnOne) {
  EXPECT_EQ(AcceptPrime("7", nullptr), 1);
  BenchFinishStamp finish;
  const uint64_t before = SteadyMicroseconds();
  {
    FakeClock clock({4321}, nullptr);
    EXPECT_EQ(StampFinishTime(&finish), 1);
  }
  EXPECT_EQ(finish.ms, 4321u);
  EXPECT_GE(finish.microseconds, before);
  EXPECT_LE(finish.microseconds, SteadyMicroseconds());
}

}  // namespace
