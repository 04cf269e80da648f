#include "engine/wheel/quotient_kernels.h"

#include "engine/wheel/cpu_features.h"

void CeilQuotientsDivision(uint64_t low, const uint32_t* p, size_t count, uint64_t* out) {
  for (size_t i = 0; i < count; ++i) {
    const uint64_t q = low / p[i];
    out[i] = q + (q * p[i] < low ? 1 : 0);
  }
}

// With x = low / p below 2^48, the double quotient of low (rounded) by p
// (exact) is within x 2^-52 < 1/16 of x, so its truncation q lies within
// one of floor(x), and r = low - q p within (-p, 2p): one correction each
// way makes q = floor(x), r the remainder, and ceil(x) = q + (r != 0).
void CeilQuotientsEstimated(uint64_t low, const uint32_t* p, size_t count, uint64_t* out) {
  const double lowd = static_cast<double>(low);
  for (size_t i = 0; i < count; ++i) {
    const int64_t prime = p[i];
    uint64_t q = static_cast<uint64_t>(lowd / static_cast<double>(p[i]));
    int64_t r = static_cast<int64_t>(low - q * static_cast<uint64_t>(prime));
    if (r < 0) {
      --q;
      r += prime;
    }
    if (r >= prime) {
      ++q;
      r -= prime;
    }
    out[i] = q + (r != 0 ? 1 : 0);
  }
}

bool QuotientAvx512Available() { return CpuHas(CPU_AVX512F) && CpuHas(CPU_AVX512DQ); }

CeilQuotientKernel CeilQuotients() {
  static const CeilQuotientKernel chosen = QuotientAvx512Available() ? CeilQuotientsAvx512 : CeilQuotientsDivision;
  return chosen;
}
