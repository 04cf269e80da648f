// Decimal text from 64-bit words against GMP: the chunk edges (10^19 is the
// divisor), the word edges, the largest value, and random values.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/bignum/gmp_oracle.h"
#include "tests/words/mw_oracle.h"
#include "words/mw_decimal.h"

namespace {

using zv_test::Expr;
using zv_test::Mpz;
using zv_test::mpz_text;
using zv_test::OracleRandom;
using zv_test::WordsOf;

// The text of v from `words` words, with the buffer filled beforehand so
// that a missing terminator shows, and its returned length checked.
::testing::AssertionResult FormatsAsGmp(const Mpz& v, int words) {
  const std::vector<uint64_t> w = WordsOf(v, words);
  char text[MW_DECIMAL_CHARS + 1];
  std::memset(text, '#', sizeof text);
  const int length = mw_to_decimal(text, w.data(), words);
  const std::string expected = mpz_text(v);
  if (text[MW_DECIMAL_CHARS] != '#') return ::testing::AssertionFailure() << "wrote past the end";
  if (std::memchr(text, '\0', MW_DECIMAL_CHARS) == nullptr)
    return ::testing::AssertionFailure() << "no terminator";
  if (text != expected || length != int(expected.size()))
    return ::testing::AssertionFailure() << "\"" << text << "\" (" << length << "), expected "
                                         << expected << " from " << words << " words";
  return ::testing::AssertionSuccess();
}

TEST(WordDecimal, EdgesOfChunksAndWords) {
  const char* values[] = {
      "0",       "1",        "9",        "10",       "10^19-1", "10^19",  "10^19+1",
      "2^64-1",  "2^64",     "10^38-1",  "10^38",    "10^38+1", "10^19*2^64", "2^128-1",
      "10^57",   "2^1024-1", "10^308",   "2^1023",
  };
  for (const char* text : values) {
    const Mpz v = Expr(text);
    const int words = int((mpz_sizeinbase(v, 2) + 63) / 64);
    EXPECT_TRUE(FormatsAsGmp(v, words)) << text;
    EXPECT_TRUE(FormatsAsGmp(v, MW_MAX_WORDS)) << text << " with zero words above";
  }
  const uint64_t none[1] = {0};
  char text[MW_DECIMAL_CHARS];
  EXPECT_EQ(mw_to_decimal(text, none, 0), 1);
  EXPECT_STREQ(text, "0");
}

TEST(WordDecimal, RandomValuesOfEverySize) {
  OracleRandom random(801);
  Mpz v;
  for (int i = 0; i < 400; ++i) {
    random.magnitude(v, 64 * MW_MAX_WORDS);
    const int words = int((mpz_sizeinbase(v, 2) + 63) / 64);
    ASSERT_TRUE(FormatsAsGmp(v, words > 0 ? words : 1)) << mpz_text(v);
  }
}

}  // namespace
