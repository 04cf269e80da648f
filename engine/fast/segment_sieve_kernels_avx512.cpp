// Built with -mavx512f -mavx512dq (see CMakeLists.txt): called only when the
// processor has them.
#include "engine/fast/segment_sieve_kernels.h"

#include <cstdint>

#if defined(__AVX512F__) && defined(__AVX512DQ__)
#include <immintrin.h>
#endif

void MarkSingleHitsAvx512(const SmallPrime* primes, const uint32_t* baseResidues, uint32_t n,
                          uint64_t distance, uint32_t step, uint32_t count, uint8_t* composite) {
#if defined(__AVX512F__) && defined(__AVX512DQ__)
  // Eight primes in the 64-bit lanes. t = high(distance) * (2^32 mod p) +
  // low(distance) is congruent to the distance and below 2^32 (p + 1), so
  // its quotient by p lies below 2^33 and its double-precision estimate
  // (three roundings and the reciprocal's 2^-40) within 2^-6 of the truth: truncated, it is the
  // quotient or one off either way, and the remainder, exact in 64 bits,
  // is brought into [0, p) by one correction either way.
  const __m512i high = _mm512_set1_epi64(int64_t(distance >> 32));
  const __m512i low = _mm512_set1_epi64(int64_t(distance & 0xFFFFFFFFu));
  const __m512i low32 = _mm512_set1_epi64(0xFFFFFFFF);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i one = _mm512_set1_epi64(1);
  const __m512i limit = _mm512_set1_epi64(int64_t(count));
  const __m512d twoToMinus64 = _mm512_set1_pd(0x1p-64);
  // The first word of each SmallPrime: floor(2^64 / p), within 2^-40 of the
  // reciprocal (relatively) once scaled; the second: p in its low half,
  // 2^32 mod p in its high half.
  const __m512i firsts = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14);
  const __m512i seconds = _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15);
  // Each lane's byte to mark: its candidate's, or a spare one (no branch on
  // which lanes hit: that is random).
  uint8_t spare = 0;
  const __m512i spareAddress = _mm512_set1_epi64(int64_t(reinterpret_cast<uintptr_t>(&spare)));
  const __m512i runAddress = _mm512_set1_epi64(int64_t(reinterpret_cast<uintptr_t>(composite)));
  uint8_t* targets[8];
  uint32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m512i a = _mm512_loadu_si512(primes + k);
    const __m512i b = _mm512_loadu_si512(primes + k + 4);
    const __m512i words = _mm512_permutex2var_epi64(a, seconds, b);
    const __m512i p = _mm512_and_si512(words, low32);
    const __m512i pow32 = _mm512_srli_epi64(words, 32);
    const __m512i t = _mm512_add_epi64(_mm512_mul_epu32(high, pow32), low);
    const __m512i inverse = _mm512_permutex2var_epi64(a, firsts, b);
    const __m512d reciprocal = _mm512_mul_pd(_mm512_cvtepu64_pd(inverse), twoToMinus64);
    const __m512d quotient = _mm512_mul_pd(_mm512_cvtepu64_pd(t), reciprocal);
    const __m512i q = _mm512_cvttpd_epu64(quotient);
    __m512i r = _mm512_sub_epi64(t, _mm512_mullo_epi64(q, p));
    r = _mm512_mask_add_epi64(r, _mm512_cmplt_epi64_mask(r, zero), r, p);
    r = _mm512_mask_sub_epi64(r, _mm512_cmpge_epi64_mask(r, p), r, p);
    // Plus the base's residue, below p.
    r = _mm512_add_epi64(r, _mm512_cvtepu32_epi64(
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(baseResidues + k))));
    r = _mm512_mask_sub_epi64(r, _mm512_cmpge_epi64_mask(r, p), r, p);
    // The first index: p - r, or 0; halved mod p at step 2.
    __m512i i = _mm512_maskz_sub_epi64(_mm512_cmpneq_epi64_mask(r, zero), p, r);
    if (step == 2) i = _mm512_srli_epi64(_mm512_mask_add_epi64(i, _mm512_test_epi64_mask(i, one), i, p), 1);
    const __mmask8 hit = _mm512_cmplt_epu64_mask(i, limit);
    _mm512_storeu_si512(targets, _mm512_mask_add_epi64(spareAddress, hit, runAddress, i));
    for (int l = 0; l < 8; ++l) *targets[l] = 1;
  }
  MarkSingleHitsPortable(primes + k, baseResidues + k, n - k, distance, step, count, composite);
#else
  MarkSingleHitsPortable(primes, baseResidues, n, distance, step, count, composite);
#endif
}
