// The sieve's primes of a range against a plain byte sieve: every start and
// length within the first wheel periods, one-number ranges, odd-only
// stepping, and ranges that cross the sieve's block, segment and bucket
// boundaries, 2^32 and 10^10.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/wheel/wheel_sieve.h"
#include "tests/wheel/simple_sieve.h"

namespace {

// Every range [first, last] with first below 400 and at most 100 numbers,
// with either stepping: the wheel primes 2, 3, 5, the pre-sieved primes up
// to 163 (restored after the patterns), 1, and starts inside every wheel
// period and byte.
TEST(WheelSieveRanges, EverySmallRange) {
  const std::vector<uint64_t> all = SimplePrimes(0, 600);
  WheelSieve small(10);
  WheelSieve whole;
  for (uint64_t first = 0; first < 400; ++first) {
    for (uint64_t last = first; last < first + 100; ++last) {
      std::vector<uint64_t> expected;
      for (uint64_t p : all) {
        if (p >= first && p <= last) expected.push_back(p);
      }
      for (uint32_t step : {1u, 2u}) {
        WheelSieve& sieve = (first + last) % 2 ? small : whole;
        ASSERT_EQ(WheelPrimes(sieve, first, last, step), StepFilter(expected, first, step))
            << "[" << first << ", " << last << "] step " << step;
      }
    }
  }
}

struct RangeCase {
  uint64_t first;
  uint64_t last;
  uint32_t shift;
  const char* what;
};

// 30 2^15 = 983040 numbers per block, 30 2^18 = 7864320 per default
// segment; buckets hold the primes from four segments' length on.
const RangeCase RANGE_CASES[] = {
    {983040 - 3001, 983040 * 3 + 17, 18, "blocks of the first segment"},
    {7864320 - 1001, 7864320 + 1000001, 18, "the first segment's end"},
    {1000000007, 1000000007 + 3 * 7864320 + 5, 18, "three segments, no buckets"},
    {1000000000, 1002000000, 10, "1 KiB segments: buckets from 4096"},
    {123456789012ull, 123456789012ull + 3000000, 12, "4 KiB segments: buckets from 16384"},
    {1000000000000ull - 7, 1000000000000ull + 4 * 3932160 + 29, 17, "128 KiB segments with buckets"},
    {(uint64_t(1) << 32) - 1000003, (uint64_t(1) << 32) + 1000001, 18, "2^32"},
    {(uint64_t(1) << 32) - 1000003, (uint64_t(1) << 32) + 1000001, 10, "2^32, small segments"},
    {10000000000ull - 1000000, 10000000000ull + 1000000, 13, "10^10"},
    {99999999999999ull - 300000, 99999999999999ull, 11, "below 10^14"},
};

TEST(WheelSieveRanges, AcrossBlockSegmentAndBucketBoundaries) {
  for (const RangeCase& c : RANGE_CASES) {
    const std::vector<uint64_t> expected = SimplePrimes(c.first, c.last);
    EXPECT_EQ(WheelPrimes(c.first, c.last, 1, c.shift), expected) << c.what;
    const uint64_t odd = c.first | 1;
    EXPECT_EQ(WheelPrimes(odd, c.last, 2, c.shift), StepFilter(expected, odd, 2)) << c.what << ", odd";
  }
}

struct PiecesCase {
  uint64_t first;
  uint64_t last;
  uint32_t shift;
  std::vector<uint64_t> pieces;  // lengths in numbers, taken in turn
  const char* what;
};

// A run read in pieces that end anywhere (inside a byte, at a byte's, a
// word's or a segment's end, one number long) gives the primes of the
// whole run: a worker's segments of one run of the sieve.
TEST(WheelSieveRanges, ARunReadInPieces) {
  const PiecesCase cases[] = {
      {0, 3000, 10, {1}, "one number at a time, 2, 3, 5 and the pre-sieved primes"},
      {0, 100000, 10, {7, 30, 29, 31, 240, 241, 239}, "inside and across bytes and words"},
      {7864320 - 1001, 2 * 7864320 + 1000001, 18, {1000000, 7864320, 30, 1, 3000001}, "segment ends"},
      {1000000000, 1002000000, 10, {12345, 30, 1, 100003, 61}, "1 KiB segments with buckets"},
      {(uint64_t(1) << 32) - 1000003, (uint64_t(1) << 32) + 1000001, 10, {983047, 3, 30720}, "across 2^32"},
      {1000000000000ull - 7, 1000000000000ull + 4 * 3932160 + 29, 17, {3932161, 3932159, 2}, "buckets"},
  };
  for (const PiecesCase& c : cases) {
    WheelSieve sieve(c.shift);
    const std::vector<uint64_t> expected = SimplePrimes(c.first, c.last);
    EXPECT_EQ(WheelPrimesInPieces(sieve, c.first, c.last, 1, c.pieces), expected) << c.what;
    const uint64_t odd = c.first | 1;
    EXPECT_EQ(WheelPrimesInPieces(sieve, odd, c.last, 2, c.pieces), StepFilter(expected, odd, 2))
        << c.what << ", odd";
  }
}

TEST(WheelSieveRanges, OneNumber) {
  const uint64_t numbers[] = {0, 1, 2, 3, 4, 5, 7, 9, 11, 49, 89, 91, 97, 7864319, 7864321,
                              4294967291ull, 4294967295ull, 4294967296ull, 4294967297ull, 4294967311ull,
                              1000000000039ull, 1000000000061ull};
  for (uint64_t n : numbers) {
    const std::vector<uint64_t> expected = SimplePrimes(n, n);
    EXPECT_EQ(WheelPrimes(n, n, 1, WheelSieve::SEGMENT_SHIFT), expected) << n;
    EXPECT_EQ(WheelPrimes(n, n, 2, 10), expected) << n << ", step 2";
  }
}

// With step 2 from an even number the candidates are even: 2 at most.
TEST(WheelSieveRanges, EvenCandidates) {
  EXPECT_EQ(WheelPrimes(2, 1000, 2, 18), std::vector<uint64_t>{2});
  EXPECT_EQ(WheelPrimes(0, 1000, 2, 18), std::vector<uint64_t>{2});
  EXPECT_EQ(WheelPrimes(0, 1, 2, 18), std::vector<uint64_t>{});
  EXPECT_EQ(WheelPrimes(4, 1000000, 2, 18), std::vector<uint64_t>{});
}

// A sieve object runs one range after another, whatever came before; a
// run left unfinished (a piece cut out of its segment) leaves nothing
// behind either, also when the next run has segments of another length.
TEST(WheelSieveRanges, RunsAfterRuns) {
  WheelSieve sieve(12);
  const RangeCase runs[] = {{1000000000000ull, 1000000100000ull, 12, ""},
                            {5, 5000, 10, ""},
                            {(uint64_t(1) << 32) - 100000, (uint64_t(1) << 32) + 100000, 15, ""},
                            {1000000000000ull - 300000, 1000000000000ull + 300000, 10, ""},
                            {0, 1, 12, ""}};
  for (const RangeCase& run : runs) {
    sieve.UseSegmentShift(run.shift);
    EXPECT_EQ(sieve.SegmentShift(), run.shift);
    EXPECT_EQ(WheelPrimes(sieve, run.first, run.last), SimplePrimes(run.first, run.last)) << run.first;
    ASSERT_TRUE(sieve.Start(run.last / 2, run.last));
    ASSERT_TRUE(sieve.Next(run.last / 2 + 37));
  }
  sieve.UseSegmentShift(13);
  EXPECT_FALSE(sieve.Running());
}

}  // namespace
