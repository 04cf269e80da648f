// The record's setters, copy, comparison, bit length and byte access.
#include <gtest/gtest.h>

#include "bignum/bignum.h"
#include "tests/bignum/gmp_oracle.h"

namespace {

using zv_test::Big;
using zv_test::DirtyRecord;
using zv_test::HasValue;

TEST(BigNumConstants, AreZeroOneAndTwoInNormalForm) {
  EXPECT_TRUE(HasValue(BN_ZERO, "0"));
  EXPECT_TRUE(HasValue(BN_ONE, "1"));
  EXPECT_TRUE(HasValue(BN_TWO, "2"));
}

TEST(BigNumSetters, Set32UsesASecondLimbOnlyForTheHighHalf) {
  struct Case {
    uint32_t v;
    int count;
  } cases[] = {{0, 1}, {1, 1}, {65535, 1}, {65536, 2}, {0xFFFFFFFFu, 2}};
  for (const Case& c : cases) {
    // A negative start value checks that the setter resets the sign as well as the limbs.
    BigNum x = Big("-7");
    bn_set_u32(&x, c.v);
    EXPECT_TRUE(HasValue(x, std::to_string(c.v).c_str()));
    EXPECT_EQ(x.count, c.count) << c.v;
  }
}

TEST(BigNumSetters, Set16MakesANegativeRecordNonNegative) {
  // 2^100 occupies seven limbs, so the setter has to shrink the count as well as clear the sign.
  BigNum x = Big("-2^100");
  EXPECT_EQ(bn_set_u16(&x, 65535), &x);
  EXPECT_TRUE(HasValue(x, "65535"));
}

TEST(BigNumCopy, TakesSignCountAndUsedLimbs) {
  BigNum src = Big("-2^200-12345");
  BigNum dst = DirtyRecord();
  bn_copy(&dst, &src);
  EXPECT_TRUE(HasValue(dst, "-2^200-12345"));
  // Source and destination may be the same record; the value must survive.
  bn_copy(&dst, &dst);
  EXPECT_TRUE(HasValue(dst, "-2^200-12345"));
}

struct CompareCase {
  const char* a;
  const char* b;
  int order;     // sign of bn_compare
  int absOrder;  // sign of bn_compare_abs
};

// Reduces a comparison result to -1, 0 or 1, so the tests rely on its sign and not on its size.
int Sign(int v) { return (v > 0) - (v < 0); }

// Rows with equal limb counts test the scan order: 2^100+2^16 and 2^100+1 first differ at limb 1,
// which must outweigh the larger limb 0 of the second. The pair -2^100 and 2^100 is equal only by
// magnitude.
TEST(BigNumCompare, SignedAndMagnitudeOrder) {
  const CompareCase cases[] = {
      {"-5", "3", -1, 1},
      {"3", "-5", 1, -1},
      {"0", "0", 0, 0},
      {"3", "5", -1, -1},
      {"65536", "65535", 1, 1},
      {"2^100+1", "2^100", 1, 1},
      {"2^100+2^16", "2^100+1", 1, 1},
      {"2^100", "2^100", 0, 0},
      {"-2^100", "2^100", -1, 0},
      {"0", "-1", 1, -1},
      // Our order for two negative values is the numeric one.
      {"-5", "-3", -1, 1},
      {"-2^64", "-1", -1, 1},
  };
  for (const CompareCase& c : cases) {
    BigNum a = Big(c.a), b = Big(c.b);
    EXPECT_EQ(Sign(bn_compare(&a, &b)), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(bn_compare_abs(&a, &b)), c.absOrder) << c.a << " vs " << c.b;
  }
}

// The length is the top bit's index plus one, whatever the sign: 65536 has bit 16 set and gives
// 17. Zero is the exception, with no bit set but a length of 1.
TEST(BigNumBitLength, CountsUpToTheTopBitAndGivesOneForZero) {
  const struct {
    const char* x;
    int bits;
  } cases[] = {{"0", 1},      {"1", 1},        {"2", 2},         {"3", 2},
               {"65535", 16}, {"65536", 17},   {"-65536", 17},   {"2^1023", 1024},
               {"2^1024-1", 1024}, {"2^2048-1", 2048}};
  for (const auto& c : cases) {
    BigNum x = Big(c.x);
    EXPECT_EQ(bn_bit_length(&x), c.bits) << c.x;
  }
}

TEST(BigNumBytes, GetReadsLowAndHighHalvesAndZeroBeyondCount) {
  BigNum x = Big("-305419896");  // 0x12345678, the sign plays no part
  // Byte i lies in limb i / 2, the low half for even i. The limbs are 0x5678 and 0x1234, so bytes
  // 4 and 5 are already past the count.
  const uint8_t expected[] = {0x78, 0x56, 0x34, 0x12, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bn_get_byte(&x, i), expected[i]) << i;
  EXPECT_EQ(bn_get_byte(&x, 255), 0);
  EXPECT_EQ(bn_get_byte(&x, -1), 0);
}

TEST(BigNumBytes, SetExtendsWithZeroLimbsAndKeepsTheOtherHalf) {
  BigNum x = BN_ZERO;
  // Byte 7 is the high half of limb 3, so the count grows from 1 to 4 and limbs 1 and 2 must be
  // filled with zero.
  EXPECT_EQ(bn_set_byte(&x, 7, 0xAB), &x);
  EXPECT_TRUE(HasValue(x, "171*2^56"));  // 0xAB in byte 7
  EXPECT_EQ(x.count, 4);
  bn_set_byte(&x, 6, 0xCD);
  EXPECT_TRUE(HasValue(x, "43981*2^48"));  // 0xABCD in bytes 6 and 7
}

TEST(BigNumBytes, IndexesFrom256WrapToTheStart) {
  BigNum x = Big("2^100");
  // Index 256 lands on byte 0 and 257 on byte 1. Both are zero in 2^100, so the writes add 90 and
  // then 256.
  bn_set_byte(&x, 256, 0x5A);
  EXPECT_TRUE(HasValue(x, "2^100+90"));
  bn_set_byte(&x, 257, 0x01);
  EXPECT_TRUE(HasValue(x, "2^100+256+90"));
}

TEST(BigNumBytes, ZeroIntoTheOnlyNonZeroTopByteShrinksCountAndKeepsTheSign) {
  BigNum x = Big("-2^40-1");
  // The magnitude 2^40+1 has limbs 1, 0 and 0x0100, and byte 5 is the high half of the last.
  // Clearing it leaves two zero limbs on top, and both must go, taking the count from 3 to 1.
  bn_set_byte(&x, 5, 0);
  EXPECT_TRUE(HasValue(x, "-1"));
  EXPECT_EQ(x.count, 1);
}

TEST(BigNumBytes, SixtyFourBitValueRoundTripsByteByByte) {
  const uint64_t value = 0xFEDCBA9876543210ull;
  BigNum x = BN_ZERO;
  for (unsigned i = 0; i < 8; ++i) bn_set_byte(&x, i, uint8_t(value >> (8 * i)));
  // The decimal literal checks the setter by itself; the round trip below would miss a byte order
  // mistake made alike by setter and getter.
  EXPECT_TRUE(HasValue(x, "18364758544493064720"));
  uint64_t back = 0;
  // The byte is widened before the shift, since shifting an int by 32 or more is undefined.
  for (int i = 0; i < 8; ++i) back |= uint64_t(bn_get_byte(&x, i)) << (8 * i);
  EXPECT_EQ(back, value);
}

TEST(BigNumFree, IgnoresNull) { bn_free(nullptr); }

}  // namespace
