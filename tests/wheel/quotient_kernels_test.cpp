// The start quotients' kernels against ceil(low / p) in 128 bits: lows at
// 0, at multiples of the primes and beside them, up to 2^64 - 1; primes
// from the least the kernels take to the largest below 2^32; counts around
// the vectors' eight lanes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/wheel/quotient_kernels.h"

namespace {

struct QuotientKernel {
  const char* name;
  CeilQuotientKernel kernel;
  bool available;
};

std::vector<QuotientKernel> RunnableKernels() {
  const QuotientKernel all[] = {
      {"division", CeilQuotientsDivision, true},
      {"estimated", CeilQuotientsEstimated, true},
      {"chosen", CeilQuotients(), true},
      {"AVX-512", CeilQuotientsAvx512, QuotientAvx512Available()},
  };
  std::vector<QuotientKernel> runnable;
  for (const QuotientKernel& k : all) {
    if (k.available) {
      runnable.push_back(k);
    } else {
      std::printf("[  NOTICE  ] the %s start quotients are not tested: this processor lacks them\n", k.name);
    }
  }
  return runnable;
}

uint64_t CeilQuotient(uint64_t low, uint32_t p) {
  const unsigned __int128 q = (static_cast<unsigned __int128>(low) + p - 1) / p;
  return static_cast<uint64_t>(q);
}

TEST(QuotientKernels, AgreeWithTheExactQuotient) {
  // Primes at the ends of the range taken and between (any odd value
  // serves: the kernels do not ask for primes, only for the bounds).
  std::vector<uint32_t> primes = {QUOTIENT_LEAST_PRIME + 1, 65537, 65539, 1048573, 1048583, 2147483647u,
                                  4294967291u, 4294967279u, 3037000493u};
  std::mt19937_64 random(4711);
  for (int i = 0; i < 23; ++i) primes.push_back(QUOTIENT_LEAST_PRIME + static_cast<uint32_t>(random() % (~0u - QUOTIENT_LEAST_PRIME)));
  const uint64_t top = ~uint64_t(0);
  std::vector<uint64_t> lows = {0, 1, 2, 65536, 65537, uint64_t(65537) * 65537, 1000000000000000000ull,
                                10000000000000000000ull, top, top - 1, top - 4294967290ull};
  // Exact multiples of each prime near the top and beside them: where a
  // quotient one off shows.
  for (uint32_t p : {4294967291u, 65537u, 2147483647u}) {
    const uint64_t m = top / p * p;
    for (uint64_t d : {uint64_t(0), uint64_t(1), uint64_t(p - 1)}) lows.push_back(m - d);
    lows.push_back(m + 1);
  }
  for (int i = 0; i < 20; ++i) lows.push_back(random());
  for (const QuotientKernel& k : RunnableKernels()) {
    for (uint64_t low : lows) {
      for (size_t count : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(17), primes.size()}) {
        std::vector<uint64_t> out(count + 1, 12345);
        k.kernel(low, primes.data(), count, out.data());
        for (size_t i = 0; i < count; ++i) {
          ASSERT_EQ(out[i], CeilQuotient(low, primes[i])) << k.name << ": low " << low << ", p " << primes[i];
        }
        EXPECT_EQ(out[count], 12345u) << k.name << ": wrote past count " << count;
      }
    }
  }
}

}  // namespace
