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
  const uint16_t* x = a->limbs;
  uint16_t* z = r->limbs;

  // Row 0 writes r[0..m]; each further row j adds b[j] x a into r[j..j+m-1]
  // and writes its carry (a limb, at most 0xFFFF) into the fresh r[j+m].
  uint32_t carry = 0;
  const uint32_t b0 = b->limbs[0];
  for (int i = 0; i < m; ++i) {
    uint32_t t = uint32_t(x[i]) * b0 + carry;
    z[i] = uint16_t(t);
    carry = t >> 16;
  }
  z[m] = uint16_t(carry);
  for (int j = 1; j < n; ++j) {
    const uint32_t bj = b->limbs[j];
    uint16_t* row = z + j;
    carry = 0;
    for (int i = 0; i < m; ++i) {
      uint32_t t = bj * uint32_t(x[i]) + uint32_t(row[i]) + carry;
      row[i] = uint16_t(t);
      carry = t >> 16;
    }
    row[m] = uint16_t(carry);
  }
  r->count = carry ? m + n : m + n - 1;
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
