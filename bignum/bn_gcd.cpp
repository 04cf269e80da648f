// Greatest common divisor by Stein's binary algorithm.
#include "bignum/bn_gcd.h"

#include <cassert>
#include <utility>

#include "bignum/bn_addsub.h"
#include "bignum/bn_limbs.h"
#include "bignum/bn_shift.h"

namespace {

bool is_even(const BigNum* x) { return (x->limbs[0] & 1u) == 0; }

}  // namespace

// The common factors of two are taken out first and put back at the end; in
// between u stays odd, and each step replaces the larger of u and v by their
// (even) difference, halved until odd. Working through two pointers turns
// "t = u - v, u = v, v = t" into a subtraction and a swap, with no copy.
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
  BigNum first;
  BigNum second;
  BigNum* u = &first;
  BigNum* v = &second;
  bn_copy(u, a);
  bn_copy(v, b);
  int shift = 0;
  while (is_even(u) && is_even(v)) {
    bn_shr(u, u, 1);
    bn_shr(v, v, 1);
    ++shift;
  }
  while (is_even(u)) bn_shr(u, u, 1);
  do {
    while (is_even(v)) bn_shr(v, v, 1);
    if (bn_compare(u, v) > 0) {
      bn_sub(u, u, v);
      std::swap(u, v);
    } else {
      bn_sub(v, v, u);
    }
    bn_shr(v, v, 1);
  } while (!bn_is_zero(v));
  return bn_shl(r, u, shift);
}
