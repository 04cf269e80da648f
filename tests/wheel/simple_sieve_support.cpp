/*
 * The expected lists come from marking multiples in byte arrays, using nothing of WheelSieve. Both
 * walks call Start and hand over to ReadRun, which loops on Next until it returns false, gathering
 * the primes while it checks each segment against the one before. The checks are EXPECT ones
 * because ASSERT needs a function that returns void, so a failed check still lets the walk go on
 * and return its list.
 */
#include "tests/wheel/simple_sieve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/wheel/wheel_sieve.h"

std::vector<uint64_t> SimplePrimes(uint64_t first, uint64_t last) {
  // The square root in double can be off by rounding; the two loops settle root as the largest
  // integer whose square is at most last.
  uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(last)));
  while (root * root > last) --root;
  while ((root + 1) * (root + 1) <= last) ++root;
  std::vector<char> baseComposite(root + 1, 0);
  std::vector<uint64_t> base;
  for (uint64_t n = 2; n <= root; ++n) {
    if (baseComposite[n]) continue;
    base.push_back(n);
    for (uint64_t m = n * n; m <= root; m += n) baseComposite[m] = 1;
  }
  std::vector<char> composite(last - first + 1, 0);
  for (uint64_t p : base) {
    // Rounds first up to a multiple of p, then to at least p * p so that p itself stays unmarked:
    // for p = 3, first 10 gives 12, and first 0 gives 0, raised to 9.
    uint64_t m = (first + p - 1) / p * p;
    if (m < p * p) m = p * p;
    for (; m <= last && m >= first; m += p) composite[m - first] = 1;
  }
  std::vector<uint64_t> primes;
  for (uint64_t n = first;; ++n) {
    if (n >= 2 && !composite[n - first]) primes.push_back(n);
    if (n == last) break;
  }
  return primes;
}

std::vector<uint64_t> WheelPrimes(uint64_t first, uint64_t last, uint32_t step, uint32_t shift,
                                  const SievingPrimeTable* table) {
  WheelSieve sieve(shift);
  return WheelPrimes(sieve, first, last, step, table);
}

namespace {

// Reads the run Start began in pieces of the given lengths (none: whole
// segments), checking each as the header says.
std::vector<uint64_t> ReadRun(WheelSieve& sieve, uint64_t first, uint64_t last,
                              const std::vector<uint64_t>& pieces) {
  std::vector<uint64_t> primes;
  uint64_t expectedFirst = first;
  bool ended = false;
  size_t turn = 0;
  for (;;) {
    uint64_t through = last;
    if (!pieces.empty() && sieve.Running()) {
      EXPECT_EQ(sieve.NextNumber(), expectedFirst);
      const uint64_t length = pieces[turn++ % pieces.size()];
      // Subtracting first avoids a sum past 2^64. With last 3000 and next number 2995, length 5
      // gives through 2999; 6 or more leaves it at last.
      if (last - sieve.NextNumber() >= length) through = sieve.NextNumber() + length - 1;
    }
    if (!sieve.Next(through)) break;
    if (!pieces.empty()) {
      EXPECT_LE(sieve.SegmentLast(), through);
    }
    EXPECT_FALSE(ended) << "a segment after the one that ended at last";
    EXPECT_EQ(sieve.SegmentFirst(), expectedFirst);
    EXPECT_LE(sieve.SegmentFirst(), sieve.SegmentLast());
    const size_t before = primes.size();
    sieve.ForEachPrime([&](uint64_t p) {
      EXPECT_GE(p, sieve.SegmentFirst());
      EXPECT_LE(p, sieve.SegmentLast());
      // primes still holds the earlier segments, so the order is checked across their borders too.
      if (!primes.empty()) {
        EXPECT_LT(primes.back(), p);
      }
      primes.push_back(p);
    });
    EXPECT_EQ(sieve.Count(), primes.size() - before);
    // The extra element keeps data() pointing at storage when the segment has no primes; it is
    // dropped before the comparison.
    std::vector<uint64_t> copied(sieve.Count() + 1, 0);
    EXPECT_EQ(sieve.CopyPrimes(copied.data()), sieve.Count());
    copied.pop_back();
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), primes.begin() + before));
    uint64_t lastPrime = 0;
    EXPECT_EQ(sieve.LastPrime(&lastPrime), primes.size() > before);
    if (primes.size() > before) {
      EXPECT_EQ(lastPrime, primes.back());
    }
    ended = sieve.SegmentLast() == last;
    expectedFirst = sieve.SegmentLast() + 1;
  }
  EXPECT_TRUE(ended) << "the segments end before last";
  EXPECT_FALSE(sieve.Running());
  EXPECT_FALSE(sieve.Failed());
  return primes;
}

}  // namespace

std::vector<uint64_t> WheelPrimes(WheelSieve& sieve, uint64_t first, uint64_t last, uint32_t step,
                                  const SievingPrimeTable* table) {
  EXPECT_TRUE(sieve.Start(first, last, step, table));
  return ReadRun(sieve, first, last, {});
}

std::vector<uint64_t> WheelPrimesInPieces(WheelSieve& sieve, uint64_t first, uint64_t last, uint32_t step,
                                          const std::vector<uint64_t>& pieces, const SievingPrimeTable* table) {
  EXPECT_TRUE(sieve.Start(first, last, step, table));
  return ReadRun(sieve, first, last, pieces);
}

std::vector<uint64_t> StepFilter(const std::vector<uint64_t>& primes, uint64_t first, uint32_t step) {
  std::vector<uint64_t> kept;
  for (uint64_t p : primes) {
    // Expects primes from first on, since the difference is unsigned. With first 7 and step 2, 11
    // is kept because 4 % 2 is 0.
    if ((p - first) % step == 0) kept.push_back(p);
  }
  return kept;
}
