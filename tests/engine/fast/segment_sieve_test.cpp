// The fast path's sieve on its own, against trial division with GMP: which
// candidates of a segment it marks, from each source of its residues, and
// when it proves the others prime; the residues of a value by many primes.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bignum/bn_decimal.h"
#include "engine/fast/segment_sieve.h"
#include "engine/fast/segment_sieve_kernels.h"
#include "engine/fast/small_primes.h"
#include "tests/engine/engine_gmp_text.h"

namespace {

void SetWords(uint64_t* words, const std::string& decimal) {
  mpz_t v;
  mpz_init_set_str(v, decimal.c_str(), 10);
  for (int i = 0; i < MW_MAX_WORDS; ++i) words[i] = 0;
  size_t written = 0;
  mpz_export(words, &written, -1, sizeof(uint64_t), 0, 0, v);
  mpz_clear(v);
}

// What the sieve must mark: 0, 1, and every candidate with a factor from 2
// up to the largest one sieved by, other than itself.
bool ExpectedMark(const mpz_t v, uint64_t largestFactor) {
  if (mpz_cmp_ui(v, 2) < 0) return true;
  for (unsigned long d = 2; d <= largestFactor; ++d) {
    if (mpz_cmp_ui(v, d) == 0) return false;  // no smaller factor: a prime
    if (mpz_divisible_ui_p(v, d)) return true;
  }
  return false;
}

struct SieveCase {
  const char* name;
  uint32_t limit;
  std::string base;  // the run's base value
  std::string first;
  uint32_t count;
  uint32_t step;
  int proves;  // below limit^2: the primes up to the square root decide
};

const SieveCase kSieveCases[] = {
    {"0 .. 299 by primes to 16: the small primes stay", 16, "0", "0", 300, 1, 0},
    {"odd 1 .. 239 below 16^2: proved", 16, "0", "1", 120, 2, 1},
    {"2 .. 30001 below 1000^2: proved", 1000, "0", "2", 30000, 1, 1},
    {"odd 3 .. 1001: proved", 1000, "0", "3", 500, 2, 1},
    {"around 10^6, by its own word", 1000, PowerOfTwoText(100), "999001", 2000, 2, 0},
    {"2^64 + 1 by its distance to the base", 1000, PowerOfTwoText(64, -99), PowerOfTwoText(64, 1),
     3000, 2, 0},
    {"2^64 + 1 by all its words", 1000, "0", PowerOfTwoText(64, 1), 3000, 2, 0},
    {"below 2^1024 by its distance to the base", 1000, PowerOfTwoText(1024, -5001),
     PowerOfTwoText(1024, -3001), 1500, 2, 0},
    {"every number near 2^200 by all primes to 2^24", 1u << 24, PowerOfTwoText(200),
     PowerOfTwoText(200, 7), 4000, 1, 0},
};

class SegmentSieveTest : public ::testing::TestWithParam<SieveCase> {};

TEST_P(SegmentSieveTest, MarksExactlyTheCandidatesWithASievingFactor) {
  const SieveCase& c = GetParam();
  uint64_t base[MW_MAX_WORDS];
  uint64_t first[MW_MAX_WORDS];
  SetWords(base, c.base);
  SetWords(first, c.first);
  SegmentSieve sieve;
  ASSERT_EQ(sieve.Prepare(c.limit, base), 1);
  std::vector<uint8_t> composite(c.count, 0xAA);
  EXPECT_EQ(sieve.Sieve(first, c.count, c.step, composite.data()), c.proves);

  mpz_t v, last;
  mpz_init_set_str(v, c.first.c_str(), 10);
  mpz_init(last);
  mpz_add_ui(last, v, uint64_t(c.count - 1) * c.step);
  mpz_sqrt(last, last);
  // Proved: the primes up to the square root of the last candidate; else
  // all up to the limit (checked by trial division only where it is small).
  const uint64_t largest = c.proves ? mpz_get_ui(last) : c.limit;
  const bool checkAll = largest <= 100000;
  for (uint32_t i = 0; i < c.count; ++i) {
    if (checkAll) {
      ASSERT_EQ(composite[i], ExpectedMark(v, largest) ? 1 : 0) << "candidate " << i;
    } else if (!composite[i]) {
      // A limit too large for trial division: at least no survivor has a
      // factor up to 1000.
      ASSERT_FALSE(ExpectedMark(v, 1000)) << "candidate " << i;
    }
    mpz_add_ui(v, v, c.step);
  }
  mpz_clears(v, last, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Segments, SegmentSieveTest, ::testing::ValuesIn(kSieveCases));

// A whole run far above 2^64 by every sieving prime: the marks are exactly
// the multiples of each prime as GMP's residues place them (the large
// primes' single marks included, whichever kernel the processor runs).
struct RunCase {
  const char* name;
  unsigned bits;
  long offset;  // of the run's first candidate from the base 2^(bits - 1)
  uint32_t count;
  uint32_t step;
  uint32_t limit;
};

const RunCase kRunCases[] = {
    {"odd candidates at 2^255, the search's run", 256, 1, 65536, 2, 1u << 22},
    {"odd candidates at 2^511 by every table prime", 512, 4001, 65536, 2, 1u << 24},
    {"every number at 2^1023, a short run", 1024, 1000003, 5000, 1, 1u << 24},
    {"a run longer than many of its primes", 256, 77, 300000, 2, 1u << 20},
};

class SegmentSieveRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(SegmentSieveRunTest, MarksExactlyEachPrimesMultiples) {
  const RunCase& c = GetParam();
  uint64_t base[MW_MAX_WORDS];
  uint64_t first[MW_MAX_WORDS];
  SetWords(base, PowerOfTwoText(c.bits - 1));
  SetWords(first, PowerOfTwoText(c.bits - 1, c.offset));
  SegmentSieve sieve;
  ASSERT_EQ(sieve.Prepare(c.limit, base), 1);
  std::vector<uint8_t> composite(c.count, 0xAA);
  EXPECT_EQ(sieve.Sieve(first, c.count, c.step, composite.data()), 0);

  std::vector<uint8_t> expected(c.count, 0);
  mpz_t v;
  mpz_init_set_str(v, PowerOfTwoText(c.bits - 1, c.offset).c_str(), 10);
  if (c.step == 1) {
    for (uint32_t i = mpz_odd_p(v) ? 1 : 0; i < c.count; i += 2) expected[i] = 1;
  }
  const SmallPrimeTable& table = SmallPrimes();
  for (uint32_t k = 0; k < table.count && table.primes[k].p < c.limit; ++k) {
    const uint64_t p = table.primes[k].p;
    const uint64_t r = mpz_fdiv_ui(v, p);
    uint64_t i = r == 0 ? 0 : p - r;
    if (c.step == 2 && i % 2) i += p;
    for (i /= c.step; i < c.count; i += p) expected[i] = 1;
  }
  mpz_clear(v);
  for (uint32_t i = 0; i < c.count; ++i) ASSERT_EQ(composite[i], expected[i]) << "candidate " << i;
}

INSTANTIATE_TEST_SUITE_P(Runs, SegmentSieveRunTest, ::testing::ValuesIn(kRunCases));

// The single-hit kernels, each prime's one mark where GMP's residue puts it:
// distances whose high and low halves reach their extremes, both steps,
// runs from one candidate to as long as the smallest prime, prime counts
// that leave every tail to the portable steps, primes from the least the
// kernels take to the table's last.
struct SingleHitKernel {
  const char* name;
  SingleHitMarker mark;
  bool available;
};

std::vector<SingleHitKernel> RunnableSingleHitKernels() {
  const SingleHitKernel all[] = {
      {"portable", MarkSingleHitsPortable, true},
      {"chosen", MarkSingleHits(), true},
      {"AVX-512", MarkSingleHitsAvx512, SingleHitsAvx512Available()},
  };
  std::vector<SingleHitKernel> runnable;
  for (const SingleHitKernel& k : all) {
    if (k.available) {
      runnable.push_back(k);
    } else {
      std::printf("[  NOTICE  ] the %s single-hit kernel is not tested: this processor lacks it\n",
                  k.name);
    }
  }
  return runnable;
}

TEST(SingleHitKernelsTest, EachPrimeMarksItsOneMultipleInTheRun) {
  const SmallPrimeTable& table = SmallPrimes();
  ASSERT_GT(table.count, 100000u);
  // The base: a 256-bit value; its residues by every table prime.
  mpz_t base, first;
  mpz_init_set_str(base, PowerOfTwoText(255, 12345).c_str(), 10);
  mpz_init(first);
  uint64_t baseWords[MW_MAX_WORDS] = {};
  mpz_export(baseWords, nullptr, -1, sizeof(uint64_t), 0, 0, base);
  std::vector<uint32_t> baseResidues(table.count);
  WordsModSmallPrimes(baseWords, MW_MAX_WORDS, table.primes, table.count, baseResidues.data());

  const uint64_t distances[] = {0, 1, 0xFFFFFFFFull, 0x100000000ull, 0x8000000000000001ull,
                                0xFFFFFFFFFFFFFFFFull};
  struct Slice {
    uint32_t count;  // candidates of the run
    uint32_t from;   // the first prime: the first at least count and the least taken, or later
    uint32_t primes; // how many
  };
  const uint32_t least = SmallPrimesUpTo(table, SINGLE_HIT_LEAST_PRIME - 1);
  const uint32_t from65536 = SmallPrimesUpTo(table, 65535);
  const Slice slices[] = {
      {1, least, 1003},
      {4096, least, 9},
      {4096, least + 5000, 15},
      {65536, from65536, 2001},
      {65536, table.count / 2, 7},
      {262144, table.count - 1029, 1029},
      {SINGLE_HIT_LEAST_PRIME, least, 0},
  };
  for (const SingleHitKernel& kernel : RunnableSingleHitKernels()) {
    for (uint64_t distance : distances) {
      mpz_set_ui(first, uint32_t(distance >> 32));
      mpz_mul_2exp(first, first, 32);
      mpz_add_ui(first, first, uint32_t(distance));
      mpz_add(first, first, base);
      for (uint32_t step : {1u, 2u}) {
        for (const Slice& slice : slices) {
          SCOPED_TRACE(std::string(kernel.name) + ", distance " + std::to_string(distance) +
                       ", step " + std::to_string(step) + ", " + std::to_string(slice.count) +
                       " candidates, primes " + std::to_string(slice.from) + " + " +
                       std::to_string(slice.primes));
          ASSERT_GE(table.primes[slice.from].p, slice.count);
          std::vector<uint8_t> composite(slice.count + 1, 0);
          kernel.mark(table.primes + slice.from, baseResidues.data() + slice.from, slice.primes,
                      distance, step, slice.count, composite.data());
          std::vector<uint8_t> expected(slice.count + 1, 0);
          for (uint32_t k = slice.from; k < slice.from + slice.primes; ++k) {
            const uint64_t p = table.primes[k].p;
            const uint64_t r = mpz_fdiv_ui(first, p);
            uint64_t i = r == 0 ? 0 : p - r;
            if (step == 2 && i % 2) i += p;
            i /= step;
            if (i < slice.count) expected[i] = 1;
          }
          ASSERT_EQ(composite, expected);  // the byte past the run untouched too
        }
      }
    }
  }
  mpz_clears(base, first, nullptr);
}

// Four primes at a time, each prime's residue as GMP gives it: for every
// word count, random values and all ones, from the start, the middle and the
// end of the table, for counts that leave every tail to one at a time; and
// nothing written past the count.
TEST(WordsModSmallPrimesTest, EachPrimesResidueForEveryWordCountAndTail) {
  const SmallPrimeTable& table = SmallPrimes();
  ASSERT_GT(table.count, 1000u);
  gmp_randstate_t random;
  gmp_randinit_default(random);
  gmp_randseed_ui(random, 24);
  mpz_t x;
  mpz_init(x);
  for (int words = 1; words <= MW_MAX_WORDS; ++words) {
    for (int allOnes = 0; allOnes < 2; ++allOnes) {
      if (allOnes) {
        mpz_set_ui(x, 1);
        mpz_mul_2exp(x, x, 64 * words);
        mpz_sub_ui(x, x, 1);
      } else {
        mpz_urandomb(x, random, 64 * words);
        mpz_setbit(x, 64 * words - 1);
      }
      uint64_t w[MW_MAX_WORDS] = {};
      mpz_export(w, nullptr, -1, sizeof(uint64_t), 0, 0, x);
      for (uint32_t first : {0u, table.count / 2, table.count - 300}) {
        for (uint32_t count : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 300u}) {
          SCOPED_TRACE(std::to_string(words) + " words, primes " + std::to_string(first) + " + " +
                       std::to_string(count) + (allOnes ? ", all ones" : ""));
          std::vector<uint32_t> residues(count + 1, 0xFFFFFFFFu);
          WordsModSmallPrimes(w, words, table.primes + first, count, residues.data());
          for (uint32_t k = 0; k < count; ++k) {
            ASSERT_EQ(residues[k], mpz_fdiv_ui(x, table.primes[first + k].p)) << k;
          }
          EXPECT_EQ(residues[count], 0xFFFFFFFFu);
        }
      }
    }
  }
  mpz_clear(x);
  gmp_randclear(random);
}

// The depth of a range's sieve: the deepest for unbounded and long ranges
// and below 2^64; shallower for short ones, the shorter the shallower
// (bounded by a count or by an end alike), never below 2^10.
TEST(SieveLimitForRangeTest, ShortRangesSieveShallowerLongOnesAsDeepAsAllowed) {
  const auto limitFor = [](const std::string& start, uint64_t count, const std::string& end,
                           uint32_t deepest = 1u << 24) {
    BigNum s, e;
    EXPECT_EQ(bn_from_decimal(&s, start.c_str(), 1100), BN_OK);
    if (!end.empty()) {
      EXPECT_EQ(bn_from_decimal(&e, end.c_str(), 1100), BN_OK);
    }
    return SieveLimitForRange(deepest, &s, end.empty() ? nullptr : &e, count, 65536,
                              MW_KERNELS_IFMA);
  };
  const std::string at1023 = PowerOfTwoText(1023, 1);
  const std::string at255 = PowerOfTwoText(255, 1);
  EXPECT_EQ(limitFor(at1023, 0, ""), 1u << 24);
  EXPECT_EQ(limitFor(at255, 1ull << 40, "", 1u << 22), 1u << 22);
  EXPECT_EQ(limitFor(PowerOfTwoText(40), 10, ""), 1u << 24);  // below 2^64: the wheel's
  EXPECT_EQ(limitFor(at255, 1, ""), 1u << 10);
  const uint32_t short1023 = limitFor(at1023, 1000, "");
  EXPECT_GT(short1023, 1u << 10);
  EXPECT_LT(short1023, 1u << 20);
  // The same range by its end: the same depth.
  EXPECT_EQ(limitFor(at1023, 0, PowerOfTwoText(1023, 1001)), short1023);
  // A count and an end: the smaller bound decides.
  EXPECT_EQ(limitFor(at1023, 1000, PowerOfTwoText(1023, 1000001)), short1023);
  // Longer ranges sieve no shallower; smaller numbers (cheaper tests) sieve
  // shallower at the same length.
  uint32_t previous = 0;
  for (uint64_t count : {1000ull, 100000ull, 10000000ull, 1000000000ull}) {
    const uint32_t limit = limitFor(at1023, count, "");
    EXPECT_GE(limit, previous) << count;
    previous = limit;
  }
  EXPECT_LT(limitFor(at255, 1000, ""), short1023);
  // An empty range: the fewest primes.
  EXPECT_EQ(limitFor(at1023, 0, at1023), 1u << 10);
}

}  // namespace
