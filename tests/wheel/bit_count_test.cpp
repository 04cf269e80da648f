// The population count kernels against a count bit by bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/wheel/bit_count.h"

namespace {

uint64_t CountByBits(const std::vector<uint8_t>& bytes, size_t words) {
  uint64_t count = 0;
  for (size_t i = 0; i < words * 8; ++i) {
    for (int b = 0; b < 8; ++b) count += (bytes[i] >> b) & 1;
  }
  return count;
}

TEST(BitCount, KernelsAgree) {
  std::mt19937_64 random(4711);
  for (size_t words = 0; words <= 40; ++words) {
    // Sparse, dense and all ones; one byte past the words, which is not
    // counted, and an odd start.
    for (int density : {1, 50, 100}) {
      std::vector<uint8_t> bytes(words * 8 + 2);
      for (uint8_t& b : bytes) {
        uint8_t v = 0;
        for (int bit = 0; bit < 8; ++bit) {
          if (static_cast<int>(random() % 100) < density) v = static_cast<uint8_t>(v | (1u << bit));
        }
        b = v;
      }
      std::vector<uint8_t> shifted(bytes.begin() + 1, bytes.end());
      const uint64_t expected = CountByBits(shifted, words);
      EXPECT_EQ(CountSetBitsPortable(shifted.data(), words), expected) << words;
      EXPECT_EQ(CountSetBits(shifted.data(), words), expected) << words;
      if (PopcntAvailable()) {
        EXPECT_EQ(CountSetBitsPopcnt(shifted.data(), words), expected) << words;
      }
    }
  }
}

}  // namespace
