// Every arithmetic operation and both decimal directions against GMP, on
// seeded random operands of mixed sizes and both signs (results up to 2048
// bits). Each result is checked for its value and its normal form; the
// destinations start dirty so that stale limbs show.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bignum/bignum.h"
#include "tests/bignum/gmp_oracle.h"

namespace {

using zv_test::DirtyRecord;
using zv_test::HasValue;
using zv_test::Mpz;
using zv_test::mpz_text;
using zv_test::OracleRandom;

// Compares the BigNum functions with GMP on random operands. The fixture holds the random stream
// and the GMP numbers; a round draws operands into them, converts them to BigNum, lets GMP compute
// the expected value and then checks the function's result. Operand sizes are limited so that
// results fit into one record. A derived fixture repeats several operations with the destination
// as a source and compares them with a run on separate records.
constexpr int kRounds = 3000;
constexpr int kMaxBits = 16 * BN_MAX_LIMBS;

std::string Operands(const Mpz& a, const Mpz& b) {
  return "a = " + mpz_text(a) + "\nb = " + mpz_text(b);
}

// Rounds up to whole limbs: 17 bits give (17 + 15) / 16 = 2. Zero counts as one limb, because
// mpz_sizeinbase returns 1 for it.
int LimbsOf(const Mpz& v) { return int((mpz_sizeinbase(v, 2) + 15) / 16); }

class GmpDifferential : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so each test starts its stream from the
  // beginning and draws the same operands whether it runs alone or with others.
  explicit GmpDifferential(unsigned long salt = 0) : random_(salt) {}
  OracleRandom random_;
  // expected2_ takes the remainder when a division yields two results.
  Mpz a_, b_, expected_, expected2_;
};

using BinaryOp = BigNum* (*)(BigNum*, const BigNum*, const BigNum*);
using MpzBinary = void (*)(mpz_t, const mpz_t, const mpz_t);

void MpzAddAbs(mpz_t r, const mpz_t a, const mpz_t b) {
  Mpz x, y;
  mpz_abs(x, a);
  mpz_abs(y, b);
  mpz_add(r, x, y);
}

// The result is signed: for 3 and -5 it is 3 - 5 = -2. The absolute values go into local numbers
// because the inputs are const.
void MpzSubAbs(mpz_t r, const mpz_t a, const mpz_t b) {
  Mpz x, y;
  mpz_abs(x, a);
  mpz_abs(y, b);
  mpz_sub(r, x, y);
}

struct AddSubCase {
  const char* name;
  BinaryOp op;
  MpzBinary oracle;
};

const AddSubCase kAddSubCases[] = {
    {"bn_add", bn_add, mpz_add},
    {"bn_sub", bn_sub, mpz_sub},
    {"bn_add_abs", bn_add_abs, MpzAddAbs},
    {"bn_sub_abs", bn_sub_abs, MpzSubAbs},
};

TEST_F(GmpDifferential, AdditionAndSubtraction) {
  for (const AddSubCase& c : kAddSubCases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < kRounds; ++round) {
      // Both magnitudes stay below 2^2047, so even their sum is below 2^2048 and fits.
      random_.signed_value(a_, kMaxBits - 1);
      // Mostly operands of similar size, where the carries and borrows run
      // furthest; sometimes an equal or negated operand.
      switch (random_.below(8)) {
        // Equal operands make a subtraction cancel completely, which must leave one zero limb with
        // a non-negative sign.
        case 0: mpz_set(b_, a_); break;
        // Negated operands do the same for bn_add.
        case 1: mpz_neg(b_, a_); break;
        default: random_.signed_value(b_, kMaxBits - 1); break;
      }
      BigNum a = a_.big(), b = b_.big(), r = DirtyRecord();
      c.oracle(expected_, a_, b_);
      ASSERT_EQ(c.op(&r, &a, &b), &r);
      ASSERT_TRUE(HasValue(r, expected_)) << Operands(a_, b_);
    }
  }
}

TEST_F(GmpDifferential, Product) {
  for (int round = 0; round < kRounds; ++round) {
    random_.signed_value(a_, kMaxBits - 16);
    // b gets the limbs that a leaves free. If a has 2 limbs, b has at most 126, or 2016 bits, and
    // the product fits into 128 limbs. The limit on a leaves at least one limb here.
    random_.signed_value(b_, 16 * (BN_MAX_LIMBS - LimbsOf(a_)));
    BigNum a = a_.big(), b = b_.big(), r = DirtyRecord();
    mpz_mul(expected_, a_, b_);
    ASSERT_EQ(bn_mul(&r, &a, &b), &r);
    ASSERT_TRUE(HasValue(r, expected_)) << Operands(a_, b_);
  }
}

TEST_F(GmpDifferential, SquareWithOneRecordAsBothOperands) {
  for (int round = 0; round < kRounds; ++round) {
    // Half the record's bits, because squaring doubles the length.
    random_.signed_value(a_, kMaxBits / 2);
    BigNum a = a_.big(), r = DirtyRecord();
    mpz_mul(expected_, a_, a_);
    bn_mul(&r, &a, &a);
    ASSERT_TRUE(HasValue(r, expected_)) << "a = " << mpz_text(a_);
  }
}

TEST_F(GmpDifferential, ProductWithOneLimb) {
  for (int round = 0; round < kRounds; ++round) {
    // Leaves one limb free for the carry out of the top limb.
    random_.signed_value(a_, kMaxBits - 16);
    uint16_t m;
    // Half of the draws use an edge value: 0 must turn even a negative a into non-negative zero,
    // and 0xFFFF is the largest multiplier.
    switch (random_.below(6)) {
      case 0: m = 0; break;
      case 1: m = 1; break;
      case 2: m = 0xFFFF; break;
      default: m = uint16_t(random_.below(65536)); break;
    }
    BigNum a = a_.big(), r = DirtyRecord();
    mpz_mul_ui(expected_, a_, m);
    ASSERT_EQ(bn_mul_u16(&r, &a, m), &r);
    ASSERT_TRUE(HasValue(r, expected_)) << "a = " << mpz_text(a_) << "\nm = " << m;
  }
}

// A divisor: random, or with its top limb forced to 1 (the widest bisection
// range) or 0xFFFF (the narrowest), or one limb only.
void DrawDivisor(OracleRandom& random, mpz_t b, int maxBits) {
  // GMP cannot divide by zero, so zero is drawn again. The changes below cannot bring it back:
  // they set a bit or start from 1.
  do {
    random.signed_value(b, maxBits);
  } while (mpz_sgn(b) == 0);
  const size_t bits = mpz_sizeinbase(b, 2);
  // Index of the highest used limb: 16 bits give 0, 17 bits give 1.
  const size_t topLimb = (bits - 1) / 16;
  switch (random.below(5)) {
    case 0: {  // top limb 1
      Mpz low;
      // Keeps the bits below the top limb and then sets just the lowest bit of that limb, so it
      // becomes 1. b is not changed until the end, because its sign is still needed.
      mpz_tdiv_r_2exp(low, b, 16 * topLimb);
      mpz_abs(low, low);
      mpz_setbit(low, 16 * topLimb);
      if (mpz_sgn(b) < 0) mpz_neg(low, low);
      mpz_set(b, low);
      break;
    }
    case 1: {  // top limb 0xFFFF
      // The sign is removed first because mpz_setbit treats a negative number as two's complement,
      // and the bits set would not be those of the magnitude.
      bool negative = mpz_sgn(b) < 0;
      mpz_abs(b, b);
      for (size_t i = 0; i < 16; ++i) mpz_setbit(b, 16 * topLimb + i);
      if (negative) mpz_neg(b, b);
      break;
    }
    case 2:
      // Gives 1 to 65535, a single non-zero limb.
      mpz_set_ui(b, 1 + random.below(65535));
      if (random.below(2)) mpz_neg(b, b);
      break;
    default:
      break;
  }
}

TEST_F(GmpDifferential, DivisionTruncatesTowardsZero) {
  for (int round = 0; round < kRounds; ++round) {
    random_.signed_value(a_, kMaxBits);
    // The divisor's size is drawn independently of the dividend's, so quotients range from many
    // limbs down to zero.
    DrawDivisor(random_, b_, 1 + int(random_.below(kMaxBits)));
    BigNum a = a_.big(), b = b_.big(), q = DirtyRecord(), r = DirtyRecord();
    mpz_tdiv_qr(expected_, expected2_, a_, b_);
    ASSERT_EQ(bn_divmod(&q, &r, &a, &b), &q);
    ASSERT_TRUE(HasValue(q, expected_)) << "quotient\n" << Operands(a_, b_);
    ASSERT_TRUE(HasValue(r, expected2_)) << "remainder\n" << Operands(a_, b_);
  }
}

TEST_F(GmpDifferential, RemainderTakesTheDividendsSign) {
  for (int round = 0; round < kRounds; ++round) {
    random_.signed_value(a_, kMaxBits);
    DrawDivisor(random_, b_, 1 + int(random_.below(kMaxBits)));
    BigNum a = a_.big(), b = b_.big(), r = DirtyRecord();
    mpz_tdiv_r(expected_, a_, b_);
    ASSERT_EQ(bn_mod(&r, &a, &b), &r);
    ASSERT_TRUE(HasValue(r, expected_)) << Operands(a_, b_);
  }
}

TEST_F(GmpDifferential, Shifts) {
  for (int round = 0; round < kRounds; ++round) {
    random_.signed_value(a_, kMaxBits);
    BigNum a = a_.big(), r = DirtyRecord();

    // Goes up to 2111, past the 2048 bits of a record, so shifts that leave nothing are covered
    // too.
    const int right = int(random_.below(kMaxBits + 64));
    Mpz magnitude;
    // The shift works on the magnitude and keeps the sign: -5 shifted by 1 gives -2, whereas
    // flooring the signed value would give -3.
    mpz_abs(magnitude, a_);
    mpz_fdiv_q_2exp(expected_, magnitude, right);
    if (mpz_sgn(a_.get()) < 0) mpz_neg(expected_, expected_);
    ASSERT_EQ(bn_shr(&r, &a, right), &r);
    ASSERT_TRUE(HasValue(r, expected_)) << "a = " << mpz_text(a_) << "\nbits = " << right;

    // Left shifts stay within the record: count + whole + 1 <= 128.
    const int room = BN_MAX_LIMBS - 1 - a.count;
    // With a.count = 126, room is 1 and left is 0 to 31: 126 + 1 whole limb + 1 for the carry =
    // 128. With a full record room is -1, and the bound passed to below() would be 0, so nothing
    // is drawn.
    const int left = room < 0 ? 0 : int(random_.below(16 * (room + 1)));
    if (room < 0) continue;
    mpz_mul_2exp(expected_, a_, left);
    r = DirtyRecord();
    ASSERT_EQ(bn_shl(&r, &a, left), &r);
    ASSERT_TRUE(HasValue(r, expected_)) << "a = " << mpz_text(a_) << "\nbits = " << left;
  }
}

TEST_F(GmpDifferential, TruncationKeepsTheSign) {
  for (int round = 0; round < kRounds; ++round) {
    random_.signed_value(a_, kMaxBits);
    const int bits = int(random_.below(kMaxBits + 64));
    BigNum x = a_.big();
    // The remainder takes the sign of a_: -5 cut to 2 bits gives -1. With bits = 0 the result is
    // zero, and beyond the value's size it is unchanged.
    mpz_tdiv_r_2exp(expected_, a_, bits);
    ASSERT_EQ(bn_truncate_bits(&x, bits), &x);
    ASSERT_TRUE(HasValue(x, expected_)) << "a = " << mpz_text(a_) << "\nbits = " << bits;
  }
}

// Formatting divides by ten once per digit, so fewer rounds here too.
TEST_F(GmpDifferential, DecimalFormatting) {
  for (int round = 0; round < kRounds / 10; ++round) {
    random_.signed_value(a_, kMaxBits);
    BigNum a = a_.big();
    char* text = bn_to_decimal(&a);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(std::string(text), mpz_text(a_));
    bn_free(text);
  }
}

// The parser's work is digits x bits, so fewer rounds here.
TEST_F(GmpDifferential, DecimalParsingWithinABitBudget) {
  for (int round = 0; round < kRounds / 10; ++round) {
    random_.signed_value(a_, kMaxBits);
    const std::string decimal = mpz_text(a_);
    BigNum parsed = DirtyRecord();
    ASSERT_EQ(bn_from_decimal(&parsed, decimal.c_str(), kMaxBits), BN_OK) << decimal;
    ASSERT_TRUE(HasValue(parsed, a_)) << decimal;

    // A budget below the value's size rejects it; at the size it fits.
    const int bits = int(mpz_sizeinbase(a_, 2));
    // Zero is left out because mpz_sizeinbase reports 1 bit for it, although the parser accepts it
    // with a budget of 0.
    if (mpz_sgn(a_.get()) != 0) {
      // Either one bit too few or exactly enough: 65536 has 17 bits, so a budget of 16 must fail
      // and 17 must pass.
      const int budget = bits - 1 + int(random_.below(2));
      const int expected = budget >= bits ? BN_OK : BN_ERR_RANGE;
      // The first parse left the right value here; without a reset a call that wrote nothing could
      // pass.
      parsed = DirtyRecord();
      ASSERT_EQ(bn_from_decimal(&parsed, decimal.c_str(), budget), expected)
          << decimal << " with maxBits " << budget;
      if (expected == BN_OK) {
        ASSERT_TRUE(HasValue(parsed, a_));
      }
    }
  }
}

// The operations whose destination may be a source give the same result when
// it is, and leave their inputs alone when it is not.
class Aliasing : public GmpDifferential {
 protected:
  Aliasing() : GmpDifferential(7) {}

  // Compares only the limbs below count. Those above it are not part of the value and may differ
  // between equal results.
  static bool Same(const BigNum& x, const BigNum& y) {
    return x.sign == y.sign && x.count == y.count &&
           std::memcmp(x.limbs, y.limbs, sizeof(uint16_t) * size_t(x.count)) == 0;
  }
};

struct AliasCase {
  const char* name;
  BinaryOp op;
};

// Adapters give the one-operand functions the BinaryOp signature, with b's lowest limb as the
// second argument.
BigNum* MulU16Op(BigNum* r, const BigNum* a, const BigNum* b) {
  return bn_mul_u16(r, a, b->limbs[0]);
}
// At most 1023 bits: a 64-limb operand plus 63 whole limbs plus 1 for the carry fills exactly 128
// limbs.
BigNum* ShlOp(BigNum* r, const BigNum* a, const BigNum* b) {
  return bn_shl(r, a, b->limbs[0] % 1024);
}
// Reaches 2099, beyond the size of the operands drawn here, so the result may be zero.
BigNum* ShrOp(BigNum* r, const BigNum* a, const BigNum* b) {
  return bn_shr(r, a, b->limbs[0] % 2100);
}

const AliasCase kAliasCases[] = {
    {"bn_add", bn_add},         {"bn_sub", bn_sub},       {"bn_add_abs", bn_add_abs},
    {"bn_sub_abs", bn_sub_abs}, {"bn_mul_u16", MulU16Op}, {"bn_shl", ShlOp},
    {"bn_shr", ShrOp},
};

TEST_F(Aliasing, DestinationMayBeASource) {
  for (const AliasCase& c : kAliasCases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < kRounds / 3; ++round) {
      random_.signed_value(a_, 1024);
      random_.signed_value(b_, 1024);
      const BigNum a = a_.big(), b = b_.big();
      BigNum x = a, y = b, expected = DirtyRecord();
      // This run with three separate records is the reference for the aliased calls below.
      c.op(&expected, &x, &y);
      ASSERT_TRUE(Same(x, a) && Same(y, b)) << "inputs changed\n" << Operands(a_, b_);
      ASSERT_TRUE(zv_test::IsNormalForm(expected));

      BigNum r = a;
      c.op(&r, &r, &b);
      EXPECT_TRUE(Same(r, expected)) << "r == a\n" << Operands(a_, b_);
      // b only feeds a limb count or shift into the one-operand cases.
      if (c.op == MulU16Op || c.op == ShlOp || c.op == ShrOp) continue;
      // Only the operations that use b as a full operand get this far.
      r = b;
      c.op(&r, &a, &r);
      EXPECT_TRUE(Same(r, expected)) << "r == b\n" << Operands(a_, b_);

      BigNum both = DirtyRecord();
      // The reference for equal operands uses two separate copies of a, so it does not depend on
      // aliasing itself.
      y = a;
      c.op(&both, &a, &y);
      r = a;
      c.op(&r, &r, &r);
      EXPECT_TRUE(Same(r, both)) << "r == a == b\n" << Operands(a_, a_);
    }
  }
}

}  // namespace
