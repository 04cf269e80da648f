// The one way from a BigNum into words: every limb lands in its word, the
// words above the value are cleared, and the count stops at the top non-zero
// word; the sign is dropped.
#include <gmp.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/bignum/gmp_oracle.h"
#include "tests/words/mw_oracle.h"
#include "words/mw_from_bignum.h"

namespace {

using zv_test::Mpz;
using zv_test::mpz_text;

// The words of x, checked against |value| and its significant word count.
void ExpectWordsOf(const BigNum& x, const Mpz& value) {
  Mpz magnitude;
  mpz_abs(magnitude, value);
  uint64_t w[MW_MAX_WORDS];
  for (uint64_t& word : w) word = 0x5a5a5a5a5a5a5a5aull;  // stale words must go
  const int used = mw_from_bignum(w, &x);
  const int expected = int((mpz_sizeinbase(magnitude, 2) + 63) / 64);
  EXPECT_EQ(used, mpz_sgn(magnitude) == 0 ? 0 : expected) << mpz_text(value);
  EXPECT_EQ(std::vector<uint64_t>(w, w + MW_MAX_WORDS), zv_test::WordsOf(magnitude, MW_MAX_WORDS))
      << mpz_text(value);
}

TEST(WordFromBigNum, EdgesOfWordsAndTheLargestCandidate) {
  for (const char* text : {"0", "1", "65535", "65536", "2^64-1", "2^64", "-2^64-1", "2^127+2^63",
                           "2^960", "2^1024-1", "-2^1024+1"}) {
    const Mpz value = zv_test::Expr(text);
    ExpectWordsOf(value.big(), value);
  }
}

TEST(WordFromBigNum, RandomValuesOfEverySize) {
  zv_test::OracleRandom random(720);
  Mpz value;
  for (int i = 0; i < 400; ++i) {
    random.signed_value(value, 1024);
    ExpectWordsOf(value.big(), value);
  }
}

}  // namespace
