// Signed and magnitude addition and subtraction.
//
// The kernels read limb i of both operands before writing limb i of r, so r
// may be a or b without a local copy; only the sign is worked out before the
// first limb is written.
#include "bignum/bn_addsub.h"

#include <cassert>

#include "bignum/bn_limbs.h"

BigNum* bn_add_abs(BigNum* r, const BigNum* a, const BigNum* b) {
  if (a->count < b->count) {
    const BigNum* t = a;
    a = b;
    b = t;
  }
  int count = bn_limbs_add(r->limbs, a->limbs, a->count, b->limbs, b->count);
  assert(count <= BN_MAX_LIMBS && "sum beyond the record's capacity");
  r->count = count;
  r->sign = 1;
  return r;
}

BigNum* bn_sub_abs(BigNum* r, const BigNum* a, const BigNum* b) {
  int order = bn_compare_abs(a, b);
  const BigNum* minuend = order >= 0 ? a : b;
  const BigNum* subtrahend = order >= 0 ? b : a;
  int count = bn_limbs_sub(r->limbs, minuend->limbs, minuend->count, subtrahend->limbs,
                           subtrahend->count);
  r->count = count;
  // Equal magnitudes give zero, which is non-negative.
  r->sign = order >= 0 ? 1 : 0;
  return r;
}

BigNum* bn_add(BigNum* r, const BigNum* a, const BigNum* b) {
  if (a->sign == b->sign) {
    int32_t sign = a->sign;
    bn_add_abs(r, a, b);
    r->sign = sign;
    return r;
  }
  return a->sign ? bn_sub_abs(r, a, b) : bn_sub_abs(r, b, a);
}

BigNum* bn_sub(BigNum* r, const BigNum* a, const BigNum* b) {
  if (a->sign != b->sign) {
    int32_t sign = a->sign;
    bn_add_abs(r, a, b);
    r->sign = sign;
    return r;
  }
  return a->sign ? bn_sub_abs(r, a, b) : bn_sub_abs(r, b, a);
}
