// The Montgomery arithmetic against GMP, for every word count 1 .. 16 and
// every kernel family this machine runs: the context, products, squarings,
// conversions and powers, on random moduli and on the edges (2^k - 1,
// 2^(64N - 1) + 1, operands 0, 1 and m - 1).
#include <gmp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bignum/gmp_oracle.h"
#include "tests/common/kernel_families.h"
#include "tests/words/mw_oracle.h"
#include "words/mw_kernels.h"
#include "words/mw_mont.h"

namespace {

using zv_test::FamilyScope;
using zv_test::Mpz;
using zv_test::mpz_text;
using zv_test::MpzOfWords;
using zv_test::OracleRandom;
using zv_test::PowerOfTwo;
using zv_test::WordsOf;

// The moduli of n words: the edges, then random odd values whose top word
// is not zero (uniform and with long runs of equal bits).
std::vector<Mpz> ModuliOf(int n, OracleRandom& random) {
  std::vector<Mpz> moduli;
  Mpz m;
  mpz_sub_ui(m, PowerOfTwo(unsigned(64 * n)), 1);  // every bit set
  moduli.push_back(m);
  mpz_add_ui(m, PowerOfTwo(unsigned(64 * n - 1)), 1);  // the smallest top bit
  moduli.push_back(m);
  mpz_sub_ui(m, PowerOfTwo(unsigned(64 * (n - 1) + 1)), 1);  // top word 1
  if (mpz_cmp_ui(m, 3) >= 0) moduli.push_back(m);
  if (n == 1) moduli.push_back(Mpz("3"));
  for (int i = 0; i < 8; ++i) {
    const unsigned bits = unsigned(64 * (n - 1)) + 1 + unsigned(random.below(64));
    if (i % 2) {
      mpz_urandomb(m, random.state(), bits);
    } else {
      mpz_rrandomb(m, random.state(), bits);
    }
    mpz_setbit(m, bits - 1);
    mpz_setbit(m, 0);
    if (mpz_cmp_ui(m, 3) < 0) mpz_set_ui(m, 3);
    moduli.push_back(m);
  }
  return moduli;
}

// 0, 1, m - 1, then `randoms` random residues.
std::vector<Mpz> OperandsOf(const Mpz& m, int randoms, OracleRandom& random) {
  std::vector<Mpz> operands(3);
  mpz_set_ui(operands[1], 1);
  mpz_sub_ui(operands[2], m, 1);
  Mpz x;
  for (int i = 0; i < randoms; ++i) {
    if (i % 2) {
      mpz_urandomm(x, random.state(), m);
    } else {
      mpz_rrandomb(x, random.state(), mpz_sizeinbase(m, 2));
      mpz_mod(x, x, m);
    }
    operands.push_back(x);
  }
  return operands;
}

class MontArithmetic : public ::testing::TestWithParam<MwKernelFamily> {
 protected:
  MontArithmetic() : scope_(GetParam()), random_(600 + unsigned(GetParam())) {}

  // The context of m, checked to use the family under test.
  void Init(const Mpz& m, int n) {
    const std::vector<uint64_t> words = WordsOf(m, n);
    mw_mont_init(&ctx_, words.data(), n);
    ASSERT_EQ(ctx_.kernels, mw_kernels(GetParam(), n));
    m_ = m;
    mpz_invert(rInverse_, PowerOfTwo(unsigned(64 * n)), m);
  }

  // v x R^-1 mod m: what a Montgomery product of plain operands must give.
  Mpz Reduced(const Mpz& v) const {
    Mpz r;
    mpz_mul(r, v, rInverse_);
    mpz_mod(r, r, m_);
    return r;
  }

  ::testing::AssertionResult Same(const uint64_t* got, const Mpz& expected, const char* what,
                                  const Mpz& a, const Mpz& b) const {
    const Mpz value = MpzOfWords(got, ctx_.words);
    if (mpz_cmp(value, expected) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << " at " << ctx_.words << " words: " << mpz_text(value) << ", expected "
           << mpz_text(expected) << "\nm = " << mpz_text(m_) << "\na = " << mpz_text(a)
           << "\nb = " << mpz_text(b);
  }

  FamilyScope scope_;
  OracleRandom random_;
  MwMont ctx_{};
  Mpz m_, rInverse_;
};

INSTANTIATE_TEST_SUITE_P(Families, MontArithmetic, ::testing::ValuesIn(zv_test::AvailableKernelFamilies()),
                         [](const ::testing::TestParamInfo<MwKernelFamily>& info) {
                           std::string name = mw_kernel_family_name(info.param);
                           for (char& c : name) c = c == '-' ? '_' : c;  // x86-64: x86_64
                           return name;
                         });

TEST_P(MontArithmetic, ContextHoldsTheModulusOneAndRSquared) {
  for (int n = 1; n <= MW_MAX_WORDS; ++n) {
    for (const Mpz& m : ModuliOf(n, random_)) {
      // Zero words above the modulus are not counted.
      std::vector<uint64_t> padded = WordsOf(m, MW_MAX_WORDS);
      mw_mont_init(&ctx_, padded.data(), MW_MAX_WORDS);
      ASSERT_EQ(ctx_.words, n) << mpz_text(m);
      Mpz r, r2;
      mpz_mod(r, PowerOfTwo(unsigned(64 * n)), m);
      mpz_mod(r2, PowerOfTwo(unsigned(128 * n)), m);
      EXPECT_EQ(mpz_cmp(MpzOfWords(ctx_.m, n), m), 0);
      EXPECT_EQ(mpz_cmp(MpzOfWords(ctx_.one, n), r), 0) << "R mod " << mpz_text(m);
      EXPECT_EQ(mpz_cmp(MpzOfWords(ctx_.r2, n), r2), 0) << "R^2 mod " << mpz_text(m);
      EXPECT_EQ(ctx_.minv * ctx_.m[0], ~uint64_t(0)) << "-m^-1 mod 2^64 of " << mpz_text(m);
    }
  }
}

TEST_P(MontArithmetic, ProductsSquaresAndConversionsAgreeWithGmp) {
  for (int n = 1; n <= MW_MAX_WORDS; ++n) {
    for (const Mpz& m : ModuliOf(n, random_)) {
      Init(m, n);
      const std::vector<Mpz> operands = OperandsOf(m, 5, random_);
      for (const Mpz& a : operands) {
        const std::vector<uint64_t> aw = WordsOf(a, n);
        Mpz product;
        mpz_mul(product, a, a);
        uint64_t r[MW_MAX_WORDS];
        mw_mont_sqr(&ctx_, r, aw.data());
        ASSERT_TRUE(Same(r, Reduced(product), "a^2/R", a, a));
        std::vector<uint64_t> inPlace = aw;
        mw_mont_sqr(&ctx_, inPlace.data(), inPlace.data());
        ASSERT_TRUE(Same(inPlace.data(), Reduced(product), "a^2/R in place", a, a));

        Mpz form;
        mpz_mul_2exp(form, a, unsigned(64 * n));
        mpz_mod(form, form, m);
        mw_mont_to(&ctx_, r, aw.data());
        ASSERT_TRUE(Same(r, form, "aR", a, a));
        mw_mont_from(&ctx_, r, r);
        ASSERT_TRUE(Same(r, a, "from(to(a))", a, a));

        for (const Mpz& b : operands) {
          const std::vector<uint64_t> bw = WordsOf(b, n);
          mpz_mul(product, a, b);
          const Mpz expected = Reduced(product);
          mw_mont_mul(&ctx_, r, aw.data(), bw.data());
          ASSERT_TRUE(Same(r, expected, "ab/R", a, b));
          std::vector<uint64_t> first = aw, second = bw;
          mw_mont_mul(&ctx_, first.data(), first.data(), bw.data());
          ASSERT_TRUE(Same(first.data(), expected, "ab/R into a", a, b));
          mw_mont_mul(&ctx_, second.data(), aw.data(), second.data());
          ASSERT_TRUE(Same(second.data(), expected, "ab/R into b", a, b));
        }
      }
    }
  }
}

// The reduction at the ends of its range: 0 and m R - 1, whose sum before
// the final subtraction is the largest (with a carry out of the top word
// when m is 2^(64N) - 1).
TEST_P(MontArithmetic, ReductionAtTheEndsOfItsRange) {
  for (int n = 1; n <= MW_MAX_WORDS; ++n) {
    for (const Mpz& m : ModuliOf(n, random_)) {
      Init(m, n);
      Mpz top;
      mpz_mul_2exp(top, m, unsigned(64 * n));
      mpz_sub_ui(top, top, 1);
      for (const Mpz& t : {Mpz("0"), Mpz("1"), top}) {
        std::vector<uint64_t> tw = WordsOf(t, 2 * n);
        uint64_t r[MW_MAX_WORDS];
        ctx_.kernels->redc(r, tw.data(), ctx_.m, ctx_.minv);
        ASSERT_TRUE(Same(r, Reduced(t), "t/R", t, t));
        ctx_.kernels->redc(tw.data(), tw.data(), ctx_.m, ctx_.minv);
        ASSERT_TRUE(Same(tw.data(), Reduced(t), "t/R into t", t, t));
      }
    }
  }
}

TEST_P(MontArithmetic, FullProductsOfAllOnesAndRandomWords) {
  for (int n = 1; n <= MW_MAX_WORDS; ++n) {
    const MwKernels* kernels = mw_kernels(GetParam(), n);
    Mpz ones;
    mpz_sub_ui(ones, PowerOfTwo(unsigned(64 * n)), 1);
    for (int i = 0; i < 6; ++i) {
      Mpz a, b;
      if (i == 0) {
        mpz_set(a, ones);
        mpz_set(b, ones);
      } else {
        mpz_rrandomb(a, random_.state(), unsigned(64 * n));
        mpz_urandomb(b, random_.state(), unsigned(64 * n));
      }
      const std::vector<uint64_t> aw = WordsOf(a, n), bw = WordsOf(b, n);
      uint64_t t[2 * MW_MAX_WORDS];
      Mpz expected;
      mpz_mul(expected, a, b);
      kernels->mul(t, aw.data(), bw.data());
      EXPECT_EQ(mpz_cmp(MpzOfWords(t, 2 * n), expected), 0)
          << n << " words: " << mpz_text(a) << " x " << mpz_text(b);
      mpz_mul(expected, a, a);
      kernels->sqr(t, aw.data());
      EXPECT_EQ(mpz_cmp(MpzOfWords(t, 2 * n), expected), 0)
          << n << " words: " << mpz_text(a) << "^2";
    }
  }
}

TEST_P(MontArithmetic, PowersAgreeWithGmp) {
  for (int n = 1; n <= MW_MAX_WORDS; ++n) {
    for (const Mpz& m : ModuliOf(n, random_)) {
      Init(m, n);
      const unsigned full = unsigned(64 * n);
      // Exponents with the number of bits passed: 0, 1 and 2; every bit of
      // n words set; a random one of 64N - 1 bits (the size of d in a
      // Miller-Rabin round); a short one whose word holds more bits above
      // ebits, which must not be read.
      struct Exponent {
        Mpz e;
        int bits;
      };
      std::vector<Exponent> exponents = {{Mpz("0"), 0}, {Mpz("1"), 1}, {Mpz("2"), 2}};
      Mpz e;
      mpz_sub_ui(e, PowerOfTwo(full), 1);
      exponents.push_back({e, int(full)});
      mpz_urandomb(e, random_.state(), full - 1);
      exponents.push_back({e, int(full - 1)});
      mpz_set_ui(e, 0xF0000000000001E7ull);
      exponents.push_back({e, 9});
      for (const Exponent& exponent : exponents) {
        Mpz used, expected;
        mpz_tdiv_r_2exp(used, exponent.e, unsigned(exponent.bits));
        mpz_powm(expected, Mpz("2"), used, m);
        std::vector<uint64_t> ew = WordsOf(exponent.e, n);
        uint64_t r[MW_MAX_WORDS];
        mw_mont_pow2(&ctx_, r, ew.data(), exponent.bits);
        mw_mont_from(&ctx_, r, r);
        ASSERT_TRUE(Same(r, expected, "2^e", Mpz("2"), used));
      }
      for (const Mpz& a : OperandsOf(m, 2, random_)) {
        const std::vector<uint64_t> aw = WordsOf(a, n);
        uint64_t x[MW_MAX_WORDS];
        mw_mont_to(&ctx_, x, aw.data());
        for (const Exponent& exponent : exponents) {
          Mpz used;
          mpz_tdiv_r_2exp(used, exponent.e, unsigned(exponent.bits));
          Mpz expected;
          mpz_powm(expected, a, used, m);
          std::vector<uint64_t> ew = WordsOf(exponent.e, n);
          uint64_t r[MW_MAX_WORDS];
          mw_mont_pow(&ctx_, r, x, ew.data(), exponent.bits);
          mw_mont_from(&ctx_, r, r);
          ASSERT_TRUE(Same(r, expected, "a^e", a, used));
        }
      }
    }
  }
}

}  // namespace
