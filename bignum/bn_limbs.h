// Limb kernels shared by the arithmetic: plain loops over base-65536 digit
// arrays, least significant first. Internal to bignum/.
//
// Every limb product is a product of two 16-bit limbs, formed in a
// uint32_t, with the operands cast first: two uint16_t would promote to int,
// and 0xFFFF * 0xFFFF overflows int. The sums around the products are formed
// in wider words (a pair of limbs in a 64-bit step, a column of products in
// a 64-bit sum), so that fewer carries are taken one after another; each
// kernel says why its sums fit. The values are those of the limb-by-limb
// steps.
//
// The kernels walk their arrays from index 0 upwards and read index i of
// every source before writing index i of the destination, so a destination
// MAY be the same array as a source (same start), never a shifted part of it.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The three carry kernels below take two limbs per step: the pair is one
// 32-bit number in a 64-bit step, so the chain of carries the loop waits on
// is half as long; the values are those of the limb-by-limb steps.

// The 32-bit number of limbs p[0] (low) and p[1] (high).
inline uint64_t bn_limbs_pair(const uint16_t* p) { return uint64_t(p[0]) | (uint64_t(p[1]) << 16); }

inline void bn_limbs_put_pair(uint16_t* p, uint64_t v) {
  p[0] = uint16_t(v);
  p[1] = uint16_t(v >> 16);
}

// r = a + b with an >= bn. Returns the length of r: an, plus one for a final
// carry. The carry is 0 or 1.
inline int bn_limbs_add(uint16_t* r, const uint16_t* a, int an, const uint16_t* b, int bn) {
  uint64_t carry = 0;
  int i = 0;
  for (; i + 1 < bn; i += 2) {
    uint64_t t = bn_limbs_pair(a + i) + bn_limbs_pair(b + i) + carry;
    bn_limbs_put_pair(r + i, t);
    carry = t >> 32;
  }
  for (; i < bn; ++i) {
    uint64_t t = uint64_t(a[i]) + uint64_t(b[i]) + carry;
    r[i] = uint16_t(t);
    carry = t >> 16;
  }
  for (; carry && i < an; ++i) {
    uint64_t t = uint64_t(a[i]) + carry;
    r[i] = uint16_t(t);
    carry = t >> 16;
  }
  for (; i < an; ++i) r[i] = a[i];
  if (carry) r[i++] = 1;
  return i;
}

// r = a - b with a >= b (as magnitudes, so an >= bn). The borrow is kept as a
// carry that starts at 1: each step adds the largest value of its width
// (0xFFFF for a limb, 0xFFFFFFFF for a pair), keeps the low part and carries
// the bit above (0 or 1). Returns the length of r without leading zero limbs
// (at least 1).
inline int bn_limbs_sub(uint16_t* r, const uint16_t* a, int an, const uint16_t* b, int bn) {
  uint64_t carry = 1;
  int i = 0;
  for (; i + 1 < bn; i += 2) {
    uint64_t t = carry + bn_limbs_pair(a + i) - bn_limbs_pair(b + i) + 0xFFFFFFFFu;
    bn_limbs_put_pair(r + i, t);
    carry = t >> 32;
  }
  for (; i < bn; ++i) {
    uint64_t t = carry + uint64_t(a[i]) - uint64_t(b[i]) + 0xFFFFu;
    r[i] = uint16_t(t);
    carry = t >> 16;
  }
  for (; !carry && i < an; ++i) {
    uint64_t t = uint64_t(a[i]) + 0xFFFFu;
    r[i] = uint16_t(t);
    carry = t >> 16;
  }
  for (; i < an; ++i) r[i] = a[i];
  while (an > 1 && r[an - 1] == 0) --an;
  return an;
}

// r = a x m for m > 0. Returns the length of r: an, plus one for a non-zero
// final carry. A pair step is below 2^48, so its carry is a limb.
inline int bn_limbs_mul_u16(uint16_t* r, const uint16_t* a, int an, uint16_t m) {
  const uint32_t factor = m;
  uint64_t carry = 0;
  int i = 0;
  for (; i + 1 < an; i += 2) {
    uint64_t t = uint64_t(uint32_t(a[i]) * factor) + (uint64_t(uint32_t(a[i + 1]) * factor) << 16) +
                 carry;
    bn_limbs_put_pair(r + i, t);
    carry = t >> 32;
  }
  for (; i < an; ++i) {
    uint64_t t = uint64_t(uint32_t(a[i]) * factor) + carry;
    r[i] = uint16_t(t);
    carry = t >> 16;
  }
  if (carry) r[an++] = uint16_t(carry);
  return an;
}

// Products by columns. A limb product is formed exactly in 32 bits and added
// into a 64-bit column sum without carrying; the carries are taken once, at
// the end, by bn_limbs_carry_columns. A column gathers at most 128 products
// plus one limb (below 2^39), far within 64 bits. The loops have no carry
// chain, so the compiler can vectorise them.

// acc[t] += d x p[t] for t < n.
inline void bn_limbs_add_row(uint64_t* acc, const uint16_t* p, int n, uint32_t d) {
  for (int t = 0; t < n; ++t) acc[t] += uint32_t(p[t]) * d;
}

// acc[t] += d0 x p0[t] + d1 x p1[t] for t < n: two rows in one pass over acc.
inline void bn_limbs_add_two_rows(uint64_t* acc, const uint16_t* p0, uint32_t d0,
                                  const uint16_t* p1, uint32_t d1, int n) {
  for (int t = 0; t < n; ++t) acc[t] += uint64_t(uint32_t(p0[t]) * d0) + uint32_t(p1[t]) * d1;
}

// acc[i + j] += a[i] x b[j] for i < an, j < bn: the column sums of a x b.
// acc MUST hold an + bn entries. Rows are taken in pairs: row j + 1 is row j
// moved up one column, so one pass adds a[i] b[j] + a[i-1] b[j+1].
inline void bn_limbs_mul_columns(uint64_t* acc, const uint16_t* a, int an, const uint16_t* b,
                                 int bn) {
  int j = 0;
  for (; j + 1 < bn; j += 2) {
    const uint32_t b0 = b[j];
    const uint32_t b1 = b[j + 1];
    uint64_t* col = acc + j;
    col[0] += uint32_t(a[0]) * b0;
    for (int i = 1; i < an; ++i) {
      col[i] += uint64_t(uint32_t(a[i]) * b0) + uint32_t(a[i - 1]) * b1;
    }
    col[an] += uint32_t(a[an - 1]) * b1;
  }
  if (j < bn) bn_limbs_add_row(acc + j, a, an, b[j]);
}

// z[t] = limb t of the sum of acc[t] x 65536^t over t < n, carries taken
// from column to column. Returns the carry out of the last column (it is 0
// when the value fits n limbs). acc MUST be 16-byte aligned.
//
// The columns were just written by vector stores; reading them back as
// single 64-bit words makes the processor wait for each store to retire
// (the loads cannot be served from the 16-byte stores still in flight), so
// they are read two at a time, as they were written. The asm statement is
// the one non-portable line; other compilers and targets take the plain loop.
inline uint64_t bn_limbs_carry_columns(uint16_t* z, const uint64_t* acc, int n) {
  uint64_t carry = 0;
  int t = 0;
#if defined(__SSE2__) && defined(__GNUC__)
  for (; t + 1 < n; t += 2) {
    __m128i pair = _mm_load_si128(reinterpret_cast<const __m128i*>(acc + t));
    // Keeps the compiler from splitting the load back into two.
    __asm__("" : "+x"(pair));
    carry += uint64_t(_mm_cvtsi128_si64(pair));
    z[t] = uint16_t(carry);
    carry >>= 16;
    carry += uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(pair, pair)));
    z[t + 1] = uint16_t(carry);
    carry >>= 16;
  }
#endif
  for (; t < n; ++t) {
    carry += acc[t];
    z[t] = uint16_t(carry);
    carry >>= 16;
  }
  return carry;
}

// r[t] += d x p[t] for t < pn, then the carry on through r[pn .. k-1]
// (pn <= k). Returns the carry out of limb k-1, at most 0xFFFF. Two limbs
// make one 64-bit step (two limbs, two limb products and the carry stay
// below 2^49), which halves the chain of carries the loop waits on.
inline uint32_t bn_limbs_fold_row(uint16_t* r, int k, const uint16_t* p, int pn, uint32_t d) {
  uint64_t carry = 0;
  int t = 0;
  for (; t + 1 < pn; t += 2) {
    uint64_t v = uint64_t(r[t]) + (uint64_t(r[t + 1]) << 16) + uint32_t(p[t]) * d +
                 (uint64_t(uint32_t(p[t + 1]) * d) << 16) + carry;
    r[t] = uint16_t(v);
    r[t + 1] = uint16_t(v >> 16);
    carry = v >> 32;
  }
  for (; t < pn; ++t) {
    uint64_t v = uint64_t(r[t]) + uint32_t(p[t]) * d + carry;
    r[t] = uint16_t(v);
    carry = v >> 16;
  }
  for (; carry && t < k; ++t) {
    uint64_t v = uint64_t(r[t]) + carry;
    r[t] = uint16_t(v);
    carry = v >> 16;
  }
  return uint32_t(carry);
}

// The length of the n limbs at x without leading zero limbs (at least 1).
inline int bn_limbs_normalised_count(const uint16_t* x, int n) {
  while (n > 1 && x[n - 1] == 0) --n;
  return n;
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
