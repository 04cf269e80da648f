// Column-order (product scanning) kernels, written once as templates over
// the word count N and over the primitives of a family (Ops), which add one
// 128-bit product into a three-word accumulator (c0, c1, c2). The
// accumulator never overflows: a column holds at most 2N <= 32 products
// below 2^128 and two words, far below 2^192.
//
// Ops provides, as static members:
//   MulAdd(c0, c1, c2, a, b)        (c2, c1, c0) += a x b
//   AddWord(c0, c1, c2, w)          (c2, c1, c0) += w
//   AddTwice(c0, c1, c2, x0, x1, x2)  (c2, c1, c0) += 2 x (x2, x1, x0)
//   Sub(r, m, n)                    r -= m over n words; returns the borrow
//
// Internal to words/: only the kernel family files include this. It is all
// in an unnamed namespace, so that every family file compiles its own
// copies: a family built with instructions of its own (its own compile
// flags) never lends them to another through a shared symbol.
#pragma once

#include <cstdint>

// The kernels are inlined into the fused Montgomery products: at 4 words a
// call costs as much as a column.
#define ZV_INLINE inline __attribute__((always_inline))

namespace {

typedef unsigned __int128 Wide;

// Ends a column: returns its word and moves the accumulator down a word.
ZV_INLINE uint64_t NextColumn(uint64_t& c0, uint64_t& c1, uint64_t& c2) {
  const uint64_t word = c0;
  c0 = c1;
  c1 = c2;
  c2 = 0;
  return word;
}

// t = a x b, column by column.
template <int N, typename Ops>
ZV_INLINE void MulFull(uint64_t* t, const uint64_t* a, const uint64_t* b) {
  uint64_t c0 = 0, c1 = 0, c2 = 0;
#pragma GCC unroll 32
  for (int k = 0; k < 2 * N - 1; ++k) {
    const int lo = k < N ? 0 : k - N + 1;
    const int hi = k < N ? k : N - 1;
#pragma GCC unroll 16
    for (int i = lo; i <= hi; ++i) Ops::MulAdd(c0, c1, c2, a[i], b[k - i]);
    t[k] = NextColumn(c0, c1, c2);
  }
  t[2 * N - 1] = c0;
}

// t = a^2: each column sums its products a_i x a_j (i < j) once in a side
// accumulator, doubles it, and adds the square on the diagonal.
template <int N, typename Ops>
ZV_INLINE void SqrFull(uint64_t* t, const uint64_t* a) {
  uint64_t c0 = 0, c1 = 0, c2 = 0;
#pragma GCC unroll 32
  for (int k = 0; k < 2 * N - 1; ++k) {
    const int lo = k < N ? 0 : k - N + 1;
    uint64_t x0 = 0, x1 = 0, x2 = 0;
#pragma GCC unroll 16
    for (int i = lo; i < k - i; ++i) Ops::MulAdd(x0, x1, x2, a[i], a[k - i]);
    Ops::AddTwice(c0, c1, c2, x0, x1, x2);
    if ((k & 1) == 0) Ops::MulAdd(c0, c1, c2, a[k / 2], a[k / 2]);
    t[k] = NextColumn(c0, c1, c2);
  }
  t[2 * N - 1] = c0;
}

// r = (carry 2^(64N) + out) reduced below m, for a value below 2m: the
// subtraction of m is kept when the value reached m (a carry, or no borrow
// from the subtraction, whose borrow then cancels the carry). No branch:
// the outcome is random.
template <int N, typename Ops>
inline void FinalSubtract(uint64_t* r, const uint64_t* out, uint64_t carry, const uint64_t* m) {
  uint64_t reduced[N];
  for (int i = 0; i < N; ++i) reduced[i] = out[i];
  const uint64_t borrow = Ops::Sub(reduced, m, N);
  const uint64_t keep = 0 - ((borrow & ~carry) & 1);  // all ones: out is below m
  for (int i = 0; i < N; ++i) {
    uint64_t word = (out[i] & keep) | (reduced[i] & ~keep);
    // Keeps the choice in general registers: the vectoriser would read two
    // words just stored one by one as one vector, which stalls the load
    // until the stores retire (a third of a 4-word product's time).
    __asm__("" : "+r"(word));
    r[i] = word;
  }
}

// Montgomery reduction in column order. Column k < N adds t[k] and the
// products q_j x m_(k-j) of the quotient words found so far, then chooses
// q_k = c0 x minv so that adding q_k x m_0 clears the column's low word.
// Columns N .. 2N-1 give the result words. The sum (t + q m) / 2^(64N) is
// below 2m, so one conditional subtraction (with the carry out of the top)
// reduces it fully.
template <int N, typename Ops>
ZV_INLINE void ColumnRedc(uint64_t* r, const uint64_t* t, const uint64_t* m, uint64_t minv) {
  uint64_t q[N];
  uint64_t c0 = 0, c1 = 0, c2 = 0;
#pragma GCC unroll 16
  for (int k = 0; k < N; ++k) {
    Ops::AddWord(c0, c1, c2, t[k]);
#pragma GCC unroll 16
    for (int j = 0; j < k; ++j) Ops::MulAdd(c0, c1, c2, q[j], m[k - j]);
    q[k] = c0 * minv;
    Ops::MulAdd(c0, c1, c2, q[k], m[0]);
    NextColumn(c0, c1, c2);  // the column's word is zero now
  }
  uint64_t out[N];
#pragma GCC unroll 16
  for (int k = N; k < 2 * N; ++k) {
    Ops::AddWord(c0, c1, c2, t[k]);
#pragma GCC unroll 16
    for (int j = k - N + 1; j < N; ++j) Ops::MulAdd(c0, c1, c2, q[j], m[k - j]);
    out[k - N] = NextColumn(c0, c1, c2);
  }
  FinalSubtract<N, Ops>(r, out, c0, m);
}

}  // namespace
