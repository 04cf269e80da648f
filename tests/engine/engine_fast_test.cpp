// The search's fast path (TEST_FAST) against GMP: the primes of count-limited
// and closed runs at several thread counts and on every kernel family, from
// 2, at 1024 bits, across the wrap past 2^1024 - 1, across the exact bound
// and from negative starts; the counters; the prime limit; abort.
#include <gmp.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/prime_engine.h"
#include "tests/common/kernel_families.h"
#include "tests/engine/engine_gmp_text.h"
#include "words/mw_kernels.h"

namespace {

std::string MpzText(const mpz_t v) {
  std::vector<char> text(mpz_sizeinbase(v, 10) + 2);
  mpz_get_str(text.data(), 10, v);
  return text.data();
}

// What a run must give: the candidates stepped as the engine steps them
// (the start, then every number or the odd ones, from 2^1024 - 1 on to 0 or
// 1), up to the end or until `count` of them are at least 0.
struct Expected {
  std::vector<std::string> primes;
  uint32_t handedOut = 0;
  uint32_t decided = 0;
  bool wrapped = false;
};

Expected Enumerate(const std::string& start, int oddOnly, uint32_t count, const std::string& end) {
  Expected expected;
  mpz_t v, last, top;
  mpz_init_set_str(v, start.c_str(), 10);
  mpz_init_set_str(last, end.empty() ? "0" : end.c_str(), 10);
  mpz_init(top);
  mpz_ui_pow_ui(top, 2, 1024);
  for (;;) {
    if (!end.empty() ? mpz_cmp(v, last) >= 0 : expected.decided == count) break;
    ++expected.handedOut;
    if (mpz_sgn(v) >= 0) {
      ++expected.decided;
      if (mpz_probab_prime_p(v, 30) > 0) expected.primes.push_back(MpzText(v));
    }
    mpz_add_ui(v, v, oddOnly && mpz_odd_p(v) ? 2 : 1);
    if (mpz_cmp(v, top) >= 0) {
      mpz_sub(v, v, top);
      expected.wrapped = true;
    }
  }
  mpz_clears(v, last, top, nullptr);
  return expected;
}

struct RunResult {
  std::vector<std::string> delivered;  // appended under the engine lock
  uint32_t handedOut = 0, tested = 0, primes = 0;
  int fit = -1, aborted = -1, error = -1, overflow = -1;
};

int Collect(const char* text, void* data) {
  static_cast<RunResult*>(data)->delivered.push_back(text);
  return 1;
}

struct FastSetup {
  std::string start;
  int oddOnly = 0;
  uint32_t count = 0;   // LIMIT_COUNT, 0 for none
  std::string end;      // "" for none
  uint32_t threads = 1;
  uint32_t sieveLimit = 0;
  int limitKind = LIMIT_COUNT;
  bool ordered = true;  // with a prime callback
};

RunResult RunFast(const FastSetup& setup) {
  CPrimeEngine engine;
  RunResult run;
  engine.Reset();
  engine.SetTestStrategy(TEST_FAST);
  engine.SetLimit(setup.limitKind, setup.count);
  engine.SetOddOnly(setup.oddOnly);
  engine.SetRounds(4);
  engine.SetSieveLimit(setup.sieveLimit);
  if (setup.ordered) engine.SetPrimeCallback(Collect, &run);
  EXPECT_EQ(engine.SetStartValue(setup.start.c_str()), 1);
  EXPECT_EQ(engine.SetEndValue(setup.end.c_str()), 1);
  EXPECT_EQ(engine.Start(setup.threads, 1), 1);
  EXPECT_EQ(engine.Wait(), WAIT_OBJECT_0);
  run.fit = engine.GetCounters(&run.handedOut, &run.tested, &run.primes);
  engine.GetFlags(&run.aborted, &run.error);
  run.overflow = engine.IsOverflow();
  return run;
}

struct RangeCase {
  const char* name;
  std::string start;
  int oddOnly;
  uint32_t count;   // decided candidates, when end is ""
  std::string end;
};

const RangeCase kRanges[] = {
    {"from 2, every number", "2", 0, 30000, ""},
    {"from 2, odd only", "2", 1, 30000, ""},
    {"from 2^1023 + 1001, odd only", PowerOfTwoText(1023, 1001), 1, 1200, ""},
    {"across the wrap, every number", PowerOfTwoText(1024, -600), 0, 1500, ""},
    {"across the wrap, odd only", PowerOfTwoText(1024, -601), 1, 1200, ""},
    {"from -1000, every number", "-1000", 0, 3000, ""},
    {"from -1000, odd only", "-1000", 1, 3000, ""},
    {"closed from 10^6", "1000000", 0, 0, "1040000"},
    {"closed from 2^64 + 1, odd only", PowerOfTwoText(64, 1), 1, 0, PowerOfTwoText(64, 12001)},
    {"closed from 2^511 + 1, odd only", PowerOfTwoText(511, 1), 1, 0, PowerOfTwoText(511, 2001)},
    {"closed from -500 to 700, odd only", "-500", 1, 0, "700"},
    {"closed, the end at the start", "1000", 0, 0, "1000"},
    {"closed, the end below the start", "1000", 0, 0, "-5"},
    {"closed and a count: the count ends it", "2", 0, 100, "1000"},
    {"closed to 2^1024 - 1, which is not handed out", PowerOfTwoText(1024, -400), 1, 0,
     PowerOfTwoText(1024, -1)},
    // Segments below the exact bound are decided exactly, those that start at
    // or above it by random bases (eight at a time on a batch family).
    {"closed across the exact bound, odd only", "3317044064679887385957981", 1, 0,
     "3317044064679887385965981"},
};

class FastRangeTest
    : public ::testing::TestWithParam<std::tuple<RangeCase, uint32_t, MwKernelFamily>> {};

// Every prime among the range's candidates, in order, exactly GMP's list,
// and every candidate counted, whatever the thread count and the kernel
// family.
TEST_P(FastRangeTest, DeliversExactlyThePrimesOfTheRange) {
  const RangeCase& range = std::get<0>(GetParam());
  const zv_test::FamilyScope family(std::get<2>(GetParam()));
  SCOPED_TRACE(std::string(range.name) + ", kernels " +
               mw_kernel_family_name(std::get<2>(GetParam())));
  FastSetup setup;
  setup.start = range.start;
  setup.oddOnly = range.oddOnly;
  setup.count = range.count;
  setup.end = range.end;
  setup.threads = std::get<1>(GetParam());
  // With an end and a count the count ends it first in the one such case.
  Expected expected = Enumerate(range.start, range.oddOnly, range.count,
                                range.count ? "" : range.end);
  RunResult run = RunFast(setup);
  EXPECT_EQ(run.delivered, expected.primes);
  EXPECT_EQ(run.primes, expected.primes.size());
  EXPECT_EQ(run.tested, expected.decided);
  EXPECT_EQ(run.handedOut, expected.handedOut);
  EXPECT_EQ(run.overflow, expected.wrapped ? 1 : 0);
  EXPECT_EQ(run.aborted, 0);
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.fit, 1);
}

INSTANTIATE_TEST_SUITE_P(Ranges, FastRangeTest,
                         ::testing::Combine(::testing::ValuesIn(kRanges),
                                            ::testing::Values(1u, 8u, 100u),
                                            ::testing::ValuesIn(zv_test::AvailableKernelFamilies())));

// The sieve limit decides only how much is sieved and what is left to the
// test: a tiny one leaves small sieving primes among the candidates of
// segments that the sieve does not prove.
TEST(FastSieveLimitTest, AnyLimitGivesTheSamePrimes) {
  Expected expected = Enumerate("2", 0, 20000, "");
  for (uint32_t limit : {16u, 1000u, 1u << 24}) {
    SCOPED_TRACE(limit);
    FastSetup setup;
    setup.start = "2";
    setup.count = 20000;
    setup.threads = 4;
    setup.sieveLimit = limit;
    RunResult run = RunFast(setup);
    EXPECT_EQ(run.delivered, expected.primes);
    EXPECT_EQ(run.tested, 20000u);
  }
}

// Without a prime callback nothing is delivered, and the counting is the
// same: the first N candidates and the primes among them.
TEST(FastLimitTest, CountLimitIsClosedWithoutACallback) {
  Expected expected = Enumerate("1000000", 1, 50000, "");
  for (uint32_t threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    FastSetup setup;
    setup.start = "1000000";
    setup.oddOnly = 1;
    setup.count = 50000;
    setup.threads = threads;
    setup.ordered = false;
    RunResult run = RunFast(setup);
    EXPECT_TRUE(run.delivered.empty());
    EXPECT_EQ(run.tested, 50000u);
    EXPECT_EQ(run.handedOut, 50000u);
    EXPECT_EQ(run.primes, expected.primes.size());
  }
}

// The prime limit ends the run at the prime that reaches it, with the
// candidates up to it counted.
TEST(FastLimitTest, PrimeLimitEndsAtThatPrime) {
  for (uint32_t threads : {1u, 8u, 100u}) {
    SCOPED_TRACE(threads);
    FastSetup setup;
    setup.start = "1000";
    setup.count = 50;
    setup.limitKind = LIMIT_PRIMES;
    setup.threads = threads;
    RunResult run = RunFast(setup);
    ASSERT_EQ(run.delivered.size(), 50u);
    EXPECT_EQ(run.delivered.back(), "1361");  // the 50th prime above 1000
    EXPECT_EQ(run.primes, 50u);
    EXPECT_EQ(run.tested, 1361u - 1000u + 1u);
    EXPECT_EQ(run.error, 0);
  }
}

// An abort ends the run early: what was delivered is the first primes, with
// no gap, and as many as were counted.
TEST(FastAbortTest, AbortLeavesAPrefixOfThePrimes) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable reached;
    RunResult run;
  } gate;
  auto collect = [](const char* text, void* data) -> int {
    Gate* g = static_cast<Gate*>(data);
    std::lock_guard<std::mutex> hold(g->mutex);
    g->run.delivered.push_back(text);
    if (g->run.delivered.size() == 100) g->reached.notify_all();
    return 1;
  };
  const std::string start = PowerOfTwoText(64);
  CPrimeEngine engine;
  engine.Reset();
  engine.SetTestStrategy(TEST_FAST);
  engine.SetPrimeCallback(collect, &gate);
  ASSERT_EQ(engine.SetStartValue(start.c_str()), 1);
  ASSERT_EQ(engine.Start(8, 1), 1);
  {
    std::unique_lock<std::mutex> hold(gate.mutex);
    gate.reached.wait(hold, [&] { return gate.run.delivered.size() >= 100; });
  }
  engine.Abort();
  ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
  uint32_t handedOut = 0, tested = 0, primes = 0;
  engine.GetCounters(&handedOut, &tested, &primes);
  int aborted = 0, error = 0;
  engine.GetFlags(&aborted, &error);
  EXPECT_EQ(aborted, 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(primes, gate.run.delivered.size());
  Expected expected = Enumerate(start, 0, tested, "");
  EXPECT_EQ(gate.run.delivered, expected.primes);  // the primes of the counted candidates
  EXPECT_LE(tested, handedOut);
}

// Neither the strategy nor the end value outlives a Reset.
TEST(FastStrategyTest, ResetReturnsToTheSpecifiedTest) {
  CPrimeEngine engine;
  RunResult run;
  engine.Reset();
  engine.SetTestStrategy(TEST_FAST);
  ASSERT_EQ(engine.SetEndValue("100"), 1);
  engine.Reset();
  engine.SetLimit(LIMIT_COUNT, 10);
  engine.SetPrimeCallback(Collect, &run);
  ASSERT_EQ(engine.Start(1, 1), 1);
  ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
  engine.GetCounters(&run.handedOut, &run.tested, &run.primes);
  // The specified path from 2, open: 2 .. 11, and no end left at 100.
  EXPECT_EQ(run.delivered, (std::vector<std::string>{"2", "3", "5", "7", "11"}));
  EXPECT_EQ(run.tested, 10u);
}

// A held start may still move the start value: the sieve's residues are
// taken from the distance to the value it was prepared with, wherever the
// candidates then lie.
TEST(FastStrategyTest, HeldStartMayMoveTheStartValue) {
  for (const char* moved : {"1000", "-3", "123456789012345678901234567"}) {
    SCOPED_TRACE(moved);
    CPrimeEngine engine;
    RunResult run;
    engine.Reset();
    engine.SetTestStrategy(TEST_FAST);
    engine.SetLimit(LIMIT_COUNT, 3000);
    engine.SetPrimeCallback(Collect, &run);
    ASSERT_EQ(engine.SetStartValue("5000000"), 1);
    ASSERT_EQ(engine.Start(4, 0), 1);
    ASSERT_EQ(engine.SetStartValue(moved), 1);
    engine.Unlock();
    ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
    EXPECT_EQ(run.delivered, Enumerate(moved, 0, 3000, "").primes);
  }
}

TEST(FastEndValueTest, FollowsTheStartValueRules) {
  struct Case {
    std::string text;
    int accepted;
  } cases[] = {
      {PowerOfTwoText(1024, -1), 1}, {PowerOfTwoText(1024), 0}, {std::string(310, '1'), 0},
      {"", 1}, {"-7", 1}, {"1,000", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CPrimeEngine engine;
    EXPECT_EQ(engine.SetEndValue(c.text.c_str()), c.accepted);
  }
  CPrimeEngine engine;
  EXPECT_EQ(engine.SetEndValue(nullptr), 1);
}

// The specified path honours an end too: every prime below it, in order.
TEST(SpecifiedEndValueTest, ClosedRangeOnTheSpecifiedPath) {
  for (uint32_t threads : {1u, 8u, 100u}) {
    SCOPED_TRACE(threads);
    CPrimeEngine engine;
    RunResult run;
    engine.Reset();
    engine.SetRounds(24);  // no small composite passes whatever the bases
    engine.SetPrimeCallback(Collect, &run);
    ASSERT_EQ(engine.SetStartValue("1000"), 1);
    ASSERT_EQ(engine.SetEndValue("3000"), 1);
    ASSERT_EQ(engine.Start(threads, 1), 1);
    ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
    engine.GetCounters(&run.handedOut, &run.tested, &run.primes);
    Expected expected = Enumerate("1000", 0, 0, "3000");
    EXPECT_EQ(run.delivered, expected.primes);
    EXPECT_EQ(run.tested, 2000u);
    EXPECT_EQ(run.handedOut, 2000u);
  }
}

}  // namespace
