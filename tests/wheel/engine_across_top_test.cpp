// The search's fast path across 2^64 against GMP: the wheel sieve's
// segments up to 2^64 - 1, the segment sieve and the test's from 2^64 on,
// in one ascending list on 1, 8 and 100 threads. (A wheel segment near 2^64
// starts with 203 million sieving primes: about a second, several under a
// sanitizer, so this runs outside ThreadSanitizer's stage.)
#include <gmp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prime_engine.h"

namespace {

std::string Text(const mpz_t v) {
  std::vector<char> digits(mpz_sizeinbase(v, 10) + 2);
  return mpz_get_str(digits.data(), 10, v);
}

int Collect(const char* text, void* data) {
  static_cast<std::vector<std::string>*>(data)->push_back(text);
  return 1;
}

class EngineAcrossTopTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(EngineAcrossTopTest, OneListAcrossTwoToTheSixtyFour) {
  mpz_t first, end, v;
  mpz_inits(first, end, v, nullptr);
  mpz_ui_pow_ui(first, 2, 64);
  mpz_sub_ui(first, first, 300001);  // odd
  mpz_ui_pow_ui(end, 2, 64);
  mpz_add_ui(end, end, 300001);
  std::vector<std::string> expected;
  uint32_t candidates = 0;
  for (mpz_set(v, first); mpz_cmp(v, end) < 0; mpz_add_ui(v, v, 2), ++candidates) {
    if (mpz_probab_prime_p(v, 30) > 0) expected.push_back(Text(v));
  }
  std::vector<std::string> delivered;
  CPrimeEngine engine;
  engine.Reset();
  engine.SetTestStrategy(TEST_FAST);
  engine.SetOddOnly(1);
  engine.SetPrimeCallback(Collect, &delivered);
  ASSERT_EQ(engine.SetStartValue(Text(first).c_str()), 1);
  ASSERT_EQ(engine.SetEndValue(Text(end).c_str()), 1);
  mpz_clears(first, end, v, nullptr);
  ASSERT_EQ(engine.Start(GetParam(), 1), 1);
  ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
  uint32_t handedOut = 0, tested = 0, primes = 0;
  engine.GetCounters(&handedOut, &tested, &primes);
  EXPECT_EQ(delivered, expected);
  EXPECT_EQ(primes, expected.size());
  EXPECT_EQ(tested, candidates);
  // Primes on both sides (all of 20 digits, compared as text).
  ASSERT_FALSE(expected.empty());
  EXPECT_LT(expected.front(), "18446744073709551616");
  EXPECT_GT(expected.back(), "18446744073709551616");
}

INSTANTIATE_TEST_SUITE_P(Threads, EngineAcrossTopTest, ::testing::Values(1u, 8u, 100u));

}  // namespace
