// Shifts and truncation by bits: limb boundaries, the sign, and zero.
#include <gtest/gtest.h>

#include "bignum/bignum.h"
#include "tests/bignum/gmp_oracle.h"

namespace {

using zv_test::Big;
using zv_test::DirtyRecord;
using zv_test::HasValue;

// Shared by the three tables below: bits is the shift distance for the two shifts, but the number
// of low bits kept for the truncation.
struct ShiftCase {
  const char* a;
  int bits;
  const char* expected;
};

// A shift splits into whole limbs and remaining bits: 17 is one limb and one bit, so -3 becomes 6
// in limb 1 with the sign kept. The 2047 row reaches the top bit of a 128-limb value.
TEST(BigNumShl, MovesWholeLimbsAndBitsAcrossLimbs) {
  const ShiftCase cases[] = {
      {"32768", 1, "65536"},
      {"0", 100, "0"},
      {"5", 0, "5"},
      {"-1", 16, "-65536"},
      {"-3", 17, "-3*2^17"},
      {"65535", 15, "65535*2^15"},
      {"2^1024-1", 1000, "2^2024-2^1000"},
      {"1", 2047, "2^2047"},
      {"2^2031+1", 16, "2^2047+2^16"},
  };
  for (const ShiftCase& c : cases) {
    BigNum a = Big(c.a), r = DirtyRecord();
    EXPECT_EQ(bn_shl(&r, &a, c.bits), &r);
    EXPECT_TRUE(HasValue(r, c.expected)) << c.a << " << " << c.bits;
  }
  // The carry out of bit 15 must open a second limb: 0x8000 becomes the limbs 0 and 1.
  BigNum a = Big("32768"), r = DirtyRecord();
  bn_shl(&r, &a, 1);
  EXPECT_EQ(r.count, 2);
}

// For -3 the magnitude 3 shifts to 1 and the result is -1, where a floor would give -2. 2^100 has
// seven limbs, so a shift by 16 * 7 removes all of them.
TEST(BigNumShr, ShiftsTheMagnitudeAndKeepsTheSign) {
  const ShiftCase cases[] = {
      {"1", 1, "0"},
      {"-1", 1, "0"},  // the magnitude, not a floor: no negative zero
      {"-3", 1, "-1"},
      {"-65536", 16, "-1"},
      {"65536", 1, "32768"},
      {"2^2048-1", 2047, "1"},
      {"2^2048-1", 2048, "0"},
      {"2^100", 16 * 7, "0"},      // whole = count
      {"2^100", 5000, "0"},
      {"2^100+2^99", 99, "3"},
      {"5", 0, "5"},
      {"2^1024-1", 1, "2^1023-1"},
      {"2^200+2^15", 15, "2^185+1"},
  };
  for (const ShiftCase& c : cases) {
    BigNum a = Big(c.a), r = DirtyRecord();
    EXPECT_EQ(bn_shr(&r, &a, c.bits), &r);
    EXPECT_TRUE(HasValue(r, c.expected)) << c.a << " >> " << c.bits;
  }
}

// The sign stays unless the kept bits are all zero: -2^1024-5 cut to 1024 bits gives -5. 131071 is
// 17 one bits, so 16 bits keep 65535 while 17 bits change nothing.
TEST(BigNumTruncateBits, ReducesTheMagnitudeModuloAPowerOfTwo) {
  const ShiftCase cases[] = {
      {"2^1024+5", 1024, "5"},
      {"2^1024+5", 0, "0"},
      {"-2^1024+5", 0, "0"},
      {"-2^1024", 1024, "0"},  // no negative zero
      {"-2^1024-5", 1024, "-5"},
      {"131071", 16, "65535"},
      {"65536", 16, "0"},
      {"-131071", 17, "-131071"},
      {"65535", 17, "65535"},  // top limb index beyond count: unchanged
      {"5", 2048, "5"},
      {"2^2048-1", 1, "1"},
      {"2^2048-1", 1023, "2^1023-1"},
      {"2^1024-1", 1024, "2^1024-1"},
  };
  for (const ShiftCase& c : cases) {
    BigNum x = Big(c.a);
    EXPECT_EQ(bn_truncate_bits(&x, c.bits), &x);
    EXPECT_TRUE(HasValue(x, c.expected)) << c.a << " mod 2^" << c.bits;
  }
  // Cutting off limb 64 exposes zeros in limbs 1 to 63, which must be dropped too, so the count
  // falls from 65 to 1.
  BigNum x = Big("2^1024+5");
  bn_truncate_bits(&x, 1024);
  EXPECT_EQ(x.count, 1);
}

}  // namespace
