// bn_gcd: edge values and a differential check against GMP.
#include <gtest/gtest.h>

#include "bignum/bignum.h"
#include "tests/bignum/gmp_oracle.h"

namespace {

using zv_test::HasValue;
using zv_test::Mpz;

// Tests bn_gcd first on a table of edge values, each row a test of its own, and then on seeded
// random operands with mpz_gcd giving the expected result. The random tests cover general
// operands, a destination that is also an operand, and operands that agree in their low words.
// Each random test uses its own salt, so their streams differ.
struct GcdCase {
  const char* a;
  const char* b;
  const char* gcd;
};

class GcdEdges : public ::testing::TestWithParam<GcdCase> {};

TEST_P(GcdEdges, GivesTheGreatestCommonDivisor) {
  const GcdCase& c = GetParam();
  const BigNum a = zv_test::Big(c.a);
  const BigNum b = zv_test::Big(c.b);
  BigNum r = zv_test::DirtyRecord();
  EXPECT_EQ(bn_gcd(&r, &a, &b), &r);
  EXPECT_TRUE(HasValue(r, c.gcd));
  // The second call reuses r, which now holds the first result, and shows that operand order does
  // not matter.
  EXPECT_TRUE(HasValue(*bn_gcd(&r, &b, &a), c.gcd)) << "operands swapped";
}

INSTANTIATE_TEST_SUITE_P(
    Table, GcdEdges,
    ::testing::Values(GcdCase{"0", "7", "7"}, GcdCase{"12", "18", "6"}, GcdCase{"0", "0", "0"},
                      GcdCase{"2^100", "3^50", "1"}, GcdCase{"1", "1", "1"}, GcdCase{"5", "5", "5"},
                      // only shared factors of two
                      GcdCase{"2^64", "2^40", "2^40"},
                      // the factors of two taken out first come back at the end
                      GcdCase{"3*2^64", "5*2^64", "2^64"},
                      GcdCase{"3*2^70*7", "2^65*7^2", "7*2^65"}, GcdCase{"65535", "65537", "1"},
                      GcdCase{"2^32-1", "65535", "65535"},
                      GcdCase{"2^1024-1", "2^512-1", "2^512-1"},
                      GcdCase{"2^1023*3^5", "2^1000*3^3*5", "2^1000*3^3"}));

TEST(GcdOracle, MatchesGmpForRandomOperandsUpTo1024Bits) {
  zv_test::OracleRandom random(301);
  Mpz a, b, expected;
  for (int i = 0; i < 400; ++i) {
    random.magnitude(a, 1024);
    random.magnitude(b, 1024);
    if (i % 4 == 0) mpz_mul(a, a, b);  // make b a divisor of a now and then
    // The product can reach 2048 bits. Dropping the low bits brings it back to 1024: a 1500-bit
    // product loses 476. After such a cut b need not divide a any more, so the expected value is
    // computed afterwards.
    if (mpz_sizeinbase(a, 2) > 1024) mpz_tdiv_q_2exp(a, a, mpz_sizeinbase(a, 2) - 1024);
    mpz_gcd(expected, a, b);
    const BigNum ba = a.big();
    const BigNum bb = b.big();
    BigNum r = zv_test::DirtyRecord();
    ASSERT_TRUE(HasValue(*bn_gcd(&r, &ba, &bb), expected))
        << "gcd(" << zv_test::mpz_text(a) << ", " << zv_test::mpz_text(b) << ")";
  }
}

// Each call overwrites an operand, so r is reloaded from the untouched ba or bb before the next
// one.
TEST(GcdOracle, ResultMayBeEitherOperand) {
  zv_test::OracleRandom random(302);
  Mpz a, b, expected;
  for (int i = 0; i < 100; ++i) {
    random.magnitude(a, 1024);
    random.magnitude(b, 1024);
    mpz_gcd(expected, a, b);
    const BigNum ba = a.big();
    const BigNum bb = b.big();

    BigNum r = ba;
    EXPECT_EQ(bn_gcd(&r, &r, &bb), &r);
    ASSERT_TRUE(HasValue(r, expected)) << "r is a";

    r = bb;
    bn_gcd(&r, &ba, &r);
    ASSERT_TRUE(HasValue(r, expected)) << "r is b";

    r = ba;
    bn_gcd(&r, &r, &r);
    // gcd(a, a) is a itself, also for zero, since magnitude() draws no negative values.
    ASSERT_TRUE(HasValue(r, a)) << "r is a and b";
  }
}

// Operands equal in their low 64 bits or more: a difference whose lowest
// 64-bit word is zero, and common factors of two, so that the subtraction
// and the shifts cross whole words.
TEST(GcdOracle, MatchesGmpWhenTheOperandsAgreeInWholeLowWords) {
  zv_test::OracleRandom random(303);
  Mpz x, y, low, a, b, expected;
  const unsigned long lowBits[] = {64, 65, 127, 128, 200};
  for (int i = 0; i < 200; ++i) {
    const unsigned long bits = lowBits[i % 5];
    // The sizes add up to at most 900 bits after the shift below; with up to 99 + 1 factors of two
    // the operands stay within 1000 bits.
    random.magnitude(x, int(900 - bits));
    random.magnitude(y, int(900 - bits));
    random.magnitude(low, int(bits));
    // An odd low part makes both operands odd, so the only common factors of two are the ones
    // added below.
    mpz_setbit(low, 0);
    mpz_mul_2exp(a, x, bits);
    mpz_add(a, a, low);
    mpz_mul_2exp(b, y, bits);
    mpz_add(b, b, low);
    const unsigned long twos = random.below(3) == 0 ? random.below(100) : 0;
    mpz_mul_2exp(a, a, twos);
    // Half of the time b gets one factor of two more than a, so the two counts differ and the
    // smaller one must win.
    mpz_mul_2exp(b, b, twos + random.below(2));
    mpz_gcd(expected, a, b);
    const BigNum ba = a.big();
    const BigNum bb = b.big();
    BigNum r = zv_test::DirtyRecord();
    ASSERT_TRUE(HasValue(*bn_gcd(&r, &ba, &bb), expected))
        << "gcd(" << zv_test::mpz_text(a) << ", " << zv_test::mpz_text(b) << ")";
  }
}

}  // namespace
