// The text of the blocks against the text of one call per prime, on the
// same ranges: every digit count from 1 to 20 (ranges across each power of
// ten below 2^64: the workers' one-word formatting), across 2^64 (where the
// words' own formatting takes over), in both line forms and the newest
// form; and the blocks of the specified path, one prime each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prime_engine.h"
#include "tests/engine/engine_fast_run.h"
#include "tests/engine/engine_gmp_text.h"

namespace {

struct TextRange {
  std::string start;
  std::string end;
};

// [10^k - 300, 10^k + 300) for k = 0 .. 19, primes of k and k + 1 digits:
// every digit count from 1 to 20; then across 2^64.
std::vector<TextRange> DigitRanges() {
  std::vector<TextRange> ranges;
  for (unsigned k = 0; k <= 19; ++k) {
    ranges.push_back({PowerOfTenText(k, -300), PowerOfTenText(k, 300)});
  }
  ranges.push_back({PowerOfTwoText(64, -300), PowerOfTwoText(64, 300)});
  return ranges;
}

class BlockTextTest : public ::testing::TestWithParam<TextRange> {};

TEST_P(BlockTextTest, BlocksHoldTheTextsOfOneCallPerPrime) {
  const TextRange& range = GetParam();
  SCOPED_TRACE(range.start);
  FastSetup setup;
  setup.start = range.start;
  setup.end = range.end;
  setup.threads = 4;
  setup.delivery = Delivery::TEXTS;
  const RunResult oneByOne = RunFast(setup);
  ASSERT_FALSE(oneByOne.texts.empty());
  EXPECT_EQ(oneByOne.texts, Enumerate(range.start, 0, 0, range.end).primes);
  for (Delivery delivery : {Delivery::LF_BLOCKS, Delivery::CRLF_BLOCKS, Delivery::NEWEST_BLOCKS}) {
    setup.delivery = delivery;
    const RunResult blocks = RunFast(setup);
    EXPECT_TRUE(DeliveredExactly(blocks, delivery, oneByOne.texts)) << static_cast<int>(delivery);
    EXPECT_EQ(blocks.primes, oneByOne.primes);
  }
}

INSTANTIATE_TEST_SUITE_P(DigitCounts, BlockTextTest, ::testing::ValuesIn(DigitRanges()));

// On the specified path a block is one prime: the same primes as one text
// per call, in every form.
TEST(SpecifiedBlockTest, EachPrimeIsABlockOfItsOwn) {
  const std::vector<std::string> expected = Enumerate("1000", 0, 0, "3000").primes;
  for (Delivery delivery : {Delivery::LF_BLOCKS, Delivery::CRLF_BLOCKS, Delivery::NEWEST_BLOCKS}) {
    for (uint32_t threads : {1u, 8u}) {
      SCOPED_TRACE(threads);
      CPrimeEngine engine;
      RunResult run;
      engine.Reset();
      engine.SetRounds(24);  // no small composite passes whatever the bases
      const int form = delivery == Delivery::LF_BLOCKS     ? PRIME_TEXT_LF
                       : delivery == Delivery::CRLF_BLOCKS ? PRIME_TEXT_CRLF
                                                           : PRIME_TEXT_NEWEST;
      engine.SetPrimeBlockCallback(CollectBlock, form, &run);
      ASSERT_EQ(engine.SetStartValue("1000"), 1);
      ASSERT_EQ(engine.SetEndValue("3000"), 1);
      ASSERT_EQ(engine.Start(threads, 1), 1);
      ASSERT_EQ(engine.Wait(), WAIT_OBJECT_0);
      engine.GetCounters(&run.handedOut, &run.tested, &run.primes);
      EXPECT_TRUE(DeliveredExactly(run, delivery, expected));
      EXPECT_EQ(run.blocks.size(), expected.size());
      EXPECT_EQ(run.primes, expected.size());
    }
  }
}

}  // namespace
