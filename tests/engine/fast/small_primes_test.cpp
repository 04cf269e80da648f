// The sieving primes and their division-free reductions.
#include "engine/fast/small_primes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Every odd prime below 2^24 once, in order, and nothing else, each with
// its reduction constants.
TEST(SmallPrimesTest, AreTheOddPrimesBelowTheBound) {
  const SmallPrimeTable& table = SmallPrimes();
  ASSERT_EQ(table.count, 1077871u - 1u);  // pi(2^24), without 2
  // The plain sieve of Eratosthenes, all at once.
  std::vector<bool> composite(SMALL_PRIME_BOUND, false);
  uint32_t k = 0;
  for (uint32_t n = 3; n < SMALL_PRIME_BOUND; n += 2) {
    if (composite[n]) continue;
    ASSERT_LT(k, table.count);
    ASSERT_EQ(table.primes[k].p, n) << k;
    ASSERT_EQ(table.primes[k].inverse, ~uint64_t(0) / n) << n;
    ASSERT_EQ(table.primes[k].pow32, (uint64_t(1) << 32) % n) << n;
    ++k;
    for (uint64_t m = uint64_t(n) * n; m < SMALL_PRIME_BOUND; m += 2 * n) composite[m] = true;
  }
  EXPECT_EQ(k, table.count);
  EXPECT_EQ(SmallPrimesUpTo(table, 2), 0u);
  EXPECT_EQ(SmallPrimesUpTo(table, 3), 1u);
  EXPECT_EQ(SmallPrimesUpTo(table, 1000), 167u);  // 168 primes below 1000
  EXPECT_EQ(SmallPrimesUpTo(table, ~uint64_t(0)), table.count);
}

// The reductions against the remainder operator, at the smallest and the
// largest primes and at the ends of their ranges, where a quotient estimate
// off by more than one would show.
TEST(SmallPrimesTest, ReductionsEqualTheRemainder) {
  const SmallPrimeTable& table = SmallPrimes();
  ASSERT_GT(table.count, 0u);
  std::mt19937_64 random(20261223);
  const uint32_t picks[] = {0, 1, 2, 100, table.count / 2, table.count - 2, table.count - 1};
  for (uint32_t k : picks) {
    const SmallPrime& prime = table.primes[k];
    SCOPED_TRACE(prime.p);
    const uint64_t below57 = (uint64_t(1) << 57) - 1;
    const uint64_t edges[] = {0, 1, prime.p - 1, prime.p, prime.p + 1, below57, below57 - prime.p,
                              ~uint64_t(0), ~uint64_t(0) - prime.p, uint64_t(1) << 32};
    for (uint64_t x : edges) {
      if (x <= below57) {
        EXPECT_EQ(ReduceSmall(x, prime), x % prime.p) << x;
      }
      EXPECT_EQ(ReduceWord(x, prime), x % prime.p) << x;
    }
    for (int i = 0; i < 2000; ++i) {
      const uint64_t x = random();
      EXPECT_EQ(ReduceSmall(x & below57, prime), (x & below57) % prime.p) << x;
      EXPECT_EQ(ReduceWord(x, prime), x % prime.p) << x;
    }
  }
}

}  // namespace
