// The segment search through its seam, with the test as its owner: segments
// handed in out of order come back in hand-out order, each as soon as every
// older one is in, and a worker waiting for a free slot is released by the
// counting of the oldest segment or by the end of the run.
#include <gmp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "engine/fast/segment_search.h"

namespace {

// What CPrimeEngine keeps for a search: the flags and the next candidate,
// moved as Take asks. Every stepping here is by one.
struct Owner {
  std::atomic<int32_t> stop{0};
  std::atomic<int32_t> error{0};
  BigNum next;
  CSegmentSearch search;

  void Prepare(uint32_t workers, const char* start) {
    ASSERT_EQ(bn_from_decimal(&next, start, 1024), BN_OK);
    SegmentSearchSetup setup{workers, &next, 0, 0, PRIME_TEXT_LF, 0, &stop, &error, nullptr};
    ASSERT_EQ(search.Prepare(setup), 1);
  }

  CSegmentSearch::TakeResult Take(uint32_t worker, SegmentTask* segment) {
    const CSegmentSearch::TakeResult taken =
        search.Take(worker, HandOutPoint{&next, 0, nullptr}, segment);
    if (taken == CSegmentSearch::TAKEN) {
      BigNum step;
      bn_set_u32(&step, segment->count * segment->step);
      bn_add(&next, &next, &step);
    }
    return taken;
  }

  // Takes segments until every slot is taken.
  std::vector<SegmentTask> TakeEverySlot() {
    std::vector<SegmentTask> taken;
    SegmentTask segment;
    while (taken.size() < 1000 && Take(0, &segment) == CSegmentSearch::TAKEN) {
      taken.push_back(segment);
    }
    return taken;
  }

  // Counts every segment now in turn, appending its primes' texts.
  int CountInTurn(std::vector<std::string>* texts) {
    int counted = 0;
    while (const SegmentResult* result = search.InTurn()) {
      const std::string lines(result->text, result->textBytes);
      for (std::size_t begin = 0, end; begin < lines.size(); begin = end + 1) {
        end = lines.find('\n', begin);
        texts->push_back(lines.substr(begin, end - begin));
      }
      search.Counted();
      ++counted;
    }
    return counted;
  }
};

// The primes among count numbers from start on, by GMP.
std::vector<std::string> PrimesFrom(const char* start, uint64_t count) {
  std::vector<std::string> primes;
  mpz_t v;
  mpz_init_set_str(v, start, 10);
  for (uint64_t i = 0; i < count; ++i, mpz_add_ui(v, v, 1)) {
    if (mpz_probab_prime_p(v, 30) == 0) continue;
    std::vector<char> text(mpz_sizeinbase(v, 10) + 2);
    primes.push_back(mpz_get_str(text.data(), 10, v));
  }
  mpz_clear(v);
  return primes;
}

// From 2^64, where the segments are short (the wheel sieve's below it hold
// millions of candidates each; the engine's tests deliver those in order).
TEST(SegmentSearchTest, SegmentsHandedInOutOfOrderAreCountedInHandOutOrder) {
  Owner owner;
  ASSERT_NO_FATAL_FAILURE(owner.Prepare(1, "18446744073709551616"));
  std::vector<SegmentTask> segments = owner.TakeEverySlot();
  ASSERT_GE(segments.size(), 4u);
  ASSERT_LT(segments.size(), 1000u);
  uint64_t candidates = 0;
  CSegmentSearch::Scratch scratch(owner.search);
  ASSERT_EQ(scratch.IsReady(), 1);
  for (const SegmentTask& segment : segments) {
    ASSERT_EQ(owner.search.Decide(segment, &scratch, 4), 1);
    candidates += segment.count;
  }

  // The odd sequences first, then the even ones: each even one releases
  // itself and the odd one after it.
  std::vector<size_t> order;
  for (size_t k = 1; k < segments.size(); k += 2) order.push_back(k);
  for (size_t k = 0; k < segments.size(); k += 2) order.push_back(k);
  std::vector<bool> in(segments.size(), false);
  size_t oldest = 0;  // of the segments not yet counted
  std::vector<std::string> texts;
  for (size_t k : order) {
    SCOPED_TRACE(k);
    owner.search.HandIn(segments[k]);
    in[k] = true;
    size_t consecutive = oldest;
    while (consecutive < segments.size() && in[consecutive]) ++consecutive;
    EXPECT_EQ(owner.CountInTurn(&texts), static_cast<int>(consecutive - oldest));
    oldest = consecutive;
    EXPECT_EQ(owner.search.IsComplete(), 0);  // more is left to hand out
  }
  EXPECT_EQ(texts, PrimesFrom("18446744073709551616", candidates));

  // The counted segments' slots are free again.
  SegmentTask segment;
  EXPECT_EQ(owner.Take(0, &segment), CSegmentSearch::TAKEN);
  EXPECT_EQ(segment.sequence, segments.size());
}

// With lines, a search of many workers bounds what its slots carry: each
// segment's lines stay within its worker's share of a few megabytes, and
// once the segments decided but not yet counted (the oldest one held back)
// carry about 4 MiB, no run is taken until the oldest is counted, long
// before the slots run out.
TEST(SegmentSearchTest, LinesHeldInTheSlotsAreBounded) {
  constexpr uint32_t kWorkers = 100;
  Owner owner;
  ASSERT_NO_FATAL_FAILURE(owner.Prepare(kWorkers, "2"));
  CSegmentSearch::Scratch scratch(owner.search);
  ASSERT_EQ(scratch.IsReady(), 1);
  std::vector<SegmentTask> taken;
  std::size_t held = 0, largest = 0;
  SegmentTask segment;
  CSegmentSearch::TakeResult result;
  while ((result = owner.Take(0, &segment)) == CSegmentSearch::TAKEN) {
    ASSERT_LT(taken.size(), 1000u);
    ASSERT_EQ(owner.search.Decide(segment, &scratch, 4), CSegmentSearch::DECIDE_DONE);
    taken.push_back(segment);
    if (taken.size() == 1) continue;  // the oldest stays out
    owner.search.HandIn(segment);
    const std::size_t bytes = owner.search.HeldLineBytes() - held;
    held += bytes;
    if (bytes > largest) largest = bytes;
  }
  EXPECT_EQ(result, CSegmentSearch::NO_FREE_SLOT);
  EXPECT_LT(taken.size(), 2 * (kWorkers + 1));  // the slots are not what ran out
  EXPECT_GE(held, std::size_t(4) << 20);
  EXPECT_LE(held, (std::size_t(4) << 20) + largest);
  EXPECT_LE(largest, ((std::size_t(4) << 20) / kWorkers) * 2);
  // The oldest counted, every segment is counted in turn and runs are taken again.
  owner.search.HandIn(taken[0]);
  std::vector<std::string> texts;
  EXPECT_EQ(owner.CountInTurn(&texts), static_cast<int>(taken.size()));
  EXPECT_EQ(owner.Take(0, &segment), CSegmentSearch::TAKEN);
}

// How a wait for a free slot is to end.
enum class SlotWaitEnd { OLDEST_COUNTED, STOPPED, FAILED };

class SegmentSlotWaitTest : public ::testing::TestWithParam<SlotWaitEnd> {};

TEST_P(SegmentSlotWaitTest, WaitForAFreeSlotEnds) {
  Owner owner;
  ASSERT_NO_FATAL_FAILURE(owner.Prepare(2, "1000000"));
  std::vector<SegmentTask> segments = owner.TakeEverySlot();
  ASSERT_FALSE(segments.empty());
  SegmentTask segment;
  ASSERT_EQ(owner.Take(1, &segment), CSegmentSearch::NO_FREE_SLOT);

  std::future<void> waited = std::async(std::launch::async, [&] { owner.search.WaitForSlot(1); });
  switch (GetParam()) {
    case SlotWaitEnd::OLDEST_COUNTED: {
      // The oldest segment with nothing in it, handed in and counted.
      owner.search.HandIn(segments[0]);
      std::vector<std::string> texts;
      ASSERT_EQ(owner.CountInTurn(&texts), 1);
      break;
    }
    case SlotWaitEnd::STOPPED:
      owner.stop = 1;
      break;
    case SlotWaitEnd::FAILED:
      owner.error = 1;
      break;
  }
  EXPECT_EQ(waited.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  owner.stop = 1;  // lets a wait that missed its release end all the same
  waited.wait();
  if (GetParam() == SlotWaitEnd::OLDEST_COUNTED) {
    EXPECT_EQ(owner.Take(1, &segment), CSegmentSearch::TAKEN);
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, SegmentSlotWaitTest,
                         ::testing::Values(SlotWaitEnd::OLDEST_COUNTED, SlotWaitEnd::STOPPED,
                                           SlotWaitEnd::FAILED));

}  // namespace
