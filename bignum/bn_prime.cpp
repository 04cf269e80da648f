// The Miller-Rabin test, with long division or with a reduction table.
#include "bignum/bn_prime.h"

#include <utility>

#include "bignum/bn_addsub.h"
#include "bignum/bn_divide.h"
#include "bignum/bn_limbs.h"
#include "bignum/bn_random.h"
#include "bignum/bn_shift.h"

namespace {

constexpr int kDefaultRounds = 4;

bool is_one(const BigNum* x) { return x->count == 1 && x->limbs[0] == 1; }

// Number of trailing zero bits of a non-zero magnitude.
int trailing_zero_bits(const BigNum* x) {
  int i = 0;
  while (x->limbs[i] == 0) ++i;
  int bits = 16 * i;
  for (unsigned limb = x->limbs[i]; (limb & 1u) == 0; limb >>= 1) ++bits;
  return bits;
}

// How one form computes powers modulo n: powMod(r, base, exp) leaves
// r = base^exp mod n, below n. r is never base or exp.
struct PlainPowers {
  const BigNum* n;
  void operator()(BigNum* r, const BigNum* base, const BigNum* exp) const {
    bn_mod_pow(r, base, exp, n);
  }
};

// The table form reduces only the exponentiation's result fully.
struct TablePowers {
  const BigNum* n;
  const BigNumModContext* ctx;
  void operator()(BigNum* r, const BigNum* base, const BigNum* exp) const {
    BigNum partial;
    bn_mod_pow_ctx(&partial, base, exp, ctx);
    bn_mod(r, &partial, n);
  }
};

// n = d x 2^s + 1 with d odd. A round draws a base x in 2 .. n-1 and passes
// when x^d is 1, or when one of x^d, x^2d, ..., x^(2^(s-1) d) is n - 1. It
// fails when n - 1 is never met, or when 1 is reached by squaring a value
// other than n - 1 (a non-trivial square root of 1).
//
// Every base costs 16 x count(n) random bits from the thread's generator:
// count(n) + 1 source calls (the last one for the sign), or count(n) when
// the value drawn is zero.
template <typename PowMod>
int miller_rabin(const BigNum* n, int rounds, PowMod powMod) {
  if (bn_is_zero(n) || is_one(n)) return 0;
  if (rounds <= 0) rounds = kDefaultRounds;
  if (n->count == 1 && n->limbs[0] == 2) return 1;

  BigNum nMinus1;
  BigNum nMinus2;
  BigNum d;
  bn_sub_abs(&nMinus1, n, &BN_ONE);
  bn_sub_abs(&nMinus2, n, &BN_TWO);
  const int s = trailing_zero_bits(&nMinus1);
  bn_shr(&d, &nMinus1, s);

  for (int round = 0; round < rounds; ++round) {
    BigNum drawn;
    BigNum offset;
    BigNum x;
    bn_random_bits(&drawn, 16 * n->count, nullptr, nullptr);
    drawn.sign = 1;
    bn_mod(&offset, &drawn, &nMinus2);
    bn_add_abs(&x, &offset, &BN_TWO);

    BigNum first;
    BigNum second;
    BigNum* y = &first;
    BigNum* next = &second;
    powMod(y, &x, &d);
    int j = 0;
    while (j < s && !is_one(y) && bn_compare_abs(y, &nMinus1) != 0) {
      powMod(next, y, &BN_TWO);
      std::swap(y, next);
      ++j;
    }
    if (j == s) return 0;
    if (j != 0 && is_one(y)) return 0;
  }
  return 1;
}

}  // namespace

int bn_is_probable_prime(const BigNum* n, int rounds) {
  return miller_rabin(n, rounds, PlainPowers{n});
}

int bn_is_probable_prime_ctx(const BigNum* n, const BigNumModContext* ctx, int rounds) {
  return miller_rabin(n, rounds, TablePowers{n, ctx});
}
