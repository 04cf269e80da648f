// The search's fast path (TEST_FAST) against GMP: the primes of count-limited
// and closed runs at several thread counts, on every kernel family and in
// every delivery, from 2, at 1024 bits, across the wrap past 2^1024 - 1,
// across the exact bound and from negative starts; the counters; the prime
// limit; abort.
#include <gmp.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/prime_engine.h"
#include "tests/common/kernel_families.h"
#include "tests/engine/engine_fast_run.h"
#include "tests/engine/engine_gmp_text.h"
#include "words/mw_kernels.h"

namespace {

int Collect(const char* text, void* data) {
  static_cast<RunResult*>(data)->texts.push_back(text);
  return 1;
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
    : public ::testing::TestWithParam<
          std::tuple<RangeCase, uint32_t, MwKernelFamily, Delivery>> {};

// Every prime among the range's candidates, in order, exactly GMP's list,
// and every candidate counted, whatever the thread count, the kernel family
// and however the primes are delivered.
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
  setup.delivery = std::get<3>(GetParam());
  // With an end and a count the count ends it first in the one such case.
  Expected expected = Enumerate(range.start, range.oddOnly, range.count,
                                range.count ? "" : range.end);
  RunResult run = RunFast(setup);
  EXPECT_TRUE(DeliveredExactly(run, setup.delivery, expected.primes));
  EXPECT_EQ(run.primes, expected.primes.size());
  EXPECT_EQ(run.tested, expected.decided);
  EXPECT_EQ(run.handedOut, expected.handedOut);
  EXPECT_EQ(run.overflow, expected.wrapped ? 1 : 0);
  EXPECT_EQ(run.aborted, 0);
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.fit, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, FastRangeTest,
    ::testing::Combine(::testing::ValuesIn(kRanges), ::testing::Values(1u, 8u, 100u),
                       ::testing::ValuesIn(zv_test::KernelFamiliesBesideThreads()),
                       ::testing::Values(Delivery::TEXTS)));

// The deliveries in blocks on the family in force: what a segment's result
// holds does not depend on the family that decided it.
INSTANTIATE_TEST_SUITE_P(Blocks, FastRangeTest,
                         ::testing::Combine(::testing::ValuesIn(kRanges),
                                            ::testing::Values(1u, 8u, 100u),
                                            ::testing::Values(mw_kernel_family_default()),
                                            ::testing::Values(Delivery::CRLF_BLOCKS,
                                                              Delivery::NEWEST_BLOCKS)));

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
    EXPECT_EQ(run.texts, expected.primes);
    EXPECT_EQ(run.tested, 20000u);
  }
}

// Above the exact bound a range's sieve depth follows its length (a short
// range sieves by fewer primes): whatever the depth, the automatic one or a
// fixed one from the shallowest to the deepest, the primes are GMP's, for
// ranges bounded by a count and by an end, on one thread and on three.
TEST(FastSieveLimitTest, AnyDepthGivesTheSamePrimesAboveTheExactBound) {
  struct DepthRange {
    std::string start;
    uint32_t count;
    std::string end;
    uint32_t threads;
  };
  const DepthRange ranges[] = {
      {PowerOfTwoText(255, 1), 3000, "", 1},
      {PowerOfTwoText(511, -4001), 0, PowerOfTwoText(511, 2000), 3},
      {PowerOfTwoText(1023, 12345), 1500, "", 3},
  };
  for (const DepthRange& range : ranges) {
    const Expected expected = Enumerate(range.start, 1, range.count, range.end);
    ASSERT_FALSE(expected.primes.empty());
    for (uint32_t limit : {0u, 1024u, 99991u, 1u << 24}) {
      SCOPED_TRACE(range.start.substr(0, 12) + "..., sieve limit " + std::to_string(limit));
      FastSetup setup;
      setup.start = range.start;
      setup.oddOnly = 1;
      setup.count = range.count;
      setup.end = range.end;
      setup.threads = range.threads;
      setup.sieveLimit = limit;
      RunResult run = RunFast(setup);
      EXPECT_EQ(run.texts, expected.primes);
      EXPECT_EQ(run.tested, expected.decided);
    }
  }
}

// Without delivery (no callback, or blocks of no text) nothing is
// delivered, and the counting is the same: the first N candidates and the
// primes among them.
TEST(FastLimitTest, CountLimitIsClosedWithoutDelivery) {
  Expected expected = Enumerate("1000000", 1, 50000, "");
  for (uint32_t threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    FastSetup setup;
    setup.start = "1000000";
    setup.oddOnly = 1;
    setup.count = 50000;
    setup.threads = threads;
    setup.delivery = Delivery::NONE;
    RunResult run = RunFast(setup);
    EXPECT_TRUE(run.texts.empty());
    EXPECT_TRUE(run.blocks.empty());
    EXPECT_EQ(run.tested, 50000u);
    EXPECT_EQ(run.handedOut, 50000u);
    EXPECT_EQ(run.primes, expected.primes.size());
  }
}

class FastPrimeLimitTest : public ::testing::TestWithParam<Delivery> {
 protected:
  // A run from start through every number with a prime limit of
  // primes.size(): exactly those primes, and the `tested` candidates up to
  // the last of them counted.
  static void ExpectEndAtTheLimit(const std::string& start, const std::vector<std::string>& primes,
                                  uint32_t tested, uint32_t threads) {
    FastSetup setup;
    setup.start = start;
    setup.count = static_cast<uint32_t>(primes.size());
    setup.limitKind = LIMIT_PRIMES;
    setup.threads = threads;
    setup.delivery = GetParam();
    RunResult run = RunFast(setup);
    EXPECT_TRUE(DeliveredExactly(run, setup.delivery, primes));
    EXPECT_EQ(run.primes, primes.size());
    EXPECT_EQ(run.tested, tested);
    EXPECT_EQ(run.error, 0);
  }
};

// The prime limit ends the run at the prime that reaches it, inside its
// segment, with the candidates up to it counted: the last block ends at that
// prime, in every form, and without delivery the count is the same.
TEST_P(FastPrimeLimitTest, PrimeLimitEndsAtThatPrime) {
  const std::vector<std::string> first50 = Enumerate("1000", 0, 362, "").primes;
  ASSERT_EQ(first50.size(), 50u);
  ASSERT_EQ(first50.back(), "1361");  // the 50th prime above 1000
  for (uint32_t threads : {1u, 8u, 100u}) {
    SCOPED_TRACE(threads);
    ExpectEndAtTheLimit("1000", first50, 1361u - 1000u + 1u, threads);
  }
}

// Above the exact bound, on every family: the limit falls inside a segment
// whose survivors a batch family tests eight at a time, and the run still
// ends at the prime that reaches it.
TEST_P(FastPrimeLimitTest, PrimeLimitEndsAtThatPrimeAboveTheExactBound) {
  const std::string start = "3317044064679887385962001";
  std::vector<std::string> first40 = Enumerate(start, 0, 4000, "").primes;
  ASSERT_GE(first40.size(), 40u);
  first40.resize(40);
  // The candidates up to the 40th prime, every number from the start.
  mpz_t span, from;
  mpz_init_set_str(span, first40.back().c_str(), 10);
  mpz_init_set_str(from, start.c_str(), 10);
  mpz_sub(span, span, from);
  const uint32_t tested = static_cast<uint32_t>(mpz_get_ui(span)) + 1;
  mpz_clear(from);
  mpz_clear(span);
  for (MwKernelFamily kernels : zv_test::AvailableKernelFamilies()) {
    const zv_test::FamilyScope family(kernels);
    for (uint32_t threads : {1u, 8u}) {
      SCOPED_TRACE(std::string(mw_kernel_family_name(kernels)) + ", " +
                   std::to_string(threads) + " threads");
      ExpectEndAtTheLimit(start, first40, tested, threads);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Deliveries, FastPrimeLimitTest,
                         ::testing::Values(Delivery::TEXTS, Delivery::CRLF_BLOCKS,
                                           Delivery::LF_BLOCKS, Delivery::NEWEST_BLOCKS,
                                           Delivery::NONE));

// A refused block ends the run with the error flag; it is not counted, the
// blocks before it are.
TEST(FastBlockTest, ARefusedBlockEndsTheRunUncounted) {
  for (uint32_t threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    FastSetup setup;
    setup.start = "2";
    setup.count = 2000000;
    setup.threads = threads;
    setup.delivery = Delivery::LF_BLOCKS;
    setup.refuseBlock = 3;
    RunResult run = RunFast(setup);
    ASSERT_EQ(run.blocks.size(), 3u);
    EXPECT_EQ(run.error, 1);
    uint32_t accepted = 0;
    for (uint32_t primes : run.blockPrimes) accepted += primes;
    EXPECT_EQ(run.primes, accepted);
    const Expected expected = Enumerate("2", 0, run.tested, "");
    EXPECT_TRUE(DeliveredExactly(run, setup.delivery, expected.primes));
  }
}

// An abort ends the run early: what was delivered is the first primes, with
// no gap, and as many as were counted, one text per call or in blocks.
class FastAbortTest : public ::testing::TestWithParam<std::tuple<uint32_t, Delivery>> {};

TEST_P(FastAbortTest, AbortLeavesAPrefixOfThePrimes) {
  const uint32_t threads = std::get<0>(GetParam());
  const Delivery delivery = std::get<1>(GetParam());
  struct Gate {
    std::mutex mutex;
    std::condition_variable reached;
    RunResult run;
    std::size_t Delivered() const { return run.texts.size() + run.blocks.size(); }
  } gate;
  auto collect = [](const char* text, void* data) -> int {
    Gate* g = static_cast<Gate*>(data);
    std::lock_guard<std::mutex> hold(g->mutex);
    g->run.texts.push_back(text);
    if (g->Delivered() == 100) g->reached.notify_all();
    return 1;
  };
  auto collectBlock = [](const PrimeBlock* block, void* data) -> int {
    Gate* g = static_cast<Gate*>(data);
    std::lock_guard<std::mutex> hold(g->mutex);
    CollectBlock(block, &g->run);
    if (g->Delivered() == 3) g->reached.notify_all();
    return 1;
  };
  const std::string start = PowerOfTwoText(64);
  CPrimeEngine engine;
  engine.Reset();
  engine.SetTestStrategy(TEST_FAST);
  if (delivery == Delivery::TEXTS) {
    engine.SetPrimeCallback(collect, &gate);
  } else {
    engine.SetPrimeBlockCallback(collectBlock, PRIME_TEXT_CRLF, &gate);
  }
  ASSERT_EQ(engine.SetStartValue(start.c_str()), 1);
  ASSERT_EQ(engine.Start(threads, 1), 1);
  {
    std::unique_lock<std::mutex> hold(gate.mutex);
    const std::size_t enough = delivery == Delivery::TEXTS ? 100 : 3;
    gate.reached.wait(hold, [&] { return gate.Delivered() >= enough; });
  }
  engine.Abort();
  ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
  uint32_t handedOut = 0, tested = 0, primes = 0;
  engine.GetCounters(&handedOut, &tested, &primes);
  int aborted = 0, error = 0;
  engine.GetFlags(&aborted, &error);
  EXPECT_EQ(aborted, 1);
  EXPECT_EQ(error, 0);
  Expected expected = Enumerate(start, 0, tested, "");
  // The primes of the counted candidates.
  EXPECT_TRUE(DeliveredExactly(gate.run, delivery, expected.primes));
  EXPECT_EQ(primes, expected.primes.size());
  EXPECT_LE(tested, handedOut);
}

INSTANTIATE_TEST_SUITE_P(Threads, FastAbortTest,
                         ::testing::Combine(::testing::Values(1u, 8u, 100u),
                                            ::testing::Values(Delivery::TEXTS,
                                                              Delivery::CRLF_BLOCKS)));

// Neither the strategy nor the end value outlives a Reset.
TEST(FastStrategyTest, ResetReturnsToTheSpecifiedTest) {
  CPrimeEngine engine;
  RunResult run;
  engine.Reset();
  engine.SetTestStrategy(TEST_FAST);
  ASSERT_EQ(engine.SetEndValue("100"), 1);
  engine.SetPrimeBlockCallback(CollectBlock, PRIME_TEXT_LF, &run);
  engine.Reset();
  engine.SetLimit(LIMIT_COUNT, 10);
  engine.SetPrimeCallback(Collect, &run);
  ASSERT_EQ(engine.Start(1, 1), 1);
  ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
  engine.GetCounters(&run.handedOut, &run.tested, &run.primes);
  // The specified path from 2, open: 2 .. 11, no end left at 100 and one
  // text per call.
  EXPECT_EQ(run.texts, (std::vector<std::string>{"2", "3", "5", "7", "11"}));
  EXPECT_TRUE(run.blocks.empty());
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
    EXPECT_EQ(run.texts, Enumerate(moved, 0, 3000, "").primes);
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
    EXPECT_EQ(run.texts, expected.primes);
    EXPECT_EQ(run.tested, 2000u);
    EXPECT_EQ(run.handedOut, 2000u);
  }
}

}  // namespace
