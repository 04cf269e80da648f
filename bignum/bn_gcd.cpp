// Greatest common divisor by Stein's binary algorithm.
#include "bignum/bn_gcd.h"

#include <cassert>
#include <utility>

#include "bignum/bn_limbs.h"
#include "bignum/bn_shift.h"
#include "bignum/bn_words.h"

namespace {

// Both below 2^64: the same steps in machine words.
uint64_t gcd_of_words(uint64_t u, uint64_t v) {
  do {
    v >>= __builtin_ctzll(v);
    if (u > v) {
      uint64_t t = u - v;
      u = v;
      v = t;
    } else {
      v -= u;
    }
    v >>= 1;
  } while (v != 0);
  return u;
}

}  // namespace

// The common factors of two are taken out first and put back at the end; in
// between u stays odd, and each step replaces the larger of u and v by their
// (even) difference, halved until odd. Working through two pointers turns
// "t = u - v, u = v, v = t" into a subtraction and a swap, with no copy.
//
// The values run as 64-bit words (a subtraction or a shift is a quarter of
// the limb steps), each run of halvings is one shift by the number of
// trailing zero bits, done in the same pass as the subtraction before it,
// and once both fit one word the rest runs in machine words: the same
// sequence of values as halving and subtracting limb by limb.
BigNum* bn_gcd(BigNum* r, const BigNum* a, const BigNum* b) {
  assert(a->sign == 1 && b->sign == 1 && "bn_gcd: operands must be non-negative");
  if (bn_is_zero(a)) {
    bn_copy(r, b);
    return r;
  }
  if (bn_is_zero(b)) {
    bn_copy(r, a);
    return r;
  }
  BnWords first;
  BnWords second;
  BnWords* u = &first;
  BnWords* v = &second;
  bn_words_load(u, a);
  bn_words_load(v, b);
  const int uZeros = bn_words_trailing_zeros(u);
  const int vZeros = bn_words_trailing_zeros(v);
  const int shift = uZeros < vZeros ? uZeros : vZeros;
  bn_words_shr(u, uZeros);
  bn_words_shr(v, shift);
  // v is made odd once here and then after every subtraction, together with
  // the subtraction (an odd u, an odd v: the difference is even or zero).
  bn_words_shr(v, bn_words_trailing_zeros(v));
  while (v->n > 1 || u->n > 1) {
    const int order = bn_words_compare(u, v);
    if (order > 0) {
      bn_words_sub_make_odd(u, u, v);
      std::swap(u, v);
    } else if (order < 0) {
      bn_words_sub_make_odd(v, v, u);
    } else {
      v->n = 0;  // v - u
    }
    if (bn_words_is_zero(v)) break;
  }
  if (!bn_words_is_zero(v)) {
    u->w[0] = gcd_of_words(u->w[0], v->w[0]);
    u->n = 1;
  }
  BigNum odd;
  bn_words_store(&odd, u);
  return bn_shl(r, &odd, shift);
}
