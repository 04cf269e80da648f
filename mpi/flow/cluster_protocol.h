// The messages between the ranks of a cluster search, and the flow control
// that bounds what every rank holds.
//
// The range is cut into pieces (mpi/flow/rank_pieces.h) that rank 0 hands
// out on demand (below); a
// rank sends the primes of each of its pieces to rank 0 as whole lines, in
// batches of at most a batch's bytes, and the piece's end. Rank 0 takes the
// pieces in order, its own from its own backlog, and writes them. A rank
// starts with a window of credits, spends one per batch and gets it back
// once rank 0 has taken the batch (handed it to its writer, or dropped it
// after a stop): so at most a window of batches per rank is under way, and
// rank 0 takes a rank's batches only in its piece's turn. A rank keeps what
// is not yet under way in its backlog (memory up to a limit, then a spool
// file of its own), so its search goes on; with no room left there its
// search waits (the output queue's gate). A rank ends with one DONE after its last batch, then waits
// until every credit and its stop have come; rank 0 takes every rank's
// messages up to its DONE, so no message is left unreceived and no rank
// waits for ever.
//
// A lost rank (its host gone from the network, its processes stopped) would
// leave rank 0 waiting for its piece for ever: every rank sends rank 0 a
// sign of life when it has sent nothing for a heartbeat's time, and rank 0
// ends the job once a rank that has not sent its DONE has sent nothing for
// the rank timeout. Rank 0 likewise sends every rank it has not yet
// stopped a sign of life when it sent it nothing for a heartbeat's time,
// and a rank whose rank 0 has sent nothing for the rank timeout (rank 0's
// host gone, its process stopped) ends on its own, since no stop would
// ever come.
#pragma once

#include <cstddef>
#include <cstdint>

enum ClusterTag : int {
  TAG_DATA = 1,    // rank -> 0: bytes of whole lines of the rank's piece under way
  TAG_DONE = 2,    // rank -> 0: a RankReport; the rank's last message
  TAG_CREDIT = 3,  // 0 -> rank: one int32, the credits given back
  TAG_STOP = 4,    // 0 -> rank: no payload; abort the search, send nothing more. Rank 0
                   // sends every rank one, its last message to it: before the rank's
                   // DONE to stop it, or once the DONE is in.
  TAG_PIECE_END = 5,  // rank -> 0: no payload; the end of the rank's piece under way
  TAG_ALIVE = 6,      // rank -> 0 and 0 -> rank: no payload; the sender is there
                      // (sent when it sent nothing else for a heartbeat's time)
  TAG_ASK = 7,        // rank -> 0: no payload; the rank wants its next piece
  TAG_PIECE = 8,      // 0 -> rank: one int32, the number of the rank's next piece, or
                      // -1: no piece is left
};

// Work on demand: every rank begins with piece number rank; from then on a
// rank asks rank 0 for another whenever its search has fewer than
// CLUSTER_PIECES_HELD pieces left to search (or the plan's own number,
// mpi/flow/rank_pieces.h) (one ask at a time, so that the
// ranks' asks are served in turn), and rank 0 hands out the next piece in
// order to whichever rank asks, but never one CLUSTER_HANDOUT_WINDOW rounds
// of the ranks past the piece it writes: a fast rank runs ahead that far at
// most, its primes waiting in its backlog (in memory, then in its spool
// file, or its search waits), and a slow one takes fewer pieces instead of
// holding the others up.
constexpr int CLUSTER_PIECES_HELD = 2;
constexpr uint32_t CLUSTER_HANDOUT_WINDOW = 4;

// How long rank 0 waits for a sign of a rank before it takes the rank as
// lost, and how often a rank that has nothing else to send says it is
// there; 0 and 0: no heartbeats, rank 0 waits for ever.
struct ClusterTimes {
  int rankTimeoutMs = 0;
  int heartbeatMs = 0;
};

// zentrovar-mpi's default --rank-timeout, in seconds: far longer than a
// heartbeat's wait (the main thread of a rank mostly sleeps, so it sends in
// time even on a loaded host) and than a stall of the network, short against
// a batch job's time limit.
constexpr int DEFAULT_RANK_TIMEOUT_SECONDS = 30;

// The heartbeat for a rank timeout of seconds (0: none): a tenth of it,
// from 100 ms to 3 s, so that several are lost before the timeout.
ClusterTimes ClusterTimesFor(int seconds);

// The sizes of the flow: a batch's bytes and the credits of a window, the
// memory a rank's backlog may hold before it spools, and the output queue's
// budget of every rank's search.
struct ClusterFlowSizes {
  std::size_t batchBytes;
  int credits;
  std::size_t backlogMemory;
  std::size_t queueBudget;
};

// What zentrovar-mpi runs with: batches of 1 MiB, four of them under way
// (rank 0 writes one while the next three come), 4 MiB of backlog in
// memory: with the queue's 4 MiB and the window, some three pieces of a
// dense range (mpi/flow/rank_pieces.h) that a rank searches ahead of its
// turn, so that a rank held up for a moment does not stop the others.
ClusterFlowSizes DefaultClusterFlowSizes();

// A rank's end, as fixed-size bytes.
struct RankReport {
  uint64_t calculations;  // in full: a part may pass 2^32
  uint64_t primes;
  uint64_t heldAtMost;    // bytes: the output queue, the backlog's memory and the batches under way
  uint64_t spooled;       // bytes the backlog wrote to its spool file
  uint32_t milliseconds;
  uint32_t threads;
  int32_t aborted;
  int32_t failed;
  int32_t overflow;
  char host[64];
};

// A rank's end from its counts, threads and what its flow held and spooled;
// the host is this machine's name.
struct RankCounts;
RankReport MakeRankReport(const RankCounts& counts, uint32_t threads, uint64_t heldAtMost,
                          uint64_t spooled);
