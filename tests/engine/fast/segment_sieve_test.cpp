// The fast path's sieve on its own, against trial division with GMP: which
// candidates of a segment it marks, from each source of its residues, and
// when it proves the others prime; the residues of a value by many primes.
#include <gmp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fast/segment_sieve.h"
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

}  // namespace
