// The wheel sieve's segments in the segment search, through its seam: below
// 2^64 long segments that end at 2^64 - 1 at the latest, the segment sieve's
// from 2^64 on, tails that shrink no further than a start is worth, and the
// segments' primes decided by the wheel sieve.
#include <gmp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "engine/fast/prime_text_form.h"
#include "engine/fast/segment_search.h"
#include "tests/engine/engine_gmp_text.h"

namespace {

struct Owner {
  std::atomic<int32_t> stop{0};
  std::atomic<int32_t> error{0};
  BigNum next;
  BigNum end;
  bool hasEnd = false;
  CSegmentSearch search;

  // lines: every prime's line (LF) and position kept, or only counts.
  void Prepare(uint32_t workers, const std::string& start, const std::string& endText, uint64_t countLimit,
               int lines) {
    Prepare(workers, start, endText, countLimit, lines ? PRIME_TEXT_LF : PRIME_TEXT_NONE, lines);
  }
  void Prepare(uint32_t workers, const std::string& start, const std::string& endText, uint64_t countLimit,
               int form, int withPositions) {
    ASSERT_EQ(bn_from_decimal(&next, start.c_str(), 1024), BN_OK);
    hasEnd = !endText.empty();
    if (hasEnd) {
      ASSERT_EQ(bn_from_decimal(&end, endText.c_str(), 1024), BN_OK);
    }
    SegmentSearchSetup setup{workers, &next, 0, countLimit, form, withPositions, &stop, &error,
                             hasEnd ? &end : nullptr};
    ASSERT_EQ(search.Prepare(setup), 1);
  }

  // Takes a run with odd-only stepping (*segment its first segment) and
  // moves next past the whole run; false when nothing is left.
  bool TakeNext(SegmentTask* segment) {
    if (search.Take(0, HandOutPoint{&next, 1, hasEnd ? &end : nullptr}, segment) != CSegmentSearch::TAKEN) {
      return false;
    }
    // In 64 bits, as the engine moves it: a run may pass 2^32 candidates.
    const uint64_t candidates = segment->count + segment->runRest;
    BigNum moved;
    BigNum low;
    bn_set_u32(&moved, static_cast<uint32_t>(candidates >> 32));
    for (int i = 0; i < 32; ++i) bn_add(&moved, &moved, &moved);
    bn_set_u32(&low, static_cast<uint32_t>(candidates));
    bn_add(&moved, &moved, &low);
    if (segment->step == 2) bn_add(&moved, &moved, &moved);
    bn_add(&next, &next, &moved);
    return true;
  }

  // Hands in every segment of the run from segment on, undecided, and
  // counts them.
  void HandInRun(SegmentTask segment) {
    do {
      search.HandIn(segment);
      while (search.InTurn()) search.Counted();
    } while (CSegmentSearch::NextInRun(&segment));
  }

  SegmentTask Take() {
    SegmentTask segment{};
    EXPECT_TRUE(TakeNext(&segment));
    return segment;
  }

  // Takes segments until one holds at least least candidates, or until
  // takes of them, each but the last handed in undecided and counted (so
  // the slots stay free); returns the last.
  SegmentTask TakeGrown(uint32_t least, int takes) {
    SegmentTask segment = Take();
    for (int k = 1; k < takes && segment.count < least; ++k) {
      HandInRun(segment);
      segment = Take();
    }
    return segment;
  }
};

uint64_t Low(const SegmentTask& segment) { return segment.first[0]; }

TEST(WheelStrategyTest, SegmentsBelowTwoToTheSixtyFourEndThere) {
  Owner owner;
  // 2^24 numbers below 2^64: enough to be worth the wheel's start there.
  ASSERT_NO_FATAL_FAILURE(owner.Prepare(4, PowerOfTwoText(64, -16777217), "", 0, 0));
  const SegmentTask below = owner.Take();
  EXPECT_EQ(below.step, 2u);
  EXPECT_EQ(below.count, 8388609u);  // 2^64 - 2^24 - 1, ..., 2^64 - 1
  for (int i = 1; i < MW_MAX_WORDS; ++i) ASSERT_EQ(below.first[i], 0u);
  EXPECT_EQ(Low(below) + 2 * (below.count - 1), ~uint64_t(0));
  const SegmentTask above = owner.Take();
  EXPECT_EQ(above.first[0], 1u);  // 2^64 + 1
  EXPECT_EQ(above.first[1], 1u);
  EXPECT_LE(above.count, 65536u);  // the segment sieve's length
}

// With every prime's text kept, the wheel's segments end at 10^19, where a
// short segment's start would cost more than the segment sieve's test.
TEST(WheelStrategyTest, SegmentsWithTextsEndAtTenToTheNineteen) {
  Owner owner;
  ASSERT_NO_FATAL_FAILURE(owner.Prepare(4, "9999999999999998001", "", 0, 1));
  const SegmentTask below = owner.Take();
  EXPECT_EQ(below.count, 1000u);  // 10^19 - 1999, ..., 10^19 - 1
  EXPECT_EQ(Low(below) + 2 * (below.count - 1), 9999999999999999999ull);
  const SegmentTask above = owner.Take();
  EXPECT_EQ(Low(above), 10000000000000000001ull);
  EXPECT_LE(above.count, 65536u);  // the segment sieve's length
}

// The segments grow from a run's start; without texts a segment near 10^12
// then holds over a hundred million candidates, with them a few million at
// most, so a slot's text stays small; near 10^18 a bounded run's tail
// shrinks no further than its start (0.2 s of divisions) is worth, not to
// a share of 8 workers.
TEST(WheelStrategyTest, SegmentLengthsByMagnitudeAndTexts) {
  Owner counting;
  ASSERT_NO_FATAL_FAILURE(counting.Prepare(1, "1000000000001", "", 0, 0));
  EXPECT_LE(counting.TakeGrown(0, 1).count, 1u << 20);  // the first
  Owner grown;
  ASSERT_NO_FATAL_FAILURE(grown.Prepare(1, "1000000000001", "", 0, 0));
  EXPECT_GE(grown.TakeGrown(100000000u, 60).count, 100000000u);
  Owner texts;
  ASSERT_NO_FATAL_FAILURE(texts.Prepare(1, "1000000000001", "", 0, 1));
  const uint32_t withTexts = texts.TakeGrown(~0u, 60).count;
  EXPECT_GE(withTexts, 1u << 20);
  EXPECT_LE(withTexts, 1u << 21);
  Owner tail;
  ASSERT_NO_FATAL_FAILURE(tail.Prepare(8, "1000000000000000001", "1000000000400000001", 0, 0));
  EXPECT_GE(tail.Take().count, 100000000u);  // not 200000000 / 16
}

// A single worker waits for no other at a bounded run's end: its segments
// keep growing to the end (each one a start of 50.8 million divisions near
// 10^18), where several workers' take their shares from the start and
// shrink to shares of what is left at the end.
TEST(WheelStrategyTest, ASingleWorkersTailDoesNotShrink) {
  for (const uint32_t workers : {1u, 2u}) {
    Owner owner;
    ASSERT_NO_FATAL_FAILURE(owner.Prepare(workers, "1000000000000000001", "1000000004000000001", 0, 0));
    std::vector<uint64_t> runs;
    for (SegmentTask segment; owner.TakeNext(&segment);) {
      runs.push_back(uint64_t(segment.count) + segment.runRest);
      owner.HandInRun(segment);
    }
    if (workers == 1) {
      EXPECT_EQ(runs.size(), 5u);  // 1, 1, 2, 4 and the rest, 2.36 times the first
    } else {
      ASSERT_GE(runs.size(), 3u);
      EXPECT_GT(runs.front(), runs.back() * 2) << "the tail shrinks";
    }
  }
}

// A long wheel run is cut into pieces that adjoin (each counted on its own
// while the worker's sieve runs on through them), at most MOST_PIECES of
// them and most of 2^28 numbers; with every prime's line kept a run is one
// piece.
TEST(WheelStrategyTest, ALongRunIsCutIntoAdjoiningPieces) {
  for (const int lines : {0, 1}) {
    Owner owner;
    ASSERT_NO_FATAL_FAILURE(owner.Prepare(2, "1000000000000000001", "1000000040000000001", 0, lines));
    // Past the first runs, which grow from the run's start.
    SegmentTask run = owner.TakeGrown(~0u, 6);
    uint32_t pieces = 0;
    uint64_t candidates = 0;
    SegmentTask piece = run;
    do {
      EXPECT_EQ(Low(piece), Low(run) + 2 * candidates);
      candidates += piece.count;
      ++pieces;
    } while (CSegmentSearch::NextInRun(&piece));
    EXPECT_EQ(candidates, uint64_t(run.count) + run.runRest);
    if (lines) {
      EXPECT_EQ(pieces, 1u);
    } else {
      EXPECT_GE(pieces, 2u);
      EXPECT_LE(pieces, WheelStrategy::MOST_PIECES);
      EXPECT_GE(run.count, (1u << 27) - 1);  // 2^28 numbers, odd ones
    }
  }
}

// The primes of [999999999999, 1000003000001] by GMP: their texts and
// their distances from the first.
struct ExpectedPrimes {
  std::vector<std::string> texts;
  std::vector<uint64_t> positions;
};

const ExpectedPrimes& Expected() {
  static const ExpectedPrimes expected = [] {
    ExpectedPrimes e;
    mpz_t v;
    mpz_init_set_str(v, "999999999999", 10);
    for (uint64_t d = 0; d < 3000002; d += 2, mpz_add_ui(v, v, 2)) {
      if (mpz_probab_prime_p(v, 30) == 0) continue;
      std::vector<char> digits(mpz_sizeinbase(v, 10) + 2);
      e.texts.push_back(mpz_get_str(digits.data(), 10, v));
      e.positions.push_back(d);
    }
    mpz_clear(v);
    return e;
  }();
  return expected;
}

// Splits text into its lines, each ending in lineEnd; false at a line
// without it.
bool SplitLines(const std::string& text, const std::string& lineEnd, std::vector<std::string>* lines) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t found = text.find(lineEnd, at);
    if (found == std::string::npos) return false;
    lines->push_back(text.substr(at, found - at));
    at = found + lineEnd.size();
  }
  return true;
}

struct FormCase {
  const char* name;
  int form;
  int withPositions;
};

class WheelStrategyFormTest : public testing::TestWithParam<FormCase> {};

// A segment's primes by the wheel sieve in each form of the run: every
// candidate decided, the count, the positions when kept, and the lines or
// the newest prime's digits, against GMP.
TEST_P(WheelStrategyFormTest, DecidesASegmentsCandidates) {
  const FormCase c = GetParam();
  Owner owner;
  ASSERT_NO_FATAL_FAILURE(owner.Prepare(1, "999999999999", "1000003000001", 0, c.form, c.withPositions));
  CSegmentSearch::Scratch scratch(owner.search);
  ASSERT_EQ(scratch.IsReady(), 1);
  const uint64_t first = 999999999999ull;
  const std::string lineEnd = PrimeTextLineEnd(c.form);
  std::vector<std::string> lines;
  std::vector<uint64_t> positions;
  uint64_t count = 0;
  SegmentTask run;
  int segments = 0;
  while (owner.TakeNext(&run)) {
    SegmentTask segment = run;
    do {
      ++segments;
      ASSERT_EQ(owner.search.Decide(segment, &scratch, 4), 1);
      owner.search.HandIn(segment);
      const SegmentResult* result = owner.search.InTurn();
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->candidates, segment.count);
      count += result->primeCount;
      const std::string text(result->text ? result->text : "", result->textBytes);
      if (c.form == PRIME_TEXT_NEWEST) {
        // The segment's newest prime: the last before the next segment's first.
        const std::vector<std::string>& texts = Expected().texts;
        ASSERT_LE(count, texts.size());
        if (result->primeCount != 0) {
          EXPECT_EQ(text, texts[count - 1]);
        }
      } else if (!lineEnd.empty()) {
        EXPECT_TRUE(SplitLines(text, lineEnd, &lines)) << text;
      } else {
        EXPECT_EQ(result->textBytes, 0u);
      }
      if (result->primeCount != 0 && c.form != PRIME_TEXT_NONE) {
        // Where the result says its newest prime's digits lie.
        EXPECT_EQ(text.substr(result->newestBegin, result->newestDigits), Expected().texts[count - 1]);
      }
      if (c.withPositions && !lineEnd.empty()) {
        // Each line's end, as the round cuts and splits the text by them.
        for (uint32_t i = 0, begin = 0; i < result->primeCount; begin = result->lineEnd[i++]) {
          ASSERT_LE(result->lineEnd[i], text.size());
          ASSERT_EQ(text.substr(result->lineEnd[i] - lineEnd.size(), lineEnd.size()), lineEnd);
          EXPECT_EQ(text.find(lineEnd, begin) + lineEnd.size(), result->lineEnd[i]);
        }
      }
      for (uint32_t i = 0; c.withPositions && i < result->primeCount; ++i) {
        positions.push_back(Low(segment) + 2ull * result->primeIndex[i] - first);
      }
      owner.search.Counted();
    } while (CSegmentSearch::NextInRun(&segment));
  }
  EXPECT_GE(segments, 2);
  const ExpectedPrimes& expected = Expected();
  EXPECT_EQ(count, expected.texts.size());
  if (!lineEnd.empty()) {
    EXPECT_EQ(lines, expected.texts);
  }
  if (c.withPositions) {
    EXPECT_EQ(positions, expected.positions);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, WheelStrategyFormTest,
                         testing::Values(FormCase{"LinesWithPositions", PRIME_TEXT_LF, 1},
                                         FormCase{"CrLfLines", PRIME_TEXT_CRLF, 0},
                                         FormCase{"Newest", PRIME_TEXT_NEWEST, 0},
                                         FormCase{"NewestWithPositions", PRIME_TEXT_NEWEST, 1},
                                         FormCase{"CountOnly", PRIME_TEXT_NONE, 0},
                                         FormCase{"PositionsOnly", PRIME_TEXT_NONE, 1}),
                         [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

struct RunOnCase {
  const char* name;
  std::vector<uint32_t> lengths;  // candidates of the segments, taken in turn
  std::vector<int> workers;       // the scratch that decides each segment, in turn
  uint64_t sieveRun;              // LimitSieveRuns; 0: none
};

class WheelStrategyRunOnTest : public testing::TestWithParam<RunOnCase> {};

// Segments decided by workers whose sieves run on through the segments of
// a worker's run, start again at another run, and end their runs inside
// segments where the memory bound cuts them: the lines and positions of
// every segment against GMP.
TEST_P(WheelStrategyRunOnTest, EverySegmentsPrimesWhateverItsWorker) {
  const RunOnCase c = GetParam();
  BigNum start;
  BigNum end;
  ASSERT_EQ(bn_from_decimal(&start, "999999999999", 1024), BN_OK);
  ASSERT_EQ(bn_from_decimal(&end, "1000003000001", 1024), BN_OK);
  WheelStrategy strategy;
  ASSERT_EQ(strategy.Prepare(&start, &end, 0, 3, PRIME_TEXT_LF, 1), 1);
  strategy.LimitSieveRuns(c.sieveRun);
  WheelScratch scratches[3];
  SegmentResult result{};
  SegmentResultSetForm(&result, PRIME_TEXT_LF, 1);
  const std::atomic<int32_t> stop{0};
  const std::atomic<int32_t> error{0};
  std::vector<std::string> lines;
  std::vector<uint64_t> positions;
  const uint64_t first = 999999999999ull;
  const uint64_t last = 1000003000001ull - 2;
  // The segments and their workers; a worker's consecutive segments are
  // one run of it (runRest: the run's candidates after each).
  struct Piece {
    uint64_t first;
    uint32_t count;
    int worker;
  };
  std::vector<Piece> pieces;
  for (uint64_t next = first; next <= last; next += 2ull * pieces.back().count) {
    const uint64_t left = (last - next) / 2 + 1;
    const uint32_t length = c.lengths[pieces.size() % c.lengths.size()];
    pieces.push_back(Piece{next, left < length ? static_cast<uint32_t>(left) : length,
                           c.workers[pieces.size() % c.workers.size()]});
  }
  for (size_t k = 0; k < pieces.size(); ++k) {
    SegmentTask segment{};
    segment.sequence = k;
    segment.step = 2;
    segment.first[0] = pieces[k].first;
    segment.count = pieces[k].count;
    for (size_t j = k + 1; j < pieces.size() && pieces[j].worker == pieces[k].worker; ++j) {
      segment.runRest += pieces[j].count;
    }
    SegmentResultClear(&result);
    ASSERT_EQ(strategy.Decide(segment, &scratches[pieces[k].worker], &result, &stop, &error), 1);
    ASSERT_EQ(SegmentResultSeal(&result), 1);
    EXPECT_EQ(result.candidates, segment.count);
    ASSERT_TRUE(SplitLines(std::string(result.text ? result.text : "", result.textBytes), "\n", &lines));
    for (uint32_t i = 0; i < result.primeCount; ++i) {
      positions.push_back(pieces[k].first + 2ull * result.primeIndex[i] - first);
    }
  }
  SegmentResultRelease(&result);
  EXPECT_EQ(lines, Expected().texts);
  EXPECT_EQ(positions, Expected().positions);
}

INSTANTIATE_TEST_SUITE_P(
    Workers, WheelStrategyRunOnTest,
    testing::Values(RunOnCase{"OneWorkerAdjoining", {100000, 1, 7, 250000, 3}, {0}, 0},
                    RunOnCase{"TwoWorkersInRunsOfTwo", {60000, 90001}, {0, 0, 1, 1}, 0},
                    RunOnCase{"WorkersJumpingBackAndForth", {70000, 5, 130000}, {0, 1, 0, 2, 1}, 0},
                    RunOnCase{"SieveRunsEndInsideSegments", {250000, 2}, {0}, 100003},
                    RunOnCase{"RunsEndingAndWorkersJumping", {40000, 150001}, {0, 0, 1}, 30001}),
    [](const testing::TestParamInfo<RunOnCase>& info) { return std::string(info.param.name); });

// Once nothing more is counted (a limit reached, an error) a long segment
// ends between the sieve's segments.
TEST(WheelStrategyTest, AClosedCountEndsALongSegment) {
  Owner owner;
  ASSERT_NO_FATAL_FAILURE(owner.Prepare(1, "1000000000001", "", 0, 0));
  CSegmentSearch::Scratch scratch(owner.search);
  const SegmentTask segment = owner.TakeGrown(100000000u, 60);
  ASSERT_GT(segment.count, 100000000u);  // a second of sieving, minutes under a sanitizer
  owner.search.CloseCount();
  EXPECT_EQ(owner.search.Decide(segment, &scratch, 4), 1);
  owner.search.HandIn(segment);
  ASSERT_NE(owner.search.InTurn(), nullptr);
  EXPECT_EQ(owner.search.InTurn()->primeCount, 0u);  // not the 4 million of the whole segment
}

// A stop inside a long run: the pieces decided before it are kept, and the
// piece it cuts keeps what its sieve read (more than nothing, less than the
// piece), handed in as a prefix after which nothing is counted. The prefix's
// count and newest prime are those of the same numbers decided unstopped.
TEST(WheelStrategyTest, AStopInsideARunKeepsItsSievedPrefix) {
  const std::string start = "100000000000001";  // 10^14 + 1: runs of several pieces
  Owner owner;
  ASSERT_NO_FATAL_FAILURE(owner.Prepare(1, start, "", 0, PRIME_TEXT_NEWEST, 0));
  SegmentTask run{};
  for (int takes = 0; takes < 60 && run.runRest == 0; ++takes) {
    if (takes > 0) owner.HandInRun(run);
    ASSERT_TRUE(owner.TakeNext(&run));
  }
  ASSERT_GT(run.runRest, 0u) << "the runs here are no longer cut into pieces";
  CSegmentSearch::Scratch scratch(owner.search);
  SegmentTask piece = run;
  ASSERT_EQ(owner.search.Decide(piece, &scratch, 4), CSegmentSearch::DECIDE_DONE);
  owner.search.HandIn(piece);
  ASSERT_NE(owner.search.InTurn(), nullptr);
  EXPECT_EQ(owner.search.InTurn()->candidates, piece.count);
  owner.search.Counted();

  owner.stop = 1;
  ASSERT_TRUE(CSegmentSearch::NextInRun(&piece));
  ASSERT_EQ(owner.search.Decide(piece, &scratch, 4), CSegmentSearch::DECIDE_CUT);
  owner.search.HandInPrefix(piece);
  const SegmentResult* prefix = owner.search.InTurn();
  ASSERT_NE(prefix, nullptr);
  EXPECT_EQ(owner.search.InTurnIsPrefix(), 1);
  EXPECT_GT(prefix->candidates, 0u);
  EXPECT_LT(prefix->candidates, piece.count);
  ASSERT_GT(prefix->primeCount, 0u);
  const std::string newest(prefix->text, prefix->textBytes);

  // The same numbers, decided by a search over them alone, not stopped.
  const uint64_t first = Low(piece);
  Owner unstopped;
  ASSERT_NO_FATAL_FAILURE(unstopped.Prepare(1, std::to_string(first), std::to_string(first + 2 * prefix->candidates - 1),
                                            0, PRIME_TEXT_NEWEST, 0));
  CSegmentSearch::Scratch fresh(unstopped.search);
  uint64_t candidates = 0;
  uint64_t primes = 0;
  std::string lastNewest;
  for (SegmentTask segment; unstopped.TakeNext(&segment);) {
    do {
      ASSERT_EQ(unstopped.search.Decide(segment, &fresh, 4), CSegmentSearch::DECIDE_DONE);
      unstopped.search.HandIn(segment);
      const SegmentResult* result = unstopped.search.InTurn();
      ASSERT_NE(result, nullptr);
      candidates += result->candidates;
      primes += result->primeCount;
      if (result->primeCount != 0) lastNewest.assign(result->text, result->textBytes);
      unstopped.search.Counted();
    } while (CSegmentSearch::NextInRun(&segment));
  }
  EXPECT_EQ(candidates, prefix->candidates);
  EXPECT_EQ(primes, prefix->primeCount);
  EXPECT_EQ(lastNewest, newest);
}

}  // namespace
