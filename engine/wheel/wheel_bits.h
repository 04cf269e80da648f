// Reading a sieved segment: its numbers whose bits are set, ascending, and
// how many there are.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/wheel/wheel_geometry.h"

// 30 (bit / 8) + the residue of bit % 8: a bit's distance from the number
// 30 b of the 64-bit word's first byte b.
struct Wheel30WordOffsets {
  uint8_t offset[64];
};
constexpr Wheel30WordOffsets MakeWheel30WordOffsets() {
  Wheel30WordOffsets t{};
  for (int i = 0; i < 64; ++i) t.offset[i] = static_cast<uint8_t>(30 * (i / 8) + WHEEL30_RESIDUES[i % 8]);
  return t;
}
inline constexpr Wheel30WordOffsets WHEEL30_WORD_OFFSETS = MakeWheel30WordOffsets();

inline uint64_t LoadWord(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;  // little-endian: byte i in bits 8i to 8i + 7
}

// Calls f(n) for every set bit's number n, ascending, of the bytes bytes
// (rounded up to whole words, which MUST be readable and zero past bytes)
// that start at byte firstByte of the bit array.
template <typename F>
inline void ForEachWheelNumber(const uint8_t* bits, uint32_t bytes, uint64_t firstByte, F&& f) {
  uint64_t base = firstByte * 30;
  for (uint32_t at = 0; at < bytes; at += 8, base += 240) {
    uint64_t word = LoadWord(bits + at);
    while (word) {
      f(base + WHEEL30_WORD_OFFSETS.offset[__builtin_ctzll(word)]);
      word &= word - 1;
    }
  }
}

// The number of the last set bit of the same bytes (as ForEachWheelNumber
// reads them) at *n; false when no bit is set.
inline bool LastWheelNumber(const uint8_t* bits, uint32_t bytes, uint64_t firstByte, uint64_t* n) {
  for (uint32_t at = (bytes + 7) / 8 * 8; at != 0;) {
    at -= 8;
    const uint64_t word = LoadWord(bits + at);
    if (word) {
      *n = (firstByte + at) * 30 + WHEEL30_WORD_OFFSETS.offset[63 - __builtin_clzll(word)];
      return true;
    }
  }
  return false;
}
