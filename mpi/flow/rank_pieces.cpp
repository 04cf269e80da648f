#include "mpi/flow/rank_pieces.h"

#include "console/candidate_range.h"

namespace {

constexpr uint32_t LEAST_ROUNDS = 16;
// Pieces cut by their cost: enough rounds that a rank of half the others'
// speed, or one held up by other load, leaves them little to wait for at
// the end.
constexpr uint32_t MOST_COST_ROUNDS = 64;
constexpr uint32_t MOST_PIECES = 65536;
// A piece is not made smaller than this many candidates: each costs an
// engine start (a job, its threads and the sieve's set-up).
constexpr uint64_t LEAST_PIECE = 65536;
// The least candidates of a piece whose primes are only counted (some 0.3 s
// of a thread's sieve), and of one from 2^64 on (some 0.3 s of a thread at
// 128 bits, 2 s at 512 bits, against an engine start of 0.05 s there; 0.16
// s at 1024 bits).
constexpr uint64_t LEAST_COUNTED_PIECE = uint64_t(1) << 28;
constexpr uint64_t LEAST_SPARSE_PIECE = uint64_t(1) << 22;

// Digits only, below 2^64: its value in *value.
bool FitsWord(const std::string& digits, uint64_t* value) {
  if (digits.size() > 20 || CompareDecimal(digits, "18446744073709551615") > 0) return false;
  *value = 0;
  for (char c : digits) *value = *value * 10 + static_cast<uint64_t>(c - '0');
  return true;
}

unsigned DigitsOf(uint64_t value) {
  unsigned digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// The bytes of the primes of values [low, low + span), roughly: the prime
// number theorem's span / ln(end), with ln(end) taken as 2.3 per digit, each
// prime a line of the end's digits. In integers, so that every rank, whatever
// its library, comes to the same count.
uint64_t ExpectedOutput(uint64_t low, uint64_t span, std::size_t lineEndBytes) {
  const uint64_t end = span > ~low ? ~uint64_t(0) : low + span;
  const uint64_t digits = DigitsOf(end);
  const uint64_t primes = span / (23 * digits) * 10;
  return primes * (digits + lineEndBytes);
}

}  // namespace

ClusterPieces PlanClusterPieces(const SearchOptions& options, const SearchPlan& whole, int ranks,
                                std::size_t lineEndBytes) {
  ClusterPieces plan;
  const uint32_t ranksCount = static_cast<uint32_t>(ranks);
  plan.count = ranksCount;
  uint64_t low = 0, candidates = 0;
  if (!FitsWord(SubtractDecimal(whole.last, whole.first), &candidates)) return plan;
  // Not written, or from 2^64 on, where the primes are sparse: pieces by
  // their cost, so that the ranks that ask more often take more of them: 64
  // rounds of the ranks where each piece still costs far more than its
  // engine start, fewer for a smaller range, down to a part per rank; a
  // rank holds one at a time.
  const bool word = FitsWord(whole.start, &low);
  if (lineEndBytes == 0 || !word) {
    const uint64_t least = word ? LEAST_COUNTED_PIECE : LEAST_SPARSE_PIECE;
    uint64_t rounds = candidates / (least * ranksCount);
    if (rounds > MOST_COST_ROUNDS) rounds = MOST_COST_ROUNDS;
    if (rounds < 1) rounds = 1;
    plan.count = static_cast<uint32_t>(rounds) * ranksCount;
    plan.held = 1;
    return plan;
  }
  const uint64_t step = options.oddOnly ? 2 : 1;
  const uint64_t span = candidates > ~uint64_t(0) / step ? ~uint64_t(0) : candidates * step;
  const uint64_t bytes = ExpectedOutput(low, span, lineEndBytes);
  uint64_t rounds = bytes / (uint64_t(CLUSTER_PIECE_OUTPUT) * ranksCount) + 1;
  if (rounds < LEAST_ROUNDS) rounds = LEAST_ROUNDS;
  if (rounds > MOST_PIECES / ranksCount) rounds = MOST_PIECES / ranksCount;
  const uint64_t largest = candidates / (LEAST_PIECE * ranksCount);
  if (rounds > largest) rounds = largest > 0 ? largest : 1;
  plan.count = static_cast<uint32_t>(rounds) * ranksCount;
  plan.mayOutgrowBacklog = bytes / plan.count > CLUSTER_PIECE_OUTPUT;
  return plan;
}

bool RankPieces(const SearchOptions& options, const SearchPlan& whole, int rank, int ranks,
                uint32_t count, std::vector<SearchPlan>* pieces, std::string* error) {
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

bool ClusterPiece(const SearchOptions& options, const SearchPlan& whole, uint32_t count,
                  uint32_t index, SearchPlan* piece) {
  std::string error;
  return index < count && SplitSearchPlan(options, whole, index + 1, count, piece, &error);
}
