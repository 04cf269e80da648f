// The cluster's flow over a link between ranks: zentrovar-mpi's is MPI
// (mpi/mpi_link.h); the tests run the same flow over one in memory.
#pragma once

#include <string>

// A message as the flow sees it.
struct ClusterMessage {
  int source = -1;
  int tag = 0;
  std::string bytes;
};

class CClusterLink {
 public:
  virtual ~CClusterLink() = default;

  virtual int Rank() const = 0;
  virtual int Ranks() const = 0;

  // Sends bytes to rank to and returns at once: the link keeps them until
  // they have gone. Messages from one rank to another arrive in the order
  // they were sent.
  virtual void Send(int to, int tag, std::string bytes) = 0;

  // The next message from source (-1: from any rank) into *message. With
  // wait, blocks until one comes; without, returns false at once when none
  // is there. False with wait only when the link has failed: the flow
  // then ends.
  virtual bool Receive(int source, bool wait, ClusterMessage* message) = 0;

  // Blocks until every message this rank sent has gone.
  virtual void Flush() = 0;
};
