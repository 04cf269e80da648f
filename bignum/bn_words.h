// A magnitude as 64-bit words (four limbs each, least significant first),
// for the loops made only of subtractions, comparisons and shifts: the same
// steps as on the limbs, a quarter of the iterations. Internal to bignum/.
#pragma once

#include <cstdint>

#include "bignum/bn_record.h"

constexpr int BN_MAX_WORDS = BN_MAX_LIMBS / 4;

// n words in use, the top one non-zero; zero is n = 0.
struct BnWords {
  int n;
  uint64_t w[BN_MAX_WORDS];
};

inline void bn_words_trim(BnWords* x) {
  while (x->n > 0 && x->w[x->n - 1] == 0) --x->n;
}

// x = |a|.
inline void bn_words_load(BnWords* x, const BigNum* a) {
  x->n = (a->count + 3) / 4;
  for (int i = 0; i < x->n; ++i) x->w[i] = 0;
  for (int i = 0; i < a->count; ++i) x->w[i / 4] |= uint64_t(a->limbs[i]) << (16 * (i % 4));
  bn_words_trim(x);
}

// r = x, non-negative, in normal form.
inline void bn_words_store(BigNum* r, const BnWords* x) {
  r->sign = 1;
  r->count = 1;
  r->limbs[0] = 0;
  for (int i = 0; i < 4 * x->n; ++i) {
    r->limbs[i] = uint16_t(x->w[i / 4] >> (16 * (i % 4)));
    if (r->limbs[i]) r->count = i + 1;
  }
}

inline bool bn_words_is_zero(const BnWords* x) { return x->n == 0; }

// Number of trailing zero bits of a non-zero x.
inline int bn_words_trailing_zeros(const BnWords* x) {
  int i = 0;
  while (x->w[i] == 0) ++i;
  return 64 * i + __builtin_ctzll(x->w[i]);
}

// x = x / 2^bits (bits >= 0).
inline void bn_words_shr(BnWords* x, int bits) {
  const int whole = bits / 64;
  const int part = bits % 64;
  if (whole >= x->n) {
    x->n = 0;
    return;
  }
  const int n = x->n - whole;
  if (part == 0) {
    for (int i = 0; i < n; ++i) x->w[i] = x->w[i + whole];
  } else {
    for (int i = 0; i < n - 1; ++i) {
      x->w[i] = (x->w[i + whole] >> part) | (x->w[i + whole + 1] << (64 - part));
    }
    x->w[n - 1] = x->w[x->n - 1] >> part;
  }
  x->n = n;
  bn_words_trim(x);
}

// Negative, zero or positive as a < b, a == b, a > b.
inline int bn_words_compare(const BnWords* a, const BnWords* b) {
  if (a->n != b->n) return a->n < b->n ? -1 : 1;
  for (int i = a->n - 1; i >= 0; --i) {
    if (a->w[i] != b->w[i]) return a->w[i] < b->w[i] ? -1 : 1;
  }
  return 0;
}

// r = a - b for a >= b. r MAY be a. The borrow is 0 or 1.
inline void bn_words_sub(BnWords* r, const BnWords* a, const BnWords* b) {
  uint64_t borrow = 0;
  int i = 0;
  for (; i < b->n; ++i) {
    const uint64_t x = a->w[i];
    const uint64_t d = x - b->w[i];
    const uint64_t out = d - borrow;
    borrow = uint64_t(x < b->w[i]) | uint64_t(d < borrow);
    r->w[i] = out;
  }
  for (; i < a->n; ++i) {
    const uint64_t x = a->w[i];
    r->w[i] = x - borrow;
    borrow = uint64_t(x < borrow);
  }
  r->n = a->n;
  bn_words_trim(r);
}

// r = (a - b) / 2^z for a > b, z the number of trailing zero bits of a - b,
// in one pass: the subtraction and the shift that makes the difference odd.
// Falls back to two passes when the lowest word of a - b is 0. r MAY be a.
inline void bn_words_sub_make_odd(BnWords* r, const BnWords* a, const BnWords* b) {
  const uint64_t low = a->w[0] - (b->n > 0 ? b->w[0] : 0);
  if (low == 0) {
    bn_words_sub(r, a, b);
    bn_words_shr(r, bn_words_trailing_zeros(r));
    return;
  }
  const int z = __builtin_ctzll(low);
  uint64_t borrow = a->w[0] < (b->n > 0 ? b->w[0] : 0) ? 1 : 0;
  uint64_t previous = low;
  for (int i = 1; i < a->n; ++i) {
    const uint64_t x = a->w[i];
    const uint64_t y = i < b->n ? b->w[i] : 0;
    const uint64_t d = x - y;
    const uint64_t out = d - borrow;
    borrow = uint64_t(x < y) | uint64_t(d < borrow);
    r->w[i - 1] = z == 0 ? previous : (previous >> z) | (out << (64 - z));
    previous = out;
  }
  r->w[a->n - 1] = previous >> z;
  r->n = a->n;
  bn_words_trim(r);
}
