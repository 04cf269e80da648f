#include "bench/batch_figures.h"

#include <gmp.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "words/batch/wb_backend.h"
#include "words/batch/wb_batch.h"
#include "words/mw_kernels.h"
#include "words/mw_lucas.h"
#include "words/mw_mont.h"

namespace {

// NanosPerCall raises the number of calls until one repetition lasts this long, so 3 repetitions
// take about 0.15 s or more, calibration not counted.
constexpr double kMinSecondsPerRep = 0.05;

// `bits` bits (top bit set), odd when asked, in `words` words.
std::vector<uint64_t> RandomWords(std::mt19937_64& rng, int bits, int words, bool odd) {
  // Words above the n used ones stay 0, so a short number can sit in a wide array. Needs bits >= 1
  // and words >= n.
  std::vector<uint64_t> w(size_t(words), 0);
  const int n = (bits + 63) / 64;
  for (int i = 0; i < n; ++i) w[size_t(i)] = rng();
  // Bits used in the top word, 1 to 64: 1023 bits give n = 16 and topBits = 63, 1024 bits give 64.
  // At 64 the mask is skipped, since a shift by the full word width is undefined.
  const int topBits = (bits - 1) % 64 + 1;
  if (topBits < 64) w[size_t(n - 1)] &= (uint64_t(1) << topBits) - 1;
  w[size_t(n - 1)] |= uint64_t(1) << (topBits - 1);
  if (odd) w[0] |= 1;
  return w;
}

// Eight odd moduli of `bits` bits, a base below each (one word shorter) and
// an exponent of bits - 1 bits each.
struct Lanes {
  int words;
  std::vector<std::vector<uint64_t>> moduli, bases, exponents;
  std::vector<const uint64_t*> m, a, e;
  std::vector<uint64_t*> out;
  std::vector<std::vector<uint64_t>> results;

  Lanes(std::mt19937_64& rng, int bits) : words((bits + 63) / 64) {
    for (int lane = 0; lane < WB_LANES; ++lane) {
      moduli.push_back(RandomWords(rng, bits, words, true));
      // With 64 bits fewer the top word stays 0, while the modulus has its top bit there, so the
      // base is the smaller one without a reduction. At 512 bits it fills 7 of 8 words.
      bases.push_back(RandomWords(rng, bits - 64, words, false));
      // WB_MAX_WORDS wide whatever the size; MeasureScalar imports that many words.
      exponents.push_back(RandomWords(rng, bits - 1, WB_MAX_WORDS, false));
      results.emplace_back(size_t(words));
    }
    // These pointers lead into the vectors above, so a copied Lanes would still point at the words
    // of its source.
    for (int lane = 0; lane < WB_LANES; ++lane) {
      m.push_back(moduli[size_t(lane)].data());
      a.push_back(bases[size_t(lane)].data());
      e.push_back(exponents[size_t(lane)].data());
      out.push_back(results[size_t(lane)].data());
    }
  }
};

// Microseconds per lane of a whole exponentiation (context, conversion in,
// power, conversion out), of the strong test to base 2 and of a strong test
// to random bases, the context's set-up included, on one back end.
struct BatchTimes {
  double pow = 0, base2 = 0, random = 0, lucasMinusOne = 0, lucas = 0;
};

BatchTimes MeasureBatch(WbBackEnd backEnd, Lanes& lanes, int bits, int reps) {
  WbContext* ctx = new WbContext;
  WbWorkspace* work = new WbWorkspace;
  WbNumbers x;
  const auto perLane = [reps](auto&& op) {
    return NanosPerCall(op, reps, kMinSecondsPerRep) / 1000 / WB_LANES;
  };
  BatchTimes t;
  t.pow = perLane([&] {
    wb_init(ctx, lanes.m.data(), WB_LANES, lanes.words, backEnd);
    wb_to_mont(ctx, &x, lanes.a.data());
    wb_pow(ctx, &x, &x, lanes.e.data(), bits - 1, work);
    wb_from_mont(ctx, lanes.out.data(), &x);
  });
  t.base2 = perLane([&] {
    wb_init(ctx, lanes.m.data(), WB_LANES, lanes.words, backEnd);
    wb_strong_test_base2(ctx);
  });
  t.random = perLane([&] {
    wb_init(ctx, lanes.m.data(), WB_LANES, lanes.words, backEnd);
    wb_strong_test(ctx, lanes.a.data(), work);
  });
  // The two ladders: Q = -1 in every lane (D = 5), and another Q (the work
  // does not depend on whether Q is Selfridge's for the modulus).
  int64_t q[WB_LANES];
  for (int64_t& lane : q) lane = -1;
  t.lucasMinusOne = perLane([&] {
    wb_init(ctx, lanes.m.data(), WB_LANES, lanes.words, backEnd);
    wb_strong_lucas_test(ctx, q);
  });
  for (int64_t& lane : q) lane = 2;
  t.lucas = perLane([&] {
    wb_init(ctx, lanes.m.data(), WB_LANES, lanes.words, backEnd);
    wb_strong_lucas_test(ctx, q);
  });
  delete work;
  delete ctx;
  return t;
}

// The same work one number at a time: today's Montgomery words
// (mw_mont_init, to, pow, from; the base-2 test's power by mw_mont_pow2)
// and GMP (mpz_powm, and the strong test to base 2 with it).
struct ScalarTimes {
  double mwPow = 0, mwPow2 = 0, gmpPow = 0, gmpBase2 = 0, mwLucas = 0;
};

ScalarTimes MeasureScalar(const Lanes& lanes, int bits, int reps) {
  const auto micro = [reps](auto&& op) { return NanosPerCall(op, reps, kMinSecondsPerRep) / 1000; };
  const int n = lanes.words;
  const uint64_t* m = lanes.m[0];
  // n - 1 = d 2^s of the first modulus.
  mpz_t gm, ga, ge, gr, gd, nMinus1, two;
  mpz_inits(gm, ga, ge, gr, gd, nMinus1, two, nullptr);
  mpz_import(gm, size_t(n), -1, 8, 0, 0, m);
  mpz_import(ga, size_t(n), -1, 8, 0, 0, lanes.a[0]);
  mpz_import(ge, WB_MAX_WORDS, -1, 8, 0, 0, lanes.e[0]);
  mpz_sub_ui(nMinus1, gm, 1);
  const unsigned long s = mpz_scan1(nMinus1, 0);
  mpz_fdiv_q_2exp(gd, nMinus1, s);
  mpz_set_ui(two, 2);
  std::vector<uint64_t> d(size_t(n), 0);
  mpz_export(d.data(), nullptr, -1, 8, 0, 0, gd);
  const int dBits = int(mpz_sizeinbase(gd, 2));

  ScalarTimes t;
  uint64_t x[MW_MAX_WORDS], r[MW_MAX_WORDS];
  t.mwPow = micro([&] {
    MwMont ctx;
    mw_mont_init(&ctx, m, n);
    mw_mont_to(&ctx, x, lanes.a[0]);
    mw_mont_pow(&ctx, x, x, lanes.e[0], bits - 1);
    mw_mont_from(&ctx, r, x);
  });
  t.mwPow2 = micro([&] {
    MwMont ctx;
    mw_mont_init(&ctx, m, n);
    mw_mont_pow2(&ctx, x, d.data(), dBits);
  });
  // A modulus the whole test runs on: the first odd number from m whose
  // Selfridge search gives a Q (no square, no small factor in common).
  std::vector<uint64_t> lucasModulus(m, m + n);
  int64_t q = 0;
  while (!mw_selfridge_q(lucasModulus.data(), n, &q) || q == 0) lucasModulus[0] += 2;
  t.mwLucas = micro([&] { mw_strong_lucas(lucasModulus.data(), n); });
  t.gmpPow = micro([&] { mpz_powm(gr, ga, ge, gm); });
  t.gmpBase2 = micro([&] {
    mpz_powm(gr, two, gd, gm);
    for (unsigned long i = 1; i < s && mpz_cmp(gr, nMinus1) != 0; ++i) mpz_powm_ui(gr, gr, 2, gm);
  });
  mpz_clears(gm, ga, ge, gr, gd, nMinus1, two, nullptr);
  return t;
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

}  // namespace

void PrintBatchFigures(const std::vector<int>& bitsList, int reps) {
  const bool ifma = wb_backend_available(WB_BACKEND_IFMA);
  std::printf(
      "\n## Eight candidates at once: the batch Montgomery family (median us per lane or "
      "per number, %d repetitions)\n\n",
      reps);
  std::printf(
      "Per lane: eight random odd moduli of the size, the context's set-up (-m^-1, R mod m,\n"
      "R^2 mod m, n - 1 = d 2^s) included in every figure; the power with window %d and an\n"
      "exponent of bits - 1 bits, with the conversions in and out; the strong tests with\n"
      "their squarings. Beside it, one number at a time: mw_mont (kernels %s; the\n"
      "base-2 test's power by mw_mont_pow2) and GMP (mpz_powm). The IFMA back end %s.\n\n",
      WB_WINDOW_BITS, mw_kernel_family_name(mw_mont_kernel_family()),
      ifma ? "runs here" : "does not run here: only the emulation is shown");
  std::printf("| bits | what | ifma | ifma-emulated | mw_mont | GMP | mw/ifma | GMP/ifma |\n");
  std::printf("|------|------|------|---------------|---------|-----|---------|----------|\n");
  for (int bits : bitsList) {
    if (bits < 128) continue;  // the base is a word shorter than the modulus
    std::mt19937_64 rng(0xBA7C0000u + unsigned(bits));
    Lanes lanes(rng, bits);
    const BatchTimes fast = ifma ? MeasureBatch(WB_BACKEND_IFMA, lanes, bits, reps) : BatchTimes{};
    const BatchTimes emulated = MeasureBatch(WB_BACKEND_EMULATED, lanes, bits, 1);
    const ScalarTimes scalar = MeasureScalar(lanes, bits, reps);
    const auto row = [&](const char* what, double a, double b, double mw, double gmp) {
      std::printf("| %4d | %s | %8.2f | %9.1f | %8.2f | %8.2f | %6.2f | %6.2f |\n", bits, what, a,
                  b, mw, gmp, Ratio(mw, a), Ratio(gmp, a));
    };
    row("exponentiation", fast.pow, emulated.pow, scalar.mwPow, scalar.gmpPow);
    row("strong test, base 2", fast.base2, emulated.base2, scalar.mwPow2, scalar.gmpBase2);
    row("strong test, random base", fast.random, emulated.random, scalar.mwPow, scalar.gmpPow);
    row("strong Lucas, Q = -1", fast.lucasMinusOne, emulated.lucasMinusOne, scalar.mwLucas, 0);
    row("strong Lucas, Q = 2", fast.lucas, emulated.lucas, scalar.mwLucas, 0);
    std::fflush(stdout);
  }
  std::printf(
      "\n(The scalar strong tests: mw_mont's base-2 column is the context and the power 2^d;\n"
      "its random-base column, and GMP's, one whole exponentiation. The strong Lucas test\n"
      "with Selfridge's parameters follows the rounds of the candidates that pass them; a\n"
      "batch whose every Q is -1 (D = 5) takes the ladder without powers of Q. mw_mont's\n"
      "column is the whole test of one modulus with its own Q; GMP does not export it.)\n");
}
