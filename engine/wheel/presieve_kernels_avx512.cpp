// Built with -mavx512f (see CMakeLists.txt): called only when the processor
// has it.
#include "engine/wheel/presieve_kernels.h"

#if defined(__AVX512F__)
#include <immintrin.h>

#include "engine/wheel/presieve_combine_frame.h"

namespace {

// Three sources an instruction: the ternary logic's table 0x80 is
// a AND b AND c.
struct Avx512Vector {
  static constexpr uint32_t BYTES = 64;
  static __m512i Load(const uint8_t* at) { return _mm512_loadu_si512(at); }
  static __m512i And(__m512i a, __m512i b) { return _mm512_and_si512(a, b); }
  static __m512i And3(__m512i a, __m512i b, __m512i c) { return _mm512_ternarylogic_epi64(a, b, c, 0x80); }
  static void Store(uint8_t* at, __m512i v) { _mm512_storeu_si512(at, v); }
};

}  // namespace
#endif

void PresieveCombineAvx512(uint8_t* dst, const uint8_t* const* src, int n, uint32_t bytes) {
#if defined(__AVX512F__)
  PresieveCombineVectors<Avx512Vector>(dst, src, n, bytes);
#else
  PresieveCombinePortable(dst, src, n, bytes);
#endif
}
