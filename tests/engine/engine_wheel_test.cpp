// The search's fast path below 2^64, where the wheel sieve decides whole
// segments: the primes delivered in order and counted exactly on 1, 8 and
// 100 threads, with and without a prime callback, and an abort that leaves
// a prefix of them. The wheel sieve itself (tested against a byte sieve in
// tests/wheel/) gives the expected primes.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/prime_engine.h"
#include "engine/wheel/wheel_sieve.h"

namespace {

// The primes of [first, last] among the odd numbers, as texts.
std::vector<std::string> OddPrimes(uint64_t first, uint64_t last) {
  std::vector<std::string> primes;
  WheelSieve sieve;
  EXPECT_TRUE(sieve.Start(first | 1, last, 2));
  while (sieve.Next()) sieve.ForEachPrime([&](uint64_t p) { primes.push_back(std::to_string(p)); });
  return primes;
}

struct Delivery {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> delivered;
  uint32_t handedOut = 0, tested = 0, primes = 0;
  int aborted = -1, error = -1;
};

int Collect(const char* text, void* data) {
  Delivery* run = static_cast<Delivery*>(data);
  std::lock_guard<std::mutex> hold(run->lock);
  run->delivered.push_back(text);
  run->changed.notify_all();
  return 1;
}

void Configure(CPrimeEngine* engine, const std::string& start, const std::string& end, Delivery* run) {
  engine->Reset();
  engine->SetTestStrategy(TEST_FAST);
  engine->SetOddOnly(1);
  if (run) engine->SetPrimeCallback(Collect, run);
  ASSERT_EQ(engine->SetStartValue(start.c_str()), 1);
  ASSERT_EQ(engine->SetEndValue(end.c_str()), 1);
}

void Finish(CPrimeEngine* engine, Delivery* run) {
  ASSERT_EQ(engine->Wait(), WAIT_OBJECT_0);
  engine->GetCounters(&run->handedOut, &run->tested, &run->primes);
  engine->GetFlags(&run->aborted, &run->error);
}

class WheelThreadsTest : public ::testing::TestWithParam<uint32_t> {};

// A closed range of 5 million numbers above 10^9: a few long segments on
// one thread, dozens of shrinking ones on 100.
TEST_P(WheelThreadsTest, DeliversTheRangesPrimesInOrder) {
  const uint64_t first = 1000000001, end = 1005000001;
  Delivery run;
  CPrimeEngine engine;
  ASSERT_NO_FATAL_FAILURE(Configure(&engine, std::to_string(first), std::to_string(end), &run));
  ASSERT_EQ(engine.Start(GetParam(), 1), 1);
  ASSERT_NO_FATAL_FAILURE(Finish(&engine, &run));
  const std::vector<std::string> expected = OddPrimes(first, end - 1);
  EXPECT_EQ(run.delivered, expected);
  EXPECT_EQ(run.primes, expected.size());
  EXPECT_EQ(run.tested, (end - first) / 2);
  EXPECT_EQ(run.handedOut, run.tested);
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.aborted, 0);
}

// Counted without a callback: pi(10^8), every candidate decided.
TEST_P(WheelThreadsTest, CountsWithoutACallback) {
  Delivery run;
  CPrimeEngine engine;
  ASSERT_NO_FATAL_FAILURE(Configure(&engine, "2", "100000000", nullptr));
  ASSERT_EQ(engine.Start(GetParam(), 1), 1);
  ASSERT_NO_FATAL_FAILURE(Finish(&engine, &run));
  EXPECT_TRUE(run.delivered.empty());
  EXPECT_EQ(run.primes, 5761455u);
  EXPECT_EQ(run.tested, 50000000u);  // 2, then the odd numbers below 10^8
  EXPECT_EQ(run.error, 0);
}

// An abort in the middle: what was delivered is the first primes, with no
// gap, and as many as were counted, with the candidates counted before it.
TEST_P(WheelThreadsTest, AnAbortLeavesAPrefixOfThePrimes) {
  const uint64_t first = 1000000000001ull;
  Delivery run;
  CPrimeEngine engine;
  ASSERT_NO_FATAL_FAILURE(Configure(&engine, std::to_string(first), "", &run));
  ASSERT_EQ(engine.Start(GetParam(), 1), 1);
  {
    std::unique_lock<std::mutex> hold(run.lock);
    run.changed.wait(hold, [&] { return run.delivered.size() >= 100; });
  }
  engine.Abort();
  ASSERT_NO_FATAL_FAILURE(Finish(&engine, &run));
  EXPECT_EQ(run.aborted, 1);
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.primes, run.delivered.size());
  ASSERT_GT(run.tested, 0u);
  EXPECT_EQ(run.delivered, OddPrimes(first, first + 2 * (uint64_t(run.tested) - 1)));
  EXPECT_LE(run.tested, run.handedOut);
}

INSTANTIATE_TEST_SUITE_P(Threads, WheelThreadsTest, ::testing::Values(1u, 8u, 100u));

}  // namespace
