// The search job against the real engine, with a fake window and clock.
#include "jobs/search_job.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "jobs/job_host.h"
#include "platform/core/thread.h"
#include "tests/engine/engine_gmp_text.h"
#include "tests/jobs/job_fake_clock.h"
#include "tests/jobs/job_fake_window.h"

namespace {

bool IsPrime(const std::string& decimal) {
  mpz_t n;
  mpz_init_set_str(n, decimal.c_str(), 10);
  bool prime = mpz_probab_prime_p(n, 30) > 0;
  mpz_clear(n);
  return prime;
}

// Steps through the engine's candidates from start: every number, or with
// odd-only stepping the start itself and then odd numbers.
class Candidates {
 public:
  Candidates(const std::string& start, int oddOnly) : m_oddOnly(oddOnly) {
    mpz_init_set_str(m_value, start.c_str(), 10);
  }
  ~Candidates() { mpz_clear(m_value); }
  std::string Text() const {
    char* text = mpz_get_str(nullptr, 10, m_value);
    std::string result = text;
    free(text);
    return result;
  }
  int CompareWith(const std::string& decimal) const {
    mpz_t other;
    mpz_init_set_str(other, decimal.c_str(), 10);
    int order = mpz_cmp(m_value, other);
    mpz_clear(other);
    return order;
  }
  void Next() { mpz_add_ui(m_value, m_value, m_oddOnly && mpz_odd_p(m_value) ? 2 : 1); }

 private:
  mpz_t m_value;
  int m_oddOnly;
};

// The delivered texts are candidates in strictly ascending order, and no
// prime among the candidates is missing up to the last one delivered, or,
// with a candidate count, among the first that many. A composite among them
// is let pass: the random-base test may accept one (703 = 19 x 37 passes
// four rounds about once in 400 with no sieve product below it).
::testing::AssertionResult DeliveredInOrderWithoutGaps(const std::vector<std::string>& delivered,
                                                       const std::string& start, int oddOnly,
                                                       uint32_t candidateCount = 0) {
  Candidates candidates(start, oddOnly);
  size_t next = 0;
  for (uint32_t n = 0; candidateCount != 0 ? n < candidateCount : next < delivered.size(); ++n) {
    std::string text = candidates.Text();
    if (next < delivered.size() && candidates.CompareWith(delivered[next]) > 0) {
      return ::testing::AssertionFailure() << delivered[next] << " is out of order or no candidate";
    }
    if (next < delivered.size() && delivered[next] == text) {
      ++next;
    } else if (IsPrime(text)) {
      return ::testing::AssertionFailure() << "the prime " << text << " is missing";
    }
    candidates.Next();
  }
  if (next < delivered.size()) {
    return ::testing::AssertionFailure() << delivered[next] << " lies beyond the counted candidates";
  }
  return ::testing::AssertionSuccess();
}

class SearchJobTest : public ::testing::Test {
 protected:
  void Configure(const std::string& start, uint32_t count, int oddOnly, uint32_t threads) {
    host.m_searchStart = start;
    host.m_searchCount = count;
    host.m_searchOddOnly = oddOnly;
    host.m_searchThreads = threads;
    host.m_searchRounds = 4;
    host.m_searchTextForm = PRIME_TEXT_LF;
  }

  // Runs the job on a thread of its own to its end, then lets the window
  // handle everything it was sent.
  void RunSearch() {
    std::thread job([this] {
      jobThreadId = GetCurrentThreadId();
      SearchJobProc(&host);
    });
    job.join();
    window.WaitUntilIdle();
  }

  // RunSearch for a search that is to end by an abort: fails, with a
  // message, when the job has not ended within bound, and then lets the
  // workers go (no budget, the engine aborted) so that the test ends.
  void RunSearchEndingWithin(std::chrono::seconds bound) {
    std::promise<void> ended;
    std::future<void> end = ended.get_future();
    std::thread job([this, &ended] {
      jobThreadId = GetCurrentThreadId();
      SearchJobProc(&host);
      ended.set_value();
    });
    if (end.wait_for(bound) != std::future_status::ready) {
      ADD_FAILURE() << "the search did not end within " << bound.count()
                    << " s of the abort: the workers waiting for room never saw it";
      host.m_outputQueue.SetBudget(~std::size_t(0));
      host.m_engine.Abort();
    }
    job.join();
    window.WaitUntilIdle();
  }

  struct Counters {
    int fit = 0;
    uint32_t handedOut = 0, tested = 0, primes = 0;
    int aborted = 0, error = 0;
  };
  Counters ReadCounters() {
    Counters c;
    c.fit = host.m_engine.GetCounters(&c.handedOut, &c.tested, &c.primes);
    host.m_engine.GetFlags(&c.aborted, &c.error);
    return c;
  }

  // Every WM_SEARCH_OUTPUT came from a worker, one per block of primes (at
  // least one when there were primes, at most one per prime), and preceded
  // the one WM_SEARCH_DONE, which the job thread posted last.
  void ExpectOutputsThenDone(uint32_t primes) {
    std::vector<JobMessage> messages = window.Messages();
    ASSERT_LE(messages.size(), primes + 1u);
    ASSERT_GE(messages.size(), primes > 0 ? 2u : 1u);
    for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
      EXPECT_EQ(messages[i].msg, WM_SEARCH_OUTPUT) << i;
      EXPECT_FALSE(messages[i].sent);
      EXPECT_NE(messages[i].threadId, jobThreadId);
    }
    EXPECT_EQ(messages.back().msg, WM_SEARCH_DONE);
    EXPECT_FALSE(messages.back().sent);
    EXPECT_EQ(messages.back().threadId, jobThreadId);
    EXPECT_TRUE(window.QueueEmptyAtSearchDone());
  }

  CJobHost host{&window};
  FakeJobWindow window{&host};  // destroyed first: its thread uses the host
  uint32_t jobThreadId = 0;
};

TEST_F(SearchJobTest, FromTwoWithCountTenDeliversTheFivePrimesInOrder) {
  FakeClock clock({100, 250}, &host);
  Configure("2", 10, 0, 1);
  RunSearch();

  EXPECT_EQ(window.DrainedTexts(), (std::vector<std::string>{"2", "3", "5", "7", "11"}));
  ExpectOutputsThenDone(5);
  Counters c = ReadCounters();
  EXPECT_EQ(c.fit, 1);
  EXPECT_EQ(c.tested, 10u);
  EXPECT_EQ(c.handedOut, 10u);
  EXPECT_EQ(c.primes, 5u);
  EXPECT_EQ(c.aborted, 0);
  EXPECT_EQ(c.error, 0);
  // The elapsed time counts from the second reading, just before the start.
  std::vector<ClockReading> readings = clock.Readings();
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings[1].threadId, jobThreadId);
  EXPECT_EQ(readings[1].running, 0);
  EXPECT_EQ(host.m_testStartTime.load(), 250u);
}

struct SearchCase {
  const char* start;
  uint32_t count;
  int oddOnly;
  uint32_t threads;
};

class SearchDeliveryTest : public SearchJobTest, public ::testing::WithParamInterface<SearchCase> {};

// Whatever the thread count, exactly the count is tested and the primes
// delivered are the smallest ones among the candidates, with no gap. With
// one thread the counted candidates are the first ones.
TEST_P(SearchDeliveryTest, CountsExactlyAndDeliversWithoutGaps) {
  const SearchCase& p = GetParam();
  Configure(p.start, p.count, p.oddOnly, p.threads);
  RunSearch();

  Counters c = ReadCounters();
  EXPECT_EQ(c.tested, p.count);
  EXPECT_GE(c.handedOut, p.count);
  EXPECT_LE(c.handedOut, p.count + p.threads);
  EXPECT_EQ(c.aborted, 0);
  EXPECT_EQ(c.error, 0);
  std::vector<std::string> drained = window.DrainedTexts();
  EXPECT_EQ(drained.size(), c.primes);
  EXPECT_TRUE(DeliveredInOrderWithoutGaps(drained, p.start, p.oddOnly));
  ExpectOutputsThenDone(c.primes);
  if (p.threads == 1) {
    // The first `count` candidates were the ones counted.
    EXPECT_TRUE(DeliveredInOrderWithoutGaps(drained, p.start, p.oddOnly, p.count));
  }
}

INSTANTIATE_TEST_SUITE_P(Searches, SearchDeliveryTest,
                         ::testing::Values(SearchCase{"2", 5, 1, 1},       // 2 3 5 7 9
                                           SearchCase{"1", 6, 1, 1},       // 1 3 5 7 9 11
                                           SearchCase{"0", 2, 0, 1},       // neither is prime
                                           SearchCase{"2", 3, 0, 8},       // more threads than the count
                                           SearchCase{"2", 1, 0, 100},
                                           SearchCase{"2", 400, 1, 7},
                                           SearchCase{"1000000000000", 300, 0, 100}));

// The search decides small candidates exactly: from 650 with odd-only
// stepping and a count of 30, 703 = 19 x 37 (which passes a random-base
// round for 162 of its bases) is never among the primes; and every number
// from 2 up to 10^6 gives exactly the primes below it, with no gap and no
// pseudoprime, on one thread and on several, run after run.
TEST_F(SearchJobTest, SmallCandidatesAreDecidedExactly) {
  Configure("650", 30, 1, 1);
  RunSearch();
  EXPECT_EQ(window.DrainedTexts(),
            (std::vector<std::string>{"653", "659", "661", "673", "677", "683", "691", "701"}));
}

class SearchBelowAMillionTest : public SearchJobTest,
                                public ::testing::WithParamInterface<uint32_t> {};

TEST_P(SearchBelowAMillionTest, DeliversExactlyThePrimesRunAfterRun) {
  static const std::vector<std::string> primes = [] {
    std::vector<std::string> list;
    std::vector<bool> composite(1000001, false);
    for (uint32_t n = 2; n <= 1000000; ++n) {
      if (composite[n]) continue;
      list.push_back(std::to_string(n));
      for (uint64_t m = uint64_t(n) * n; m <= 1000000; m += n) composite[m] = true;
    }
    return list;
  }();
  for (int repetition = 0; repetition < 3; ++repetition) {
    SCOPED_TRACE(repetition);
    const size_t before = window.DrainedTexts().size();
    Configure("2", 999999, 0, GetParam());  // 2 .. 1000000
    RunSearch();
    std::vector<std::string> drained = window.DrainedTexts();
    ASSERT_GE(drained.size(), before);
    EXPECT_TRUE(std::vector<std::string>(drained.begin() + before, drained.end()) == primes);
    EXPECT_EQ(ReadCounters().tested, 999999u);
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, SearchBelowAMillionTest, ::testing::Values(1u, 8u));

class RejectedStartTest : public SearchJobTest, public ::testing::WithParamInterface<std::string> {};

// The engine refuses the text: nothing starts, the end is posted at once and
// the counters read 0.
TEST_P(RejectedStartTest, PostsTheEndAtOnceWithCountersZero) {
  FakeClock clock({40, 90}, &host);
  Configure(GetParam(), 10, 0, 4);
  RunSearch();

  std::vector<JobMessage> messages = window.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].msg, WM_SEARCH_DONE);
  Counters c = ReadCounters();
  EXPECT_EQ(c.handedOut, 0u);
  EXPECT_EQ(c.tested, 0u);
  EXPECT_EQ(c.primes, 0u);
  EXPECT_EQ(host.m_engine.Wait(), WAIT_FAILED);  // no worker was ever created
  EXPECT_EQ(clock.Readings().size(), 1u);
  EXPECT_EQ(host.m_testStartTime.load(), 40u);
}

INSTANTIATE_TEST_SUITE_P(TooLarge, RejectedStartTest,
                         ::testing::Values(PowerOfTwoText(1024),          // 309 digits, above 2^1024 - 1
                                           std::string(310, '0')));  // longer than 309 characters

struct StartCase {
  uint32_t threads;
  int threadCreationsLeft;  // -1: every creation succeeds
  int expectedStartFailed;
  int expectedError;        // the engine's own flag tells only some failures
};

// Every Start that fails is recorded for the window, also the one whose
// engine error flag stays 0 (no arrays for the run; no thread asked for).
TEST_F(SearchJobTest, AFailedStartIsRecordedWhateverTheEngineFlags) {
  const StartCase cases[] = {
      {2, -1, 0, 0},  // runs
      {0, -1, 1, 0},  // Start fails with the error flag 0, like a failed allocation
      {2, 1, 1, 1},   // the second worker cannot be created
  };
  for (const StartCase& c : cases) {
    CJobHost host2{&window};
    host2.m_searchStart = "2";
    host2.m_searchCount = 10;
    host2.m_searchThreads = c.threads;
    host2.m_searchRounds = 4;
    host2.m_startFailed = 1;
    host2.ClearAbortRequest();  // what the window does before each job
    FailThreadCreationAfter(c.threadCreationsLeft);
    SearchJobProc(&host2);
    FailThreadCreationAfter(-1);
    int aborted = 0, error = 0;
    host2.m_engine.GetFlags(&aborted, &error);
    EXPECT_EQ(host2.m_startFailed.load(), c.expectedStartFailed) << c.threads;
    EXPECT_EQ(error, c.expectedError) << c.threads;
    window.WaitUntilIdle();
  }
}

TEST_F(SearchJobTest, AbortEndsTheSearchAfterTheLastOutput) {
  Configure("1000000000000", 2147483647u, 0, 4);
  window.onSearchOutput = [this](std::size_t index) {
    if (index == 0) host.m_engine.Abort();  // the Abort button, on the window's thread
  };
  RunSearch();

  Counters c = ReadCounters();
  EXPECT_EQ(c.aborted, 1);
  EXPECT_EQ(c.error, 0);
  EXPECT_GE(c.primes, 1u);
  EXPECT_LT(c.tested, 2147483647u);
  std::vector<std::string> drained = window.DrainedTexts();
  EXPECT_TRUE(DeliveredInOrderWithoutGaps(drained, "1000000000000", 0));
  ExpectOutputsThenDone(c.primes);
}

// An Abort pressed between Run and the search's Start is applied after Start
// (which clears the engine's abort flag): the workers end without testing and
// the search ends aborted instead of running its whole count.
TEST_F(SearchJobTest, AbortRequestedBeforeStartEndsTheSearchAtOnce) {
  Configure("2", 2147483647u, 0, 4);
  host.RequestAbort();
  RunSearch();

  Counters c = ReadCounters();
  EXPECT_EQ(c.aborted, 1);
  EXPECT_EQ(c.error, 0);
  EXPECT_EQ(c.tested, 0u);
  ExpectOutputsThenDone(0);
}

// Waits, with a generous bound, until every worker of the search waits for
// room in the queue: they then take no segment until the window drains.
::testing::AssertionResult AllWorkersWaitForRoom(const COutputQueue& queue, int workers) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (queue.WaitingForRoom() < workers) {
    if (std::chrono::steady_clock::now() > deadline) {
      return ::testing::AssertionFailure() << queue.WaitingForRoom() << " of " << workers
                                           << " workers wait for room";
    }
    std::this_thread::yield();
  }
  return ::testing::AssertionSuccess();
}

// A window that does not drain (a slow disk, a paused pipe) holds the
// search: the queue stays within its budget and what the segments in
// flight add (4 x threads + 4 segments, none larger than its largest
// block), far below what the search writes; once drained, the search goes
// on and delivers every prime.
TEST_F(SearchJobTest, AWindowThatDoesNotDrainHoldsTheQueueAtItsBudget) {
  constexpr uint32_t kThreads = 3;
  constexpr std::size_t kBudget = 64 * 1024;
  Configure("2", 20000000, 0, kThreads);  // about 10 MB of lines
  host.m_outputQueue.SetBudget(kBudget);
  host.m_outputQueue.ResetCounters();
  bool held = false;
  window.onSearchOutput = [&](std::size_t index) {
    if (index != 0) return;
    held = AllWorkersWaitForRoom(host.m_outputQueue, kThreads);
  };
  RunSearch();

  EXPECT_TRUE(held);
  const COutputQueue& queue = host.m_outputQueue;
  EXPECT_GE(queue.PeakBytes(), kBudget);
  EXPECT_LE(queue.PeakBytes(), kBudget + (4 * kThreads + 4) * queue.LargestBlock());
  const std::vector<std::string> drained = window.DrainedTexts();
  std::size_t bytes = 0;
  for (const std::string& text : drained) bytes += text.size() + 1;
  EXPECT_GT(bytes, 8 * queue.PeakBytes());
  Counters c = ReadCounters();
  EXPECT_EQ(c.tested, 20000000u);
  EXPECT_EQ(drained.size(), c.primes);
  EXPECT_EQ(c.primes, 1270607u);  // the primes below 20000002
  EXPECT_EQ(drained.back(), "19999999");
}

// The Abort button while every worker waits for room ends the search at
// once, the queue undrained.
TEST_F(SearchJobTest, AbortReachesWorkersWaitingForRoom) {
  constexpr uint32_t kThreads = 4;
  Configure("2", 2147483647u, 0, kThreads);
  host.m_outputQueue.SetBudget(16 * 1024);
  window.onSearchOutput = [&](std::size_t index) {
    if (index != 0) return;
    EXPECT_TRUE(AllWorkersWaitForRoom(host.m_outputQueue, kThreads));
    host.RequestAbort();  // on the window's thread, as the button does
  };
  RunSearchEndingWithin(std::chrono::seconds(120));

  Counters c = ReadCounters();
  EXPECT_EQ(c.aborted, 1);
  EXPECT_EQ(c.error, 0);
  EXPECT_LT(c.tested, 2147483647u);
  EXPECT_EQ(window.DrainedTexts().size(), c.primes);
  EXPECT_TRUE(DeliveredInOrderWithoutGaps(window.DrainedTexts(), "2", 0));
}

}  // namespace
