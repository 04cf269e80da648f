// The benchmark's 64-bit sums through BigNum, against native arithmetic.
#include "jobs/bench_sum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The high word is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
// undefined.
uint64_t ValueOf(const CBenchSum& sum) { return (uint64_t{sum.High()} << 32) | sum.Low(); }

// Inverse of ValueOf: the constructor takes the low word first, and the first cast drops the upper
// 32 bits.
CBenchSum SumOf(uint64_t value) {
  return CBenchSum(static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32));
}

// Low() alone is enough for the result: a mean of 32-bit terms never exceeds the largest term,
// even when their sum needs the high word.
uint32_t MeanOf(const std::vector<uint32_t>& terms) {
  CBenchSum sum;
  for (uint32_t term : terms) sum.Add(term);
  return sum.DividedBy(static_cast<uint32_t>(terms.size())).Low();
}

TEST(BenchSumTest, MeansRoundDown) {
  // The sum is 3710, and 3710 / 3 = 1236.67 gives 1236.
  EXPECT_EQ(MeanOf({1200, 1250, 1260}), 1236u);  // three test times in ms
  EXPECT_EQ(MeanOf({5000, 5001}), 5000u);        // two calculation counts
  EXPECT_EQ(MeanOf({7}), 7u);
  EXPECT_EQ(MeanOf({0, 0, 2}), 0u);
}

struct AddCase {
  uint64_t start;
  uint32_t addend;
  uint64_t expected;
};

TEST(BenchSumTest, AdditionCarriesIntoTheHighWordAndWrapsAt64Bits) {
  // The third case carries into a high word that is already 1: 0x1FFFFFFFF + 0xFFFFFFFF =
  // 0x2FFFFFFFE.
  const AddCase cases[] = {
      {0, 0, 0},
      {0xFFFFFFFFull, 1, 0x100000000ull},
      {0x1FFFFFFFFull, 0xFFFFFFFFu, 0x2FFFFFFFEull},
      {0xFFFFFFFFFFFFFFFFull, 1, 0},
      {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFu, 0xFFFFFFFEull},
      {0xFFFFFFFF00000000ull, 0xFFFFFFFFu, 0xFFFFFFFFFFFFFFFFull},
  };
  for (const AddCase& c : cases) {
    CBenchSum sum = SumOf(c.start);
    sum.Add(c.addend);
    EXPECT_EQ(ValueOf(sum), c.expected) << std::hex << c.start << " + " << c.addend;
  }
}

struct DivideCase {
  uint64_t dividend;
  uint32_t divisor;
  uint64_t expected;
};

TEST(BenchSumTest, DivisionTruncatesOverBothWords) {
  // In the third case 2^64 - 1 = (2^32 - 1)(2^32 + 1), so the quotient is exact and still needs
  // the high word.
  const DivideCase cases[] = {
      {3710, 3, 1236},
      {0xFFFFFFFFFFFFFFFFull, 1, 0xFFFFFFFFFFFFFFFFull},
      {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFu, 0x100000001ull},
      {0x100000000ull, 2, 0x80000000ull},
      {0x123456789ABCDEF0ull, 0x10000u, 0x123456789ABCull},
      {5, 7, 0},
      {12345, 0, 0},  // no divisor: no quotient
  };
  for (const DivideCase& c : cases) {
    EXPECT_EQ(ValueOf(SumOf(c.dividend).DividedBy(c.divisor)), c.expected)
        << std::hex << c.dividend << " / " << c.divisor;
  }
}

// Runs of random additions, then a division, as the job does them, checked
// against native unsigned 64-bit arithmetic.
TEST(BenchSumTest, AgreesWithNative64BitArithmetic) {
  // The fixed seed gives the same runs each time, so a reported run number can be reproduced.
  std::mt19937_64 random(20261222);
  for (int run = 0; run < 2000; ++run) {
    uint64_t native = (run % 4 == 0) ? 0 : random();
    // With the high word all ones, one or two additions of 0xFFFFFFFF are enough to pass 2^64.
    if (run % 7 == 0) native |= 0xFFFFFFFF00000000ull;  // near the wrap
    CBenchSum sum = SumOf(native);
    int additions = static_cast<int>(random() % 16);
    for (int i = 0; i < additions; ++i) {
      uint32_t addend = static_cast<uint32_t>(random());
      if (i % 5 == 0) addend = 0xFFFFFFFFu;
      sum.Add(addend);
      native += addend;
      ASSERT_EQ(ValueOf(sum), native) << "run " << run;
    }
    uint32_t divisor = static_cast<uint32_t>(random() >> (random() % 32));
    // Native division by zero is undefined, so the zero divisor is left to the table in
    // DivisionTruncatesOverBothWords.
    if (divisor == 0) divisor = 1;
    CBenchSum quotient = sum.DividedBy(divisor);
    ASSERT_EQ(ValueOf(quotient), native / divisor) << "run " << run;
    ASSERT_EQ(quotient.Low(), static_cast<uint32_t>(native / divisor));
  }
}

}  // namespace
