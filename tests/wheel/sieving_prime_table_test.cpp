// The shared table of sieving primes: its primes, and sieves that take
// their sieving primes from it up to its bound and from their own feed
// past it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/wheel/presieve.h"
#include "engine/wheel/sieving_prime_table.h"
#include "engine/wheel/wheel_sieve.h"
#include "tests/wheel/simple_sieve.h"

namespace {

TEST(SievingPrimeTable, HoldsThePrimesAboveThePresieveUpToItsBound) {
  for (uint32_t bound : {0u, 100u, 163u, 164u, 65537u, 3000017u}) {
    SievingPrimeTable table;
    ASSERT_TRUE(table.Build(bound));
    EXPECT_EQ(table.Bound(), bound);
    std::vector<uint64_t> expected;
    if (bound > PRESIEVE_LARGEST_PRIME) expected = SimplePrimes(PRESIEVE_LARGEST_PRIME + 1, bound);
    EXPECT_EQ(std::vector<uint64_t>(table.Primes().begin(), table.Primes().end()), expected) << bound;
  }
}

// Bounds below, at and above the square root of the range's end: the
// sieve goes on with its own feed from the prime after the bound.
TEST(SievingPrimeTable, SievesTakeTheirPrimesFromIt) {
  const uint64_t first = 1000000000000ull - 12345;
  const uint64_t last = first + 2000000;  // sqrt(last) = 1000001
  const std::vector<uint64_t> expected = SimplePrimes(first, last);
  for (uint32_t bound : {0u, 150u, 40000u, 1000001u, 1000003u, 5000000u}) {
    SievingPrimeTable table;
    ASSERT_TRUE(table.Build(bound));
    EXPECT_EQ(WheelPrimes(first, last, 1, 12, &table), expected) << bound;
    EXPECT_EQ(WheelPrimes(first, last, 1, WheelSieve::SEGMENT_SHIFT, &table), expected) << bound;
  }
}

}  // namespace
