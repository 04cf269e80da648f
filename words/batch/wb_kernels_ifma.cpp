// The IFMA back end: the batch kernels on AVX-512 IFMA, eight lanes in a
// zmm register, vpmadd52luq/vpmadd52huq for the products. This file alone
// is compiled with -mavx512f -mavx512ifma (see CMakeLists.txt); its kernels
// are reached only through wb_kernels_ifma, which the dispatch calls once it
// has found the processor and the system ready for them (wb_backend.cpp).
#include "words/batch/wb_kernels.h"

#if defined(__AVX512F__) && defined(__AVX512IFMA__)

#include <immintrin.h>

namespace {

#define WB_OP static inline __attribute__((always_inline))

struct IfmaVector {
  using V = __m512i;
  using K = __mmask8;

  WB_OP V Zero() { return _mm512_setzero_si512(); }
  WB_OP V Set1(uint64_t x) { return _mm512_set1_epi64((long long)x); }
  WB_OP V Load(const uint64_t* p) { return _mm512_loadu_si512(p); }
  WB_OP void Store(uint64_t* p, V v) { _mm512_storeu_si512(p, v); }
  WB_OP V Lo(V acc, V a, V b) { return _mm512_madd52lo_epu64(acc, a, b); }
  WB_OP V Hi(V acc, V a, V b) { return _mm512_madd52hi_epu64(acc, a, b); }
  WB_OP V Add(V a, V b) { return _mm512_add_epi64(a, b); }
  WB_OP V Sub(V a, V b) { return _mm512_sub_epi64(a, b); }
  WB_OP V And(V a, V b) { return _mm512_and_si512(a, b); }
  WB_OP V Or(V a, V b) { return _mm512_or_si512(a, b); }
  // The shifts as vector operators: GCC 12's shift intrinsics warn about
  // the undefined vector they pass through.
  using Words = unsigned long long __attribute__((vector_size(64)));
  template <int c>
  WB_OP V ShiftLeft(V a) {
    return V(Words(a) << c);
  }
  template <int c>
  WB_OP V ShiftRight(V a) {
    return V(Words(a) >> c);
  }
  using SignedWords = long long __attribute__((vector_size(64)));
  template <int c>
  WB_OP V ShiftRightSigned(V a) {
    return V(SignedWords(a) >> c);
  }
  WB_OP V ShiftLeftBy(V a, int c) { return V(Words(a) << c); }
  WB_OP V ShiftRightBy(V a, int c) { return V(Words(a) >> c); }
  // vpternlogq looks its result up in the immediate at the index
  // 4 acc + 2 a + b of each bit triple: acc | (a ^ b) is 1 at the indices
  // 1, 2 and 4 to 7, which is 0xF6.
  WB_OP V OrXor(V acc, V a, V b) { return _mm512_ternarylogic_epi64(acc, a, b, 0xF6); }
  WB_OP V MaskAdd(V a, K k, V b) { return _mm512_mask_add_epi64(a, k, a, b); }
  WB_OP V Blend(K k, V a, V b) { return _mm512_mask_blend_epi64(k, a, b); }
  WB_OP K Test(V a, V b) { return _mm512_test_epi64_mask(a, b); }
  WB_OP K IsZero(V a) { return _mm512_testn_epi64_mask(a, a); }
  // The masked form: the plain one passes an undefined vector, which
  // GCC 12 warns about.
  WB_OP V Gather(V index, const uint64_t* base) {
    return _mm512_mask_i64gather_epi64(Zero(), K(0xFF), index, base, 8);
  }
};

#undef WB_OP

}  // namespace

#define WB_UNROLLED _Pragma("GCC unroll 64")
#include "words/batch/wb_montgomery.h"

const WbKernels* wb_kernels_ifma(int digits) { return WbKernelsOf<IfmaVector>(digits); }

#else

const WbKernels* wb_kernels_ifma(int) { return nullptr; }

#endif
