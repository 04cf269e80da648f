// Column-order (product scanning) kernels, written once as templates over
// the word count and over the primitive that adds one 128-bit product into a
// three-word accumulator (c0, c1, c2). The accumulator never overflows: a
// column holds at most 2N <= 32 products below 2^128 and two words, far
// below 2^192.
#include "bignum/mw_kernels.h"

#include <type_traits>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace {

typedef unsigned __int128 Wide;

// The kernels are inlined into the fused Montgomery products: at 4 words a
// call costs as much as a column.
#define ZV_INLINE inline __attribute__((always_inline))

struct PortableOps {
  using Products = PortableOps;  // whose products and squares the family uses
  // (c2, c1, c0) += a x b. The high word of a product is at most 2^64 - 2,
  // so adding the low word's carry to it cannot overflow.
  static inline void MulAdd(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t a, uint64_t b) {
    const Wide p = Wide(a) * b;
    const uint64_t lo = uint64_t(p);
    uint64_t hi = uint64_t(p >> 64);
    c0 += lo;
    hi += c0 < lo;
    c1 += hi;
    c2 += c1 < hi;
  }
  // (c2, c1, c0) += w.
  static inline void AddWord(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t w) {
    c0 += w;
    const uint64_t carry = c0 < w;
    c1 += carry;
    c2 += c1 < carry;
  }
  // (c2, c1, c0) += 2 x (x2, x1, x0); the doubled sum fits (see the file head).
  static inline void AddTwice(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t x0, uint64_t x1,
                              uint64_t x2) {
    const uint64_t d2 = (x2 << 1) | (x1 >> 63);
    const uint64_t d1 = (x1 << 1) | (x0 >> 63);
    const uint64_t d0 = x0 << 1;
    const Wide low = Wide(c0) + d0;
    c0 = uint64_t(low);
    const Wide mid = Wide(c1) + d1 + uint64_t(low >> 64);
    c1 = uint64_t(mid);
    c2 += d2 + uint64_t(mid >> 64);
  }
  // r -= m over n words; returns the borrow (0 or 1).
  static inline uint64_t Sub(uint64_t* r, const uint64_t* m, int n) {
    uint64_t borrow = 0;
    for (int i = 0; i < n; ++i) {
      const Wide d = Wide(r[i]) - m[i] - borrow;
      r[i] = uint64_t(d);
      borrow = uint64_t(d >> 64) & 1;
    }
    return borrow;
  }
};

#if defined(__x86_64__)
struct X86Ops {
  using Products = X86Ops;
  static inline void MulAdd(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t a, uint64_t b) {
    uint64_t hi;
    __asm__("mulq %[b]\n\t"
            "addq %%rax, %[c0]\n\t"
            "adcq %%rdx, %[c1]\n\t"
            "adcq $0, %[c2]"
            : [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2), "+a"(a), "=d"(hi)
            : [b] "rm"(b)
            : "cc");
  }
  static inline void AddWord(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t w) {
    __asm__("addq %[w], %[c0]\n\t"
            "adcq $0, %[c1]\n\t"
            "adcq $0, %[c2]"
            : [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2)
            : [w] "rm"(w)
            : "cc");
  }
  static inline void AddTwice(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t x0, uint64_t x1,
                              uint64_t x2) {
    __asm__("addq %[x0], %[x0]\n\t"
            "adcq %[x1], %[x1]\n\t"
            "adcq %[x2], %[x2]\n\t"
            "addq %[x0], %[c0]\n\t"
            "adcq %[x1], %[c1]\n\t"
            "adcq %[x2], %[c2]"
            : [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2), [x0] "+r"(x0), [x1] "+r"(x1),
              [x2] "+r"(x2)
            :
            : "cc");
  }
  static inline uint64_t Sub(uint64_t* r, const uint64_t* m, int n) {
    unsigned char borrow = 0;
    for (int i = 0; i < n; ++i) {
      unsigned long long d;
      borrow = _subborrow_u64(borrow, r[i], m[i], &d);
      r[i] = d;
    }
    return borrow;
  }
};
#endif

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
    t[k] = c0;
    c0 = c1;
    c1 = c2;
    c2 = 0;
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
    t[k] = c0;
    c0 = c1;
    c1 = c2;
    c2 = 0;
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
    c0 = c1;
    c1 = c2;
    c2 = 0;
  }
  uint64_t out[N];
#pragma GCC unroll 16
  for (int k = N; k < 2 * N; ++k) {
    Ops::AddWord(c0, c1, c2, t[k]);
#pragma GCC unroll 16
    for (int j = k - N + 1; j < N; ++j) Ops::MulAdd(c0, c1, c2, q[j], m[k - j]);
    out[k - N] = c0;
    c0 = c1;
    c1 = c2;
    c2 = 0;
  }
  FinalSubtract<N, Ops>(r, out, c0, m);
}

#if defined(__x86_64__)
// The family with BMI2 and ADX: the reduction by rows of mulx, adcx and
// adox at the sizes with a row written out (4 and 8 words with the window
// in registers, 12 and 16 words with it in memory), the column kernels
// elsewhere. Against the column form's one multiply and three adds per
// product, a row spends a mulx and one add on each of two independent
// carry chains.
//
// Row i adds q_i x m to the window t[i .. i+N-1] with
// two carry chains: CF for the low words of the products, OF for the high
// words. q_i = t[i] x minv clears the window's low word; the row's sum is
// below 2^(64N) x 2^64, so its carry word (the last high word plus both
// chains' carries) fits one word, and takes the cleared word's place.
// The carries are added to the top half at the end, as GMP's redc_1 does.
struct X86AdxOps : X86Ops {
  using Products = X86Ops;
};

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
#endif

// The family whose reduction of N words a family uses: its own, except the
// ADX family away from its row sizes.
template <int N, typename Ops>
struct RedcOwner {
  using Type = Ops;
};

#if defined(__x86_64__)
template <int N>
struct RedcOwner<N, X86AdxOps> {
  using Type =
      typename std::conditional<N == 4 || N == 8 || N == 12 || N == 16, X86AdxOps, X86Ops>::type;
};
#endif

template <int N, typename Ops>
ZV_INLINE void Redc(uint64_t* r, const uint64_t* t, const uint64_t* m, uint64_t minv) {
#if defined(__x86_64__)
  if constexpr (std::is_same<Ops, X86AdxOps>::value && N > 8) {
    AdxMemoryRedc<N>(r, t, m, minv);
    return;
  } else if constexpr (std::is_same<Ops, X86AdxOps>::value) {
    AdxRedc<N>(r, t, m, minv);
    return;
  }
#endif
  ColumnRedc<N, Ops>(r, t, m, minv);
}

// One out-of-line copy of each kernel, shared by the families that use it.
template <int N, typename Ops>
__attribute__((noinline)) void MulCall(uint64_t* t, const uint64_t* a, const uint64_t* b) {
  MulFull<N, Ops>(t, a, b);
}

template <int N, typename Ops>
__attribute__((noinline)) void SqrCall(uint64_t* t, const uint64_t* a) {
  SqrFull<N, Ops>(t, a);
}

template <int N, typename Ops>
__attribute__((noinline)) void RedcCall(uint64_t* r, const uint64_t* t, const uint64_t* m,
                                        uint64_t minv) {
  Redc<N, Ops>(r, t, m, minv);
}

// Up to 8 words the fused products inline the kernels (a call costs as
// much as a column there); above, they call the shared copies.
constexpr int kInlineWords = 8;

// The fused products stay calls (also from the powers): inlining the
// unrolled kernels into every power multiplies the compile time for no
// measured gain.
template <int N, typename Ops>
__attribute__((noinline)) void MontMul(uint64_t* r, const uint64_t* a, const uint64_t* b,
                                       const uint64_t* m, uint64_t minv) {
  using Products = typename Ops::Products;
  using Reducer = typename RedcOwner<N, Ops>::Type;
  uint64_t t[2 * N];
  if constexpr (N <= kInlineWords) {
    MulFull<N, Products>(t, a, b);
    Redc<N, Reducer>(r, t, m, minv);
  } else {
    MulCall<N, Products>(t, a, b);
    RedcCall<N, Reducer>(r, t, m, minv);
  }
}

template <int N, typename Ops>
__attribute__((noinline)) void MontSqr(uint64_t* r, const uint64_t* a, const uint64_t* m,
                                       uint64_t minv) {
  using Products = typename Ops::Products;
  using Reducer = typename RedcOwner<N, Ops>::Type;
  uint64_t t[2 * N];
  if constexpr (N <= kInlineWords) {
    SqrFull<N, Products>(t, a);
    Redc<N, Reducer>(r, t, m, minv);
  } else {
    SqrCall<N, Products>(t, a);
    RedcCall<N, Reducer>(r, t, m, minv);
  }
}

// r = 2x mod m for x < m, without a branch on the outcome.
template <int N, typename Ops>
ZV_INLINE void DoubleMod(uint64_t* x, const uint64_t* m) {
  uint64_t doubled[N];
  uint64_t carry = 0;
  for (int i = 0; i < N; ++i) {
    doubled[i] = (x[i] << 1) | carry;
    carry = x[i] >> 63;
  }
  FinalSubtract<N, Ops>(x, doubled, carry, m);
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

template <int N, typename Ops>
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
    MontSqr<N, Ops>(square, a, m, minv);
    for (int i = 1; i < (1 << (w - 1)); ++i) MontMul<N, Ops>(odd[i], odd[i - 1], square, m, minv);
  }
  uint64_t acc[N] = {};
  bool started = false;
  int i = ebits - 1;
  while (i >= 0) {
    if (!Bit(e, i)) {
      MontSqr<N, Ops>(acc, acc, m, minv);  // the top bit is 1, so acc has started
      --i;
      continue;
    }
    // The longest window of at most w bits from bit i down that ends in 1.
    int j = i - w + 1 < 0 ? 0 : i - w + 1;
    while (!Bit(e, j)) ++j;
    int value = 0;
    for (int k = i; k >= j; --k) value = (value << 1) | Bit(e, k);
    if (started) {
      for (int k = i; k >= j; --k) MontSqr<N, Ops>(acc, acc, m, minv);
      MontMul<N, Ops>(acc, acc, odd[value >> 1], m, minv);
    } else {
      for (int k = 0; k < N; ++k) acc[k] = odd[value >> 1][k];
      started = true;
    }
    i = j - 1;
  }
  for (int k = 0; k < N; ++k) r[k] = acc[k];
}

template <int N, typename Ops>
void Pow2(uint64_t* r, const uint64_t* e, int ebits, const uint64_t* m, uint64_t minv,
          const uint64_t* one) {
  uint64_t acc[N];
  for (int k = 0; k < N; ++k) acc[k] = one[k];
  while (ebits > 0 && !Bit(e, ebits - 1)) --ebits;
  for (int i = ebits - 1; i >= 0; --i) {
    MontSqr<N, Ops>(acc, acc, m, minv);
    if (Bit(e, i)) DoubleMod<N, Ops>(acc, m);
  }
  for (int k = 0; k < N; ++k) r[k] = acc[k];
}

template <typename Ops, int... Ns>
struct KernelTable {
  static const MwKernels kTable[sizeof...(Ns)];
};

template <typename Ops, int... Ns>
const MwKernels KernelTable<Ops, Ns...>::kTable[sizeof...(Ns)] = {
    {&MulCall<Ns, typename Ops::Products>, &SqrCall<Ns, typename Ops::Products>,
     &RedcCall<Ns, typename RedcOwner<Ns, Ops>::Type>, &MontMul<Ns, Ops>, &MontSqr<Ns, Ops>,
     &Pow<Ns, Ops>, &Pow2<Ns, Ops>}...};

template <typename Ops>
const MwKernels* TableOf() {
  static_assert(MW_MAX_WORDS == 16, "one kernel per word count 1 .. 16");
  return KernelTable<Ops, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16>::kTable;
}

}  // namespace

int mw_kernel_family_available(MwKernelFamily family) {
  switch (family) {
    case MW_KERNELS_PORTABLE:
      return 1;
    case MW_KERNELS_X86_64:
#if defined(__x86_64__)
      return 1;
#else
      return 0;
#endif
    case MW_KERNELS_X86_64_ADX:
#if defined(__x86_64__)
      __builtin_cpu_init();  // the answer may be asked for before constructors ran
      return __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("adx");
#else
      return 0;
#endif
  }
  return 0;
}

const MwKernels* mw_kernels(MwKernelFamily family, int words) {
#if defined(__x86_64__)
  if (family == MW_KERNELS_X86_64) return &TableOf<X86Ops>()[words - 1];
  if (family == MW_KERNELS_X86_64_ADX) return &TableOf<X86AdxOps>()[words - 1];
#endif
  return &TableOf<PortableOps>()[words - 1];
}
