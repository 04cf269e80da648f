#include "mpi/flow/rank_pieces.h"

#include "cli/candidate_range.h"

namespace {

constexpr uint32_t ROUNDS = 16;
// A piece is not made smaller than this many candidates: each costs an
// engine start (the sieve's set-up for its first candidate).
constexpr uint32_t LEAST_PIECE = 65536;

}  // namespace

uint32_t ClusterPieceCount(const SearchPlan& whole, int ranks, bool written) {
  const std::string size = SubtractDecimal(whole.last, whole.first);
  const bool dense = CompareDecimal(whole.start, "18446744073709551616") < 0;  // 2^64
  uint32_t rounds = 1;
  while (written && dense && rounds < ROUNDS &&
         CompareDecimal(size, std::to_string(uint64_t(LEAST_PIECE) * uint64_t(ranks) *
                                             (rounds + 1))) >= 0) {
    ++rounds;
  }
  return rounds * static_cast<uint32_t>(ranks);
}

bool RankPieces(const SearchOptions& options, const SearchPlan& whole, int rank, int ranks,
                bool written, std::vector<SearchPlan>* pieces, std::string* error) {
  const uint32_t count = ClusterPieceCount(whole, ranks, written);
  pieces->clear();
  // Every piece is checked on every rank, so that all of them refuse the
  // same range together.
  for (uint32_t piece = 0; piece < count; ++piece) {
    SearchPlan plan;
    if (!SplitSearchPlan(options, whole, piece + 1, count, &plan, error)) return false;
    if (piece % static_cast<uint32_t>(ranks) == static_cast<uint32_t>(rank)) pieces->push_back(plan);
  }
  return true;
}
