/*
 * Counts set bits with one of three kernels, chosen from the processor's features on the first
 * call.
 */
#include "engine/wheel/bit_count.h"

#include "engine/wheel/cpu_features.h"
#include "engine/wheel/wheel_bits.h"

uint64_t CountSetBitsPortable(const uint8_t* bits, size_t words) {
  uint64_t count = 0;
  for (size_t i = 0; i < words; ++i) count += static_cast<uint64_t>(__builtin_popcountll(LoadWord(bits + 8 * i)));
  return count;
}

bool PopcntAvailable() { return CpuHas(CPU_POPCNT); }

// Both are needed: the kernel's loads and adds are AVX512F, its lane counts VPOPCNTDQ.
bool Avx512PopcntAvailable() { return CpuHas(CPU_AVX512F) && CpuHas(CPU_AVX512_VPOPCNTDQ); }

uint64_t CountSetBits(const uint8_t* bits, size_t words) {
  using Kernel = uint64_t (*)(const uint8_t*, size_t);
  // Initialised once, even when threads race here; later calls reuse the pointer.
  static const Kernel kernel = Avx512PopcntAvailable() ? CountSetBitsAvx512
                               : PopcntAvailable()     ? CountSetBitsPopcnt
                                                       : CountSetBitsPortable;
  return kernel(bits, words);
}
