// The cluster's link over MPI_COMM_WORLD, for the rank's main thread alone
// (MPI_THREAD_FUNNELED). Sends are non-blocking, each message's bytes kept
// until MPI is done with them; a receive that waits is a blocking probe,
// which also carries this rank's sends forward.
#pragma once

#include <mpi.h>

#include <deque>
#include <string>

#include "mpi/flow/cluster_link.h"

class CMpiLink final : public CClusterLink {
 public:
  CMpiLink();
  ~CMpiLink() override;
  CMpiLink(const CMpiLink&) = delete;
  CMpiLink& operator=(const CMpiLink&) = delete;

  int Rank() const override { return m_rank; }
  int Ranks() const override { return m_ranks; }
  void Send(int to, int tag, std::string bytes) override;
  bool Receive(int source, bool wait, ClusterMessage* message) override;
  void Flush() override;

 private:
  struct Outgoing {
    std::string bytes;
    MPI_Request request;
  };
  // Frees the buffers of the sends MPI has finished, oldest first.
  void Collect();

  int m_rank = 0;
  int m_ranks = 1;
  std::deque<Outgoing> m_outgoing;
};
