// The number of set bits in a run of 64-bit words: with the processor's
// population count on AVX-512 vectors or on words where it has one (chosen
// at run time), else portably.
#pragma once

#include <cstddef>
#include <cstdint>

// The set bits of words words (8 bytes each, any alignment) from bits.
uint64_t CountSetBits(const uint8_t* bits, size_t words);

// The portable and the instructions' kernels, for the tests.
uint64_t CountSetBitsPortable(const uint8_t* bits, size_t words);
uint64_t CountSetBitsPopcnt(const uint8_t* bits, size_t words);
uint64_t CountSetBitsAvx512(const uint8_t* bits, size_t words);
bool PopcntAvailable();
// AVX-512 with its population count of 64-bit lanes (VPOPCNTDQ).
bool Avx512PopcntAvailable();
