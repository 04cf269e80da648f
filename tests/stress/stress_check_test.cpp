// What the checker promises: a single wrong bit anywhere in a unit's result
// changes its checksum, every workload's unit matches its known answer on
// this machine, and the same unit with one bit flipped after the
// computation is caught.
#include <gtest/gtest.h>

#include <vector>

#include "stress/prime_window.h"
#include "stress/stress_answers.h"
#include "stress/stress_checksum.h"
#include "stress/stress_options.h"
#include "stress/stress_unit.h"

namespace {

TEST(StressChecksum, EverySingleFlippedBitChangesIt) {
  const std::vector<uint64_t> words = {0, 1, 0xffffffffffffffffull, 0x8000000000000000ull,
                                       0x0123456789abcdefull};
  StressChecksum clean;
  for (const uint64_t word : words) clean.Add(word);
  for (std::size_t at = 0; at < words.size(); ++at) {
    for (unsigned bit = 0; bit < 64; ++bit) {
      StressChecksum flipped;
      for (std::size_t i = 0; i < words.size(); ++i) {
        flipped.Add(i == at ? words[i] ^ (uint64_t(1) << bit) : words[i]);
      }
      ASSERT_NE(flipped.Value(), clean.Value()) << "word " << at << " bit " << bit;
    }
  }
}

TEST(StressChecksum, TheInjectionFlipsOneBitOfOneWord) {
  StressResultStream injected, byHand;
  injected.InjectFlip(1, 13);
  for (const uint64_t word : {7ull, 9ull, 11ull}) injected.Add(word);
  for (const uint64_t word : {7ull, 9ull ^ (1ull << 13), 11ull}) byHand.Add(word);
  EXPECT_EQ(injected.Checksum(), byHand.Checksum());
  EXPECT_EQ(injected.Words(), 3u);
}

// Units 0 and 1 of a workload: its two variants (512 and 1024 bits;
// cache-sized and memory-sized segments) on the first window.
class StressUnits : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (GetParam() == STRESS_IFMA && !StressIfmaAvailable()) {
      GTEST_SKIP() << "no AVX-512 IFMA on this processor: the ifma workload is not run here";
    }
  }
};

TEST_P(StressUnits, MatchTheirAnswersAndCatchAFlippedBit) {
  StressUnitRunner runner;
  for (const uint64_t unit : {0u, 1u}) {
    const StressUnitResult clean = runner.Run(GetParam(), unit, false);
    EXPECT_TRUE(clean.ok) << clean.unit << ": " << clean.foundPrimes << " primes, checksum "
                          << clean.foundChecksum;
    EXPECT_EQ(clean.foundPrimes, static_cast<int64_t>(clean.expectedPrimes));
    EXPECT_FALSE(clean.injected);
  }
  const StressUnitResult injected = runner.Run(GetParam(), 0, true);
  EXPECT_FALSE(injected.ok) << injected.unit;
  EXPECT_TRUE(injected.injected);
  EXPECT_NE(injected.foundChecksum, injected.expectedChecksum);
}

INSTANTIATE_TEST_SUITE_P(Workloads, StressUnits,
                         ::testing::Values(STRESS_IFMA, STRESS_WORDS, STRESS_SIEVE, STRESS_BENCH),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(StressWorkloadName(info.param));
                         });

// The batch algorithm on its scalar emulation (any processor) and every
// word family that runs here give the residue stream of the portable words.
TEST(StressPrimeWindow, EveryFamilyGivesTheSameStream) {
  for (const int bits : {512, 1024}) {
    PrimeWindow window = PrimeWindowAnswers(bits)[0].window;
    window.candidates = 40;  // a few batches and a tail of lanes
    StressResultStream portable;
    const uint64_t passes = TestPrimeWindowWords(window, MW_KERNELS_PORTABLE, &portable);
    StressResultStream emulated;
    EXPECT_EQ(TestPrimeWindowBatch(window, WB_BACKEND_EMULATED, &emulated), passes);
    EXPECT_EQ(emulated.Checksum(), portable.Checksum()) << bits << " bits, emulated batch";
    for (const MwKernelFamily family : {MW_KERNELS_X86_64, MW_KERNELS_X86_64_ADX}) {
      if (!mw_kernel_family_available(family)) continue;
      StressResultStream words;
      EXPECT_EQ(TestPrimeWindowWords(window, family, &words), passes);
      EXPECT_EQ(words.Checksum(), portable.Checksum()) << bits << " bits, " << family;
    }
  }
}

}  // namespace
