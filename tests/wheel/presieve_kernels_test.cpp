// The pre-sieve's combination kernels against a byte-by-byte AND: every
// source count, lengths around the vectors' widths and their tails, sources
// and destination at odd addresses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/wheel/presieve_kernels.h"

namespace {

struct CombineCase {
  const char* name;
  PresieveCombineKernel combine;
  bool available;
};

std::vector<CombineCase> RunnableKernels() {
  const CombineCase all[] = {
      {"portable", PresieveCombinePortable, true},
      {"chosen", PresieveCombine(), true},
      {"AVX2", PresieveCombineAvx2, PresieveAvx2Available()},
      {"AVX-512", PresieveCombineAvx512, PresieveAvx512Available()},
  };
  std::vector<CombineCase> runnable;
  for (const CombineCase& k : all) {
    if (k.available) {
      runnable.push_back(k);
    } else {
      std::printf("[  NOTICE  ] the %s pre-sieve kernel is not tested: this processor lacks it\n", k.name);
    }
  }
  return runnable;
}

TEST(PresieveKernels, AgreeWithTheBytesAnd) {
  std::mt19937_64 random(2027);
  constexpr uint32_t LONGEST = 300;
  std::vector<std::vector<uint8_t>> sources(PRESIEVE_MOST_SOURCES, std::vector<uint8_t>(LONGEST + 3));
  for (std::vector<uint8_t>& source : sources) {
    // Mostly set bits, as in the patterns, so that each source's zeros
    // show in the AND.
    for (uint8_t& b : source) b = static_cast<uint8_t>(~(1u << (random() % 8)) | (random() % 2 ? 0x0F : 0));
  }
  for (const CombineCase& k : RunnableKernels()) {
    for (int n = 1; n <= PRESIEVE_MOST_SOURCES; ++n) {
      for (uint32_t bytes : {0u, 1u, 7u, 8u, 31u, 32u, 63u, 64u, 65u, 127u, 128u, 129u, 200u, 255u, 256u, 300u}) {
        const uint32_t skew = (n + bytes) % 3;  // odd addresses too
        const uint8_t* src[PRESIEVE_MOST_SOURCES];
        for (int s = 0; s < n; ++s) src[s] = sources[s].data() + skew;
        std::vector<uint8_t> expected(bytes + 2, 0xA5);
        for (uint32_t i = 0; i < bytes; ++i) {
          uint8_t acc = 0xFF;
          for (int s = 0; s < n; ++s) acc = static_cast<uint8_t>(acc & src[s][i]);
          expected[i + 1] = acc;
        }
        std::vector<uint8_t> out(bytes + 2, 0xA5);  // a guard byte either side
        k.combine(out.data() + 1, src, n, bytes);
        ASSERT_EQ(out, expected) << k.name << ", " << n << " sources, " << bytes << " bytes";
      }
    }
  }
}

}  // namespace
