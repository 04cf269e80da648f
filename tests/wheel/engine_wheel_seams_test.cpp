// The search's fast path at the seams of the wheel sieve's work, through
// the whole engine: a worker's run of segments ending (read in pieces, or
// one segment a run with every prime's line kept), the wheel's segments
// ending at 10^19 with lines kept (the segment sieve and the test go on
// from there), and a run reaching 2^64 - 1 with the segment sieve on from
// 2^64. Each against one run of the wheel sieve below 2^64 and GMP above.
// (A start near 10^19 or 2^64 makes 152 or 203 million sieving primes:
// about a second, a few under a sanitizer; so these run outside
// ThreadSanitizer's stage, with a few threads each.)
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/prime_engine.h"
#include "engine/wheel/wheel_sieve.h"

namespace {

std::string Text(const mpz_t v) {
  std::vector<char> digits(mpz_sizeinbase(v, 10) + 2);
  return mpz_get_str(digits.data(), 10, v);
}

// The odd primes of [first, end) (first odd), as texts: the wheel sieve's
// one run below 2^64, GMP from there.
std::vector<std::string> OddPrimes(const mpz_t first, const mpz_t end) {
  std::vector<std::string> primes;
  mpz_t top, v;
  mpz_inits(top, v, nullptr);
  mpz_ui_pow_ui(top, 2, 64);
  if (mpz_cmp(first, top) < 0) {
    mpz_set(v, end);
    if (mpz_cmp(v, top) > 0) mpz_set(v, top);
    mpz_sub_ui(v, v, 1);
    WheelSieve sieve;
    EXPECT_TRUE(sieve.Start(mpz_get_ui(first), mpz_get_ui(v), 2));
    while (sieve.Next()) sieve.ForEachPrime([&](uint64_t p) { primes.push_back(std::to_string(p)); });
  }
  mpz_set(v, first);
  if (mpz_cmp(v, top) < 0) mpz_add_ui(v, top, 1);
  for (; mpz_cmp(v, end) < 0; mpz_add_ui(v, v, 2)) {
    if (mpz_probab_prime_p(v, 30) > 0) primes.push_back(Text(v));
  }
  mpz_clears(top, v, nullptr);
  return primes;
}

int Collect(const char* text, void* data) {
  static_cast<std::vector<std::string>*>(data)->push_back(text);
  return 1;
}

struct SeamCase {
  const char* what;
  const char* first;  // odd
  const char* end;    // exclusive
  uint32_t threads;
  bool lines;         // every prime delivered (its line kept), or counted only
};

const SeamCase SEAM_CASES[] = {
    // Runs of about 2^29 numbers a worker, each read in pieces of 2^28.
    {"runs read in pieces, ending", "1000000000001", "1001100000001", 2, false},
    // One segment a run (the lines wait in the slots): runs end at every
    // segment, and the workers' next segments do not adjoin.
    {"runs of one segment with lines", "1000000000001", "1000030000001", 4, true},
    // The wheel's last segment with lines ends at 10^19 - 1.
    {"lines across 10^19", "9999999999993400001", "10000000000000200001", 3, true},
    // A run ending at 2^64 - 1, the segment sieve from 2^64.
    {"counted across 2^64", "18446744073700551615", "18446744073709751617", 3, false},
};

TEST(EngineWheelSeamsTest, EveryPrimeAtTheSeams) {
  for (const SeamCase& c : SEAM_CASES) {
    mpz_t first, end;
    mpz_init_set_str(first, c.first, 10);
    mpz_init_set_str(end, c.end, 10);
    const std::vector<std::string> expected = OddPrimes(first, end);
    mpz_t candidates;
    mpz_init(candidates);
    mpz_sub(candidates, end, first);
    mpz_cdiv_q_ui(candidates, candidates, 2);
    const uint64_t expectedCandidates = mpz_get_ui(candidates);
    mpz_clears(first, end, candidates, nullptr);

    std::vector<std::string> delivered;
    CPrimeEngine engine;
    engine.Reset();
    engine.SetTestStrategy(TEST_FAST);
    engine.SetOddOnly(1);
    if (c.lines) engine.SetPrimeCallback(Collect, &delivered);
    ASSERT_EQ(engine.SetStartValue(c.first), 1) << c.what;
    ASSERT_EQ(engine.SetEndValue(c.end), 1) << c.what;
    ASSERT_EQ(engine.Start(c.threads, 1), 1) << c.what;
    ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0) << c.what;
    uint64_t handedOut = 0, tested = 0, primes = 0;
    engine.GetCounters64(&handedOut, &tested, &primes);
    int aborted = -1, error = -1;
    engine.GetFlags(&aborted, &error);
    EXPECT_EQ(error, 0) << c.what;
    EXPECT_EQ(aborted, 0) << c.what;
    EXPECT_EQ(primes, expected.size()) << c.what;
    EXPECT_EQ(tested, expectedCandidates) << c.what;
    if (c.lines) {
      EXPECT_EQ(delivered, expected) << c.what;
    }
  }
}

}  // namespace
