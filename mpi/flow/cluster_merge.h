// Rank 0 of a cluster search: its own part as it comes, then every other
// part in its turn, written in whole lines to one file or stream; what was
// written, for the report (see mpi/flow/cluster_protocol.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/search_plan.h"
#include "mpi/flow/cluster_link.h"
#include "mpi/flow/cluster_protocol.h"
#include "mpi/flow/rank_backlog.h"
#include "mpi/flow/rank_search.h"
#include "output/line_file.h"
#include "output/line_writer.h"

class CClusterMerge {
 public:
  // pieces: the number of pieces of the range (mpi/flow/rank_pieces.h);
  // interrupted: whether rank 0 took a stop signal, looked at between the
  // steps of the merge; times.rankTimeoutMs: how long a rank that has not
  // sent its DONE may stay silent before it is taken as lost (0: for ever).
  CClusterMerge(CClusterLink* link, CLineFile* out, const ClusterFlowSizes& sizes, uint32_t pieces,
                std::function<bool()> interrupted, ClusterTimes times = ClusterTimes());

  // Work on demand (see mpi/flow/cluster_protocol.h): every rank began
  // with piece number rank, and the rest go to whichever rank asks, rank
  // 0's own search among them; makePiece turns a piece's number into its
  // plan; rank 0's search holds held pieces (ClusterPieces::held). Without
  // this call piece p is rank p mod R's.
  void HandOutOnDemand(std::function<bool(uint32_t, SearchPlan*)> makePiece,
                       int held = CLUSTER_PIECES_HELD);

  // Takes the pieces in order, rank 0's own (own, started, whose primes
  // come into ownBacklog) and every other rank's, writing them, to the last
  // rank's DONE, or to the piece of a lost rank (LostRank): the pieces
  // before it are written, then the ranks still there are stopped, not
  // waited for. False when the link failed.
  bool Run(CRankSearch* own, CRankBacklog* ownBacklog, uint32_t threads);

  // Every rank's report, rank 0's first.
  const std::vector<RankReport>& Reports() const { return m_reports; }
  // The output ended early: a write failed, a rank ended early (a hole would
  // follow its last piece), or an interrupt.
  bool Stopped() const { return m_stopping; }
  bool WriteFailed() const { return m_writeFailed; }
  bool Interrupted() const { return m_interrupted; }
  // The first rank taken as lost (silent for the rank timeout, or its link
  // failed), or -1.
  int LostRank() const { return m_lost; }
  // What is in the file: its lines, and the last one's digits ("" for none).
  uint64_t LinesWritten() const { return m_writer.LinesWritten(); }
  std::string LastWritten() const { return m_writer.LastLine(); }

 private:
  int Ranks() const { return static_cast<int>(m_reports.size()); }
  void Write(std::string* lines);
  void Stop();
  void SendStop(int rank);
  void CheckInterrupt();
  // A message of rank's: a batch to write (or drop) and credit; true for
  // the end of its piece or its DONE.
  bool Handle(int rank, ClusterMessage* message);
  // Rank 0's piece under way from its own backlog; false when its search
  // ended before the piece's end.
  bool TakeOwnPiece();
  // Rank 0's report once its search has ended.
  void EndOwnSearch(uint32_t threads);
  // Waits a moment for the next message of rank and handles it; true for
  // the end of its piece or its DONE. A failed link loses the rank.
  bool AwaitRank(int rank);
  // Takes the heartbeats that came from any rank, then loses every rank
  // that still owes its DONE and was silent for the rank timeout.
  void Listen();
  void Heard(int rank);
  // Every message to another rank, so that its heartbeat is sent only when
  // nothing else went to it.
  void SendTo(int rank, int tag, std::string bytes);
  // A heartbeat to every rank not yet stopped that was sent nothing for one.
  void KeepRanksWatching();
  void Lose(int rank);
  // Rank 0's own ask when its search holds too few pieces, then the asks
  // that can be served, in the order they came.
  void HandOut();
  void Answer(int rank, int32_t piece);
  // The rank that has piece (waiting for it to be handed out), or -1 after
  // a stop.
  int OwnerOf(uint32_t piece);

  CClusterLink* m_link;
  const ClusterFlowSizes m_sizes;
  const uint32_t m_pieces;
  std::function<bool()> m_isInterrupted;
  const ClusterTimes m_times;
  CLineWriter m_writer;
  std::vector<RankReport> m_reports;
  std::vector<bool> m_done;
  std::vector<bool> m_stopSent;
  std::vector<std::chrono::steady_clock::time_point> m_lastHeard;
  std::vector<std::chrono::steady_clock::time_point> m_lastSentTo;
  std::vector<bool> m_lostRanks;
  CRankSearch* m_own = nullptr;
  CRankBacklog* m_ownBacklog = nullptr;
  bool m_stopping = false;
  bool m_writeFailed = false;
  bool m_interrupted = false;
  int m_lost = -1;
  // Work on demand.
  std::function<bool(uint32_t, SearchPlan*)> m_makePiece;  // empty: dealt in turn
  std::vector<int> m_owner;                                // of each piece; -1: not out yet
  uint32_t m_nextPiece = 0;                                // the next to hand out
  uint32_t m_writing = 0;                                  // the piece being written
  std::deque<int> m_asks;
  uint32_t m_ownGiven = 0;
  uint32_t m_ownHeld = CLUSTER_PIECES_HELD;
  bool m_ownAsking = false;
  bool m_ownNoMore = false;
};
