// The population count kernels against a count bit by bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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

struct CountKernel {
  const char* name;
  uint64_t (*count)(const uint8_t*, size_t);
  bool available;
};

// Every kernel the processor runs; the others named once, skipped.
std::vector<CountKernel> RunnableKernels() {
  const CountKernel all[] = {
      {"portable", CountSetBitsPortable, true},
      {"chosen", CountSetBits, true},
      {"popcnt", CountSetBitsPopcnt, PopcntAvailable()},
      {"AVX-512 VPOPCNTDQ", CountSetBitsAvx512, Avx512PopcntAvailable()},
  };
  std::vector<CountKernel> runnable;
  for (const CountKernel& k : all) {
    if (k.available) {
      runnable.push_back(k);
    } else {
      std::printf("[  NOTICE  ] the %s population count is not tested: this processor lacks it\n", k.name);
    }
  }
  return runnable;
}

// Up to 70 words: the vector kernel's two vectors of eight words, twice,
// and every tail under its mask.
TEST(BitCount, KernelsAgree) {
  const std::vector<CountKernel> kernels = RunnableKernels();
  std::mt19937_64 random(4711);
  for (size_t words = 0; words <= 70; ++words) {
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
      for (const CountKernel& k : kernels) {
        EXPECT_EQ(k.count(shifted.data(), words), expected) << k.name << ", " << words << " words";
      }
    }
  }
}

}  // namespace
