// A rank other than 0: its part's primes to rank 0 under the credits, its
// DONE, and then the wait for every credit to come back (see
// mpi/flow/cluster_protocol.h).
#pragma once

#include <cstdint>
#include <functional>

#include "mpi/flow/cluster_link.h"
#include "mpi/flow/cluster_protocol.h"
#include "mpi/flow/rank_backlog.h"
#include "mpi/flow/rank_search.h"

class CRankSender {
 public:
  // interrupted: whether this rank took a stop signal; looked at between
  // the steps of the flow.
  CRankSender(CClusterLink* link, const ClusterFlowSizes& sizes,
              std::function<bool()> interrupted);

  // Runs search, started, whose primes come into backlog, to its end.
  // False when the link failed.
  bool Run(CRankSearch* search, CRankBacklog* backlog, uint32_t threads);

  bool Interrupted() const { return m_interrupted; }
  const RankReport& Report() const { return m_report; }

 private:
  // A message from rank 0: credits, or the stop.
  void Handle(const ClusterMessage& message, CRankSearch* search, CRankBacklog* backlog);

  CClusterLink* m_link;
  const ClusterFlowSizes m_sizes;
  std::function<bool()> m_isInterrupted;
  int m_credits;
  std::deque<std::size_t> m_inFlight;  // the bytes of each batch not yet credited
  std::size_t m_inFlightBytes = 0;
  std::size_t m_inFlightPeak = 0;
  bool m_stopped = false;
  bool m_interrupted = false;
  RankReport m_report{};
};
