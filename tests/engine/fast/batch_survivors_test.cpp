// The batch test of a segment's survivors against the test of one candidate
// at a time (mw_is_prime) on the same candidates with the same stream of
// random draws: the same verdicts, candidate by candidate. The segments lie
// around base-2 strong pseudoprimes p (2p - 1) above the exact bound whose
// random rounds pass one time in four to six, so that rounds fail at every
// place and each failure hands the draws taken ahead on to the candidates
// after it; the pseudoprimes' rounds hang on the very bases they get, and
// when they all pass, the strong Lucas test still finds them out. One object decides every segment of a stream, as a worker does, so
// the draws kept ahead carry over from segment to segment.
#include "engine/fast/batch_survivors.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/fast/segment_search.h"
#include "words/batch/wb_backend.h"
#include "words/mw_prime.h"

namespace {

// p (2p - 1), p and 2p - 1 prime, p = 1 mod 4: 87-bit numbers that pass the
// strong test to base 2, and to 15 to 25 % of the random bases.
const char* const kPseudoprimes[] = {
    "137439238265748199998374653", "105745029452954519312286253", "91528693076795792987433421",
    "121884573181597785889582141", "89839136456248249406700253",  "102834109640608027676381701",
    "106654705678295860489709581", "110713912817851438081477921", "91221322976200143144014941",
    "124753556949772311317203021", "104706121685492309259432781", "120466178447872448754744301",
};

// A stream of 15-bit draws from a seed (a 64-bit linear congruential
// generator, its high bits).
struct Stream {
  uint64_t state;
  int draws = 0;
  static int Draw(void* self) {
    Stream& stream = *static_cast<Stream*>(self);
    stream.state = stream.state * 6364136223846793005ull + 1442695040888963407ull;
    ++stream.draws;
    return int(stream.state >> 49);
  }
  MwRandomSource Source() { return MwRandomSource{&Draw, this}; }
};

// The segment of `count` odd candidates with n in its middle, and the marks
// of those with a factor below 64 (the others are left to the test: n, a
// few primes, composites).
SegmentTask SegmentAround(const char* n, uint32_t count, std::vector<uint8_t>* composite) {
  mpz_t first;
  mpz_init_set_str(first, n, 10);
  mpz_sub_ui(first, first, count);
  SegmentTask segment{};
  mpz_export(segment.first, nullptr, -1, sizeof(uint64_t), 0, 0, first);
  segment.count = count;
  segment.step = 2;
  composite->assign(count, 0);
  for (uint32_t i = 0; i < count; ++i) {
    mpz_t value;
    mpz_init(value);
    mpz_add_ui(value, first, 2ul * i);
    for (unsigned long p = 3; p < 64; p += 2) {
      if (mpz_divisible_ui_p(value, p)) (*composite)[i] = 1;
    }
    mpz_clear(value);
  }
  mpz_clear(first);
  return segment;
}

class BatchSurvivorsTest : public ::testing::TestWithParam<WbBackEnd> {
 protected:
  void SetUp() override {
    if (!wb_backend_available(GetParam())) {
      GTEST_SKIP() << "the " << wb_backend_name(GetParam())
                   << " back end does not run on this processor: not tested here";
    }
  }
};

INSTANTIATE_TEST_SUITE_P(BackEnds, BatchSurvivorsTest,
                         ::testing::Values(WB_BACKEND_EMULATED, WB_BACKEND_IFMA),
                         [](const ::testing::TestParamInfo<WbBackEnd>& info) {
                           return std::string(info.param == WB_BACKEND_IFMA ? "Ifma" : "Emulated");
                         });

TEST_P(BatchSurvivorsTest, SameVerdictsAsOneCandidateAtATimeFromTheSameDraws) {
  const std::atomic<int32_t> stop{0}, error{0};
  int pseudoprimesPassed = 0, verdicts = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    for (int rounds : {1, 2, 4}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(rounds) + " rounds");
      Stream batchStream{seed}, oneAtATime{seed};
      CBatchSurvivors batch(GetParam(), batchStream.Source());
      ASSERT_TRUE(batch.IsReady());
      SegmentResult result{};
      SegmentResultSetForm(&result, PRIME_TEXT_NONE, 1);
      for (const char* n : kPseudoprimes) {
        std::vector<uint8_t> composite;
        const SegmentTask segment = SegmentAround(n, 128, &composite);
        SegmentResultClear(&result);
        ASSERT_TRUE(batch.Decide(segment, composite.data(), rounds, &result, &stop, &error));
        std::vector<uint32_t> expected;
        for (uint32_t i = 0; i < segment.count; ++i) {
          if (composite[i]) continue;
          uint64_t value[MW_MAX_WORDS];
          const int words = SegmentCandidate(segment, i, value);
          if (mw_is_prime(value, words, rounds, oneAtATime.Source())) expected.push_back(i);
          ++verdicts;
        }
        const std::vector<uint32_t> got(result.primeIndex, result.primeIndex + result.primeCount);
        ASSERT_EQ(got, expected) << "around " << n;
        for (uint32_t i : got) pseudoprimesPassed += i == segment.count / 2;
      }
      SegmentResultRelease(&result);
      // The batch may have drawn ahead; never less than one at a time.
      EXPECT_GE(batchStream.draws, oneAtATime.draws);
    }
  }
  // Their rounds pass now and then, but the strong Lucas test after the
  // last round keeps every one of them out, on both paths.
  EXPECT_EQ(pseudoprimesPassed, 0);
  EXPECT_GT(verdicts, 1000);
}

// A segment just above the exact bound holds hundreds of primes: the list of
// candidates waiting for their rounds fills up and has its rounds run before
// the next groups' base 2, still in the order of one candidate at a time,
// each prime's line its value.
TEST_P(BatchSurvivorsTest, SegmentsDenseWithPrimesKeepTheOrder) {
  const std::atomic<int32_t> stop{0}, error{0};
  Stream batchStream{3}, oneAtATime{3};
  CBatchSurvivors batch(GetParam(), batchStream.Source());
  std::vector<uint8_t> composite;
  const SegmentTask segment = SegmentAround("3317044064679887386001983", 16384, &composite);
  SegmentResult result{};
  SegmentResultSetForm(&result, PRIME_TEXT_LF, 1);
  ASSERT_TRUE(batch.Decide(segment, composite.data(), 4, &result, &stop, &error));
  std::vector<uint32_t> expected;
  std::string lines;
  for (uint32_t i = 0; i < segment.count; ++i) {
    uint64_t value[MW_MAX_WORDS];
    const int words = SegmentCandidate(segment, i, value);
    if (composite[i] || !mw_is_prime(value, words, 4, oneAtATime.Source())) continue;
    expected.push_back(i);
    mpz_t prime;
    mpz_init(prime);
    mpz_import(prime, words, -1, sizeof(uint64_t), 0, 0, value);
    char* digits = mpz_get_str(nullptr, 10, prime);
    lines += std::string(digits) + "\n";
    free(digits);
    mpz_clear(prime);
  }
  EXPECT_GT(expected.size(), 500u);
  EXPECT_EQ(std::vector<uint32_t>(result.primeIndex, result.primeIndex + result.primeCount),
            expected);
  EXPECT_EQ(std::string(result.text, result.textBytes), lines);
  SegmentResultRelease(&result);
}

// A stop ends the test between two groups of eight; nothing is left half
// added.
TEST_P(BatchSurvivorsTest, StopEndsTheSegmentBetweenGroups) {
  const std::atomic<int32_t> stop{1}, error{0};
  Stream stream{7};
  CBatchSurvivors batch(GetParam(), stream.Source());
  std::vector<uint8_t> composite;
  const SegmentTask segment = SegmentAround(kPseudoprimes[0], 128, &composite);
  SegmentResult result{};
  SegmentResultSetForm(&result, PRIME_TEXT_LF, 1);
  EXPECT_TRUE(batch.Decide(segment, composite.data(), 4, &result, &stop, &error));
  EXPECT_EQ(result.primeCount, 0u);
  EXPECT_EQ(stream.draws, 0);
  SegmentResultRelease(&result);
}

}  // namespace
