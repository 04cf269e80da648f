// Built with -mavx2 (see CMakeLists.txt): called only when the processor
// has it.
#include "engine/wheel/presieve_kernels.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

void PresieveCombineAvx2(uint8_t* dst, const uint8_t* const* src, int n, uint32_t bytes) {
#if defined(__AVX2__)
  // Two vectors at a time: their loads and ANDs overlap.
  uint32_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src[0] + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src[0] + i + 32));
    for (int k = 1; k < n; ++k) {
      a = _mm256_and_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src[k] + i)));
      b = _mm256_and_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src[k] + i + 32)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 32), b);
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
