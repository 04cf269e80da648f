// Addition, subtraction and products: the sign rules, carries at limb
// boundaries, and a replay of edge operands through the inverse operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "tests/bignum/gmp_oracle.h"

namespace {

using zv_test::Big;
using zv_test::DirtyRecord;
using zv_test::Expr;
using zv_test::HasValue;
using zv_test::Mpz;

using BinaryOp = BigNum* (*)(BigNum*, const BigNum*, const BigNum*);

// The numbers are kept as expression text such as "2^2032-1", so an operand of many limbs stays
// readable; the loops turn a and b into records and hand expected to HasValue as it stands.
struct BinaryCase {
  const char* name;
  // The result record is the first parameter and the two operands follow, so one loop can drive
  // signed and magnitude-only functions alike.
  BinaryOp op;
  const char* a;
  const char* b;
  const char* expected;
};

TEST(BigNumAddSub, SignRulesAndCarries) {
  // The magnitude functions drop the operands' signs, yet sub_abs can still give a negative
  // result: for -3 and 5 it takes 3 - 5 = -2. In the same way add_abs of 1 and -2^2032+1 adds 1 to
  // 2^2032-1, which carries through 127 full limbs.
  const BinaryCase cases[] = {
      // Every row of the sign dispatch.
      {"add", bn_add, "3", "5", "8"},
      {"add", bn_add, "-3", "-5", "-8"},
      {"add", bn_add, "-3", "5", "2"},
      {"add", bn_add, "-5", "3", "-2"},
      {"add", bn_add, "5", "-3", "2"},
      {"add", bn_add, "3", "-5", "-2"},
      {"add", bn_add, "5", "-5", "0"},
      {"sub", bn_sub, "3", "5", "-2"},
      {"sub", bn_sub, "5", "-3", "8"},
      {"sub", bn_sub, "-5", "3", "-8"},
      {"sub", bn_sub, "-3", "-5", "2"},
      {"sub", bn_sub, "-5", "-3", "-2"},
      {"sub", bn_sub, "2^300+7", "2^300+7", "0"},
      {"sub", bn_sub, "-2^300", "-2^300", "0"},
      {"sub", bn_sub, "0", "0", "0"},
      {"sub", bn_sub, "0", "7", "-7"},
      // Magnitudes only.
      {"add_abs", bn_add_abs, "65535", "1", "65536"},
      {"add_abs", bn_add_abs, "-3", "-5", "8"},
      {"add_abs", bn_add_abs, "1", "-2^2032+1", "2^2032"},
      {"add_abs", bn_add_abs, "2^2047", "2^2047-1", "2^2048-1"},
      {"sub_abs", bn_sub_abs, "-3", "5", "-2"},
      {"sub_abs", bn_sub_abs, "5", "-3", "2"},
      {"sub_abs", bn_sub_abs, "-5", "-5", "0"},
      // Carry and borrow chains across every limb.
      {"add", bn_add, "2^2032-1", "1", "2^2032"},
      {"sub", bn_sub, "2^2032", "1", "2^2032-1"},
      {"sub", bn_sub, "1", "2^2032", "-2^2032+1"},
      {"sub", bn_sub, "2^1024+2^512", "2^512+1", "2^1024-1"},
  };
  for (const BinaryCase& c : cases) {
    BigNum a = Big(c.a), b = Big(c.b), r = DirtyRecord();
    // Each operation must return its own result pointer.
    EXPECT_EQ(c.op(&r, &a, &b), &r);
    EXPECT_TRUE(HasValue(r, c.expected)) << c.name << "(" << c.a << ", " << c.b << ")";
  }
}

TEST(BigNumAddSub, SumOf65535And1HasTwoLimbs) {
  BigNum a = Big("65535"), r = DirtyRecord();
  bn_add_abs(&r, &a, &BN_ONE);
  // A limb has 16 bits and the lowest comes first: 65536 = 0 + 1 * 2^16, so the carry out of limb
  // 0 must add a second limb.
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.limbs[0], 0);
  EXPECT_EQ(r.limbs[1], 1);
}

TEST(BigNumMul, SignsZeroAndFullLimbs) {
  const BinaryCase cases[] = {
      {"mul", bn_mul, "65535", "65535", "4294836225"},
      {"mul", bn_mul, "7", "0", "0"},
      {"mul", bn_mul, "-7", "0", "0"},
      {"mul", bn_mul, "0", "-2^1000", "0"},
      {"mul", bn_mul, "-2", "3", "-6"},
      {"mul", bn_mul, "2", "-3", "-6"},
      {"mul", bn_mul, "-2", "-3", "6"},
      {"mul", bn_mul, "2^1024-1", "2^1024-1", "2^2048-2^1025+1"},
      {"mul", bn_mul, "2^1024-1", "65535", "65535*2^1024-65535"},
      {"mul", bn_mul, "2^2016", "65535", "65535*2^2016"},
      {"mul", bn_mul, "2^16", "2^16", "2^32"},
  };
  for (const BinaryCase& c : cases) {
    BigNum a = Big(c.a), b = Big(c.b), r = DirtyRecord();
    EXPECT_EQ(bn_mul(&r, &a, &b), &r);
    EXPECT_TRUE(HasValue(r, c.expected)) << c.a << " x " << c.b;
  }
  // 65535 * 65535 = 0xFFFE0001 still lies below 2^32, so two one-limb factors fill exactly two
  // limbs.
  BigNum a = Big("65535"), r = DirtyRecord();
  bn_mul(&r, &a, &a);
  EXPECT_EQ(r.count, 2);
}

// The multiplier is unsigned, so the sign comes from the big operand alone, and -7 times 0 must
// come out as plain 0. For 2^2032-1 times 65535 the last carry, 65534, becomes limb 128.
TEST(BigNumMulU16, SignAndFinalCarry) {
  const struct {
    const char* a;
    uint16_t m;
    const char* expected;
  } cases[] = {
      {"-7", 0, "0"},
      {"-7", 3, "-21"},
      {"2^1000", 1, "2^1000"},
      {"65535", 65535, "4294836225"},
      {"2^2032-1", 65535, "65535*2^2032-65535"},
      {"0", 65535, "0"},
  };
  for (const auto& c : cases) {
    BigNum a = Big(c.a), r = DirtyRecord();
    EXPECT_EQ(bn_mul_u16(&r, &a, c.m), &r);
    EXPECT_TRUE(HasValue(r, c.expected)) << c.a << " x " << c.m;
  }
}

// Edge operands: small values, runs of 0xFFFF limbs and single high bits at
// lengths 1, 2, 64, 127 and 128 limbs, both signs.
std::vector<Mpz> EdgeOperands() {
  std::vector<Mpz> values;
  const char* forms[] = {"0",        "1",         "65535",      "65536",        "2^32-1",
                         "2^1024-1", "2^1023",    "2^1024+1",   "2^2032-1",     "2^2032",
                         "2^2047",   "2^2048-1",  "2^1024-2^512", "2^1024-2^16"};
  for (const char* form : forms) {
    values.push_back(Expr(form));
    // Zero has no negative and goes in once; the other 13 forms go in with both signs, which makes
    // 27 values and 729 pairs in each replay.
    if (form[0] != '0') {
      values.push_back(Expr(form));
      mpz_neg(values.back(), values.back());
    }
  }
  return values;
}

TEST(BigNumInverse, SumMinusOperandGivesTheOtherOperand) {
  const std::vector<Mpz> values = EdgeOperands();
  for (const Mpz& x : values) {
    for (const Mpz& y : values) {
      Mpz sum;
      mpz_add(sum, x, y);
      // The bit length ignores the sign. 2^2047 + 2^2047 = 2^2048 needs 2049 bits, more than 128
      // limbs hold, and is skipped; 2^2047 with its own negative sums to 0 and stays.
      if (mpz_sizeinbase(sum, 2) > 2048) continue;
      BigNum a = x.big(), b = y.big(), s = DirtyRecord(), back = DirtyRecord();
      bn_add(&s, &a, &b);
      // The sum is checked against GMP first, and a mismatch ends the test, so a failure after the
      // subtraction points to bn_sub.
      ASSERT_TRUE(HasValue(s, sum));
      bn_sub(&back, &s, &b);
      ASSERT_TRUE(HasValue(back, x)) << zv_test::mpz_text(x) << " + " << zv_test::mpz_text(y);
    }
  }
}

TEST(BigNumInverse, ProductDividedByOperandGivesTheOtherOperand) {
  const std::vector<Mpz> values = EdgeOperands();
  for (const Mpz& x : values) {
    for (const Mpz& y : values) {
      BigNum a = x.big(), b = y.big();
      // A product has at most as many limbs as its factors together, so this bound keeps it within
      // a record; it may also skip a pair whose product would just fit. A zero y is left out
      // because it is the divisor below, while a zero x stays in.
      if (a.count + b.count > BN_MAX_LIMBS || mpz_sgn(y.get()) == 0) continue;
      Mpz product;
      mpz_mul(product, x, y);
      BigNum p = DirtyRecord(), q = DirtyRecord(), r = DirtyRecord();
      bn_mul(&p, &a, &b);
      ASSERT_TRUE(HasValue(p, product));
      // The division is exact, so the remainder must be 0 for every mix of signs, and the quotient
      // must regain the sign of x: -3 * -5 = 15, and 15 / -5 = -3.
      bn_divmod(&q, &r, &p, &b);
      ASSERT_TRUE(HasValue(q, x)) << zv_test::mpz_text(x) << " x " << zv_test::mpz_text(y);
      ASSERT_TRUE(HasValue(r, "0"));
    }
  }
}

}  // namespace
