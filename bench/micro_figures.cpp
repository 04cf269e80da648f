/*
 * Times each bn_ operation and its GMP counterpart on the same operands and prints them as
 * Markdown table rows. For each size, random BigNum values are drawn, converted once to mpz_t
 * outside the timed calls, and handed to both sides. The generator is seeded from the size alone,
 * so a size gets the same operands in every run.
 */
#include "bench/micro_figures.h"

#include <gmp.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/bench_timing.h"
#include "bench/bn_gmp_convert.h"
#include "bignum/bignum.h"
#include "engine/sieve_product.h"

namespace {

constexpr double kMinSecondsPerRep = 0.05;

// A value of exactly `bits` bits (top bit set) from rng; odd when asked.
// topLimbFloor raises the top limb (for a fixed number of decimal digits).
void RandomValue(BigNum* x, std::mt19937_64& rng, int bits, bool odd, uint16_t topLimbFloor = 0) {
  x->sign = 1;
  x->count = (bits + 15) / 16;
  for (int i = 0; i < x->count; ++i) x->limbs[i] = uint16_t(rng());
  // The number of bits used in the top limb, 1 to 16: 1024 bits give 16, and 100 bits give 4 in
  // the seventh limb, where the mask is 0xF and the forced bit 8.
  const int topBits = (bits - 1) % 16 + 1;
  uint32_t top = x->limbs[x->count - 1] & ((1u << topBits) - 1u);
  top |= 1u << (topBits - 1);
  // The OR keeps the random low bits while lifting the limb to at least the floor: 0x9234 with
  // floor 0xE000 becomes 0xF234.
  if (top < topLimbFloor) top |= topLimbFloor;
  x->limbs[x->count - 1] = uint16_t(top);
  if (odd) x->limbs[0] |= 1;
}

// A value below m (as a k-limb remainder of a random value).
void RandomBelow(BigNum* x, std::mt19937_64& rng, const BigNum* m) {
  // One limb longer than m, so that the remainders spread almost evenly over the whole range below
  // m.
  BigNum wide;
  RandomValue(&wide, rng, 16 * m->count + 16, false);
  bn_mod(x, &wide, m);
}

struct Row {
  const char* ours;
  double oursNs;
  const char* gmp;
  double gmpNs;
};

void PrintRow(int bits, const Row& row) {
  // A GMP time of 0 means not measured, and the ratio is then printed as 0.00 instead of dividing
  // by zero.
  std::printf("| %4d | %-28s | %11.0f | %-26s | %9.0f | %7.2f |\n", bits, row.ours, row.oursNs,
              row.gmp, row.gmpNs, row.gmpNs > 0 ? row.oursNs / row.gmpNs : 0.0);
}

void MeasureSize(int bits, int reps) {
  std::mt19937_64 rng(0x5A5A0000u + unsigned(bits));
  BigNum m, a, b, prod, base, exponent, c, sieve, decimal, r, r2;
  RandomValue(&m, rng, bits, true);
  RandomValue(&a, rng, bits, false);
  RandomValue(&b, rng, bits, false);
  RandomValue(&exponent, rng, bits - 1, false);
  RandomValue(&c, rng, bits, true);
  RandomValue(&decimal, rng, bits, false, 0xE000);
  RandomBelow(&base, rng, &m);
  {
    BigNum x, y;
    RandomBelow(&x, rng, &m);
    RandomBelow(&y, rng, &m);
    // A product of two remainders is below m squared, the usual input of a reduction after a
    // modular multiplication.
    bn_mul(&prod, &x, &y);
  }
  MakeSieveProduct(&sieve, bits - 1);
  char* text = bn_to_decimal(&decimal);
  const std::string digits = std::to_string(std::string(text).size()) + " digits";

  mpz_t gm, ga, gb, gprod, gbase, gexp, gc, gsieve, gr, gtable;
  mpz_inits(gm, ga, gb, gprod, gbase, gexp, gc, gsieve, gr, gtable, nullptr);
  BnToMpz(gm, &m);
  BnToMpz(ga, &a);
  BnToMpz(gb, &b);
  BnToMpz(gprod, &prod);
  BnToMpz(gbase, &base);
  BnToMpz(gexp, &exponent);
  BnToMpz(gc, &c);
  BnToMpz(gsieve, &sieve);
  // Sized from the product, about twice as long as the decimal value written here later; the 2
  // extra bytes are for a sign and the terminator that mpz_get_str may write.
  std::string gmpText(size_t(mpz_sizeinbase(gprod, 10)) + 2, '\0');

  BigNumModContext* ctx = bn_mod_context_new(&m);
  const int k = ctx->size;

  mpz_t limbBase;
  mpz_init_set_ui(limbBase, 65536);
  const auto time = [reps](auto&& op) { return NanosPerCall(op, reps, kMinSecondsPerRep); };
  // Braced initialisers are evaluated left to right, so the timings run in row order, ours before
  // GMP's. Operations that allocate a result also free it inside the timed call, or every
  // repetition would leak.
  Row rows[] = {
      {"bn_mul", time([&] { bn_mul(&r, &a, &b); }), "mpz_mul",
       time([&] { mpz_mul(gr, ga, gb); })},
      {"bn_mod_context_reduce", time([&] { bn_mod_context_reduce(&r, &prod, ctx); }), "mpz_mod",
       time([&] { mpz_mod(gr, gprod, gm); })},
      {"bn_mod_context_new (+free)", time([&] { bn_free(bn_mod_context_new(&m)); }),
       "mpz_powm_ui x k, same table", time([&] {
         // Computes 65536^k to 65536^(2k-1) modulo m, one power per limb position in the upper
         // half of a 2k-limb product.
         for (int i = 0; i < k; ++i) mpz_powm_ui(gtable, limbBase, unsigned(k + i), gm);
       })},
      {"bn_mod_pow_ctx", time([&] { bn_mod_pow_ctx(&r, &base, &exponent, ctx); }), "mpz_powm",
       time([&] { mpz_powm(gr, gbase, gexp, gm); })},
      {"bn_gcd (sieve product)", time([&] { bn_gcd(&r, &c, &sieve); }), "mpz_gcd",
       time([&] { mpz_gcd(gr, gc, gsieve); })},
      {"bn_from_decimal", time([&] { bn_from_decimal(&r2, text, 1024); }), "mpz_set_str",
       time([&] { mpz_set_str(gr, text, 10); })},
      {"bn_to_decimal (+free)", time([&] { bn_free(bn_to_decimal(&decimal)); }), "mpz_get_str",
       0},
  };
  // The timed calls above share gr as their output, so it is set to the decimal value again before
  // being converted to text. Index 6 is the bn_to_decimal row and must follow any change in the
  // row order.
  mpz_set_str(gr, text, 10);
  rows[6].gmpNs = time([&] { mpz_get_str(&gmpText[0], 10, gr); });
  mpz_clear(limbBase);

  for (const Row& row : rows) PrintRow(bits, row);
  std::printf("|      | (k = %d limbs; exponent %d bits; decimal text %s) | | | | |\n", k,
              bits - 1, digits.c_str());

  // The context and the text are used by the timed calls and the summary line, so they are
  // released only here.
  bn_free(ctx);
  bn_free(text);
  mpz_clears(gm, ga, gb, gprod, gbase, gexp, gc, gsieve, gr, gtable, nullptr);
}

}  // namespace

void PrintMicroFigures(const std::vector<int>& bitsList, int reps) {
  std::printf("\n## Single operations (median ns per call of %d repetitions)\n\n", reps);
  std::printf("| bits | ours                         |    ours ns  | GMP                        |    GMP ns | ours/GMP |\n");
  std::printf("|------|------------------------------|-------------|----------------------------|-----------|----------|\n");
  for (int bits : bitsList) MeasureSize(bits, reps);
  std::fflush(stdout);
}
