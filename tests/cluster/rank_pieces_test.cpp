// How a cluster search cuts its range: a dense written range into pieces
// whose output is about a rank's backlog, whatever its size, so that no rank
// needs a spool file; a part per rank where nothing is written or the primes
// are sparse; and the pieces of all the ranks together are the range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/candidate_range.h"
#include "console/search_options.h"
#include "console/search_plan.h"
#include "jobs/job_limits.h"
#include "mpi/flow/rank_pieces.h"

namespace {

SearchOptions Range(const std::string& start, const std::string& end, int oddOnly = 1) {
  SearchOptions options;
  options.start = start;
  options.end = end;
  options.oddOnly = oddOnly;
  options.threads = 1;
  options.outputMode = OUTPUT_FILE_NEW;
  return options;
}

SearchPlan Whole(const SearchOptions& options) {
  SearchPlan whole;
  std::string error;
  EXPECT_TRUE(PlanSearchPart(options, 1, 1, &whole, &error)) << error;
  return whole;
}

// A dense written range: its true output (the primes of [start, end) as CR
// LF lines, from the prime counts) comes in pieces of about a backlog's
// memory, none needing more.
TEST(ClusterPiecesTest, ADenseRangeComesInPiecesOfABacklogsOutput) {
  struct Case {
    const char* start;
    const char* end;
    int ranks;
    double trueBytes;
  };
  const Case cases[] = {
      // pi(10^10) - pi(10^9) primes of 10 digits.
      {"1000000000", "10000000000", 7, (455052511.0 - 50847534.0) * 12},
      // pi(2 * 10^9) - pi(10^9), of 10 digits; odd and even candidates.
      {"1000000000", "2000000000", 3, (98222287.0 - 50847534.0) * 12},
      // pi(10^11) - pi(10^10) primes of 11 digits.
      {"10000000000", "100000000000", 15, (4118054813.0 - 455052511.0) * 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + ".." + c.end);
    for (int oddOnly : {1, 0}) {
      const SearchOptions options = Range(c.start, c.end, oddOnly);
      const ClusterPieces plan = PlanClusterPieces(options, Whole(options), c.ranks, 2);
      EXPECT_EQ(plan.count % c.ranks, 0u);
      const double perPiece = c.trueBytes / plan.count;
      EXPECT_GT(perPiece, 0.5 * CLUSTER_PIECE_OUTPUT);
      EXPECT_LT(perPiece, 1.1 * CLUSTER_PIECE_OUTPUT);
      EXPECT_FALSE(plan.mayOutgrowBacklog);
    }
  }
}

// Where the output is small, unknown or absent, or too large for the
// number of pieces: how many, whether a piece may outgrow a backlog, and
// how many a rank holds (one where pieces are cut by their cost).
TEST(ClusterPiecesTest, SmallSparseUnwrittenAndHugeRanges) {
  struct Case {
    const char* start;
    const char* end;
    std::size_t lineEnd;
    uint32_t count;
    bool mayOutgrow;
    int held;  // pieces a rank's search holds
  };
  const Case cases[] = {
      // 16 rounds of 4 ranks, the least, for 9.7 MB.
      {"2", "200000000", 2, 64, false, 2},
      // A piece keeps at least 65536 candidates: 1000000 odd ones give 3
      // rounds of 4.
      {"2", "2000000", 2, 12, false, 2},
      {"2", "200000", 2, 4, false, 2},
      // Not written: pieces of 2^28 candidates or more, at most 64 rounds.
      {"2", "200000000", 0, 4, true, 1},
      {"2", "10000000000", 0, 16, true, 1},
      {"2", "1000000000000", 0, 256, true, 1},
      // From 2^64 on: pieces of 2^22 candidates or more, and their primes
      // may be many.
      {"18446744073709551616", "18446744073759551616", 2, 4, true, 1},
      {"18446744073709551616", "18446744073809551616", 2, 8, true, 1},
      {"18446744073709551616", "18446744074709551616", 2, 116, true, 1},
      {"18446744073709551616", "18446744173709551616", 2, 256, true, 1},
      // Below 2^64 but far larger than 65536 pieces of a backlog.
      {"1000000", "1000000000000000000", 2, 65536, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + ".." + c.end + " lineEnd " + std::to_string(c.lineEnd));
    const SearchOptions options = Range(c.start, c.end);
    const ClusterPieces plan = PlanClusterPieces(options, Whole(options), 4, c.lineEnd);
    EXPECT_EQ(plan.count, c.count);
    EXPECT_EQ(plan.mayOutgrowBacklog, c.mayOutgrow);
    EXPECT_EQ(plan.held, c.held);
  }
}

// The ranks' pieces, taken in turn (piece p of rank p mod R), follow one
// another from the range's first candidate to its last.
TEST(ClusterPiecesTest, TheRanksPiecesInTurnAreTheWholeRange) {
  const SearchOptions options = Range("1000001", "3000000000");
  const SearchPlan whole = Whole(options);
  const int ranks = 5;
  const uint32_t count = PlanClusterPieces(options, whole, ranks, 2).count;
  std::vector<std::vector<SearchPlan>> pieces(ranks);
  for (int rank = 0; rank < ranks; ++rank) {
    std::string error;
    ASSERT_TRUE(RankPieces(options, whole, rank, ranks, count, &pieces[rank], &error)) << error;
    EXPECT_EQ(pieces[rank].size(), count / ranks);
  }
  std::string next = whole.first;
  for (uint32_t piece = 0; piece < count; ++piece) {
    const SearchPlan& plan = pieces[piece % ranks][piece / ranks];
    EXPECT_EQ(plan.first, next) << "piece " << piece;
    EXPECT_LT(CompareDecimal(plan.first, plan.last), 0) << "piece " << piece;
    next = plan.last;
  }
  EXPECT_EQ(next, whole.last);
}

}  // namespace
