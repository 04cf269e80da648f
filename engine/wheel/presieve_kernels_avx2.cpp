// Built with -mavx2 (see CMakeLists.txt): called only when the processor
// has it.
#include "engine/wheel/presieve_kernels.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "engine/wheel/presieve_combine_frame.h"

namespace {

struct Avx2Vector {
  static constexpr uint32_t BYTES = 32;
  static __m256i Load(const uint8_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
  static __m256i And(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
  // b AND c is formed first, so the running value a passes through just one AND per step.
  static __m256i And3(__m256i a, __m256i b, __m256i c) { return _mm256_and_si256(a, _mm256_and_si256(b, c)); }
  static void Store(uint8_t* at, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v); }
};

}  // namespace
#endif

void PresieveCombineAvx2(uint8_t* dst, const uint8_t* const* src, int n, uint32_t bytes) {
#if defined(__AVX2__)
  // Steps of 64 bytes: of 100 bytes, the last 36 go to the portable kernel.
  PresieveCombineVectors<Avx2Vector>(dst, src, n, bytes);
#else
  // Keeps the symbol defined for PresieveCombine when built without AVX2, with the same result.
  PresieveCombinePortable(dst, src, n, bytes);
#endif
}
