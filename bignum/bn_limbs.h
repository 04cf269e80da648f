// Limb kernels shared by the arithmetic: plain loops over base-65536 digit
// arrays, least significant first. Internal to bignum/.
//
// Every limb step is formed in a uint32_t, with the operands cast before any
// product: two uint16_t would promote to int, and 0xFFFF * 0xFFFF overflows
// int. A carry is the high half of the step; a limb product plus two further
// limbs still fits exactly (0xFFFF * 0xFFFF + 0xFFFF + 0xFFFF = 0xFFFFFFFF).
//
// The kernels walk their arrays from index 0 upwards and read index i of
// every source before writing index i of the destination, so a destination
// MAY be the same array as a source (same start), never a shifted part of it.
#pragma once

#include <cstdint>

#include "bignum/bn_record.h"

// Magnitude comparison of two normalised limb arrays: the longer is the
// greater (the result is then the difference of the lengths); otherwise the
// highest differing limb decides.
inline int bn_limbs_compare(const uint16_t* a, int an, const uint16_t* b, int bn) {
  if (an != bn) return an - bn;
  for (int i = an - 1; i >= 0; --i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// r = a + b with an >= bn. Returns the length of r: an, plus one for a final
// carry. The carry is 0 or 1.
inline int bn_limbs_add(uint16_t* r, const uint16_t* a, int an, const uint16_t* b, int bn) {
  uint32_t carry = 0;
  int i = 0;
  for (; i < bn; ++i) {
    uint32_t t = uint32_t(a[i]) + uint32_t(b[i]) + carry;
    r[i] = uint16_t(t);
    carry = t >> 16;
  }
  for (; i < an; ++i) {
    uint32_t t = uint32_t(a[i]) + carry;
    r[i] = uint16_t(t);
    carry = t >> 16;
  }
  if (carry) r[i++] = 1;
  return i;
}

// r = a - b with a >= b (as magnitudes, so an >= bn). The borrow is kept as a
// carry that starts at 1: each step adds 0xFFFF, keeps the low half and
// carries bit 16 (0 or 1). Returns the length of r without leading zero limbs
// (at least 1).
inline int bn_limbs_sub(uint16_t* r, const uint16_t* a, int an, const uint16_t* b, int bn) {
  uint32_t carry = 1;
  int i = 0;
  for (; i < bn; ++i) {
    uint32_t t = carry + uint32_t(a[i]) - uint32_t(b[i]) + 0xFFFFu;
    r[i] = uint16_t(t);
    carry = t >> 16;
  }
  for (; i < an; ++i) {
    uint32_t t = carry + uint32_t(a[i]) + 0xFFFFu;
    r[i] = uint16_t(t);
    carry = t >> 16;
  }
  while (an > 1 && r[an - 1] == 0) --an;
  return an;
}

// r = a x m for m > 0. Returns the length of r: an, plus one for a non-zero
// final carry.
inline int bn_limbs_mul_u16(uint16_t* r, const uint16_t* a, int an, uint16_t m) {
  uint32_t carry = 0;
  for (int i = 0; i < an; ++i) {
    uint32_t t = uint32_t(a[i]) * uint32_t(m) + carry;
    r[i] = uint16_t(t);
    carry = t >> 16;
  }
  if (carry) r[an++] = uint16_t(carry);
  return an;
}

// Drops leading zero limbs (count stays at least 1) and gives zero the
// non-negative sign: the normal form.
inline void bn_normalise(BigNum* x) {
  while (x->count > 1 && x->limbs[x->count - 1] == 0) --x->count;
  if (x->count == 1 && x->limbs[0] == 0) x->sign = 1;
}

inline bool bn_is_zero(const BigNum* x) { return x->count == 1 && x->limbs[0] == 0; }

inline void bn_set_zero(BigNum* x) {
  x->sign = 1;
  x->count = 1;
  x->limbs[0] = 0;
}
