/*
 * ANDs the pattern sources together a 64-bit word at a time, and picks once, on the first request,
 * the kernel that later requests get, trying the widest first.
 */
#include "engine/wheel/presieve_kernels.h"

#include "engine/wheel/cpu_features.h"

void PresieveCombinePortable(uint8_t* dst, const uint8_t* const* src, int n, uint32_t bytes) {
  // Eight bytes at a time through a word, then the tail.
  uint32_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t acc;
    __builtin_memcpy(&acc, src[0] + i, 8);
    for (int k = 1; k < n; ++k) {
      uint64_t w;
      __builtin_memcpy(&w, src[k] + i, 8);
      acc &= w;
    }
    __builtin_memcpy(dst + i, &acc, 8);
  }
  // At most seven bytes are left here: for bytes = 8190 the words cover 8184 and this loop does
  // the last six.
  for (; i < bytes; ++i) {
    uint8_t acc = src[0][i];
    for (int k = 1; k < n; ++k) acc = static_cast<uint8_t>(acc & src[k][i]);
    dst[i] = acc;
  }
}

bool PresieveAvx2Available() { return CpuHas(CPU_AVX2); }

bool PresieveAvx512Available() { return CpuHas(CPU_AVX512F); }

PresieveCombineKernel PresieveCombine() {
  static const PresieveCombineKernel chosen = PresieveAvx512Available() ? PresieveCombineAvx512
                                              : PresieveAvx2Available() ? PresieveCombineAvx2
                                                                        : PresieveCombinePortable;
  return chosen;
}
