// Runs of the engine checked against an independent list of primes: ordered
// delivery at several thread counts, the limits, the stepping, start values
// around 0 and the wrap past 2^1024 - 1.
#include <gmp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prime_engine.h"
#include "tests/engine/engine_gmp_text.h"

namespace {

// The first n primes at or above start (primes below 2 do not exist, so a
// start of 0, 1 or a negative one gives the primes from 2).
std::vector<std::string> GmpPrimesFrom(const std::string& start, size_t n) {
  mpz_t p;
  mpz_init_set_str(p, start.c_str(), 10);
  mpz_sub_ui(p, p, 1);
  if (mpz_cmp_ui(p, 1) < 0) mpz_set_ui(p, 1);
  std::vector<std::string> primes;
  while (primes.size() < n) {
    mpz_nextprime(p, p);
    char* text = mpz_get_str(nullptr, 10, p);
    primes.push_back(text);
    void (*release)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(text, std::char_traits<char>::length(text) + 1);
  }
  mpz_clear(p);
  return primes;
}

struct RunSetup {
  std::string start = "2";
  int oddOnly = 0;
  int limitKind = LIMIT_COUNT;
  uint32_t limit = 0;
  uint32_t threads = 1;
  bool ordered = true;  // with a prime callback
  // Among small numbers some composites fool a round often (703 = 19 x 37
  // passes for 162 of its bases); with many rounds a run of the probabilistic
  // test takes no composite for a prime whichever bases the threads draw.
  int rounds = 24;
};

struct RunResult {
  std::vector<std::string> delivered;  // appended under the engine lock
  uint32_t handedOut = 0;
  uint32_t tested = 0;
  uint32_t primes = 0;
  int countersFit = 0;
  int aborted = -1;
  int error = -1;
  int overflow = -1;
};

int Collect(const char* text, void* data) {
  static_cast<RunResult*>(data)->delivered.push_back(text);
  return 1;
}

RunResult RunEngine(const RunSetup& setup) {
  CPrimeEngine engine;
  RunResult result;
  engine.Reset();
  engine.SetLimit(setup.limitKind, setup.limit);
  engine.SetOddOnly(setup.oddOnly);
  engine.SetRounds(setup.rounds);
  if (setup.ordered) engine.SetPrimeCallback(Collect, &result);
  EXPECT_EQ(engine.SetStartValue(setup.start.c_str()), 1);
  EXPECT_EQ(engine.Start(setup.threads, 1), 1);
  EXPECT_EQ(engine.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(engine.IsRunning(), 0);
  result.countersFit = engine.GetCounters(&result.handedOut, &result.tested, &result.primes);
  engine.GetFlags(&result.aborted, &result.error);
  result.overflow = engine.IsOverflow();
  return result;
}

// Every prime delivered, strictly ascending and none left out, is a prefix
// of the list of primes from the start.
void ExpectOrderedPrefix(const RunResult& run, const std::string& start) {
  std::vector<std::string> expected = GmpPrimesFrom(start, run.delivered.size());
  EXPECT_EQ(run.delivered, expected);
  EXPECT_EQ(run.delivered.size(), run.primes);
}

class OrderedDeliveryTest : public ::testing::TestWithParam<uint32_t> {};

// The same first primes, in order, whatever the number of threads.
TEST_P(OrderedDeliveryTest, PrimeLimitDeliversTheFirstPrimesInOrder) {
  RunSetup setup;
  setup.start = PowerOfTwoText(64);
  setup.limitKind = LIMIT_PRIMES;
  setup.limit = 60;
  setup.threads = GetParam();
  RunResult run = RunEngine(setup);
  EXPECT_EQ(run.delivered, GmpPrimesFrom(setup.start, 60));
  EXPECT_EQ(run.primes, 60u);
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.aborted, 0);
  EXPECT_EQ(run.overflow, 0);
  EXPECT_EQ(run.countersFit, 1);
}

TEST_P(OrderedDeliveryTest, CountLimitIsExactAndLeavesNoGap) {
  RunSetup setup;
  setup.start = PowerOfTwoText(40);
  setup.limit = 2000;
  setup.threads = GetParam();
  RunResult run = RunEngine(setup);
  EXPECT_EQ(run.tested, 2000u);
  EXPECT_GE(run.handedOut, run.tested);
  EXPECT_LE(run.handedOut, run.tested + setup.threads - 1);  // in flight at the stop
  // On one thread the range is closed, so its primes are there. On many, a
  // prime is counted only in its turn, and while the worker holding the
  // oldest candidate is not scheduled the others can count the whole limit
  // in composites: what was delivered must still be the first primes.
  if (setup.threads == 1) {
    EXPECT_GT(run.primes, 0u);
  }
  ExpectOrderedPrefix(run, setup.start);
}

// Without a prime callback the results are counted in completion order; the
// limits hold all the same.
TEST_P(OrderedDeliveryTest, LimitsAreExactWithoutOrderedDelivery) {
  RunSetup setup;
  setup.start = PowerOfTwoText(48);
  setup.ordered = false;
  setup.threads = GetParam();
  setup.limitKind = LIMIT_PRIMES;
  setup.limit = 40;
  RunResult byPrimes = RunEngine(setup);
  EXPECT_EQ(byPrimes.primes, 40u);
  EXPECT_TRUE(byPrimes.delivered.empty());
  setup.limitKind = LIMIT_COUNT;
  setup.limit = 1500;
  RunResult byCount = RunEngine(setup);
  EXPECT_EQ(byCount.tested, 1500u);
  EXPECT_EQ(byCount.error, 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, OrderedDeliveryTest, ::testing::Values(1u, 2u, 8u, 64u, 100u));

TEST(EngineLimitTest, CountLimitOfOneEndsAtTheFirstResult) {
  RunSetup setup;
  setup.start = PowerOfTwoText(32);
  setup.limit = 1;
  setup.threads = 8;
  RunResult run = RunEngine(setup);
  EXPECT_EQ(run.tested, 1u);
  EXPECT_GE(run.handedOut, 1u);
  EXPECT_LE(run.handedOut, 8u);
}

// pi(10^4) = 1229 on one thread: every candidate 0 .. 9999, or 2 and the odd
// ones, is counted.
TEST(EngineKnownCountTest, PrimesBelowTenThousand) {
  struct Case {
    const char* start;
    int oddOnly;
    uint32_t count;
  } cases[] = {{"0", 0, 10000}, {"2", 1, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    RunSetup setup;
    setup.start = c.start;
    setup.oddOnly = c.oddOnly;
    setup.limit = c.count;
    setup.ordered = false;
    RunResult run = RunEngine(setup);
    EXPECT_EQ(run.tested, c.count);
    EXPECT_EQ(run.primes, 1229u);
  }
}

// On several threads, the 1229th prime delivered is the last one below 10^4
// or, with 2 stepped over, the first one above.
TEST(EngineKnownCountTest, OrderedOnSeveralThreadsUpToKnownPrimes) {
  struct Case {
    int oddOnly;
    uint32_t primes;
    const char* first;
    const char* last;
  } cases[] = {{0, 1229, "2", "9973"}, {1, 1229, "3", "10007"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oddOnly);
    RunSetup setup;
    setup.start = "0";
    setup.oddOnly = c.oddOnly;
    setup.limitKind = LIMIT_PRIMES;
    setup.limit = c.primes;
    setup.threads = 8;
    RunResult run = RunEngine(setup);
    ASSERT_EQ(run.delivered.size(), c.primes);
    EXPECT_EQ(run.delivered.front(), c.first);
    EXPECT_EQ(run.delivered.back(), c.last);
    EXPECT_EQ(run.primes, c.primes);
    EXPECT_EQ(run.delivered, GmpPrimesFrom(c.first, c.primes));
  }
}

// Odd-only stepping: an even start is tested itself, then the odd numbers.
TEST(EngineSteppingTest, OddOnlyFromTwoAndFromOne) {
  struct Case {
    const char* start;
    std::vector<std::string> primes;
  } cases[] = {
      {"2", {"2", "3", "5", "7", "11", "13", "17", "19"}},  // 2 3 5 ... 19
      {"1", {"3", "5", "7", "11", "13", "17", "19"}},       // 1 3 5 ... 19
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    RunSetup setup;
    setup.start = c.start;
    setup.oddOnly = 1;
    setup.limit = 10;
    RunResult run = RunEngine(setup);
    EXPECT_EQ(run.delivered, c.primes);
    EXPECT_EQ(run.tested, 10u);
    EXPECT_EQ(run.handedOut, 10u);
  }
}

// 0 and 1 are counted as calculations but never as primes.
TEST(EngineSteppingTest, ZeroAndOneAreTestedNotPrime) {
  struct Case {
    const char* start;
    std::vector<std::string> primes;
  } cases[] = {{"0", {}}, {"1", {"2"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    RunSetup setup;
    setup.start = c.start;
    setup.limit = 2;
    RunResult run = RunEngine(setup);
    EXPECT_EQ(run.tested, 2u);
    EXPECT_EQ(run.delivered, c.primes);
    EXPECT_EQ(run.primes, c.primes.size());
  }
}

// Negative candidates are handed out but not tested; counting begins at 0.
// The small primes from 2 on share a factor with the product of small primes
// made from the start's bit length, and must still be found. Climbing to 0
// is no wrap.
TEST(EngineSteppingTest, NegativeStartClimbsThroughZero) {
  RunSetup setup;
  setup.start = "-1000";
  setup.limitKind = LIMIT_PRIMES;
  setup.limit = 30;
  RunResult run = RunEngine(setup);
  EXPECT_EQ(run.delivered, GmpPrimesFrom("2", 30));
  EXPECT_EQ(run.tested, 114u);  // 0 .. 113, the 30th prime
  EXPECT_EQ(run.handedOut, 1000u + 114u);
  EXPECT_EQ(run.overflow, 0);
  EXPECT_EQ(run.countersFit, 1);

  setup.start = "-99";
  setup.oddOnly = 1;
  setup.threads = 4;
  RunResult odd = RunEngine(setup);
  EXPECT_EQ(odd.delivered, GmpPrimesFrom("3", 30));
  EXPECT_EQ(odd.overflow, 0);
}

// From 2^1024 - 1 the candidates wrap to 0, 1, 2, ...: the small primes,
// every one a factor of the product of small primes, must be found, and the
// wrap is reported.
TEST(EngineSteppingTest, CandidatesWrapPastTheLargestValue) {
  struct Case {
    int oddOnly;
    const char* firstPrime;
  } cases[] = {{0, "2"}, {1, "3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oddOnly);
    RunSetup setup;
    setup.start = PowerOfTwoText(1024, -1);
    setup.oddOnly = c.oddOnly;
    setup.limitKind = LIMIT_PRIMES;
    setup.limit = 140;  // up to 811, beyond the largest factor of the product
    setup.threads = 4;
    RunResult run = RunEngine(setup);
    EXPECT_EQ(run.delivered, GmpPrimesFrom(c.firstPrime, 140));
    EXPECT_EQ(run.overflow, 1);
    EXPECT_EQ(run.error, 0);
  }
}

}  // namespace
