// Products: the schoolbook product and the product with one limb.
#include "bignum/bn_multiply.h"

#include <cassert>

#include "bignum/bn_limbs.h"

BigNum* bn_mul(BigNum* r, const BigNum* a, const BigNum* b) {
  assert(r != a && r != b && "bn_mul: r must not be an operand");
  if (bn_is_zero(a) || bn_is_zero(b)) {
    bn_set_zero(r);
    return r;
  }
  const int m = a->count;
  const int n = b->count;
  assert(m + n <= BN_MAX_LIMBS && "bn_mul: product beyond the record's capacity");

  // The schoolbook sum of every limb product a[i] b[j] at limb i + j, summed
  // by columns and carried once: the same value as row-by-row carrying. The
  // longer operand runs in the inner loop.
  const BigNum* outer = m < n ? a : b;
  const BigNum* inner = m < n ? b : a;
  alignas(16) uint64_t columns[BN_MAX_LIMBS];
  for (int t = 0; t < m + n; ++t) columns[t] = 0;
  bn_limbs_mul_columns(columns, inner->limbs, inner->count, outer->limbs, outer->count);
  bn_limbs_carry_columns(r->limbs, columns, m + n);
  r->count = r->limbs[m + n - 1] ? m + n : m + n - 1;
  r->sign = a->sign == b->sign ? 1 : 0;
  return r;
}

BigNum* bn_mul_u16(BigNum* r, const BigNum* a, uint16_t m) {
  if (m == 0) {
    bn_set_zero(r);
    return r;
  }
  int count = bn_limbs_mul_u16(r->limbs, a->limbs, a->count, m);
  assert(count <= BN_MAX_LIMBS && "bn_mul_u16: product beyond the record's capacity");
  r->count = count;
  r->sign = a->sign;
  return r;
}
