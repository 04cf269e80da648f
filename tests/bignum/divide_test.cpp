// Long division: truncation towards zero, the remainder's sign, division by
// zero, and divisors whose top limb makes the quotient-limb bounds widest
// (1) or narrowest (0xFFFF).
#include <gtest/gtest.h>

#include <string>

#include "bignum/bignum.h"
#include "tests/bignum/gmp_oracle.h"

namespace {

using zv_test::Big;
using zv_test::DirtyRecord;
using zv_test::Expr;
using zv_test::HasValue;
using zv_test::Mpz;

struct DivCase {
  const char* a;
  const char* b;
  const char* q;
  const char* r;
};

const DivCase kDivCases[] = {
    {"5", "7", "0", "5"},
    {"-5", "7", "0", "-5"},
    {"7", "7", "1", "0"},
    {"-7", "7", "-1", "0"},
    {"7", "-7", "-1", "0"},
    {"-7", "-7", "1", "0"},
    {"7", "2", "3", "1"},
    {"-7", "2", "-3", "-1"},
    {"7", "-2", "-3", "1"},
    {"-7", "-2", "3", "-1"},
    {"-6", "3", "-2", "0"},
    {"0", "5", "0", "0"},
    // Every quotient limb 1.
    {"2^64-1", "65535", "281479271743489", "0"},
    // Quotient limbs of zero between non-zero ones, and zero dividend limbs.
    {"5*65536^5+3", "5", "65536^5", "3"},
    {"2^160", "2^64+1", "2^96-2^32", "2^32"},
    // E = 0xFFFFFFFF at the last round: both bounds need 33 bits.
    {"2^64-65537", "2^48-1", "65535", "2^48-2"},
    {"65536^9-65537", "65536^8-1", "65535", "65536^8-2"},
    // Top limb 1: the bounds lie up to half the limb range apart.
    {"2^2048-1", "2^16+1", "", "0"},  // 2^32-1 divides 2^2048-1
    {"2^2047", "2^1024+2^1023-1", "", ""},
    {"2^2048-1", "2^1008+2^1007+1", "", ""},
    {"-2^2048+1", "2^16", "-2^2032+1", "-65535"},
    // Top limb 0xFFFF: the bounds are close.
    {"2^2048-1", "2^2032-1", "2^16", "65535"},
    {"2^2047+12345", "-65535*2^1008-1", "", ""},
    {"2^2048-2^1024", "2^1024-1", "2^1024", "0"},
    {"2^2048-1", "2^2048-2", "1", "1"},
};

// An empty q or r in the table stands for GMP's truncating division.
void Expected(const DivCase& c, Mpz& q, Mpz& r) {
  const Mpz a = Expr(c.a), b = Expr(c.b);
  mpz_tdiv_qr(q, r, a, b);
  if (*c.q) {
    EXPECT_EQ(mpz_cmp(q, Expr(c.q)), 0) << "table quotient " << c.q;
  }
  if (*c.r) {
    EXPECT_EQ(mpz_cmp(r, Expr(c.r)), 0) << "table remainder " << c.r;
  }
}

TEST(BigNumDivmod, TruncatesTowardsZeroAndTheRemainderTakesTheDividendsSign) {
  for (const DivCase& c : kDivCases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    Mpz expectedQ, expectedR;
    Expected(c, expectedQ, expectedR);
    BigNum a = Big(c.a), b = Big(c.b), q = DirtyRecord(), r = DirtyRecord();
    EXPECT_EQ(bn_divmod(&q, &r, &a, &b), &q);
    EXPECT_TRUE(HasValue(q, expectedQ));
    EXPECT_TRUE(HasValue(r, expectedR));
    EXPECT_TRUE(HasValue(a, Expr(c.a))) << "dividend changed";
    EXPECT_TRUE(HasValue(b, Expr(c.b))) << "divisor changed";
  }
}

TEST(BigNumMod, GivesTheRemainderOfDivmod) {
  for (const DivCase& c : kDivCases) {
    SCOPED_TRACE(std::string(c.a) + " mod " + c.b);
    Mpz expectedQ, expectedR;
    Expected(c, expectedQ, expectedR);
    BigNum a = Big(c.a), m = Big(c.b), r = DirtyRecord();
    EXPECT_EQ(bn_mod(&r, &a, &m), &r);
    EXPECT_TRUE(HasValue(r, expectedR));
  }
}

TEST(BigNumDivmod, ByZeroWritesNothing) {
  BigNum a = Big("7"), q = Big("-123"), r = Big("2^100");
  EXPECT_EQ(bn_divmod(&q, &r, &a, &BN_ZERO), &q);
  EXPECT_TRUE(HasValue(q, "-123"));
  EXPECT_TRUE(HasValue(r, "2^100"));
  EXPECT_EQ(bn_mod(&r, &a, &BN_ZERO), &r);
  EXPECT_TRUE(HasValue(r, "2^100"));
}

// Every divisor length with top limb 1 and 0xFFFF, against dividends with
// long runs of ones and zeros, checked by q x b + r = a and |r| < |b|.
TEST(BigNumDivmod, DivisorTopLimbsOneAnd65535AtEveryLength) {
  zv_test::OracleRandom random(11);
  for (int n = 1; n <= BN_MAX_LIMBS; ++n) {
    for (uint16_t top : {uint16_t(1), uint16_t(0xFFFF)}) {
      Mpz a, b;
      mpz_rrandomb(b, random.state(), 16 * (n - 1));
      mpz_set_ui(a, top);
      mpz_mul_2exp(a, a, 16 * (n - 1));
      mpz_add(b, b, a);  // b's top limb is now `top` (the low part is below 2^(16(n-1)))
      if (mpz_sizeinbase(b, 2) > size_t(16 * n)) continue;
      mpz_rrandomb(a, random.state(), 2048);
      if (n % 2) mpz_neg(a, a);
      BigNum x = a.big(), y = b.big(), q = DirtyRecord(), r = DirtyRecord();
      ASSERT_EQ(y.limbs[y.count - 1], top);
      bn_divmod(&q, &r, &x, &y);
      Mpz expectedQ, expectedR;
      mpz_tdiv_qr(expectedQ, expectedR, a, b);
      ASSERT_TRUE(HasValue(q, expectedQ)) << "n = " << n << ", top " << top;
      ASSERT_TRUE(HasValue(r, expectedR)) << "n = " << n << ", top " << top;
    }
  }
}

// The decimal formatting divides by ten: every remainder digit in one table.
TEST(BigNumDivmod, ByTenGivesEachDigit) {
  for (int k = 0; k < 40; ++k) {
    BigNum a = Big((std::to_string(k) + "*10^30+" + std::to_string(k % 10)).c_str());
    BigNum ten, q = DirtyRecord(), r = DirtyRecord();
    bn_set_u16(&ten, 10);
    bn_divmod(&q, &r, &a, &ten);
    EXPECT_TRUE(HasValue(r, std::to_string(k % 10).c_str()));
    EXPECT_TRUE(HasValue(q, (std::to_string(k) + "*10^29").c_str()));
  }
}

}  // namespace
