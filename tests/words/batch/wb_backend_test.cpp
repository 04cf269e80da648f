// The back ends: the IFMA kernels and the emulation agree bit for bit on
// every primitive, unreduced values included (where the processor runs
// IFMA); their names.
#include "words/batch/wb_backend.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/words/batch/wb_oracle.h"
#include "words/batch/wb_batch.h"
#include "words/batch/wb_kernels.h"

namespace {

using zv_test::ModulusBatches;
using zv_test::Mpz;
using zv_test::NumbersOf;
using zv_test::OracleRandom;
using zv_test::WordLanes;

// Compares the low `digits` rows only: rows above the digit count in use don't belong to the
// numbers. Each row is compared across all its lanes, so in a batch that isn't full the padding
// lanes must agree too.
bool SameRows(const WbNumbers& a, const WbNumbers& b, int digits) {
  return std::memcmp(a.digit, b.digit, sizeof a.digit[0] * size_t(digits)) == 0;
}

// Everything of a context but the kernels it points to.
bool SameContext(const WbContext& a, const WbContext& b) {
  // Taking the row count from `a` alone is enough, because the chain below compares the digit
  // counts before it reaches any row and stops at the first difference.
  const int n = a.digits;
  bool same = a.digits == b.digits && a.words == b.words && a.count == b.count &&
              a.dBits == b.dBits && SameRows(a.m, b.m, n) && SameRows(a.one, b.one, n) &&
              SameRows(a.r2, b.r2, n) && std::memcmp(&a.d, &b.d, sizeof a.d) == 0 &&
              std::memcmp(a.s, b.s, sizeof a.s) == 0 && std::memcmp(a.k0, b.k0, sizeof a.k0) == 0;
  // The forms are one + k m and minus one + k m for k = 0 .. 3, unreduced on purpose, so both back
  // ends must have stored the same multiple and not merely the same residue.
  for (int k = 0; k < 4; ++k) {
    same = same && SameRows(a.oneForms[k], b.oneForms[k], n) &&
           SameRows(a.minusOneForms[k], b.minusOneForms[k], n);
  }
  return same;
}

// What each primitive gives on one back end, for one set of inputs.
struct Results {
  // Held by pointer, so returning a Results moves the pointer and the context stays at its
  // address.
  std::unique_ptr<WbContext> ctx{new WbContext};
  WbNumbers to, product, square, doubled, normalized, sum, power, powerOfTwo;
  // One vector of words per used lane. Unlike the rows above, this leaves the padding lanes out.
  std::vector<std::vector<uint64_t>> from;
  unsigned base2 = 0, random = 0;
};

// One set of inputs, read by both runs. The vectors have an entry per used lane; `values` and
// `bases` are reduced, while `a` and `b` may be anything below 4m.
struct Inputs {
  std::vector<Mpz> moduli, values, bases, exponents;
  WbNumbers a, b, accumulators;
  int words;
  int ebits;
};

// Builds a context on the given back end and puts every primitive through it, so a difference in
// the context can show up again in the results that follow. The kernels' own entries are called
// directly where the test needs a lane mask or raw accumulators.
Results RunAll(WbBackEnd backEnd, const Inputs& in) {
  Results r;
  const WordLanes moduli(in.moduli, in.words), values(in.values, in.words),
      bases(in.bases, in.words), exponents(in.exponents, WB_MAX_WORDS);
  wb_init(r.ctx.get(), moduli.in(), int(in.moduli.size()), in.words, backEnd);
  const WbContext* ctx = r.ctx.get();
  const WbKernels* k = ctx->kernels;
  wb_to_mont(ctx, &r.to, values.in());
  WordLanes out(int(in.moduli.size()), in.words);
  wb_from_mont(ctx, out.out(), &in.a);
  for (int lane = 0; lane < ctx->count; ++lane) {
    r.from.emplace_back(out.out()[lane], out.out()[lane] + in.words);
  }
  wb_mul(ctx, &r.product, &in.a, &in.b);
  wb_sqr(ctx, &r.square, &in.a);
  // The mask has one bit per lane: 0x6C is 0110 1100 in binary, so lanes 2, 3, 5 and 6 are
  // doubled. With five lanes in use, 5 and 6 are padding and are still compared.
  k->sqr(r.doubled.digit[0], in.a.digit[0], 0x6Cu, ctx);
  k->normalize(r.normalized.digit[0], in.accumulators.digit[0]);
  k->add(r.sum.digit[0], in.a.digit[0], in.b.digit[0]);
  WbWorkspace* work = new WbWorkspace;
  wb_pow(ctx, &r.power, &in.b, exponents.in(), in.ebits, work);
  wb_pow2(ctx, &r.powerOfTwo, exponents.in(), in.ebits);
  r.base2 = wb_strong_test_base2(ctx);
  r.random = wb_strong_test(ctx, bases.in(), work);
  delete work;
  return r;
}

TEST(BatchBackEnds, AgreeBitForBitOnEveryPrimitive) {
  if (!wb_backend_available(WB_BACKEND_IFMA)) {
    GTEST_SKIP() << "the ifma back end does not run on this processor: nothing to compare";
  }
  OracleRandom random(2600);
  for (int words : zv_test::WordCounts()) {
    for (const std::vector<Mpz>& list : ModulusBatches(words, 4, random)) {
      // A full batch, then one with three padding lanes.
      for (int count : {8, 5}) {
        Inputs in;
        in.words = words;
        // Works on a copy, since the steps below change the moduli and the second count starts
        // from the same list.
        in.moduli.assign(list.begin(), list.begin() + count);
        // Primes in some lanes, so that the strong tests pass somewhere.
        for (int lane = 1; lane < count; lane += 3)
          mpz_nextprime(in.moduli[size_t(lane)], in.moduli[size_t(lane)]);
        for (int lane = 0; lane < count; ++lane) {
          const Mpz& m = in.moduli[size_t(lane)];
          if (mpz_sizeinbase(m, 2) > size_t(64 * words)) mpz_sub_ui(in.moduli[size_t(lane)], m, 2);
        }
        std::vector<Mpz> a, b;
        for (const Mpz& m : in.moduli) {
          Mpz v, w, e, four;
          mpz_urandomm(v, random.state(), m);
          in.values.push_back(v);
          mpz_mul_ui(four, m, 4);  // unreduced operands, below 4m
          mpz_urandomm(v, random.state(), four);
          mpz_urandomm(w, random.state(), four);
          a.push_back(v);
          b.push_back(w);
          mpz_urandomm(v, random.state(), m);
          // Keeps the bases of the strong test within 1 .. m - 1.
          if (mpz_cmp_ui(v, 0) == 0) mpz_set_ui(v, 1);
          in.bases.push_back(v);
          // Exponents stay below 2^ebits, so the powers read all their bits: with 4 words, ebits
          // is 253.
          mpz_urandomb(e, random.state(), unsigned(64 * words - 3));
          in.exponents.push_back(e);
        }
        const int digits = wb_digits_for_words(words);
        in.a = NumbersOf(a, digits);
        in.b = NumbersOf(b, digits);
        in.ebits = 64 * words - 3;
        // Every lane is filled, padding included. Accumulators below the top digit reach 2^62 - 1,
        // so each can carry about 2^10 into the next 52-bit digit; the top one stays below 2^30,
        // which leaves room for that carry without overflowing the number.
        for (int j = 0; j < WB_MAX_DIGITS; ++j) {
          for (int l = 0; l < WB_LANES; ++l) {
            in.accumulators.digit[j][l] =
                j < digits - 1 ? (uint64_t(random.below(1ul << 31)) << 31) | random.below(1ul << 31)
                               : random.below(1ul << 30);
          }
        }

        const Results emulated = RunAll(WB_BACKEND_EMULATED, in);
        const Results ifma = RunAll(WB_BACKEND_IFMA, in);
        SCOPED_TRACE(std::to_string(count) + " lanes of " + std::to_string(words) + " words");
        // These are expectations, not assertions, so one run lists every primitive that differs. A
        // context mismatch is reported first and may explain those after it.
        EXPECT_TRUE(SameContext(*emulated.ctx, *ifma.ctx));
        EXPECT_TRUE(SameRows(emulated.to, ifma.to, digits)) << "wb_to_mont";
        EXPECT_EQ(emulated.from, ifma.from) << "wb_from_mont";
        EXPECT_TRUE(SameRows(emulated.product, ifma.product, digits)) << "wb_mul";
        EXPECT_TRUE(SameRows(emulated.square, ifma.square, digits)) << "wb_sqr";
        EXPECT_TRUE(SameRows(emulated.doubled, ifma.doubled, digits)) << "doubling squaring";
        EXPECT_TRUE(SameRows(emulated.normalized, ifma.normalized, digits)) << "normalisation";
        EXPECT_TRUE(SameRows(emulated.sum, ifma.sum, digits)) << "sum";
        EXPECT_TRUE(SameRows(emulated.power, ifma.power, digits)) << "wb_pow";
        EXPECT_TRUE(SameRows(emulated.powerOfTwo, ifma.powerOfTwo, digits)) << "wb_pow2";
        EXPECT_EQ(emulated.base2, ifma.base2) << "wb_strong_test_base2";
        EXPECT_EQ(emulated.random, ifma.random) << "wb_strong_test";
      }
    }
  }
}

TEST(BatchBackEnds, Names) {
  EXPECT_STREQ(wb_backend_name(WB_BACKEND_IFMA), "ifma");
  EXPECT_STREQ(wb_backend_name(WB_BACKEND_EMULATED), "ifma-emulated");
  // 7 stands for a value that names no back end: it must give a printable name and count as
  // unavailable. The emulation, in contrast, must be available on whatever processor runs the
  // test.
  EXPECT_STREQ(wb_backend_name(WbBackEnd(7)), "?");
  EXPECT_TRUE(wb_backend_available(WB_BACKEND_EMULATED));
  EXPECT_FALSE(wb_backend_available(WbBackEnd(7)));
}

}  // namespace
