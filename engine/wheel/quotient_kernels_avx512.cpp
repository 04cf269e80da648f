// Built with -mavx512f -mavx512dq (see CMakeLists.txt): called only when
// the processor has both.
#include "engine/wheel/quotient_kernels.h"

#if defined(__AVX512F__) && defined(__AVX512DQ__)
#include <immintrin.h>
#endif

void CeilQuotientsAvx512(uint64_t low, const uint32_t* p, size_t count, uint64_t* out) {
#if defined(__AVX512F__) && defined(__AVX512DQ__)
  // CeilQuotientsEstimated's steps on eight lanes; the tail by it. (The
  // widenings in their masked form: this compiler warns on the plain ones.)
  const __m512d lowd = _mm512_set1_pd(static_cast<double>(low));
  const __m512i lowv = _mm512_set1_epi64(static_cast<long long>(low));
  const __m512i zero = _mm512_setzero_si512();
  const __m512i one = _mm512_set1_epi64(1);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i p32 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m512i prime = _mm512_maskz_cvtepu32_epi64(0xFF, p32);
    __m512i q = _mm512_cvttpd_epu64(_mm512_div_pd(lowd, _mm512_maskz_cvtepu32_pd(0xFF, p32)));
    __m512i r = _mm512_sub_epi64(lowv, _mm512_mullo_epi64(q, prime));
    const __mmask8 below = _mm512_cmplt_epi64_mask(r, zero);
    q = _mm512_mask_sub_epi64(q, below, q, one);
    r = _mm512_mask_add_epi64(r, below, r, prime);
    const __mmask8 over = _mm512_cmpge_epi64_mask(r, prime);
    q = _mm512_mask_add_epi64(q, over, q, one);
    r = _mm512_mask_sub_epi64(r, over, r, prime);
    q = _mm512_mask_add_epi64(q, _mm512_test_epi64_mask(r, r), q, one);
    _mm512_storeu_si512(out + i, q);
  }
  if (i < count) CeilQuotientsEstimated(low, p + i, count - i, out + i);
#else
  CeilQuotientsEstimated(low, p, count, out);
#endif
}
