// How a cluster search cuts its range for the ranks: contiguous pieces,
// many more than the ranks, which rank 0 hands out to whichever rank asks
// (mpi/flow/cluster_protocol.h). Rank 0 writes the pieces in order, so while it writes one
// the next ones are being searched everywhere, and the output comes at the
// pace of all the ranks together, as zentrovar-cli's segments come from all
// its threads; with one part per rank, rank 0 could begin the second part
// only once the first, searched by one rank alone, had ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/search_options.h"
#include "console/search_plan.h"

// The output a piece of a written range is cut to: a rank's backlog holds
// its next pieces in memory while the pieces before them are written (see
// DefaultClusterFlowSizes), so that the ranks need no spool file and each
// piece is ready in its turn.
constexpr std::size_t CLUSTER_PIECE_OUTPUT = std::size_t(4) << 20;

struct ClusterPieces {
  uint32_t count = 1;  // of the whole range
  // Whether a piece's primes may pass CLUSTER_PIECE_OUTPUT: the range is
  // too large for that many pieces, or its output cannot be foreseen.
  bool mayOutgrowBacklog = true;
  // How many pieces a rank's search holds, the one under way among them:
  // it asks for the next when it has fewer left to search. Two where a
  // piece takes tens of milliseconds (a dense written range), so that the
  // search never waits for an answer; one where pieces are cut by their
  // cost, so that at the end a slow rank holds no piece that a faster one
  // could have searched meanwhile.
  int held = 2;
};

// How the whole range is cut for a job of the given number of ranks, when
// each prime's line takes lineEndBytes bytes more than its digits (0: the
// primes are not written). Below 2^64 a written range is
// cut into pieces of about CLUSTER_PIECE_OUTPUT of primes, at least 16
// rounds of the ranks (fewer for a range too small to give each a
// worthwhile piece), at most 65536 pieces. When nothing is written, or
// from 2^64 on, where the primes are sparse and an engine start costs a
// noticeable time (the sieve's set-up, 0.05 s at 512 bits, 0.16 s at
// 1024): pieces of at least 2^28 candidates (counted only) or 2^22 (from
// 2^64 on), at most 64 rounds of the ranks, at least a part per rank, one
// held at a time.
// Every rank comes to the same pieces.
ClusterPieces PlanClusterPieces(const SearchOptions& options, const SearchPlan& whole, int ranks,
                                std::size_t lineEndBytes);

// The pieces one rank searches when the whole range is cut into count
// pieces. False with a message when a piece (of any rank) cannot be given
// to the job as a closed range.
bool RankPieces(const SearchOptions& options, const SearchPlan& whole, int rank, int ranks,
                uint32_t count, std::vector<SearchPlan>* pieces, std::string* error);

// Piece number index (from 0) of whole cut into count pieces, for work
// handed out on demand; false when there is no such piece.
bool ClusterPiece(const SearchOptions& options, const SearchPlan& whole, uint32_t count,
                  uint32_t index, SearchPlan* piece);
