// Built with -mavx512f -mavx512vpopcntdq (see CMakeLists.txt): called only
// when the processor has both.
#include "engine/wheel/bit_count.h"

#if defined(__AVX512F__) && defined(__AVX512VPOPCNTDQ__)
#include <immintrin.h>
#endif

uint64_t CountSetBitsAvx512(const uint8_t* bits, size_t words) {
#if defined(__AVX512F__) && defined(__AVX512VPOPCNTDQ__)
  // Eight words an instruction, two sums; the tail under a mask.
  __m512i s0 = _mm512_setzero_si512();
  __m512i s1 = _mm512_setzero_si512();
  size_t i = 0;
  for (; i + 16 <= words; i += 16) {
    s0 = _mm512_add_epi64(s0, _mm512_popcnt_epi64(_mm512_loadu_si512(bits + 8 * i)));
    s1 = _mm512_add_epi64(s1, _mm512_popcnt_epi64(_mm512_loadu_si512(bits + 8 * i + 64)));
  }
  for (; i < words; i += 8) {
    const size_t left = words - i;
    const __mmask8 mask = left >= 8 ? __mmask8(0xFF) : static_cast<__mmask8>((1u << left) - 1);
    s0 = _mm512_add_epi64(s0, _mm512_popcnt_epi64(_mm512_maskz_loadu_epi64(mask, bits + 8 * i)));
  }
  // (Summed from memory: this compiler's reduction intrinsic warns.)
  alignas(64) uint64_t lanes[8];
  _mm512_store_si512(lanes, _mm512_add_epi64(s0, s1));
  return lanes[0] + lanes[1] + lanes[2] + lanes[3] + lanes[4] + lanes[5] + lanes[6] + lanes[7];
#else
  return CountSetBitsPortable(bits, words);
#endif
}
