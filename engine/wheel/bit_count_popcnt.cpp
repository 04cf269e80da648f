// Built with -mpopcnt (see CMakeLists.txt): called only when the processor
// has the instruction.
#include "engine/wheel/bit_count.h"

#include "engine/wheel/wheel_bits.h"

uint64_t CountSetBitsPopcnt(const uint8_t* bits, size_t words) {
#if defined(__POPCNT__)
  // Four sums: the instructions of neighbouring words overlap.
  uint64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  size_t i = 0;
  for (; i + 4 <= words; i += 4) {
    c0 += static_cast<uint64_t>(__builtin_popcountll(LoadWord(bits + 8 * i)));
    c1 += static_cast<uint64_t>(__builtin_popcountll(LoadWord(bits + 8 * i + 8)));
    c2 += static_cast<uint64_t>(__builtin_popcountll(LoadWord(bits + 8 * i + 16)));
    c3 += static_cast<uint64_t>(__builtin_popcountll(LoadWord(bits + 8 * i + 24)));
  }
  for (; i < words; ++i) c0 += static_cast<uint64_t>(__builtin_popcountll(LoadWord(bits + 8 * i)));
  return c0 + c1 + c2 + c3;
#else
  return CountSetBitsPortable(bits, words);
#endif
}
