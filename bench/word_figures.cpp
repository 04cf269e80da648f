/*
 * Times multi-word operations and their GMP counterparts on the same random values and prints them
 * as table rows. For each size MeasureSize builds a modulus, operands below it, an exponent and a
 * text value, hands them to both libraries and measures row after row. The Montgomery context must
 * be initialised before operands are converted with it and timed.
 */
#include "bench/word_figures.h"

#include <gmp.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "words/mw_decimal.h"
#include "words/mw_mont.h"

namespace {

constexpr double kMinSecondsPerRep = 0.05;

// MeasureSize casts word arrays to limb pointers, which needs equal sizes.
static_assert(sizeof(mp_limb_t) == sizeof(uint64_t), "GMP limbs are 64-bit words here");

// n words of `bits` bits (top bit set), odd when asked.
std::vector<uint64_t> RandomWords(std::mt19937_64& rng, int bits, bool odd) {
  const int n = (bits + 63) / 64;
  std::vector<uint64_t> w(size_t(n), 0);
  for (uint64_t& word : w) word = rng();
  // For 100 bits, n is 2 and topBits is 36: the top word keeps its low 36 bits and its bit 35 is
  // set, which is bit 99 of the number.
  const int topBits = (bits - 1) % 64 + 1;
  if (topBits < 64) w[n - 1] &= (uint64_t(1) << topBits) - 1;
  w[n - 1] |= uint64_t(1) << (topBits - 1);
  if (odd) w[0] |= 1;
  return w;
}

// A value below m: one word shorter, so it is below m whatever its bits.
std::vector<uint64_t> RandomBelow(std::mt19937_64& rng, const std::vector<uint64_t>& m) {
  std::vector<uint64_t> w(m.size(), 0);
  for (size_t i = 0; i + 1 < m.size(); ++i) w[i] = rng();
  // With a single word the loop above does nothing, so a random word is reduced instead.
  if (m.size() == 1) w[0] = rng() % m[0];
  return w;
}

// GMP's Montgomery reduction written with public mpn calls, as its own
// redc_1 does it: r = t / B^n mod m for t < m B^n (2n limbs, destroyed),
// minv = -m^-1 mod B. Row i adds q_i x m at limb i (mpn_addmul_1), which
// clears limb i; the carry out of the row is kept there and the carries
// are added to the top half at the end.
void GmpRedc(mp_limb_t* r, mp_limb_t* t, const mp_limb_t* m, mp_size_t n, mp_limb_t minv) {
  for (mp_size_t i = 0; i < n; ++i) t[i] = mpn_addmul_1(t + i, m, n, t[i] * minv);
  // The carry of row i belongs at limb i + n, so adding the low half to the top half puts each in
  // its place.
  const mp_limb_t carry = mpn_add_n(r, t + n, t, n);
  // The sum is below 2m, so one subtraction is enough; a carry means it passed B^n even if the n
  // limbs look smaller than m.
  if (carry || mpn_cmp(r, m, n) >= 0) mpn_sub_n(r, r, m, n);
}

struct Row {
  std::string ours;
  double oursNs;
  std::string gmp;
  double gmpNs;
};

void PrintRow(int bits, const Row& row) {
  char ratio[16] = "";
  // A GMP time of 0 stands for no counterpart and leaves the ratio empty.
  if (row.gmpNs > 0) std::snprintf(ratio, sizeof ratio, "%7.2f", row.oursNs / row.gmpNs);
  std::printf("| %4d | %-34s | %10.0f | %-36s | %9.0f | %8s |\n", bits, row.ours.c_str(),
              row.oursNs, row.gmp.c_str(), row.gmpNs, ratio);
}

void MeasureSize(int bits, int reps) {
  // Seeded from the size, so each run measures the same operands.
  std::mt19937_64 rng(0xC0DE0000u + unsigned(bits));
  const int n = (bits + 63) / 64;
  const std::vector<uint64_t> m = RandomWords(rng, bits, true);
  const std::vector<uint64_t> a = RandomBelow(rng, m), b = RandomBelow(rng, m);
  const std::vector<uint64_t> e = RandomWords(rng, bits - 1, false);
  const std::vector<uint64_t> text = RandomWords(rng, bits, false);

  MwMont ctx;
  mw_mont_init(&ctx, m.data(), n);
  uint64_t am[MW_MAX_WORDS], bm[MW_MAX_WORDS], r[MW_MAX_WORDS];
  mw_mont_to(&ctx, am, a.data());
  mw_mont_to(&ctx, bm, b.data());

  mpz_t gm, ga, ge, gtwo, gr, gtext;
  mpz_inits(gm, ga, ge, gtwo, gr, gtext, nullptr);
  mpz_import(gm, size_t(n), -1, 8, 0, 0, m.data());
  mpz_import(ga, size_t(n), -1, 8, 0, 0, a.data());
  // The exponent can be a word shorter than m: at 65 bits n is 2, but the 64 exponent bits fill
  // one word.
  mpz_import(ge, e.size(), -1, 8, 0, 0, e.data());
  mpz_import(gtext, size_t(n), -1, 8, 0, 0, text.data());
  mpz_set_ui(gtwo, 2);
  const mp_limb_t* mp = reinterpret_cast<const mp_limb_t*>(m.data());
  const mp_limb_t* ap = reinterpret_cast<const mp_limb_t*>(am);
  const mp_limb_t* bp = reinterpret_cast<const mp_limb_t*>(bm);
  mp_limb_t t[2 * MW_MAX_WORDS], gmpR[MW_MAX_WORDS];
  char digits[MW_DECIMAL_CHARS];
  std::string gmpDigits(size_t(mpz_sizeinbase(gtext, 10)) + 2, '\0');

  const auto time = [reps](auto&& op) { return NanosPerCall(op, reps, kMinSecondsPerRep); };
  std::vector<Row> rows = {
      {"mw_mont_mul", time([&] { mw_mont_mul(&ctx, r, am, bm); }),
       "mpn_mul_n + redc (mpn_addmul_1 x n)", time([&] {
         mpn_mul_n(t, ap, bp, n);
         // GmpRedc destroys t, so every call has to form the product again; the factor -m^-1 comes
         // from our context.
         GmpRedc(gmpR, t, mp, n, ctx.minv);
       })},
      {"mw_mont_sqr", time([&] { mw_mont_sqr(&ctx, r, am); }), "mpn_sqr + redc (mpn_addmul_1 x n)",
       time([&] {
         mpn_sqr(t, ap, n);
         GmpRedc(gmpR, t, mp, n, ctx.minv);
       })},
      {"mw_mont_init (context)", time([&] { mw_mont_init(&ctx, m.data(), n); }), "-", 0},
      {"mw_mont_pow", time([&] { mw_mont_pow(&ctx, r, am, e.data(), bits - 1); }), "mpz_powm",
       time([&] { mpz_powm(gr, ga, ge, gm); })},
      {"modexp: init, to, pow, from", time([&] {
         // Starts from plain words and ends in them, as mpz_powm does, so the conversions are part
         // of the time.
         MwMont fresh;
         uint64_t x[MW_MAX_WORDS];
         mw_mont_init(&fresh, m.data(), n);
         mw_mont_to(&fresh, x, a.data());
         mw_mont_pow(&fresh, x, x, e.data(), bits - 1);
         mw_mont_from(&fresh, r, x);
       }),
       "mpz_powm", 0},
      {"mw_mont_pow2 (base 2)", time([&] { mw_mont_pow2(&ctx, r, e.data(), bits - 1); }),
       "mpz_powm (base 2)", time([&] { mpz_powm(gr, gtwo, ge, gm); })},
      {"mw_to_decimal", time([&] { mw_to_decimal(digits, text.data(), n); }), "mpz_get_str",
       time([&] { mpz_get_str(&gmpDigits[0], 10, gtext); })},
  };
  // The modexp row reuses the mpz_powm time of the row before it instead of measuring it again.
  rows[4].gmpNs = rows[3].gmpNs;
  if (mw_mont_kernel_family() != MW_KERNELS_PORTABLE) {
    // The same power on the portable kernels, to show what the assembly
    // rows give.
    const MwKernelFamily before = mw_mont_set_kernel_family(MW_KERNELS_PORTABLE);
    MwMont portable;
    mw_mont_init(&portable, m.data(), n);
    // Restored before the timing, so the row relies on the context keeping the kernels it was
    // initialised with.
    mw_mont_set_kernel_family(before);
    rows.insert(rows.begin() + 5,
                Row{"mw_mont_pow, portable kernels",
                    time([&] { mw_mont_pow(&portable, r, am, e.data(), bits - 1); }), "mpz_powm",
                    rows[3].gmpNs});
  }
  for (const Row& row : rows) PrintRow(bits, row);
  // digits still holds the text of the last timed conversion.
  std::printf("|      | (%d words; exponent %d bits; decimal text %zu digits) | | | | |\n", n,
              bits - 1, std::string(digits).size());
  mpz_clears(gm, ga, ge, gtwo, gr, gtext, nullptr);
}

}  // namespace

void PrintWordFigures(const std::vector<int>& bitsList, int reps) {
  std::printf("\n## The search's arithmetic: Montgomery on 64-bit words (median ns per call of %d "
              "repetitions)\n\n",
              reps);
  std::printf("| bits | ours                               |    ours ns | GMP                                  |    GMP ns | ours/GMP |\n");
  std::printf("|------|------------------------------------|------------|--------------------------------------|-----------|----------|\n");
  for (int bits : bitsList) MeasureSize(bits, reps);
  std::fflush(stdout);
}
