// Shifts and truncation by bits, on the magnitude.
#include "bignum/bn_shift.h"

#include <cassert>

#include "bignum/bn_limbs.h"

BigNum* bn_shl(BigNum* r, const BigNum* a, int bits) {
  assert(bits >= 0);
  if (bn_is_zero(a)) {
    bn_set_zero(r);
    return r;
  }
  const int whole = bits / 16;
  const int part = bits % 16;
  const int n = a->count;
  const uint16_t* x = a->limbs;
  uint16_t* z = r->limbs;

  // From the top down, so that r may be a: limb i of a is read before limb
  // i + whole of r, at or above it, is written.
  const uint32_t out = uint32_t(x[n - 1]) >> (16 - part);
  int count = n + whole;
  assert(count + (out ? 1 : 0) <= BN_MAX_LIMBS && "bn_shl: result beyond the record's capacity");
  if (out) z[count++] = uint16_t(out);
  for (int i = n - 1; i > 0; --i) {
    z[i + whole] = uint16_t((uint32_t(x[i]) << part) | (uint32_t(x[i - 1]) >> (16 - part)));
  }
  z[whole] = uint16_t(uint32_t(x[0]) << part);
  for (int i = 0; i < whole; ++i) z[i] = 0;
  r->count = count;
  r->sign = a->sign;
  return r;
}

BigNum* bn_shr(BigNum* r, const BigNum* a, int bits) {
  assert(bits >= 0);
  const int whole = bits / 16;
  const int part = bits % 16;
  const int n = a->count;
  if (whole >= n) {
    bn_set_zero(r);
    return r;
  }
  const uint16_t* x = a->limbs;
  uint16_t* z = r->limbs;
  const int count = n - whole;

  // From the bottom up, so that r may be a: limb j of r is written after
  // limbs j + whole and j + whole + 1 of a, at or above it, were read.
  for (int j = 0; j < count - 1; ++j) {
    z[j] = uint16_t((uint32_t(x[j + whole]) >> part) |
                    (uint32_t(x[j + whole + 1]) << (16 - part)));
  }
  z[count - 1] = uint16_t(uint32_t(x[n - 1]) >> part);
  r->sign = a->sign;
  r->count = count;
  if (count > 1 && z[count - 1] == 0) r->count = count - 1;
  if (bn_is_zero(r)) r->sign = 1;
  return r;
}

BigNum* bn_truncate_bits(BigNum* x, int bits) {
  assert(bits >= 0);
  if (bits == 0) {
    bn_set_zero(x);
    return x;
  }
  const int L = (bits - 1) / 16;
  if (L >= x->count) return x;
  const int kept = (bits - 1) % 16 + 1;
  x->limbs[L] = uint16_t(x->limbs[L] & ((uint32_t(1) << kept) - 1));
  x->count = L + 1;
  bn_normalise(x);
  return x;
}
