// Carry-chain steps on unsigned integers of n 64-bit words, least
// significant first, for the set-up work beside the Montgomery kernels
// (constants of a modulus, exponents, the tests' parameters). Inline and
// standalone (standard library only), so that the batch family
// (words/batch/) uses the same steps without linking this folder. Not
// constant time. r MAY be the same array as any operand.
#pragma once

#include <cstdint>

// r = a - b mod 2^(64n); returns the borrow out of the top (1 when a < b).
inline uint64_t mw_sub(uint64_t* r, const uint64_t* a, const uint64_t* b, int n) {
  uint64_t borrow = 0;
  for (int i = 0; i < n; ++i) {
    const uint64_t d = a[i] - b[i];
    const uint64_t nextBorrow = (a[i] < b[i]) | (d < borrow);
    r[i] = d - borrow;
    borrow = nextBorrow;
  }
  return borrow;
}

// r = a + b mod 2^(64n); returns the carry out of the top.
inline uint64_t mw_add(uint64_t* r, const uint64_t* a, const uint64_t* b, int n) {
  uint64_t carry = 0;
  for (int i = 0; i < n; ++i) {
    const uint64_t s = a[i] + b[i];
    const uint64_t nextCarry = (s < a[i]) | (s + carry < s);
    r[i] = s + carry;
    carry = nextCarry;
  }
  return carry;
}

// r = a + w mod 2^(64n) for one word w; returns the carry out of the top.
inline uint64_t mw_add_word(uint64_t* r, const uint64_t* a, uint64_t w, int n) {
  for (int i = 0; i < n; ++i) {
    r[i] = a[i] + w;
    w = r[i] < w ? 1 : 0;
  }
  return w;
}

// -1, 0 or 1 as a is below, equal to or above b.
inline int mw_compare(const uint64_t* a, const uint64_t* b, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// r = a >> bits, for 0 <= bits < 64n (zero words come in at the top).
inline void mw_shift_right(uint64_t* r, const uint64_t* a, int bits, int n) {
  const int wordShift = bits / 64;
  const int bitShift = bits % 64;
  for (int i = 0; i < n; ++i) {
    const uint64_t low = i + wordShift < n ? a[i + wordShift] : 0;
    const uint64_t high = i + wordShift + 1 < n ? a[i + wordShift + 1] : 0;
    r[i] = bitShift ? (low >> bitShift) | (high << (64 - bitShift)) : low;
  }
}

// a mod d for 1 <= d < 2^64.
inline uint64_t mw_mod_word(const uint64_t* a, int n, uint64_t d) {
  unsigned __int128 rest = 0;
  for (int i = n - 1; i >= 0; --i) rest = ((rest << 64) | a[i]) % d;
  return static_cast<uint64_t>(rest);
}
