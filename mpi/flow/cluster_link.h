// The cluster's flow over a link between ranks: zentrovar-mpi's is MPI
// (mpi/mpi_link.h); the tests run the same flow over one in memory.
#pragma once

#include <string>

// What a receive came to.
enum LinkReceive {
  LINK_RECEIVED,  // a message is in *message
  LINK_NOTHING,   // none came in the time given
  LINK_FAILED,    // the link has failed: the flow ends
};

// A receive's source and tag for any rank, any tag; its wait for no limit.
constexpr int LINK_ANY = -1;
constexpr int LINK_WAIT_FOREVER = -1;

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

  // The next message from source with tag (either LINK_ANY) into *message,
  // waiting for one at most waitMs milliseconds (0: not at all;
  // LINK_WAIT_FOREVER). A wait leaves the processor to the searching
  // threads: it blocks or sleeps, it never spins.
  virtual LinkReceive Receive(int source, int tag, int waitMs, ClusterMessage* message) = 0;

  // Blocks until every message this rank sent has gone.
  virtual void Flush() = 0;
};
