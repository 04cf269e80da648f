// The batch Montgomery algorithms, written once over a small vector back end
// B and the digit count N (wb_batch.h has the representation). Internal to
// words/batch/: only the back ends' files include it, each after defining
//   - B in an anonymous namespace, so that every instantiation below is
//     local to that file and compiled with its flags (no AVX-512 code can
//     reach another file through a shared inline function), and
//   - WB_UNROLLED, the pragma in front of the loops over digits and rows:
//     full unrolling where the accumulators must live in registers (IFMA),
//     none where the compile time matters more (the emulation).
//
// B works on eight 64-bit lanes at once and provides the types V (a vector)
// and K (a lane mask, bit l for lane l) and these operations:
//   Zero(), Set1(x), Load(p), Store(p, v)   p: eight words, any alignment
//   Lo(acc, a, b), Hi(acc, a, b)  acc + the low or the high 52 bits of the
//                                 104-bit product of the low 52 bits of a
//                                 and b (vpmadd52luq, vpmadd52huq)
//   Add(a, b), Sub(a, b), And(a, b), Or(a, b)
//   ShiftLeft<c>(a), ShiftRight<c>(a)          c a constant below 64
//   ShiftRightSigned<c>(a)                     the lanes as signed words
//   ShiftLeftBy(a, c), ShiftRightBy(a, c)      c the same in every lane, < 64
//   OrXor(acc, a, b) = acc | (a ^ b)
//   MaskAdd(a, k, b) = a + b in the lanes of k, a elsewhere
//   Blend(k, a, b) = b in the lanes of k, a elsewhere
//   Test(a, b): the lanes where a & b != 0; IsZero(a)
//   Gather(index, base): base[index] in each lane.
#pragma once

#include <cstdint>

#include "words/batch/wb_batch.h"
#include "words/batch/wb_kernels.h"

#ifndef WB_UNROLLED
#error "a back end defines WB_UNROLLED before including wb_montgomery.h"
#endif

#define WB_INLINE inline __attribute__((always_inline))
// The kernels stay out of line: inlined into the power's loop, 15 KB each,
// they overflow the instruction cache. Nor are they cloned for a constant
// argument: a second copy of a squaring would compete for the cache too.
#if defined(__clang__)
#define WB_KERNEL __attribute__((noinline))
#else
#define WB_KERNEL __attribute__((noinline, noclone))
#endif

template <typename B, int N>
struct WbMontgomery {
  using V = typename B::V;
  using K = typename B::K;
  static constexpr uint64_t kDigitMask = (uint64_t(1) << WB_DIGIT_BITS) - 1;
  static constexpr int kRowWords = WB_LANES;   // words of one digit row
  static constexpr int kWords = N * WB_LANES;  // words of N rows
  static constexpr int kEntries = 1 << WB_WINDOW_BITS;
  // Two sets of accumulators fit the 32 vector registers up to 10 digits.
  static constexpr bool kPairs = N <= 10;

  static WB_INLINE V Row(const uint64_t* x, int j) { return B::Load(x + kRowWords * j); }
  static WB_INLINE void SetRow(uint64_t* x, int j, V v) { B::Store(x + kRowWords * j, v); }

  static WB_INLINE void Copy(uint64_t* r, const uint64_t* a) {
    WB_UNROLLED for (int j = 0; j < N; ++j) SetRow(r, j, Row(a, j));
  }

  // An opaque copy of p: the compiler cannot merge loads through it with
  // loads made before. Taken once per row, it keeps the compiler from
  // holding every digit of the operands in registers across the unrolled
  // rows, which would push the accumulators out to the stack.
  static WB_INLINE const uint64_t* Opaque(const uint64_t* p) {
    __asm__ volatile("" : "+r"(p));
    return p;
  }

  // r = the digits of acc[0 .. N-1] (each below 2^63), a value below
  // 2^(52N). One pass adds
  // to each digit the carry out of the digit below; only when that leaves a
  // digit at 2^52 or more (a carry that travels on, about once in 2^40
  // digits) does a second pass ripple the carries up from the bottom.
  static WB_INLINE void Normalize(uint64_t* r, const V* acc) {
    const V mask = B::Set1(kDigitMask);
    V digit[N];
    V any = B::Zero();
    digit[0] = B::And(acc[0], mask);
    WB_UNROLLED for (int j = 1; j < N; ++j) {
      digit[j] = B::Add(B::And(acc[j], mask), B::template ShiftRight<WB_DIGIT_BITS>(acc[j - 1]));
      any = B::Or(any, digit[j]);
    }
    if (__builtin_expect(B::Test(any, B::Set1(~kDigitMask)) != 0, 0)) {
      V carry = B::Zero();
      for (int j = 0; j < N; ++j) {
        const V sum = B::Add(acc[j], carry);
        digit[j] = B::And(sum, mask);
        carry = B::template ShiftRight<WB_DIGIT_BITS>(sum);
      }
    }
    WB_UNROLLED for (int j = 0; j < N; ++j) SetRow(r, j, digit[j]);
  }

  // The reduction step of a row of the product: y = acc_0 k0 mod 2^52 makes
  // acc + y m a multiple of 2^52, whose quotient moves every accumulator
  // down one place (acc_0's bits above 52 carry into acc_1).
  //
  // No accumulator overflows: a place receives at most four terms below
  // 2^52 from each of the N <= 20 rows (the low and high halves of a_j b_i
  // and of m_j y) and carries below 2^12, far below 2^64.
  static WB_INLINE void ReduceRow(V* acc, const uint64_t* m, V k0) {
    const V y = B::Lo(B::Zero(), acc[0], k0);
    WB_UNROLLED for (int j = 0; j < N; ++j) {
      const V mj = Row(m, j);
      acc[j] = B::Lo(acc[j], mj, y);
      acc[j + 1] = B::Hi(acc[j + 1], mj, y);
    }
    acc[1] = B::Add(acc[1], B::template ShiftRight<WB_DIGIT_BITS>(acc[0]));
    WB_UNROLLED for (int j = 0; j < N; ++j) acc[j] = acc[j + 1];
    acc[N] = B::Zero();
  }

  // Row i of a product a b: acc += a b_i (the low and high halves of each
  // digit product issued together, each digit of a loaded once), then the
  // reduction step.
  static WB_INLINE void ProductRow(V* acc, const uint64_t* a, const uint64_t* b, int i,
                                   const WbContext* ctx, V k0) {
    const uint64_t* ap = Opaque(a);
    const V bi = Row(b, i);
    WB_UNROLLED for (int j = 0; j < N; ++j) {
      const V aj = Row(ap, j);
      acc[j] = B::Lo(acc[j], aj, bi);
      acc[j + 1] = B::Hi(acc[j + 1], aj, bi);
    }
    ReduceRow(acc, Opaque(ctx->m.digit[0]), k0);
  }

  // The doubled digits of a for its square: twice = 2a digit by digit (a
  // is normalised and 2a < R, so no carries), twiceLow the same without
  // the bit that digit j - 1 carries into digit j.
  static WB_INLINE void TwiceRows(uint64_t* twiceLow, uint64_t* twice, const uint64_t* a) {
    const V mask = B::Set1(kDigitMask);
    V below = B::Zero();
    WB_UNROLLED for (int j = 0; j < N; ++j) {
      const V aj = Row(a, j);
      const V low = B::And(B::template ShiftLeft<1>(aj), mask);
      SetRow(twiceLow, j, low);
      SetRow(twice, j, B::Or(low, B::template ShiftRight<WB_DIGIT_BITS - 1>(below)));
      below = aj;
    }
  }

  // Row i of a square a^2 (see Sqr), then the reduction step.
  static WB_INLINE void SquareRow(V* acc, const uint64_t* a, const uint64_t* twiceLow,
                                  const uint64_t* twice, int i, const WbContext* ctx, V k0) {
    const uint64_t* low = Opaque(twiceLow);
    const uint64_t* full = Opaque(twice);
    const V ai = Row(Opaque(a), i);
    acc[i] = B::Lo(acc[i], ai, ai);
    acc[i + 1] = B::Hi(acc[i + 1], ai, ai);
    if (i + 1 < N) {
      const V t = Row(low, i + 1);
      acc[i + 1] = B::Lo(acc[i + 1], ai, t);
      acc[i + 2] = B::Hi(acc[i + 2], ai, t);
    }
    WB_UNROLLED for (int j = i + 2; j < N; ++j) {
      const V t = Row(full, j);
      acc[j] = B::Lo(acc[j], ai, t);
      acc[j + 1] = B::Hi(acc[j + 1], ai, t);
    }
    ReduceRow(acc, Opaque(ctx->m.digit[0]), k0);
  }

  // r = a b / R mod m by operand scanning: row i adds a b_i (the low and
  // high halves of each product issued together, each digit of a loaded
  // once), then reduces. The result is below a b / R + m, so below 2m for
  // a, b below 4m (16m <= R).
  static WB_KERNEL void Mul(uint64_t* r, const uint64_t* a, const uint64_t* b,
                            const WbContext* ctx) {
    const V k0 = B::Load(ctx->k0);
    V acc[N + 1];
    WB_UNROLLED for (int j = 0; j <= N; ++j) acc[j] = B::Zero();
    WB_UNROLLED for (int i = 0; i < N; ++i) {
      const uint64_t* ap = Opaque(a);
      const V bi = Row(b, i);
      WB_UNROLLED for (int j = 0; j < N; ++j) {
        const V aj = Row(ap, j);
        acc[j] = B::Lo(acc[j], aj, bi);
        acc[j + 1] = B::Hi(acc[j + 1], aj, bi);
      }
      ReduceRow(acc, Opaque(ctx->m.digit[0]), k0);
    }
    Normalize(r, acc);
  }

  // r = a^2 / R mod m, doubled in the lanes of `doubled`. Row i adds a_i
  // times the digits of a_i 2^(52i) + 2 (a above digit i), so each cross
  // product is formed once: the doubled digits are a shifted by one bit (a
  // is normalised, so no carries), the first of them without the bit that
  // a_i carries into it. 2a has no digit N: a < 4m <= R / 4. The doubling
  // is a masked add of each accumulator to itself before the normalisation
  // (2 a^2 / R < 4m < 2^(52N)).
  static WB_KERNEL void Sqr(uint64_t* r, const uint64_t* a, unsigned doubled,
                            const WbContext* ctx) {
    const V mask = B::Set1(kDigitMask);
    alignas(64) uint64_t twiceLow[kWords];  // digit j of 2a without a_(j-1)'s bit
    alignas(64) uint64_t twice[kWords];     // digit j of 2a
    V below = B::Zero();
    WB_UNROLLED for (int j = 0; j < N; ++j) {
      const V aj = Row(a, j);
      const V low = B::And(B::template ShiftLeft<1>(aj), mask);
      SetRow(twiceLow, j, low);
      SetRow(twice, j, B::Or(low, B::template ShiftRight<WB_DIGIT_BITS - 1>(below)));
      below = aj;
    }
    const V k0 = B::Load(ctx->k0);
    V acc[N + 1];
    WB_UNROLLED for (int j = 0; j <= N; ++j) acc[j] = B::Zero();
    WB_UNROLLED for (int i = 0; i < N; ++i) {
      const uint64_t* low = Opaque(twiceLow);
      const uint64_t* full = Opaque(twice);
      const V ai = Row(Opaque(a), i);
      acc[i] = B::Lo(acc[i], ai, ai);
      acc[i + 1] = B::Hi(acc[i + 1], ai, ai);
      if (i + 1 < N) {
        const V t = Row(low, i + 1);
        acc[i + 1] = B::Lo(acc[i + 1], ai, t);
        acc[i + 2] = B::Hi(acc[i + 2], ai, t);
      }
      WB_UNROLLED for (int j = i + 2; j < N; ++j) {
        const V t = Row(full, j);
        acc[j] = B::Lo(acc[j], ai, t);
        acc[j + 1] = B::Hi(acc[j + 1], ai, t);
      }
      ReduceRow(acc, Opaque(ctx->m.digit[0]), k0);
    }
    const K twiceLanes = K(doubled);
    WB_UNROLLED for (int j = 0; j < N; ++j) acc[j] = B::MaskAdd(acc[j], twiceLanes, acc[j]);
    Normalize(r, acc);
  }

  // Two squarings of two batches (contexts c0 and c1 of this digit count),
  // each as Sqr does it, their rows interleaved: the rows of one batch wait
  // on each other (each reduction needs the last row's low accumulator),
  // those of two batches do not, so the multipliers stay busy. Only where
  // both sets of accumulators fit the registers (5 and 10 digits).
  static WB_KERNEL void SqrPair(uint64_t* r0, unsigned doubled0, const WbContext* c0,
                                uint64_t* r1, unsigned doubled1, const WbContext* c1) {
    const V mask = B::Set1(kDigitMask);
    alignas(64) uint64_t twiceLow[2][kWords];
    alignas(64) uint64_t twice[2][kWords];
    uint64_t* const r[2] = {r0, r1};
    const WbContext* const ctx[2] = {c0, c1};
    WB_UNROLLED for (int g = 0; g < 2; ++g) {
      V below = B::Zero();
      WB_UNROLLED for (int j = 0; j < N; ++j) {
        const V aj = Row(r[g], j);
        const V low = B::And(B::template ShiftLeft<1>(aj), mask);
        SetRow(twiceLow[g], j, low);
        SetRow(twice[g], j, B::Or(low, B::template ShiftRight<WB_DIGIT_BITS - 1>(below)));
        below = aj;
      }
    }
    const V k0[2] = {B::Load(c0->k0), B::Load(c1->k0)};
    V acc[2][N + 1];
    WB_UNROLLED for (int g = 0; g < 2; ++g) {
      WB_UNROLLED for (int j = 0; j <= N; ++j) acc[g][j] = B::Zero();
    }
    WB_UNROLLED for (int i = 0; i < N; ++i) {
      WB_UNROLLED for (int g = 0; g < 2; ++g) {
        const uint64_t* low = Opaque(twiceLow[g]);
        const uint64_t* full = Opaque(twice[g]);
        const V ai = Row(Opaque(r[g]), i);
        acc[g][i] = B::Lo(acc[g][i], ai, ai);
        acc[g][i + 1] = B::Hi(acc[g][i + 1], ai, ai);
        if (i + 1 < N) {
          const V t = Row(low, i + 1);
          acc[g][i + 1] = B::Lo(acc[g][i + 1], ai, t);
          acc[g][i + 2] = B::Hi(acc[g][i + 2], ai, t);
        }
        WB_UNROLLED for (int j = i + 2; j < N; ++j) {
          const V t = Row(full, j);
          acc[g][j] = B::Lo(acc[g][j], ai, t);
          acc[g][j + 1] = B::Hi(acc[g][j + 1], ai, t);
        }
        ReduceRow(acc[g], Opaque(ctx[g]->m.digit[0]), k0[g]);
      }
    }
    const K twiceLanes[2] = {K(doubled0), K(doubled1)};
    WB_UNROLLED for (int g = 0; g < 2; ++g) {
      WB_UNROLLED for (int j = 0; j < N; ++j) {
        acc[g][j] = B::MaskAdd(acc[g][j], twiceLanes[g], acc[g][j]);
      }
      Normalize(r[g], acc[g]);
    }
  }

  // x = a b / R and y = c^2 / R mod m at once, as Mul and Sqr do them, their
  // rows interleaved as in SqrPair (one context): where both sets of
  // accumulators fit the registers (5 and 10 digits); one after the other
  // elsewhere. All inputs are read before x and y are written, so x and y
  // MAY be any of them (not each other).
  static WB_KERNEL void MulSqr(uint64_t* x, const uint64_t* a, const uint64_t* b, uint64_t* y,
                               const uint64_t* c, const WbContext* ctx) {
    if (!kPairs) {
      alignas(64) uint64_t product[kWords];
      Mul(product, a, b, ctx);
      Sqr(y, c, 0, ctx);
      Copy(x, product);
      return;
    }
    alignas(64) uint64_t twiceLow[kWords];
    alignas(64) uint64_t twice[kWords];
    TwiceRows(twiceLow, twice, c);
    const V k0 = B::Load(ctx->k0);
    V product[N + 1], square[N + 1];
    WB_UNROLLED for (int j = 0; j <= N; ++j) product[j] = square[j] = B::Zero();
    WB_UNROLLED for (int i = 0; i < N; ++i) {
      ProductRow(product, a, b, i, ctx, k0);
      SquareRow(square, c, twiceLow, twice, i, ctx, k0);
    }
    Normalize(x, product);
    Normalize(y, square);
  }

  // Pow2 of two batches at once (see SqrPair), each with its exponents, to
  // the longer bit length of the two (the shorter one's leading zero bits
  // keep one, as those of a shorter lane do in Pow2).
  static WB_KERNEL void Pow2Pair(uint64_t* r0, const uint64_t* e0, const WbContext* c0,
                                 uint64_t* r1, const uint64_t* e1, const WbContext* c1,
                                 int ebits) {
    if (ebits <= 0) {
      Copy(r0, c0->one.digit[0]);
      Copy(r1, c1->one.digit[0]);
      return;
    }
    const V mask = B::Set1(kDigitMask);
    uint64_t* const r[2] = {r0, r1};
    const uint64_t* const e[2] = {e0, e1};
    const WbContext* const ctx[2] = {c0, c1};
    for (int g = 0; g < 2; ++g) {
      const K top = Bit(e[g], ebits - 1);
      const uint64_t* one = ctx[g]->one.digit[0];
      V below = B::Zero();
      WB_UNROLLED for (int j = 0; j < N; ++j) {
        const V digit = Row(one, j);
        const V twice = B::Or(B::And(B::template ShiftLeft<1>(digit), mask),
                              B::template ShiftRight<WB_DIGIT_BITS - 1>(below));
        SetRow(r[g], j, B::Blend(top, digit, twice));
        below = digit;
      }
    }
    for (int p = ebits - 2; p >= 0; --p) {
      SqrPair(r0, unsigned(Bit(e0, p)), c0, r1, unsigned(Bit(e1, p)), c1);
    }
  }

  static WB_KERNEL void NormalizeRows(uint64_t* r, const uint64_t* acc) {
    V v[N];
    for (int j = 0; j < N; ++j) v[j] = Row(acc, j);
    Normalize(r, v);
  }

  static WB_KERNEL void AddRows(uint64_t* r, const uint64_t* a, const uint64_t* b) {
    V v[N];
    for (int j = 0; j < N; ++j) v[j] = B::Add(Row(a, j), Row(b, j));
    Normalize(r, v);
  }

  // The lanes whose bit p of the exponent is set.
  static WB_INLINE K Bit(const uint64_t* e, int p) {
    return B::Test(Row(e, p / 64), B::Set1(uint64_t(1) << (p % 64)));
  }

  // Bits p .. p + WB_WINDOW_BITS - 1 of each lane's exponent.
  static WB_INLINE V Window(const uint64_t* e, int p) {
    const int word = p / 64;
    const int offset = p % 64;
    V bits = B::ShiftRightBy(Row(e, word), offset);
    if (offset + WB_WINDOW_BITS > 64 && word + 1 < WB_MAX_WORDS) {
      bits = B::Or(bits, B::ShiftLeftBy(Row(e, word + 1), 64 - offset));
    }
    return B::And(bits, B::Set1((uint64_t(1) << WB_WINDOW_BITS) - 1));
  }

  // r = 2^e in Montgomery form: from one (doubled where the top bit is set),
  // a squaring per bit with the doubling of the lanes whose bit is set
  // folded into it. Below 4m.
  static WB_KERNEL void Pow2(uint64_t* r, const uint64_t* e, int ebits, const WbContext* ctx) {
    const uint64_t* one = ctx->one.digit[0];
    if (ebits <= 0) {
      Copy(r, one);
      return;
    }
    const K top = Bit(e, ebits - 1);
    const V mask = B::Set1(kDigitMask);
    V below = B::Zero();
    WB_UNROLLED for (int j = 0; j < N; ++j) {
      const V digit = Row(one, j);
      const V twice = B::Or(B::And(B::template ShiftLeft<1>(digit), mask),
                            B::template ShiftRight<WB_DIGIT_BITS - 1>(below));
      SetRow(r, j, B::Blend(top, digit, twice));
      below = digit;
    }
    for (int p = ebits - 2; p >= 0; --p) Sqr(r, r, unsigned(Bit(e, p)), ctx);
  }

  // r = base^e in Montgomery form by a fixed window: a table of base^k for
  // k < 2^w, then per window w squarings and a product by the entry each
  // lane's window names, fetched from the table lane by lane (gathers).
  static WB_KERNEL void Pow(uint64_t* r, const uint64_t* base, const uint64_t* e, int ebits,
                            const WbContext* ctx, uint64_t* table) {
    Copy(table, ctx->one.digit[0]);
    Copy(table + kWords, base);
    for (int k = 2; k < kEntries; ++k) {
      uint64_t* entry = table + k * kWords;
      if (k % 2) {
        Mul(entry, entry - kWords, table + kWords, ctx);
      } else {
        Sqr(entry, table + (k / 2) * kWords, 0, ctx);
      }
    }
    if (ebits <= 0) {
      Copy(r, table);
      return;
    }
    alignas(64) static constexpr uint64_t kLaneIndex[WB_LANES] = {0, 1, 2, 3, 4, 5, 6, 7};
    const V lane = B::Load(kLaneIndex);
    const V entryWords = B::Set1(uint64_t(kWords));
    // Row j of the entry lane l names: word (entry kWords + l) from row j.
    const auto fetch = [&](uint64_t* out, V entry) {
      const V index = B::Lo(lane, entry, entryWords);
      WB_UNROLLED for (int j = 0; j < N; ++j) {
        SetRow(out, j, B::Gather(index, table + kRowWords * j));
      }
    };
    alignas(64) uint64_t multiplier[kWords];
    int p = (ebits - 1) / WB_WINDOW_BITS * WB_WINDOW_BITS;
    fetch(r, Window(e, p));
    for (p -= WB_WINDOW_BITS; p >= 0; p -= WB_WINDOW_BITS) {
      fetch(multiplier, Window(e, p));  // independent of the squarings: overlaps them
      for (int k = 0; k < WB_WINDOW_BITS; ++k) Sqr(r, r, 0, ctx);
      Mul(r, r, multiplier, ctx);
    }
  }

  // The lanes where x equals one of the four forms.
  static WB_INLINE K EqualsAny(const uint64_t* x, const WbNumbers* forms) {
    K equal = 0;
    for (int k = 0; k < 4; ++k) {
      const uint64_t* form = forms[k].digit[0];
      V differ = B::Zero();
      WB_UNROLLED for (int j = 0; j < N; ++j) differ = B::OrXor(differ, Row(x, j), Row(form, j));
      equal |= B::IsZero(differ);
    }
    return equal;
  }

  // x = a^d (below 4m): passes where x is 1 or -1, or where one of the next
  // s - 1 squarings gives -1. Every value checked is below 4m, so the forms
  // with k = 0 .. 3 are all the values that are 1 or -1.
  //
  // The squarings run to the largest s of the batch, and -1 counts in every
  // lane: it cannot come from a squaring past a lane's own s - 1. If
  // a^(d 2^i) = -1 mod n, then for each prime p dividing n the order of a
  // mod p has exactly i + 1 factors 2, and divides p - 1; so every p, and
  // n, is 1 mod 2^(i+1): i < s.
  static WB_KERNEL unsigned StrongFinish(uint64_t* x, const WbContext* ctx) {
    unsigned pass = unsigned(EqualsAny(x, ctx->oneForms) | EqualsAny(x, ctx->minusOneForms));
    uint64_t most = 0;
    for (uint64_t s : ctx->s) most = s > most ? s : most;
    constexpr unsigned kAll = (1u << WB_LANES) - 1;
    for (uint64_t i = 1; i < most && pass != kAll; ++i) {
      Sqr(x, x, 0, ctx);
      pass |= unsigned(EqualsAny(x, ctx->minusOneForms));
    }
    return pass;
  }

  // r = a + 4m - b (or - 2b), then 2m less where that leaves it at 2m or
  // more: below 4m for a below 2m and the part taken off below 4m. The
  // digits are summed as signed words and the carries travel down the
  // digits as arithmetic shifts (a digit sum stays within +-2^54).
  static WB_KERNEL void SubRows(uint64_t* r, const uint64_t* a, const uint64_t* b, int twice,
                                const WbContext* ctx) {
    const V mask = B::Set1(kDigitMask);
    const uint64_t* m = ctx->m.digit[0];
    V t[N];
    V carry = B::Zero();
    V below = B::Zero();
    WB_UNROLLED for (int j = 0; j < N; ++j) {
      const V mj = Row(m, j);
      const V fourM = B::Or(B::And(B::template ShiftLeft<2>(mj), mask),
                            B::template ShiftRight<WB_DIGIT_BITS - 2>(below));
      V bj = Row(b, j);
      if (twice) bj = B::Add(bj, bj);
      const V sum = B::Sub(B::Add(B::Add(Row(a, j), fourM), carry), bj);
      t[j] = B::And(sum, mask);
      carry = B::template ShiftRightSigned<WB_DIGIT_BITS>(sum);
      below = mj;
    }
    V u[N];
    carry = B::Zero();
    below = B::Zero();
    WB_UNROLLED for (int j = 0; j < N; ++j) {
      const V mj = Row(m, j);
      const V twoM = B::Or(B::And(B::template ShiftLeft<1>(mj), mask),
                           B::template ShiftRight<WB_DIGIT_BITS - 1>(below));
      const V sum = B::Sub(B::Add(t[j], carry), twoM);
      u[j] = B::And(sum, mask);
      carry = B::template ShiftRightSigned<WB_DIGIT_BITS>(sum);
      below = mj;
    }
    // The last carry is -1 where t < 2m: keep t there.
    const K keep = B::Test(carry, B::Set1(uint64_t(1) << 63));
    WB_UNROLLED for (int j = 0; j < N; ++j) SetRow(r, j, B::Blend(keep, u[j], t[j]));
  }

  // r = b in the lanes of k, a elsewhere.
  static WB_INLINE void Select(uint64_t* r, K k, const uint64_t* a, const uint64_t* b) {
    WB_UNROLLED for (int j = 0; j < N; ++j) SetRow(r, j, B::Blend(k, Row(a, j), Row(b, j)));
  }

  // The lanes where x (below 4m) is 0 mod m: x is 0, m, 2m or 3m.
  static WB_INLINE K ZeroMod(const uint64_t* x, const uint64_t* const* multiples) {
    V any = B::Zero();
    for (int j = 0; j < N; ++j) any = B::Or(any, Row(x, j));
    K zero = B::IsZero(any);
    for (int k = 0; k < 3; ++k) {
      V differ = B::Zero();
      for (int j = 0; j < N; ++j) differ = B::OrXor(differ, Row(x, j), Row(multiples[k], j));
      zero |= B::IsZero(differ);
    }
    return zero;
  }

  // The strong Lucas test (P = 1; n + 1 = d 2^s, d odd in e, s per lane).
  //
  // Where Q = -1 in every lane (q null; D = 5, about every other
  // candidate), by the ladder over (V_k, V_(k+1)) from k = 0 (V_0 = 2,
  // V_1 = P = 1), which leading zero bits keep, Q^k being 1 or -1 as k is
  // even or odd:
  //   bit 0: V_2k = V_k^2 - 2 Q^k, V_(2k+1) = V_k V_(k+1) - Q^k;
  //   bit 1: V_(2k+1), V_(2k+2) = V_(k+1)^2 - 2 Q^(k+1),
  // each lane taking its own bit through selections, two products a bit
  // (independent of each other: MulSqr forms them together).
  // At the end U_d = 0 is tested as V_d - 2 V_(d+1) = 0 (D U_k =
  // 2 V_(k+1) - V_k, D prime to m), then V_d and its s - 1 doublings
  // V_2j = V_j^2 - 2 Q^j.
  //
  // Otherwise (q: three WbNumbers, P' = 1/Q - 2, Q and D in Montgomery
  // form, below 2m, Q prime to m) without powers of Q, by the sequence of (P', 1), W_k: its
  // roots are a/b and b/a for the roots a, b of (1, Q), so V_2k = Q^k W_k,
  // and with d = 2j + 1, c = 2 W_(j+1) - P' W_j (= D W'_j / Q^2 for W's U,
  // W'_j):
  //   U_d = 0  iff  Q c + D W_j = 0,   V_d = 0  iff  W_j + Q c = 0,
  //   V_(d 2^r) = 0  iff  W_(d 2^(r-1)) = 0  (1 <= r < s),
  // the factors dropped being units (powers of Q, 2, D). The ladder runs
  // over the bits of j = d >> 1 with W_2k = W_k^2 - 2 and W_(2k+1) =
  // W_k W_(k+1) - P': two products a bit, as with Q = -1.
  static WB_KERNEL unsigned Lucas(const uint64_t* q, const uint64_t* e, int ebits,
                                  const uint64_t* s, const WbContext* ctx) {
    const uint64_t* one = ctx->one.digit[0];
    const uint64_t* minusOne = ctx->minusOneForms[0].digit[0];
    const uint64_t* pPrime = q;
    constexpr int kNumberWords = WB_MAX_DIGITS * WB_LANES;  // a WbNumbers
    const uint64_t* qForm = q ? q + kNumberWords : nullptr;
    const uint64_t* dForm = q ? q + 2 * kNumberWords : nullptr;
    alignas(64) uint64_t vk[kWords], vk1[kWords], qk[kWords], x[kWords], sq[kWords],
        factor[kWords];
    AddRows(vk, one, one);
    if (!q) {
      Copy(vk1, one);
      Copy(qk, one);
      K odd = 0;  // the lanes where k is odd: Q^k = -1
      for (int p = ebits - 1; p >= 0; --p) {
        // The square's term is Q^k, or Q^(k+1) = -Q^k where the bit is set;
        // k becomes odd exactly there.
        const K bit = Bit(e, p);
        Select(sq, bit, vk, vk1);
        MulSqr(x, vk, vk1, sq, sq, ctx);
        SubRows(x, x, qk, 0, ctx);
        Select(factor, K(odd ^ bit), one, minusOne);
        SubRows(sq, sq, factor, 1, ctx);
        odd = bit;
        Select(qk, odd, one, minusOne);
        Select(vk, bit, sq, x);
        Select(vk1, bit, x, sq);
      }
    } else {
      Copy(vk1, pPrime);
      for (int p = ebits - 1; p >= 1; --p) {
        const K bit = Bit(e, p);
        Select(sq, bit, vk, vk1);
        MulSqr(x, vk, vk1, sq, sq, ctx);
        SubRows(x, x, pPrime, 0, ctx);
        SubRows(sq, sq, one, 1, ctx);
        Select(vk, bit, sq, x);
        Select(vk1, bit, x, sq);
      }
    }
    alignas(64) uint64_t twoM[kWords], threeM[kWords];
    const uint64_t* m = ctx->m.digit[0];
    AddRows(twoM, m, m);
    AddRows(threeM, twoM, m);
    const uint64_t* const multiples[3] = {m, twoM, threeM};
    // The two values of the ladder below 2m (a product by one).
    Mul(vk, vk, one, ctx);
    Mul(vk1, vk1, one, ctx);
    unsigned pass;
    uint64_t r = 1;  // the next V_(d 2^r) is x's
    if (!q) {
      SubRows(x, vk, vk1, 1, ctx);
      pass = unsigned(ZeroMod(x, multiples) | ZeroMod(vk, multiples));
      Copy(x, vk);
    } else {
      // -c = P' W_j - 2 W_(j+1), and Q times it.
      Mul(x, pPrime, vk, ctx);
      SubRows(x, x, vk1, 1, ctx);
      Mul(factor, qForm, x, ctx);
      Mul(sq, dForm, vk, ctx);
      SubRows(sq, sq, factor, 0, ctx);
      pass = unsigned(ZeroMod(sq, multiples));
      SubRows(sq, vk, factor, 0, ctx);
      pass |= unsigned(ZeroMod(sq, multiples));
      // W_d = W_j W_(j+1) - P', standing for V_(2d) (r = 1).
      Mul(x, vk, vk1, ctx);
      SubRows(x, x, pPrime, 0, ctx);
    }
    uint64_t most = 0;
    for (int l = 0; l < WB_LANES; ++l) most = s[l] > most ? s[l] : most;
    constexpr unsigned kAll = (1u << WB_LANES) - 1;
    for (; r < most && pass != kAll; ++r) {
      if (!q) {
        // V_(d 2^r) from V_(d 2^(r-1)); Q^(d 2^(r-1)) is 1 past r = 1.
        Sqr(x, x, 0, ctx);
        SubRows(x, x, r == 1 ? minusOne : one, 1, ctx);
      } else if (r > 1) {
        Sqr(x, x, 0, ctx);
        SubRows(x, x, one, 1, ctx);
      }
      unsigned inRange = 0;
      for (int l = 0; l < WB_LANES; ++l) inRange |= unsigned(s[l] > r) << l;
      pass |= unsigned(ZeroMod(x, multiples)) & inRange;
    }
    return pass;
  }

  static constexpr WbKernels kKernels = {
      N,    &Mul,          &Sqr,   &NormalizeRows,           &AddRows, &SubRows,
      &Pow, &Pow2,         kPairs ? &Pow2Pair : nullptr, &StrongFinish, &Lucas};
};

// The kernels of back end B at `digits` digits (5, 10, 15, 20), or null.
template <typename B>
const WbKernels* WbKernelsOf(int digits) {
  switch (digits) {
    case 5:
      return &WbMontgomery<B, 5>::kKernels;
    case 10:
      return &WbMontgomery<B, 10>::kKernels;
    case 15:
      return &WbMontgomery<B, 15>::kKernels;
    case 20:
      return &WbMontgomery<B, 20>::kKernels;
  }
  return nullptr;
}

#undef WB_INLINE
#undef WB_KERNEL
