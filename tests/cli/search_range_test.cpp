// Closed ranges and their parts: the candidate positions against a plain
// enumeration, and the parts of a range, run one by one, against the whole
// range and GMP's list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/search_command.h"
#include "console/candidate_range.h"
#include "console/exit_status.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/prime_oracle.h"

namespace {

// Positions from small starts against the engine's stepping: after each
// candidate n comes n + 2 when stepping odd-only and n is odd, else n + 1.
TEST(CandidateRangeTest, PositionsMatchTheStepping) {
  for (int oddOnly = 0; oddOnly <= 1; ++oddOnly) {
    for (unsigned start = 0; start < 12; ++start) {
      std::vector<unsigned> candidates;
      for (unsigned n = start; n < 40; n += oddOnly && n % 2 == 1 ? 2 : 1) candidates.push_back(n);
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        EXPECT_EQ(CandidateAt(std::to_string(start), std::to_string(i), oddOnly),
                  std::to_string(candidates[i]))
            << start << " " << i << " " << oddOnly;
      }
      for (unsigned end = 0; end <= 40; ++end) {
        std::size_t below = 0;
        while (below < candidates.size() && candidates[below] < end) ++below;
        EXPECT_EQ(CandidatesBelow(std::to_string(start), std::to_string(end), oddOnly),
                  std::to_string(below))
            << start << " " << end << " " << oddOnly;
      }
    }
  }
}

TEST(CandidateRangeTest, PartBoundariesAreNearlyEqualAndCoverTheRange) {
  // 2^1024 candidates in 7 parts: sizes differ by at most one.
  const std::string total = PowerOfTwoPlus(1024, 0);
  std::string previous = PartBoundary(total, 0, 7);
  EXPECT_EQ(previous, "0");
  std::vector<std::string> sizes;
  for (uint32_t k = 1; k <= 7; ++k) {
    const std::string boundary = PartBoundary(total, k, 7);
    sizes.push_back(SubtractDecimal(boundary, previous));
    previous = boundary;
  }
  EXPECT_EQ(previous, total);
  for (const std::string& size : sizes) {
    const std::string difference = CompareDecimal(size, sizes[0]) >= 0
                                       ? SubtractDecimal(size, sizes[0])
                                       : SubtractDecimal(sizes[0], size);
    EXPECT_LE(CompareDecimal(difference, "1"), 0) << size;
  }
}

struct RangeCase {
  std::string start;
  std::string end;  // "" for a count range
  uint32_t count;
  int oddOnly;
  uint32_t parts;
  uint32_t threads;
};

const std::vector<RangeCase>& RangeCases() {
  static const std::vector<RangeCase> cases = {
      {"2", "3000", 0, 1, 7, 1},
      {"2", "3000", 0, 0, 3, 8},
      // 22 candidates from 2, every number: the boundary of 2 parts is 13.
      {"2", "24", 0, 0, 2, 2},
      // Fewer candidates than parts: most parts are empty.
      {"2", "5", 0, 1, 7, 4},
      {PowerOfTwoPlus(127, 0), PowerOfTwoPlus(127, 2000), 0, 1, 5, 4},
      {"1000", "", 500, 1, 3, 8},
      {"1000", "", 3, 0, 8, 2},
      {PowerOfTwoPlus(127, -1), "", 700, 1, 4, 1},
  };
  return cases;
}

std::string RunToDisplay(SearchOptions options, int* status) {
  CapturedStream out, err;
  *status = RunSearchCommand(options, out.File(), err.File());
  return out.Text();
}

TEST(SearchPartTest, PartsConcatenateToTheWholeRangeAndItsPrimes) {
  for (const RangeCase& c : RangeCases()) {
    SCOPED_TRACE(c.start.substr(0, 12) + " " + c.end.substr(0, 12) + " " +
                 std::to_string(c.count) + " parts " + std::to_string(c.parts));
    SearchOptions options;
    options.start = c.start;
    options.end = c.end;
    options.count = c.count == 0 ? options.count : c.count;
    options.countGiven = c.count != 0;
    options.closed = true;
    options.oddOnly = c.oddOnly;
    options.threads = c.threads;
    int status = -1;
    const std::string whole = RunToDisplay(options, &status);
    EXPECT_EQ(status, EXIT_STATUS_OK);
    EXPECT_EQ(whole, OraclePrimes(c.start, c.end, c.count, c.oddOnly, "\n"));
    std::string joined;
    options.parts = c.parts;
    for (uint32_t k = 1; k <= c.parts; ++k) {
      options.part = k;
      joined += RunToDisplay(options, &status);
      EXPECT_EQ(status, EXIT_STATUS_OK) << k;
    }
    EXPECT_EQ(joined, whole);
  }
}

TEST(SearchPartTest, ACountRangePastTheLargestValueIsNotSplit) {
  SearchOptions options;
  options.start = PowerOfTwoPlus(1024, -5);
  options.count = 10;
  options.countGiven = true;
  options.part = 2;
  options.parts = 2;
  CapturedStream out, err;
  EXPECT_EQ(RunSearchCommand(options, out.File(), err.File()), EXIT_STATUS_BAD_INPUT);
  EXPECT_EQ(out.Text(), "");
  EXPECT_NE(err.Text().find("2^1024 - 1"), std::string::npos) << err.Text();
}

}  // namespace
