#include "engine/fast/segment_sieve_kernels.h"

#include "engine/wheel/cpu_features.h"

void MarkSingleHitsPortable(const SmallPrime* primes, const uint32_t* baseResidues, uint32_t n,
                            uint64_t distance, uint32_t step, uint32_t count, uint8_t* composite) {
  for (uint32_t k = 0; k < n; ++k) {
    const SmallPrime& prime = primes[k];
    const uint32_t p = prime.p;
    uint32_t r = baseResidues[k] + ReduceWord(distance, prime);
    if (r >= p) r -= p;
    // The first index with first + i * step = 0 (mod p): (p - r) / step mod
    // p, where halving an odd number mod p adds p first.
    uint64_t i = r == 0 ? 0 : p - r;
    if (step == 2) i = (i + (i & 1) * p) >> 1;
    if (i < count) composite[i] = 1;
  }
}

bool SingleHitsAvx512Available() { return CpuHas(CPU_AVX512F) && CpuHas(CPU_AVX512DQ); }

SingleHitMarker MarkSingleHits() {
  static const SingleHitMarker chosen =
      SingleHitsAvx512Available() ? MarkSingleHitsAvx512 : MarkSingleHitsPortable;
  return chosen;
}
