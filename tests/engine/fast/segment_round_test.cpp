// The worker round over a real segment search and a recording owner: what
// the round tells its owner about the runs it takes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "engine/fast/prime_text_form.h"
#include "engine/fast/segment_round.h"
#include "engine/fast/segment_search.h"
#include "platform/core/critical_section.h"
#include "tests/engine/engine_gmp_text.h"

namespace {

BigNum FromU64(uint64_t v) {
  BigNum x;
  BigNum low;
  bn_set_u32(&x, static_cast<uint32_t>(v >> 32));
  for (int i = 0; i < 32; ++i) bn_add(&x, &x, &x);
  bn_set_u32(&low, static_cast<uint32_t>(v));
  return *bn_add(&x, &x, &low);
}

// An owner that moves its next candidate as the engine does, records every
// hand-out and every count, and stops the run after the first hand-out (so
// only the sieve's first piece is read).
class RecordingOwner : public CRoundOwner {
 public:
  explicit RecordingOwner(const BigNum& from) { bn_copy(&next, &from); }

  HandOutPoint HandOutFrom() override { return HandOutPoint{&next, 0, nullptr}; }
  void HandedOut(uint64_t candidates, uint32_t step) override {
    handed.push_back(candidates);
    BigNum moved = FromU64(candidates * step);
    bn_add(&next, &next, &moved);
    stop = 1;
  }
  uint64_t PrimeRoom() override { return ~uint64_t(0); }
  void Count(uint32_t decided, uint32_t primes) override {
    counted += decided;
    countedPrimes += primes;
    ++counts;
  }
  void Finish() override {}
  void WakeGate() override {}

  BigNum next;
  std::vector<uint64_t> handed;
  uint64_t counted = 0;
  uint64_t countedPrimes = 0;
  int counts = 0;
  std::atomic<int32_t> stop{0};
  std::atomic<int32_t> error{0};
};

// Far from its start (2^52) the wheel's runs span 2^34 numbers; with every
// number a candidate, a run is 2^34 candidates, which a 32-bit hand-out
// sum made 0: the next candidate stood still and the run came again. The
// stop that comes with the hand-out keeps what the sieve's first piece
// decided: counted once, its primes those of the same numbers decided
// without a stop, and nothing after it.
TEST(SegmentRoundTest, ARunOfMoreThanTwoToTheThirtyTwoCandidatesMovesTheHandOutPastIt) {
  BigNum start;
  ASSERT_EQ(bn_from_decimal(&start, PowerOfTwoText(52).c_str(), 1024), BN_OK);
  BigNum from;
  ASSERT_EQ(bn_from_decimal(&from, PowerOfTwoText(52, 1L << 40).c_str(), 1024), BN_OK);
  BigNum end;
  ASSERT_EQ(bn_from_decimal(&end, PowerOfTwoText(52, (1L << 40) + (1L << 37)).c_str(), 1024), BN_OK);

  RecordingOwner owner(from);
  CSegmentSearch search;
  SegmentSearchSetup setup{2, &start, 0, 0, PRIME_TEXT_NONE, 0, &owner.stop, &owner.error, &end};
  ASSERT_EQ(search.Prepare(setup), 1);
  // The same run taken straight from an identical search: its length.
  CSegmentSearch twin;
  ASSERT_EQ(twin.Prepare(setup), 1);
  SegmentTask run{};
  ASSERT_EQ(twin.Take(0, HandOutPoint{&from, 0, &end}, &run), CSegmentSearch::TAKEN);
  uint64_t candidates = 0;
  SegmentTask piece = run;
  do {
    EXPECT_LT(piece.count, uint64_t(1) << 32);
    candidates += piece.count;
  } while (CSegmentSearch::NextInRun(&piece));
  EXPECT_EQ(candidates, uint64_t(run.count) + run.runRest);
  ASSERT_GT(candidates, uint64_t(1) << 32) << "the wheel's runs here no longer pass 2^32 candidates";

  CriticalSection lock;
  const RoundSetup roundSetup{&lock, &owner.stop, &owner.error, nullptr, nullptr, nullptr, PRIME_TEXT_NONE,
                              nullptr};
  CSegmentRound round(search, owner, roundSetup, 0, 4);
  round.Run();

  ASSERT_EQ(owner.handed.size(), 1u);
  EXPECT_EQ(owner.handed[0], candidates);
  BigNum expected = FromU64(candidates);
  bn_add(&expected, &expected, &from);
  EXPECT_EQ(bn_compare(&owner.next, &expected), 0);
  EXPECT_EQ(owner.error.load(), 0);

  // The prefix: more than nothing, less than the run's first segment.
  EXPECT_EQ(owner.counts, 1);
  ASSERT_GT(owner.counted, 0u);
  ASSERT_LT(owner.counted, run.count);
  SegmentTask same = run;
  same.count = static_cast<uint32_t>(owner.counted);
  same.runRest = 0;
  CSegmentSearch::Scratch scratch(twin);
  ASSERT_EQ(twin.Decide(same, &scratch, 4), CSegmentSearch::DECIDE_DONE);
  twin.HandIn(same);
  ASSERT_NE(twin.InTurn(), nullptr);
  EXPECT_EQ(twin.InTurn()->candidates, owner.counted);
  EXPECT_EQ(twin.InTurn()->primeCount, owner.countedPrimes);
}

}  // namespace
