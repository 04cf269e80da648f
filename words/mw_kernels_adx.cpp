// The family with BMI2 and ADX: the reduction by rows of mulx, adcx and
// adox at the sizes with a row written out (4 and 8 words with the window
// in registers, 12 and 16 words with it in memory), with the x86-64
// family's products (mw_kernels_x86_64.h); the dispatch hands out the x86-64
// family's kernels at the other sizes. Against the column form's one
// multiply and three adds per product, a row spends a mulx and one add on
// each of two independent carry chains.
//
// Row i adds q_i x m to the window t[i .. i+N-1] with
// two carry chains: CF for the low words of the products, OF for the high
// words. q_i = t[i] x minv clears the window's low word; the row's sum is
// below 2^(64N) x 2^64, so its carry word (the last high word plus both
// chains' carries) fits one word, and takes the cleared word's place.
// The carries are added to the top half at the end, as GMP's redc_1 does.
//
// The instructions are inline assembly, so the file needs no compile flags;
// the dispatch runs it only where the processor reports BMI2 and ADX.
#include "words/mw_kernels_families.h"

#if defined(__x86_64__)

#include <x86intrin.h>

#include "words/mw_kernels_fused.h"
#include "words/mw_kernels_x86_64.h"

namespace {

#define ZV_ADX_STEP(j, low, high)              \
  "mulxq " #j "*8(%[m]), %[lo], %[hi]\n\t"     \
  "adcxq %[lo], %[" #low "]\n\t"               \
  "adoxq %[hi], %[" #high "]\n\t"
#define ZV_ADX_LAST(j, low)                    \
  "mulxq " #j "*8(%[m]), %[lo], %[hi]\n\t"     \
  "adcxq %[lo], %[" #low "]\n\t"               \
  "adoxq %[z], %[hi]\n\t"                      \
  "adcxq %[z], %[hi]\n\t"                      \
  "movq %[hi], %[a0]\n\t"
#define ZV_ADX_OUT(k) [a##k] "+r"(a##k)

inline void AdxRow(uint64_t& a0, uint64_t& a1, uint64_t& a2, uint64_t& a3, uint64_t q,
                   const uint64_t* m) {
  uint64_t lo, hi, z;
  __asm__("xorl %k[z], %k[z]\n\t"  // z = 0, CF = OF = 0
          ZV_ADX_STEP(0, a0, a1) ZV_ADX_STEP(1, a1, a2) ZV_ADX_STEP(2, a2, a3) ZV_ADX_LAST(3, a3)
          : ZV_ADX_OUT(0), ZV_ADX_OUT(1), ZV_ADX_OUT(2), ZV_ADX_OUT(3), [lo] "=&r"(lo),
            [hi] "=&r"(hi), [z] "=&r"(z)
          : "d"(q), [m] "r"(m), "m"(*reinterpret_cast<const uint64_t(*)[4]>(m))
          : "cc");
}

inline void AdxRow(uint64_t& a0, uint64_t& a1, uint64_t& a2, uint64_t& a3, uint64_t& a4,
                   uint64_t& a5, uint64_t& a6, uint64_t& a7, uint64_t q, const uint64_t* m) {
  uint64_t lo, hi, z;
  __asm__("xorl %k[z], %k[z]\n\t"
          ZV_ADX_STEP(0, a0, a1) ZV_ADX_STEP(1, a1, a2) ZV_ADX_STEP(2, a2, a3)
          ZV_ADX_STEP(3, a3, a4) ZV_ADX_STEP(4, a4, a5) ZV_ADX_STEP(5, a5, a6)
          ZV_ADX_STEP(6, a6, a7) ZV_ADX_LAST(7, a7)
          : ZV_ADX_OUT(0), ZV_ADX_OUT(1), ZV_ADX_OUT(2), ZV_ADX_OUT(3), ZV_ADX_OUT(4),
            ZV_ADX_OUT(5), ZV_ADX_OUT(6), ZV_ADX_OUT(7), [lo] "=&r"(lo), [hi] "=&r"(hi),
            [z] "=&r"(z)
          : "d"(q), [m] "r"(m), "m"(*reinterpret_cast<const uint64_t(*)[8]>(m))
          : "cc");
}

#undef ZV_ADX_STEP
#undef ZV_ADX_LAST
#undef ZV_ADX_OUT

// Row i on the window w, where word p of t sits in w[p % N].
template <int N>
inline void AdxRowAt(uint64_t* w, int i, uint64_t q, const uint64_t* m);

template <>
inline void AdxRowAt<4>(uint64_t* w, int i, uint64_t q, const uint64_t* m) {
  AdxRow(w[i % 4], w[(i + 1) % 4], w[(i + 2) % 4], w[(i + 3) % 4], q, m);
}

template <>
inline void AdxRowAt<8>(uint64_t* w, int i, uint64_t q, const uint64_t* m) {
  AdxRow(w[i % 8], w[(i + 1) % 8], w[(i + 2) % 8], w[(i + 3) % 8], w[(i + 4) % 8],
         w[(i + 5) % 8], w[(i + 6) % 8], w[(i + 7) % 8], q, m);
}

template <int N>
ZV_INLINE void AdxRedc(uint64_t* r, const uint64_t* t, const uint64_t* m, uint64_t minv) {
  uint64_t w[N];
  uint64_t carries[N];
  for (int i = 0; i < N; ++i) w[i] = t[i];
#pragma GCC unroll 8
  for (int i = 0; i < N; ++i) {
    AdxRowAt<N>(w, i, w[i % N] * minv, m);
    carries[i] = w[i % N];
    w[i % N] = t[i + N];
  }
  // w holds the top half (word N + k in w[k]); add the rows' carries.
  uint64_t out[N];
  unsigned char carry = 0;
  for (int i = 0; i < N; ++i) {
    unsigned long long sum;
    carry = _addcarry_u64(carry, w[i], carries[i], &sum);
    out[i] = sum;
  }
  FinalSubtract<N, X86Ops>(r, out, carry, m);
}

// The row for windows too wide for the registers (12 and 16 words): the
// window stays in memory, and two registers take turns holding the word
// that receives the low product word (CF chain) and the next one, which
// receives the high word (OF chain); mov leaves the flags alone. Adds q x m
// to w[0 .. N-1], which clears w[0], and returns the row's carry word. With
// N even, word N - 1 ends up in y.
#define ZV_ADX_MEM_STEP(j, cur, next)                        \
  "movq " #j "*8+8(%[w]), %[" #next "]\n\t"                  \
  "mulxq " #j "*8(%[m]), %[lo], %[hi]\n\t"                   \
  "adcxq %[lo], %[" #cur "]\n\t"                             \
  "adoxq %[hi], %[" #next "]\n\t"                            \
  "movq %[" #cur "], " #j "*8(%[w])\n\t"
#define ZV_ADX_MEM_STEPS_0_TO_10                                                              \
  ZV_ADX_MEM_STEP(0, x, y) ZV_ADX_MEM_STEP(1, y, x) ZV_ADX_MEM_STEP(2, x, y)                    \
  ZV_ADX_MEM_STEP(3, y, x) ZV_ADX_MEM_STEP(4, x, y) ZV_ADX_MEM_STEP(5, y, x)                    \
  ZV_ADX_MEM_STEP(6, x, y) ZV_ADX_MEM_STEP(7, y, x) ZV_ADX_MEM_STEP(8, x, y)                    \
  ZV_ADX_MEM_STEP(9, y, x) ZV_ADX_MEM_STEP(10, x, y)
#define ZV_ADX_MEM_LAST(j)                                   \
  "mulxq " #j "*8(%[m]), %[lo], %[hi]\n\t"                   \
  "adcxq %[lo], %[y]\n\t"                                    \
  "movq %[y], " #j "*8(%[w])\n\t"                            \
  "adoxq %[z], %[hi]\n\t"                                    \
  "adcxq %[z], %[hi]\n\t"
#define ZV_ADX_MEM_OPERANDS(n)                                                              \
  : [lo] "=&r"(lo), [hi] "=&r"(hi), [z] "=&r"(z), [x] "=&r"(x), [y] "=&r"(y),                \
    "+m"(*reinterpret_cast<uint64_t(*)[n]>(w))                                               \
  : "d"(q), [w] "r"(w), [m] "r"(m), "m"(*reinterpret_cast<const uint64_t(*)[n]>(m))          \
  : "cc"

template <int N>
inline uint64_t AdxMemoryRow(uint64_t* w, uint64_t q, const uint64_t* m);

template <>
inline uint64_t AdxMemoryRow<12>(uint64_t* w, uint64_t q, const uint64_t* m) {
  uint64_t lo, hi, z, x, y;
  __asm__("xorl %k[z], %k[z]\n\t"
          "movq (%[w]), %[x]\n\t"
          ZV_ADX_MEM_STEPS_0_TO_10 ZV_ADX_MEM_LAST(11) ZV_ADX_MEM_OPERANDS(12));
  return hi;
}

template <>
inline uint64_t AdxMemoryRow<16>(uint64_t* w, uint64_t q, const uint64_t* m) {
  uint64_t lo, hi, z, x, y;
  __asm__("xorl %k[z], %k[z]\n\t"
          "movq (%[w]), %[x]\n\t"
          ZV_ADX_MEM_STEPS_0_TO_10 ZV_ADX_MEM_STEP(11, y, x) ZV_ADX_MEM_STEP(12, x, y)
          ZV_ADX_MEM_STEP(13, y, x) ZV_ADX_MEM_STEP(14, x, y) ZV_ADX_MEM_LAST(15)
          ZV_ADX_MEM_OPERANDS(16));
  return hi;
}

#undef ZV_ADX_MEM_STEP
#undef ZV_ADX_MEM_STEPS_0_TO_10
#undef ZV_ADX_MEM_LAST
#undef ZV_ADX_MEM_OPERANDS

template <int N>
ZV_INLINE void AdxMemoryRedc(uint64_t* r, const uint64_t* t, const uint64_t* m, uint64_t minv) {
  uint64_t w[2 * N];
  uint64_t carries[N];
  for (int i = 0; i < 2 * N; ++i) w[i] = t[i];
  for (int i = 0; i < N; ++i) carries[i] = AdxMemoryRow<N>(w + i, w[i] * minv, m);
  uint64_t out[N];
  unsigned char carry = 0;
  for (int i = 0; i < N; ++i) {
    unsigned long long sum;
    carry = _addcarry_u64(carry, w[N + i], carries[i], &sum);
    out[i] = sum;
  }
  FinalSubtract<N, X86Ops>(r, out, carry, m);
}

// The family at its row sizes: the x86-64 products and final subtraction,
// the reduction by rows.
struct X86AdxOps : X86Ops {
  using Products = X86Ops;
  template <int N>
  static ZV_INLINE void Redc(uint64_t* r, const uint64_t* t, const uint64_t* m, uint64_t minv) {
    static_assert(N % 4 == 0, "rows are written out for 4, 8, 12 and 16 words");
    if constexpr (N > 8) {
      AdxMemoryRedc<N>(r, t, m, minv);
    } else {
      AdxRedc<N>(r, t, m, minv);
    }
  }
};

static_assert(MW_MAX_WORDS == 16, "the row sizes are 4, 8, 12 and 16 words");
constexpr MwKernels kRowSizes[] = {KernelsOf<4, X86AdxOps>(), KernelsOf<8, X86AdxOps>(),
                                   KernelsOf<12, X86AdxOps>(), KernelsOf<16, X86AdxOps>()};

}  // namespace

const MwKernels* mw_kernels_adx(int words) {
  return words % 4 == 0 ? &kRowSizes[words / 4 - 1] : nullptr;
}

#else

const MwKernels* mw_kernels_adx(int) { return nullptr; }

#endif
