// The sieve's prime counts against the known values of pi(x): from 0 and
// from 1, over the segment sizes that put the small, medium and bucket
// primes to work, and whole counts up to 2^32 and 10^10.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/wheel/wheel_sieve.h"

namespace {

uint64_t CountPrimes(uint64_t first, uint64_t last, uint32_t shift = WheelSieve::SEGMENT_SHIFT) {
  WheelSieve sieve(shift);
  EXPECT_TRUE(sieve.Start(first, last));
  uint64_t count = 0;
  while (sieve.Next()) count += sieve.Count();
  EXPECT_FALSE(sieve.Failed());
  return count;
}

// pi(10^k), k = 0 .. 10.
constexpr uint64_t PI_OF_POWER_OF_TEN[] = {0, 4, 25, 168, 1229, 9592, 78498, 664579, 5761455, 50847534, 455052511};

TEST(WheelSieveCounts, PowersOfTenUpToTenToTheNine) {
  uint64_t x = 1;
  for (int k = 0; k <= 9; ++k, x *= 10) {
    EXPECT_EQ(CountPrimes(0, x), PI_OF_POWER_OF_TEN[k]) << "10^" << k;
    EXPECT_EQ(CountPrimes(1, x), PI_OF_POWER_OF_TEN[k]) << "10^" << k << " from 1";
  }
}

// Small segments make the same count go through many segments, blocks the
// size of a segment, and buckets from 2^11 on (2^13 for 2^12-byte ones).
TEST(WheelSieveCounts, EverySegmentSizeGivesTheSameCounts) {
  for (uint32_t shift : {10u, 12u, 15u, 16u, 23u}) {
    EXPECT_EQ(CountPrimes(0, 100000000, shift), PI_OF_POWER_OF_TEN[8]) << "shift " << shift;
  }
}

// Also the end of the sieving primes' own sieve, at 2^32.
TEST(WheelSieveCounts, UpToTwoToTheThirtyTwo) { EXPECT_EQ(CountPrimes(0, uint64_t(1) << 32), 203280221u); }

TEST(WheelSieveCounts, UpToTenToTheTen) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "10^10 takes several seconds under a sanitizer; 10^9 and 2^32 run there";
#endif
  EXPECT_EQ(CountPrimes(0, 10000000000ull), PI_OF_POWER_OF_TEN[10]);
}

}  // namespace
