// Built with -mavx512f (see CMakeLists.txt): called only when the processor
// has it.
#include "engine/wheel/presieve_kernels.h"

#if defined(__AVX512F__)
#include <immintrin.h>
#endif

void PresieveCombineAvx512(uint8_t* dst, const uint8_t* const* src, int n, uint32_t bytes) {
#if defined(__AVX512F__)
  // Two vectors at a time, three sources an instruction (the ternary
  // logic's 0x80 is a AND b AND c); the tail under a mask.
  uint32_t i = 0;
  for (; i + 128 <= bytes; i += 128) {
    __m512i a = _mm512_loadu_si512(src[0] + i);
    __m512i b = _mm512_loadu_si512(src[0] + i + 64);
    int k = 1;
    for (; k + 2 <= n; k += 2) {
      a = _mm512_ternarylogic_epi64(a, _mm512_loadu_si512(src[k] + i), _mm512_loadu_si512(src[k + 1] + i), 0x80);
      b = _mm512_ternarylogic_epi64(b, _mm512_loadu_si512(src[k] + i + 64),
                                    _mm512_loadu_si512(src[k + 1] + i + 64), 0x80);
    }
    if (k < n) {
      a = _mm512_and_si512(a, _mm512_loadu_si512(src[k] + i));
      b = _mm512_and_si512(b, _mm512_loadu_si512(src[k] + i + 64));
    }
    _mm512_storeu_si512(dst + i, a);
    _mm512_storeu_si512(dst + i + 64, b);
  }
  if (i < bytes) {
    const uint8_t* rest[PRESIEVE_MOST_SOURCES];
    for (int k = 0; k < n; ++k) rest[k] = src[k] + i;
    PresieveCombinePortable(dst + i, rest, n, bytes - i);
  }
#else
  PresieveCombinePortable(dst, src, n, bytes);
#endif
}
