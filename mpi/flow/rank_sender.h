// A rank other than 0: its part's primes to rank 0 under the credits, its
// DONE, and then the wait for every credit to come back (see
// mpi/flow/cluster_protocol.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "mpi/flow/cluster_link.h"
#include "mpi/flow/cluster_protocol.h"
#include "mpi/flow/rank_backlog.h"
#include "console/search_plan.h"
#include "mpi/flow/rank_search.h"

class CRankSender {
 public:
  // interrupted: whether this rank took a stop signal; looked at between
  // the steps of the flow. times.heartbeatMs: the longest the rank stays
  // silent (0: no heartbeats); times.rankTimeoutMs: how long rank 0 may
  // stay silent before the rank takes it as lost (0: for ever).
  CRankSender(CClusterLink* link, const ClusterFlowSizes& sizes,
              std::function<bool()> interrupted, ClusterTimes times = ClusterTimes());

  // Work on demand: the search began with held pieces; the rank asks rank
  // 0 for more, makePiece turning a piece's number into its plan (false:
  // none; the search then ends). Without this call the search's pieces
  // are all there is. keep: the pieces the search holds
  // (ClusterPieces::held).
  void AskForPieces(std::function<bool(uint32_t, SearchPlan*)> makePiece, int held,
                    int keep = CLUSTER_PIECES_HELD);

  // Runs search, started, whose primes come into backlog, to its end.
  // False when the link failed or rank 0 was lost (RankZeroLost): the
  // search is then aborted and its primes dropped.
  bool Run(CRankSearch* search, CRankBacklog* backlog, uint32_t threads);

  bool Interrupted() const { return m_interrupted; }
  // Rank 0 sent nothing for the rank timeout, or the link to it failed.
  bool RankZeroLost() const { return m_rankZeroLost; }
  const RankReport& Report() const { return m_report; }

 private:
  // A message from rank 0: credits, or the stop.
  void Handle(const ClusterMessage& message, CRankSearch* search, CRankBacklog* backlog);
  void SendToRankZero(int tag, std::string bytes);
  // A heartbeat when the rank has sent nothing for one.
  void KeepAlive();
  // Waits for a message from rank 0 for a moment and handles it; false when
  // the link failed.
  bool AwaitRankZero(CRankSearch* search, CRankBacklog* backlog);
  // Whether rank 0 is lost (the link failed, or silent for the rank
  // timeout); if so, the search ends without it.
  bool LoseRankZeroIfSilent(CRankSearch* search, CRankBacklog* backlog, bool failed);
  // An ask for the next piece when the rank's search has too few left to
  // search and none is asked for.
  void AskIfShort(CRankSearch* search);

  CClusterLink* m_link;
  const ClusterFlowSizes m_sizes;
  std::function<bool()> m_isInterrupted;
  const ClusterTimes m_times;
  std::chrono::steady_clock::time_point m_lastSent;
  std::chrono::steady_clock::time_point m_lastHeard;  // from rank 0
  int m_credits;
  std::deque<std::size_t> m_inFlight;  // the bytes of each batch not yet credited
  std::size_t m_inFlightBytes = 0;
  std::size_t m_inFlightPeak = 0;
  bool m_stopped = false;
  bool m_interrupted = false;
  bool m_rankZeroLost = false;
  std::function<bool(uint32_t, SearchPlan*)> m_makePiece;  // empty: no asks
  uint32_t m_given = 0;  // pieces the search was given
  uint32_t m_keep = CLUSTER_PIECES_HELD;
  bool m_asking = false;
  bool m_noMore = false;
  RankReport m_report{};
};
