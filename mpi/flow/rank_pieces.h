// How a cluster search deals its range to the ranks: cut into contiguous
// pieces, many more than the ranks, which go to the ranks in turn (piece p to
// rank p mod R). Rank 0 writes the pieces in order, so while it writes one
// the next ones are being searched everywhere, and the output comes at the
// pace of all the ranks together, as zentrovar-cli's segments come from all
// its threads; with one part per rank, rank 0 could begin the second part
// only once the first, searched by one rank alone, had ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/search_plan.h"

// The number of pieces of whole for ranks ranks: 16 rounds of the ranks for
// a range below 2^64 whose primes are written (fewer for one too small to
// give each a worthwhile piece); one round, a part per rank, when nothing is
// written or from 2^64 on, where the primes are sparse (a rank's backlog
// takes a whole part's) and an engine start costs a noticeable time (the
// sieve's set-up, 0.05 s at 512 bits, 0.16 s at 1024).
uint32_t ClusterPieceCount(const SearchPlan& whole, int ranks, bool written);

// Rank's pieces of whole, in order. False with a message when a piece (of
// any rank) cannot be given to the job as a closed range.
bool RankPieces(const SearchOptions& options, const SearchPlan& whole, int rank, int ranks,
                bool written, std::vector<SearchPlan>* pieces, std::string* error);
