#include "engine/wheel/bit_count.h"

#include "engine/wheel/wheel_bits.h"

uint64_t CountSetBitsPortable(const uint8_t* bits, size_t words) {
  uint64_t count = 0;
  for (size_t i = 0; i < words; ++i) count += static_cast<uint64_t>(__builtin_popcountll(LoadWord(bits + 8 * i)));
  return count;
}

bool PopcntAvailable() {
#if defined(__x86_64__)
  __builtin_cpu_init();  // may be asked before constructors ran
  return __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

bool Avx512PopcntAvailable() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq");
#else
  return false;
#endif
}

uint64_t CountSetBits(const uint8_t* bits, size_t words) {
  using Kernel = uint64_t (*)(const uint8_t*, size_t);
  static const Kernel kernel = Avx512PopcntAvailable() ? CountSetBitsAvx512
                               : PopcntAvailable()     ? CountSetBitsPopcnt
                                                       : CountSetBitsPortable;
  return kernel(bits, words);
}
