// The cluster's link in memory, for running every rank of a cluster search
// on threads of one process: one fabric, a link per rank. A receive that
// waits while every rank still there waits too, with nothing for any of
// them, can never end: the fabric says so (Deadlocked) and fails every such
// wait at once, so a flow that loses a credit fails a test instead of
// hanging it.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "mpi/flow/cluster_link.h"

class CMemoryFabric {
 public:
  explicit CMemoryFabric(int ranks);

  void Send(int from, int to, int tag, std::string bytes);
  bool Receive(int rank, int source, bool wait, ClusterMessage* message);
  // The rank has ended: it waits for nothing more.
  void Leave(int rank);

  bool Deadlocked() const;
  // Messages sent and never received.
  std::size_t Unreceived() const;

 private:
  // With m_mutex held.
  bool Find(int rank, int source, ClusterMessage* message);
  bool Matches(int rank) const;
  bool EveryoneStuck() const;

  const int m_ranks;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::deque<ClusterMessage>> m_mailboxes;
  std::vector<int> m_waitingFor;  // the source a rank waits for; NOT_WAITING, ANY
  std::vector<bool> m_left;
  bool m_deadlocked = false;
};

class CMemoryLink final : public CClusterLink {
 public:
  CMemoryLink(CMemoryFabric* fabric, int rank, int ranks)
      : m_fabric(fabric), m_rank(rank), m_ranks(ranks) {}
  ~CMemoryLink() override { m_fabric->Leave(m_rank); }

  int Rank() const override { return m_rank; }
  int Ranks() const override { return m_ranks; }
  void Send(int to, int tag, std::string bytes) override {
    m_fabric->Send(m_rank, to, tag, std::move(bytes));
  }
  bool Receive(int source, bool wait, ClusterMessage* message) override {
    return m_fabric->Receive(m_rank, source, wait, message);
  }
  void Flush() override {}

 private:
  CMemoryFabric* m_fabric;
  int m_rank;
  int m_ranks;
};
