// The cluster's link over MPI_COMM_WORLD, for the rank's main thread alone
// (MPI_THREAD_FUNNELED). Sends are non-blocking, each message's bytes kept
// until MPI is done with them. A wait is a non-blocking probe between short
// sleeps: MPI's own blocking calls poll the network on the core they run on
// (yielding it at best), which takes it from the rank's searching threads
// and from the other ranks of the machine. The probes carry this rank's
// sends forward meanwhile.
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
  LinkReceive Receive(int source, int tag, int waitMs, ClusterMessage* message) override;
  void Flush() override;
  // For a job that ends without its lost ranks: the sends to them are never
  // waited for (the destructor's Flush would wait for ever); the process
  // ends next, without MPI_Finalize.
  void Drop();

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
  bool m_dropped = false;
};
