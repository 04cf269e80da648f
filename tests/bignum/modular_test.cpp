// The reduction table and the two modular exponentiations, against GMP.
#include <gtest/gtest.h>

#include <memory>

#include "bignum/bignum.h"
#include "tests/bignum/gmp_oracle.h"

namespace {

using zv_test::HasValue;
using zv_test::IsNormalForm;
using zv_test::Mpz;
using zv_test::mpz_text;

struct ContextRelease {
  void operator()(BigNumModContext* ctx) const { bn_free(ctx); }
};
using ContextPtr = std::unique_ptr<BigNumModContext, ContextRelease>;

ContextPtr NewContext(const Mpz& m) {
  const BigNum record = m.big();
  return ContextPtr(bn_mod_context_new(&record));
}

// 65536^k.
Mpz LimbPower(int k) {
  Mpz p;
  mpz_ui_pow_ui(p, 2, 16ul * unsigned(k));
  return p;
}

// The smallest k with 65536^k >= m.
int TableSize(const Mpz& m) {
  int k = 0;
  while (mpz_cmp(LimbPower(k), m) < 0) ++k;
  return k;
}

// 2^e + add (add may be negative).
Mpz PowerOfTwoPlus(unsigned e, long add) {
  Mpz v;
  mpz_ui_pow_ui(v, 2, e);
  if (add >= 0)
    mpz_add_ui(v, v, unsigned(add));
  else
    mpz_sub_ui(v, v, unsigned(-add));
  return v;
}

// A modulus of 1 to maxBits bits, never zero.
void RandomModulus(zv_test::OracleRandom& random, Mpz& m, int maxBits) {
  random.magnitude(m, maxBits);
  if (mpz_sgn(m) == 0) mpz_set_ui(m, 1);
}

// r is a partially reduced value of a modulo m: normal, non-negative, at most
// k limbs and congruent to a.
::testing::AssertionResult IsPartiallyReduced(const BigNum& r, const Mpz& a, const Mpz& m, int k) {
  ::testing::AssertionResult normal = IsNormalForm(r);
  if (!normal) return normal;
  if (r.sign != 1) return ::testing::AssertionFailure() << "negative result";
  if (r.count > k && !(r.count == 1 && r.limbs[0] == 0))
    return ::testing::AssertionFailure() << "count " << r.count << " above k = " << k;
  Mpz got(r), want, have;
  mpz_mod(want, a, m);
  mpz_mod(have, got, m);
  if (mpz_cmp(want, have) != 0)
    return ::testing::AssertionFailure()
           << mpz_text(got) << " is not congruent to " << mpz_text(a) << " modulo " << mpz_text(m);
  return ::testing::AssertionSuccess();
}

TEST(ModContext, ForOneHasNoLimbsAndReducesEverythingToZero) {
  ContextPtr ctx = NewContext(Mpz("1"));
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ctx->size, 0);
  for (const char* a : {"0", "1", "65536", "340282366920938463463374607431768211455"}) {
    const BigNum value = Mpz(a).big();
    BigNum r = zv_test::DirtyRecord();
    EXPECT_EQ(bn_mod_context_reduce(&r, &value, ctx.get()), &r);
    EXPECT_TRUE(HasValue(r, "0")) << a;
  }
  const BigNum base = Mpz("5").big();
  for (const char* e : {"0", "1", "3"}) {
    const BigNum exp = Mpz(e).big();
    BigNum r = zv_test::DirtyRecord();
    EXPECT_TRUE(HasValue(*bn_mod_pow_ctx(&r, &base, &exp, ctx.get()), "0")) << "exponent " << e;
  }
}

TEST(ModContext, For65536HasOneLimbAndAZeroPower) {
  ContextPtr ctx = NewContext(Mpz("65536"));
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(ctx->size, 1);
  EXPECT_TRUE(HasValue(ctx->powers[0], "0"));
  const BigNum a = zv_test::Big("3*65536+5");  // the most a one-limb table takes: two limbs
  BigNum r = zv_test::DirtyRecord();
  EXPECT_TRUE(HasValue(*bn_mod_context_reduce(&r, &a, ctx.get()), "5"));
}

// k is the smallest number with 65536^k >= m, and powers[i] = 65536^(k+i) mod m.
::testing::AssertionResult IsTableOf(const BigNumModContext* ctx, const Mpz& m) {
  if (ctx == nullptr) return ::testing::AssertionFailure() << "no context";
  const int k = ctx->size;
  if (k != TableSize(m))
    return ::testing::AssertionFailure() << "size " << k << " for " << mpz_text(m);
  Mpz limbBase("65536"), expected;
  for (int i = 0; i < k; ++i) {
    mpz_powm_ui(expected, limbBase, unsigned(k + i), m);
    ::testing::AssertionResult same = HasValue(ctx->powers[i], expected);
    if (!same) return same << " at powers[" << i << "] for " << mpz_text(m);
  }
  return ::testing::AssertionSuccess();
}

TEST(ModContext, TableMatchesGmpAtLimbBoundaries) {
  for (unsigned e : {16u, 32u, 1008u}) {
    for (long add : {-1L, 0L, 1L}) {
      const Mpz m = PowerOfTwoPlus(e, add);
      EXPECT_TRUE(IsTableOf(NewContext(m).get(), m));
    }
  }
  for (const char* m : {"2", "3", "65535", "65537"})
    EXPECT_TRUE(IsTableOf(NewContext(Mpz(m)).get(), Mpz(m)));
  const Mpz top = PowerOfTwoPlus(1024, -1);
  EXPECT_TRUE(IsTableOf(NewContext(top).get(), top));
}

TEST(ModContext, TableMatchesGmpForRandomModuli) {
  zv_test::OracleRandom random(401);
  Mpz m;
  for (int i = 0; i < 60; ++i) {
    RandomModulus(random, m, 1024);
    ASSERT_TRUE(IsTableOf(NewContext(m).get(), m));
  }
}

TEST(ModReduce, StaysCongruentWithinKLimbs) {
  zv_test::OracleRandom random(402);
  Mpz m, a, x, y;
  for (int i = 0; i < 150; ++i) {
    RandomModulus(random, m, 1024);
    ContextPtr ctx = NewContext(m);
    ASSERT_NE(ctx, nullptr);
    const int k = ctx->size;
    if (k == 0) continue;
    switch (i % 4) {
      case 0:  // the largest operand: 2k limbs of 0xFFFF
        mpz_sub_ui(a, LimbPower(2 * k), 1);
        break;
      case 1:  // a product of two partially reduced values
        mpz_urandomm(x, random.state(), LimbPower(k));
        mpz_urandomm(y, random.state(), LimbPower(k));
        mpz_mul(a, x, y);
        break;
      case 2:  // already short: returned as it is
        mpz_urandomm(a, random.state(), LimbPower(k));
        break;
      default:
        random.magnitude(a, 32 * k);
        break;
    }
    const BigNum value = a.big();
    BigNum r = zv_test::DirtyRecord();
    EXPECT_EQ(bn_mod_context_reduce(&r, &value, ctx.get()), &r);
    ASSERT_TRUE(IsPartiallyReduced(r, a, m, k)) << "case " << i % 4;
    if (i % 4 == 2) {
      ASSERT_TRUE(HasValue(r, a));
    }

    BigNum inPlace = value;
    bn_mod_context_reduce(&inPlace, &inPlace, ctx.get());
    ASSERT_EQ(bn_compare(&inPlace, &r), 0) << "r is a";
  }
}

// The reduction's exact value, not only its residue: fold the limbs above
// the low k back in with the table, pass after pass, until k limbs remain.
// Moduli just above 2^(16k-1), like the benchmark's candidates, take many
// passes (65536^k mod m is then close to m/2); k of every residue modulo 4.
Mpz FoldHighLimbs(const Mpz& a, const BigNumModContext* ctx) {
  const int k = ctx->size;
  const Mpz base = LimbPower(k);
  Mpz value(a), high, low, limb, term;
  while (mpz_cmp(value, base) >= 0) {
    mpz_tdiv_qr(high, low, value, base);
    for (int i = 0; mpz_sgn(high) != 0; ++i) {
      mpz_tdiv_r_2exp(limb, high, 16);
      mpz_tdiv_q_2exp(high, high, 16);
      Mpz power(ctx->powers[i]);
      mpz_mul(term, power, limb);
      mpz_add(low, low, term);
    }
    mpz_set(value, low);
  }
  return value;
}

TEST(ModReduce, GivesTheValueOfFoldingTheHighLimbsPassByPass) {
  zv_test::OracleRandom random(403);
  Mpz m, a, x, y;
  for (int i = 0; i < 240; ++i) {
    const int k = 1 + int(random.below(64));
    if (i % 2 == 0) {
      m = PowerOfTwoPlus(16u * unsigned(k) - 1, long(random.below(1u << 20)) | 1);
    } else {
      RandomModulus(random, m, 16 * k);
    }
    ContextPtr ctx = NewContext(m);
    ASSERT_NE(ctx, nullptr);
    if (ctx->size == 0) continue;
    const int size = ctx->size;
    mpz_urandomm(x, random.state(), LimbPower(size));
    mpz_urandomm(y, random.state(), LimbPower(size));
    mpz_mul(a, x, y);
    if (i % 5 == 0) mpz_sub_ui(a, LimbPower(2 * size), 1);
    const BigNum value = a.big();
    BigNum r = zv_test::DirtyRecord();
    bn_mod_context_reduce(&r, &value, ctx.get());
    const Mpz expected = FoldHighLimbs(a, ctx.get());
    ASSERT_TRUE(HasValue(r, expected)) << "m = " << mpz_text(m) << ", a = " << mpz_text(a);
  }
}

TEST(ModPow, MatchesGmpForRandomOperandsUpTo1024Bits) {
  zv_test::OracleRandom random(403);
  Mpz m, base, exp, expected;
  for (int i = 0; i < 60; ++i) {
    RandomModulus(random, m, 1024);
    random.magnitude(base, 1024);  // not reduced: bn_mod_pow takes it as it is
    random.magnitude(exp, i % 3 == 0 ? 1024 : 128);
    mpz_powm(expected, base, exp, m);
    if (mpz_cmp_ui(m, 1) == 0) mpz_set_ui(expected, 0);
    const BigNum bm = m.big(), bb = base.big(), be = exp.big();
    BigNum r = zv_test::DirtyRecord();
    EXPECT_EQ(bn_mod_pow(&r, &bb, &be, &bm), &r);
    ASSERT_TRUE(HasValue(r, expected))
        << mpz_text(base) << " ^ " << mpz_text(exp) << " mod " << mpz_text(m);
  }
}

// Both forms for one base and exponent: bn_mod_pow equals GMP, and the table
// form stays within k limbs and reduces to the same value.
void ExpectBothFormsAgree(const Mpz& m, const Mpz& base, const Mpz& exp) {
  ContextPtr ctx = NewContext(m);
  ASSERT_NE(ctx, nullptr);
  Mpz expected;
  mpz_powm(expected, base, exp, m);
  const BigNum bm = m.big(), bb = base.big(), be = exp.big();
  BigNum plain = zv_test::DirtyRecord();
  BigNum partial = zv_test::DirtyRecord();
  BigNum reduced = zv_test::DirtyRecord();
  bn_mod_pow(&plain, &bb, &be, &bm);
  EXPECT_EQ(bn_mod_pow_ctx(&partial, &bb, &be, ctx.get()), &partial);
  bn_mod(&reduced, &partial, &bm);
  const std::string what = mpz_text(base) + " ^ " + mpz_text(exp) + " mod " + mpz_text(m);
  EXPECT_TRUE(HasValue(plain, expected)) << what;
  EXPECT_TRUE(IsPartiallyReduced(partial, expected, m, ctx->size)) << what;
  EXPECT_EQ(bn_compare(&reduced, &plain), 0) << what;
}

TEST(ModPowCtx, ReducesToTheResultOfModPow) {
  zv_test::OracleRandom random(404);
  Mpz m, base, exp;
  for (int i = 0; i < 50; ++i) {
    RandomModulus(random, m, 1024);
    if (mpz_cmp_ui(m, 1) == 0) mpz_set_ui(m, 2);
    if (i % 2 == 0)
      mpz_urandomm(base, random.state(), m);
    else  // at most k limbs, but possibly not below m
      mpz_urandomm(base, random.state(), LimbPower(TableSize(m)));
    random.magnitude(exp, i % 3 == 0 ? 1024 : 128);
    ExpectBothFormsAgree(m, base, exp);
    if (HasFailure()) return;
  }
}

// Exponents that run every kind of window, first windows included.
TEST(ModPowCtx, EveryWindowPatternAgrees) {
  const Mpz m("170141183460469231731687303715884105727");  // 2^127 - 1
  const Mpz base("123456789012345678901234567890");
  for (const char* exp : {"1", "2", "3", "4", "5", "6", "7", "8", "11", "14", "16", "65535",
                          "65536", "65537", "4294967295", "4294967296"}) {
    ExpectBothFormsAgree(m, base, Mpz(exp));
  }
  ExpectBothFormsAgree(m, base, PowerOfTwoPlus(1023, 0));
  ExpectBothFormsAgree(m, base, PowerOfTwoPlus(1024, -1));
}

TEST(ModPow, ZeroExponentGivesOne) {
  const BigNum zero = BN_ZERO;
  for (const Mpz& m : {Mpz("2"), Mpz("3"), Mpz("65536"), Mpz("65537"), PowerOfTwoPlus(1024, -1)}) {
    ContextPtr ctx = NewContext(m);
    ASSERT_NE(ctx, nullptr);
    Mpz mMinus1;
    mpz_sub_ui(mMinus1, m, 1);
    for (const Mpz& base : {Mpz("0"), Mpz("1"), Mpz("7"), mMinus1}) {
      const BigNum bm = m.big(), bb = base.big();
      BigNum r = zv_test::DirtyRecord();
      EXPECT_TRUE(HasValue(*bn_mod_pow(&r, &bb, &zero, &bm), "1")) << mpz_text(m);
      r = zv_test::DirtyRecord();
      EXPECT_TRUE(HasValue(*bn_mod_pow_ctx(&r, &bb, &zero, ctx.get()), "1")) << mpz_text(m);
    }
  }
}

// 1 is not a remainder modulo 1: even the empty product is reduced.
TEST(ModPow, ZeroExponentModuloOneGivesZero) {
  const BigNum one = BN_ONE, zero = BN_ZERO, base = Mpz("9").big();
  BigNum r = zv_test::DirtyRecord();
  EXPECT_TRUE(HasValue(*bn_mod_pow(&r, &base, &zero, &one), "0"));
}

}  // namespace
