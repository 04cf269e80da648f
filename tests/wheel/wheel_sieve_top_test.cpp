// The sieve at the top of the 64-bit numbers against GMP: the sieving
// primes up to 2^32 - 5, the last segment cut at 2^64 - 1, no product or
// offset past it wrapping around.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/wheel/wheel_sieve.h"
#include "tests/wheel/simple_sieve.h"

namespace {

constexpr uint64_t TOP = ~uint64_t(0);

bool GmpPrime(uint64_t n) {
  mpz_t v;
  mpz_init(v);
  mpz_import(v, 1, 1, sizeof n, 0, 0, &n);
  const bool prime = mpz_probab_prime_p(v, 30) > 0;  // exact below 2^64 (Baillie-PSW)
  mpz_clear(v);
  return prime;
}

// 2^20 numbers up to 2^64 - 1 in segments of 1 KiB: 35 segments, the
// medium and bucket primes crossing all of them, every prime below 2^32
// used. (One start at the top adds 203 million sieving primes: about a
// second, several under a sanitizer.)
TEST(WheelSieveTop, LastNumbersAgainstGmp) {
  const uint64_t first = TOP - (uint64_t(1) << 20) + 1;
  std::vector<uint64_t> expected;
  for (uint64_t n = first;; ++n) {
    if ((n & 1) && GmpPrime(n)) expected.push_back(n);
    if (n == TOP) break;
  }
  ASSERT_EQ(expected.back(), TOP - 58);  // 2^64 - 59, the largest prime below 2^64
  EXPECT_EQ(WheelPrimes(first, TOP, 1, 10), expected);
  // In pieces up to the last number, its last piece one number long.
  WheelSieve sieve(10);
  const std::vector<uint64_t> pieces = {(uint64_t(1) << 20) - 31, 30, 1};
  EXPECT_EQ(WheelPrimesInPieces(sieve, first | 1, TOP, 2, pieces), expected);
}

TEST(WheelSieveTop, TheLastNumberAlone) {
  WheelSieve sieve;
  ASSERT_TRUE(sieve.Start(TOP, TOP));
  ASSERT_TRUE(sieve.Next());
  EXPECT_EQ(sieve.SegmentFirst(), TOP);
  EXPECT_EQ(sieve.SegmentLast(), TOP);
  EXPECT_EQ(sieve.Count(), 0u);
  EXPECT_FALSE(sieve.Next());
}

}  // namespace
