// The batch arithmetic against GMP on each back end, at every digit count
// (each at its full size and at a smaller one), on the edge moduli and on
// random ones, with lanes of different sizes in one batch and with padded
// batches: the context, the conversions, products and squarings of almost
// reduced operands, the normalisation's carries, and the powers.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/words/batch/wb_oracle.h"
#include "words/batch/wb_batch.h"
#include "words/batch/wb_kernels.h"

namespace {

using zv_test::Batch;
using zv_test::LaneValue;
using zv_test::ModulusBatches;
using zv_test::Mpz;
using zv_test::mpz_text;
using zv_test::NumbersOf;
using zv_test::OracleRandom;
using zv_test::SetLane;
using zv_test::WordCounts;
using zv_test::WordLanes;

class BatchArithmetic : public zv_test::BackEndTest {
 protected:
  BatchArithmetic() : random_(2400 + unsigned(GetParam())) {}

  // The batches of `words` words: full ones, and the first edge batch cut
  // to 1, 3 and 7 lanes (the rest padding).
  std::vector<Batch> Batches(int words, int randomBatches) {
    std::vector<Batch> batches;
    const std::vector<std::vector<Mpz>> lists = ModulusBatches(words, randomBatches + 1, random_);
    for (const std::vector<Mpz>& moduli : lists) batches.emplace_back(moduli, words, GetParam());
    for (size_t count : {1, 3, 7}) {
      batches.emplace_back(std::vector<Mpz>(lists[0].begin(), lists[0].begin() + count), words,
                           GetParam());
    }
    return batches;
  }

  // Per lane: 0, 1 and m - 1 in turn on the first three calls, random
  // residues after; plus k m for k below `multiples` (0: none), so that the
  // operands cover what the kernels accept.
  std::vector<Mpz> Operands(const Batch& batch, int call, int multiples) {
    std::vector<Mpz> values;
    for (int lane = 0; lane < batch.count(); ++lane) {
      const Mpz& m = batch.modulus(lane);
      Mpz v;
      if (call < 3) {
        if (call == 1) mpz_set_ui(v, 1);
        if (call == 2) mpz_sub_ui(v, m, 1);
      } else if ((call + lane) % 2) {
        mpz_urandomm(v, random_.state(), m);
      } else {
        mpz_rrandomb(v, random_.state(), mpz_sizeinbase(m, 2));
        mpz_mod(v, v, m);
      }
      if (multiples > 1) mpz_addmul_ui(v, m, unsigned(random_.below(unsigned(multiples))));
      values.push_back(v);
    }
    return values;
  }

  OracleRandom random_;
};

INSTANTIATE_TEST_SUITE_P(BackEnds, BatchArithmetic, ::testing::ValuesIn(zv_test::AllBackEnds()),
                         zv_test::BackEndParamName);

TEST_P(BatchArithmetic, ContextHoldsEachLanesConstants) {
  for (int words : WordCounts()) {
    for (const Batch& batch : Batches(words, 1)) {
      const WbContext* ctx = batch.ctx();
      ASSERT_EQ(ctx->digits, wb_digits_for_words(words));
      ASSERT_EQ(ctx->count, batch.count());
      int longestD = 0;
      for (int lane = 0; lane < WB_LANES; ++lane) {
        const Mpz& m = batch.modulus(lane);
        SCOPED_TRACE(batch.Describe(lane));
        EXPECT_EQ(mpz_cmp(LaneValue(ctx->m, lane, ctx->digits), m), 0);
        // k0 m = -1 mod 2^52.
        Mpz product;
        mpz_mul_ui(product, m, ctx->k0[lane]);
        mpz_add_ui(product, product, 1);
        EXPECT_TRUE(mpz_divisible_2exp_p(product, WB_DIGIT_BITS));
        EXPECT_LT(ctx->k0[lane], uint64_t(1) << WB_DIGIT_BITS);

        const Mpz one = batch.ToMont(Mpz("1"), lane);
        EXPECT_EQ(mpz_cmp(LaneValue(ctx->one, lane, ctx->digits), one), 0) << "R mod m, reduced";
        Mpz minusOne;
        mpz_sub(minusOne, m, one);
        for (int k = 0; k < 4; ++k) {
          Mpz form;
          mpz_set(form, one);
          mpz_addmul_ui(form, m, unsigned(k));
          EXPECT_EQ(mpz_cmp(LaneValue(ctx->oneForms[k], lane, ctx->digits), form), 0) << k;
          mpz_set(form, minusOne);
          mpz_addmul_ui(form, m, unsigned(k));
          EXPECT_EQ(mpz_cmp(LaneValue(ctx->minusOneForms[k], lane, ctx->digits), form), 0) << k;
        }
        // m - 1 = d 2^s with d odd.
        const Mpz d = zv_test::ExponentLane(ctx->d, lane);
        Mpz nMinus1;
        EXPECT_TRUE(mpz_odd_p(d.get()));
        mpz_mul_2exp(nMinus1, d, ctx->s[lane]);
        mpz_add_ui(nMinus1, nMinus1, 1);
        EXPECT_EQ(mpz_cmp(nMinus1, m), 0) << "d 2^s + 1";
        longestD = std::max(longestD, int(mpz_sizeinbase(d, 2)));
      }
      EXPECT_EQ(ctx->dBits, longestD);
      std::vector<Mpz> r2;
      for (int lane = 0; lane < batch.count(); ++lane) {
        r2.push_back(batch.ToMont(batch.ToMont(Mpz("1"), lane), lane));
      }
      EXPECT_TRUE(batch.Holds(ctx->r2, r2, 2, "R^2 mod m"));
    }
  }
}

TEST_P(BatchArithmetic, ConversionsInAndOut) {
  for (int words : WordCounts()) {
    for (const Batch& batch : Batches(words, 2)) {
      for (int call = 0; call < 5; ++call) {
        const std::vector<Mpz> values = Operands(batch, call, 0);
        const WordLanes in(values, words);
        WbNumbers x;
        wb_to_mont(batch.ctx(), &x, in.in());
        std::vector<Mpz> expected;
        for (int lane = 0; lane < batch.count(); ++lane) {
          expected.push_back(batch.ToMont(values[size_t(lane)], lane));
        }
        ASSERT_TRUE(batch.Holds(x, expected, 2, "wb_to_mont"));

        // Out of the form and of every almost reduced value of it: x + k m
        // below 4m, and m itself for 0.
        for (int k = 0; k < 4; ++k) {
          std::vector<Mpz> almost;
          for (int lane = 0; lane < batch.count(); ++lane) {
            Mpz v;
            mpz_set(v, batch.ToMont(values[size_t(lane)], lane));
            mpz_addmul_ui(v, batch.modulus(lane), unsigned(k));
            almost.push_back(v);
          }
          const WbNumbers y = NumbersOf(almost, batch.digits());
          WordLanes out(batch.count(), words);
          wb_from_mont(batch.ctx(), out.out(), &y);
          for (int lane = 0; lane < batch.count(); ++lane) {
            ASSERT_EQ(mpz_cmp(out.value(lane), values[size_t(lane)]), 0)
                << "wb_from_mont of " << mpz_text(almost[size_t(lane)]) << ", lane " << lane << "\n"
                << batch.Describe(lane);
          }
        }
      }
    }
  }
}

TEST_P(BatchArithmetic, ProductsAndSquaresOfAlmostReducedOperands) {
  for (int words : WordCounts()) {
    for (const Batch& batch : Batches(words, 2)) {
      for (int call = 0; call < 6; ++call) {
        // Operands below 4m: the most that the kernels accept.
        const std::vector<Mpz> a = Operands(batch, call, 4);
        const std::vector<Mpz> b = Operands(batch, (call + 1) % 6, 4);
        const WbNumbers x = NumbersOf(a, batch.digits());
        const WbNumbers y = NumbersOf(b, batch.digits());
        std::vector<Mpz> product, square;
        for (int lane = 0; lane < batch.count(); ++lane) {
          Mpz v;
          mpz_mul(v, a[size_t(lane)], b[size_t(lane)]);
          product.push_back(batch.FromMont(v, lane));
          mpz_mul(v, a[size_t(lane)], a[size_t(lane)]);
          square.push_back(batch.FromMont(v, lane));
        }
        WbNumbers r;
        wb_mul(batch.ctx(), &r, &x, &y);
        ASSERT_TRUE(batch.Holds(r, product, 2, "wb_mul"));
        wb_sqr(batch.ctx(), &r, &x);
        ASSERT_TRUE(batch.Holds(r, square, 2, "wb_sqr"));

        // The result MAY be an operand.
        WbNumbers z = x;
        wb_mul(batch.ctx(), &z, &z, &y);
        ASSERT_TRUE(batch.Holds(z, product, 2, "wb_mul into a"));
        z = y;
        wb_mul(batch.ctx(), &z, &x, &z);
        ASSERT_TRUE(batch.Holds(z, product, 2, "wb_mul into b"));
        z = x;
        wb_sqr(batch.ctx(), &z, &z);
        ASSERT_TRUE(batch.Holds(z, square, 2, "wb_sqr in place"));
      }
    }
  }
}

// The squaring that the powers of two use doubles the lanes it is asked to,
// and only them.
TEST_P(BatchArithmetic, SquaringDoublesTheLanesAsked) {
  for (int words : WordCounts()) {
    for (const Batch& batch : Batches(words, 1)) {
      for (unsigned doubled : {0x00u, 0xFFu, 0xA5u, 0x5Au, 0x01u, 0x80u}) {
        const std::vector<Mpz> a = Operands(batch, 3 + int(doubled % 3), 4);
        const WbNumbers x = NumbersOf(a, batch.digits());
        std::vector<Mpz> expected;
        for (int lane = 0; lane < batch.count(); ++lane) {
          Mpz v;
          mpz_mul(v, a[size_t(lane)], a[size_t(lane)]);
          if (doubled >> lane & 1) mpz_mul_2exp(v, v, 1);
          expected.push_back(batch.FromMont(v, lane));
        }
        WbNumbers r;
        batch.ctx()->kernels->sqr(r.digit[0], x.digit[0], doubled, batch.ctx());
        ASSERT_TRUE(batch.Holds(r, expected, 4, "doubling squaring")) << "lanes " << doubled;
      }
    }
  }
}

// Accumulators (below 2^63, as the products leave them) made to need every
// carry: a carry out of the bottom through digits of 2^52 - 1 to the top, a
// chain starting half-way, and carries out of every digit at once.
TEST_P(BatchArithmetic, NormalisationCarriesThroughEveryDigit) {
  const uint64_t full = (uint64_t(1) << WB_DIGIT_BITS) - 1;
  for (int digits : {5, 10, 15, 20}) {
    const WbKernels* kernels = wb_kernels(GetParam(), digits);
    ASSERT_NE(kernels, nullptr);
    for (int round = 0; round < 40; ++round) {
      WbNumbers acc{};
      for (int lane = 0; lane < WB_LANES; ++lane) {
        const int pattern = (round + lane) % 5;
        const int start = pattern == 2 ? digits / 2 : 0;
        for (int j = 0; j < digits; ++j) {
          uint64_t v = 0;
          if (pattern == 0 || pattern == 2) {  // one chain from digit `start`
            v = j == start ? full + 1 + (uint64_t(random_.below(1000)) << WB_DIGIT_BITS)
                : j > start && j < digits - 1 ? full
                                              : 0;
          } else if (pattern == 1) {  // large accumulators everywhere
            v = (uint64_t(random_.below(1u << 30)) << 32) | random_.below(1u << 31);
          } else if (pattern == 3) {  // digits of 2^52 - 1 and a carry out of each
            v = full + (uint64_t(random_.below(2048)) << WB_DIGIT_BITS);
          } else {  // sparse
            v = random_.below(7) == 0 ? uint64_t(random_.below(1u << 31)) << 31 : 0;
          }
          acc.digit[j][lane] = v;
        }
        // Keep the value below 2^(52N): the top accumulator small, and no
        // carry out of the one below it.
        acc.digit[digits - 1][lane] &= (uint64_t(1) << (WB_DIGIT_BITS - 2)) - 1;
        acc.digit[digits - 2][lane] &= (uint64_t(1) << (WB_DIGIT_BITS + 1)) - 1;
      }
      std::vector<Mpz> expected;
      for (int lane = 0; lane < WB_LANES; ++lane) {
        Mpz sum;
        for (int j = digits - 1; j >= 0; --j) {
          Mpz word;
          mpz_import(word, 1, -1, sizeof(uint64_t), 0, 0, &acc.digit[j][lane]);
          mpz_mul_2exp(sum, sum, WB_DIGIT_BITS);
          mpz_add(sum, sum, word);
        }
        expected.push_back(sum);
      }
      WbNumbers r = acc;
      kernels->normalize(r.digit[0], r.digit[0]);
      for (int lane = 0; lane < WB_LANES; ++lane) {
        for (int j = 0; j < digits; ++j) ASSERT_LE(r.digit[j][lane], full) << j;
        ASSERT_EQ(mpz_cmp(LaneValue(r, lane, digits), expected[size_t(lane)]), 0)
            << "lane " << lane << " of " << digits << " digits, round " << round;
      }
    }
  }
}

// Each lane with an exponent of its own (0, 1, one full window, random
// lengths) under one common bit count that is not a multiple of the window,
// and garbage above that count, which the powers do not read.
TEST_P(BatchArithmetic, PowersWithAnExponentPerLane) {
  WbWorkspace* work = new WbWorkspace;
  for (int words : WordCounts()) {
    for (const Batch& batch : Batches(words, 1)) {
      for (int call = 0; call < 4; ++call) {
        const int ebits = 64 * words - 1 - call * 7;
        std::vector<Mpz> exponents;
        std::vector<std::vector<uint64_t>> garbage;
        for (int lane = 0; lane < batch.count(); ++lane) {
          Mpz e;
          switch ((lane + call) % 6) {
            case 0:
              break;
            case 1:
              mpz_set_ui(e, 1);
              break;
            case 2:
              mpz_set_ui(e, (1u << WB_WINDOW_BITS) - 1);
              break;
            case 3:  // every bit
              mpz_setbit(e, unsigned(ebits));
              mpz_sub_ui(e, e, 1);
              break;
            default:
              mpz_urandomb(e, random_.state(), 1 + random_.below(unsigned(ebits)));
          }
          exponents.push_back(e);
        }
        WordLanes e(exponents, WB_MAX_WORDS);
        // Bits from ebits up set in the arrays: they must not count.
        for (int lane = 0; lane < batch.count(); ++lane) {
          uint64_t* w = e.out()[lane];
          w[ebits / 64] |= ~uint64_t(0) << (ebits % 64);
          for (int i = ebits / 64 + 1; i < WB_MAX_WORDS; ++i) w[i] = ~uint64_t(0);
        }
        const std::vector<Mpz> bases = Operands(batch, call + 2, 0);
        const WordLanes in(bases, words);
        WbNumbers x, r;
        wb_to_mont(batch.ctx(), &x, in.in());
        std::vector<Mpz> expected, twos;
        for (int lane = 0; lane < batch.count(); ++lane) {
          const Mpz& m = batch.modulus(lane);
          Mpz v;
          mpz_powm(v, bases[size_t(lane)], exponents[size_t(lane)], m);
          expected.push_back(batch.ToMont(v, lane));
          mpz_powm(v, Mpz("2"), exponents[size_t(lane)], m);
          twos.push_back(batch.ToMont(v, lane));
        }
        wb_pow(batch.ctx(), &r, &x, e.in(), ebits, work);
        ASSERT_TRUE(batch.Holds(r, expected, 2, "wb_pow")) << "ebits " << ebits;
        wb_pow(batch.ctx(), &x, &x, e.in(), ebits, work);
        ASSERT_TRUE(batch.Holds(x, expected, 2, "wb_pow in place"));
        wb_pow2(batch.ctx(), &r, e.in(), ebits);
        ASSERT_TRUE(batch.Holds(r, twos, 4, "wb_pow2")) << "ebits " << ebits;
      }
      // No bits: one.
      WbNumbers r;
      const WordLanes none(std::vector<Mpz>(size_t(batch.count())), 1);
      wb_pow(batch.ctx(), &r, &batch.ctx()->one, none.in(), 0, work);
      std::vector<Mpz> ones;
      for (int lane = 0; lane < batch.count(); ++lane) ones.push_back(batch.ToMont(Mpz("1"), lane));
      EXPECT_TRUE(batch.Holds(r, ones, 2, "wb_pow, e = 0"));
      wb_pow2(batch.ctx(), &r, none.in(), 0);
      EXPECT_TRUE(batch.Holds(r, ones, 2, "wb_pow2, e = 0"));
    }
  }
  delete work;
}

// The kernels read and write their rows with unaligned accesses: operands,
// results and the power's table off the 64-byte alignment of the batch
// types (here 8 bytes past it) give the same values.
TEST_P(BatchArithmetic, KernelsTakeRowsAtAnyAlignment) {
  WbWorkspace* work = new WbWorkspace;
  for (int words : {4, 16}) {
    const Batch batch(ModulusBatches(words, 1, random_)[0], words, GetParam());
    const int rows = WB_LANES * batch.digits();
    const WbNumbers x = NumbersOf(Operands(batch, 4, 4), batch.digits());
    const WbNumbers y = NumbersOf(Operands(batch, 5, 4), batch.digits());
    WbExponents e{};
    for (int l = 0; l < WB_LANES; ++l) e.word[0][l] = 0x9E3779B97F4A7C15ull >> l;
    WbNumbers product, square, power;
    const WbKernels* k = batch.ctx()->kernels;
    k->mul(product.digit[0], x.digit[0], y.digit[0], batch.ctx());
    k->sqr(square.digit[0], x.digit[0], 0x3Cu, batch.ctx());
    k->pow(power.digit[0], y.digit[0], e.word[0], 64, batch.ctx(), work->table);

    // Three rows of numbers and a table, each one word past a 64-byte line.
    alignas(64) static uint64_t buffer[4 * WB_LANES * WB_MAX_DIGITS + 8 + sizeof(work->table) / 8];
    uint64_t* a = buffer + 1;
    uint64_t* b = a + rows;
    uint64_t* r = b + rows;
    uint64_t* table = r + rows + 8;
    std::copy(x.digit[0], x.digit[0] + rows, a);
    std::copy(y.digit[0], y.digit[0] + rows, b);
    k->mul(r, a, b, batch.ctx());
    EXPECT_TRUE(std::equal(r, r + rows, product.digit[0])) << "product, " << words << " words";
    k->sqr(r, a, 0x3Cu, batch.ctx());
    EXPECT_TRUE(std::equal(r, r + rows, square.digit[0])) << "square, " << words << " words";
    k->pow(r, b, e.word[0], 64, batch.ctx(), table);
    EXPECT_TRUE(std::equal(r, r + rows, power.digit[0])) << "power, " << words << " words";
  }
  delete work;
}

}  // namespace
