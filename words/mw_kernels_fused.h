// What a kernel family is made of, once its products and its reduction are
// written: the out-of-line kernels, the fused Montgomery products, the powers
// per word count and the table of a family's kernels.
//
// A family is a type Family with, as static members:
//   using Products = ...;        the Ops (see mw_kernels_columns.h) whose
//                                columns make its products and squares
//   template <int N> Redc(r, t, m, minv)   its reduction of N words, inlined
//   Sub(r, m, n)                 the borrow chain of its final subtractions
//
// Internal to words/, in an unnamed namespace like mw_kernels_columns.h (see
// there why).
#pragma once

#include <cstdint>

#include "words/mw_kernels.h"
#include "words/mw_kernels_columns.h"

namespace {

// One out-of-line copy of each kernel, shared by the fused products and the
// powers of a family file. Each starts on a cache line: these are long
// straight runs of code, and their speed hung on where the linker put them
// (the portable 16-word power took 0.39 or 0.80 ms on the same instructions,
// 32 bytes apart).
template <int N, typename Ops>
__attribute__((noinline, aligned(64))) void MulCall(uint64_t* t, const uint64_t* a,
                                                    const uint64_t* b) {
  MulFull<N, Ops>(t, a, b);
}

template <int N, typename Ops>
__attribute__((noinline, aligned(64))) void SqrCall(uint64_t* t, const uint64_t* a) {
  SqrFull<N, Ops>(t, a);
}

template <int N, typename Family>
__attribute__((noinline, aligned(64))) void RedcCall(uint64_t* r, const uint64_t* t,
                                                     const uint64_t* m, uint64_t minv) {
  Family::template Redc<N>(r, t, m, minv);
}

// Up to 8 words the fused products inline the kernels (a call costs as
// much as a column there); above, they call the shared copies.
constexpr int kInlineWords = 8;

// The fused products stay calls (also from the powers): inlining the
// unrolled kernels into every power multiplies the compile time for no
// measured gain.
template <int N, typename Family>
__attribute__((noinline)) void MontMul(uint64_t* r, const uint64_t* a, const uint64_t* b,
                                       const uint64_t* m, uint64_t minv) {
  using Products = typename Family::Products;
  uint64_t t[2 * N];
  if constexpr (N <= kInlineWords) {
    MulFull<N, Products>(t, a, b);
    Family::template Redc<N>(r, t, m, minv);
  } else {
    MulCall<N, Products>(t, a, b);
    RedcCall<N, Family>(r, t, m, minv);
  }
}

template <int N, typename Family>
__attribute__((noinline)) void MontSqr(uint64_t* r, const uint64_t* a, const uint64_t* m,
                                       uint64_t minv) {
  using Products = typename Family::Products;
  uint64_t t[2 * N];
  if constexpr (N <= kInlineWords) {
    SqrFull<N, Products>(t, a);
    Family::template Redc<N>(r, t, m, minv);
  } else {
    SqrCall<N, Products>(t, a);
    RedcCall<N, Family>(r, t, m, minv);
  }
}

// r = 2x mod m for x < m, without a branch on the outcome.
template <int N, typename Family>
ZV_INLINE void DoubleMod(uint64_t* x, const uint64_t* m) {
  uint64_t doubled[N];
  uint64_t carry = 0;
  for (int i = 0; i < N; ++i) {
    doubled[i] = (x[i] << 1) | carry;
    carry = x[i] >> 63;
  }
  FinalSubtract<N, Family>(x, doubled, carry, m);
}

inline int Bit(const uint64_t* e, int i) { return int((e[i / 64] >> (i % 64)) & 1); }

// The window width of a sliding-window power with an exponent of ebits
// bits: the table of 2^(w-1) odd powers pays for itself in fewer products.
inline int WindowWidth(int ebits) {
  if (ebits <= 8) return 1;
  if (ebits <= 24) return 2;
  if (ebits <= 80) return 3;
  if (ebits <= 240) return 4;
  if (ebits <= 672) return 5;
  return 6;
}

template <int N, typename Family>
void Pow(uint64_t* r, const uint64_t* a, const uint64_t* e, int ebits, const uint64_t* m,
         uint64_t minv, const uint64_t* one) {
  while (ebits > 0 && !Bit(e, ebits - 1)) --ebits;
  if (ebits == 0) {
    for (int k = 0; k < N; ++k) r[k] = one[k];
    return;
  }
  const int w = WindowWidth(ebits);
  // odd[i] = a^(2i + 1).
  uint64_t odd[1 << 5][N];
  for (int k = 0; k < N; ++k) odd[0][k] = a[k];
  if (w > 1) {
    uint64_t square[N];
    MontSqr<N, Family>(square, a, m, minv);
    for (int i = 1; i < (1 << (w - 1)); ++i) {
      MontMul<N, Family>(odd[i], odd[i - 1], square, m, minv);
    }
  }
  uint64_t acc[N] = {};
  bool started = false;
  int i = ebits - 1;
  while (i >= 0) {
    if (!Bit(e, i)) {
      MontSqr<N, Family>(acc, acc, m, minv);  // the top bit is 1, so acc has started
      --i;
      continue;
    }
    // The longest window of at most w bits from bit i down that ends in 1.
    int j = i - w + 1 < 0 ? 0 : i - w + 1;
    while (!Bit(e, j)) ++j;
    int value = 0;
    for (int k = i; k >= j; --k) value = (value << 1) | Bit(e, k);
    if (started) {
      for (int k = i; k >= j; --k) MontSqr<N, Family>(acc, acc, m, minv);
      MontMul<N, Family>(acc, acc, odd[value >> 1], m, minv);
    } else {
      for (int k = 0; k < N; ++k) acc[k] = odd[value >> 1][k];
      started = true;
    }
    i = j - 1;
  }
  for (int k = 0; k < N; ++k) r[k] = acc[k];
}

template <int N, typename Family>
void Pow2(uint64_t* r, const uint64_t* e, int ebits, const uint64_t* m, uint64_t minv,
          const uint64_t* one) {
  uint64_t acc[N];
  for (int k = 0; k < N; ++k) acc[k] = one[k];
  while (ebits > 0 && !Bit(e, ebits - 1)) --ebits;
  for (int i = ebits - 1; i >= 0; --i) {
    MontSqr<N, Family>(acc, acc, m, minv);
    if (Bit(e, i)) DoubleMod<N, Family>(acc, m);
  }
  for (int k = 0; k < N; ++k) r[k] = acc[k];
}

// The kernels of N words of a family.
template <int N, typename Family>
constexpr MwKernels KernelsOf() {
  using Products = typename Family::Products;
  return {&MulCall<N, Products>, &SqrCall<N, Products>, &RedcCall<N, Family>,
          &MontMul<N, Family>,   &MontSqr<N, Family>,   &Pow<N, Family>,
          &Pow2<N, Family>};
}

template <typename Family, int... Ns>
struct KernelTable {
  static constexpr MwKernels kTable[sizeof...(Ns)] = {KernelsOf<Ns, Family>()...};
};

// The family's kernels of every word count 1 .. MW_MAX_WORDS, by index
// words - 1.
template <typename Family>
const MwKernels* TableOf() {
  static_assert(MW_MAX_WORDS == 16, "one kernel per word count 1 .. 16");
  return KernelTable<Family, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16>::kTable;
}

}  // namespace
