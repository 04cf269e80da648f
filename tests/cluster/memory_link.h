// The cluster's link in memory, for running every rank of a cluster search
// on threads of one process: one fabric, a link per rank. A receive that
// waits while every rank still there waits too, with nothing for any of
// them, can never end: the fabric says so (Deadlocked) and fails every such
// wait at once, so a flow that loses a credit fails a test instead of
// hanging it. (A wait with a time limit counts: the flow waits again.)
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
  LinkReceive Receive(int rank, int source, int tag, int waitMs, ClusterMessage* message);
  // The rank has ended: it waits for nothing more.
  void Leave(int rank);

  bool Deadlocked() const;
  // Messages sent and never received.
  std::size_t Unreceived() const;

 private:
  // With m_mutex held.
  bool Find(int rank, int source, int tag, ClusterMessage* message);
  bool Matches(int rank) const;
  bool EveryoneStuck() const;

  const int m_ranks;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::deque<ClusterMessage>> m_mailboxes;
  std::vector<int> m_waitingFor;  // the source a rank waits for; NOT_WAITING, LINK_ANY
  std::vector<int> m_waitingTag;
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
  LinkReceive Receive(int source, int tag, int waitMs, ClusterMessage* message) override {
    return m_fabric->Receive(m_rank, source, tag, waitMs, message);
  }
  void Flush() override {}

 private:
  CMemoryFabric* m_fabric;
  int m_rank;
  int m_ranks;
};

// A rank's link whose cable is pulled after its first sends: what it sends
// from then on goes nowhere and nothing reaches it, as for a host lost to
// the network, until Release fails its waits, so that the rank can end
// once rank 0 has.
class CCutLink final : public CClusterLink {
 public:
  CCutLink(CMemoryFabric* fabric, int rank, int ranks, int sendsBeforeCut)
      : m_fabric(fabric), m_link(fabric, rank, ranks), m_sendsLeft(sendsBeforeCut) {}

  int Rank() const override { return m_link.Rank(); }
  int Ranks() const override { return m_link.Ranks(); }
  void Send(int to, int tag, std::string bytes) override;
  LinkReceive Receive(int source, int tag, int waitMs, ClusterMessage* message) override;
  void Flush() override {}

  // Any thread; the rank then waits for nothing on the fabric, so that the
  // ranks still there that wait for it see they wait in vain.
  void Release();

 private:
  CMemoryFabric* m_fabric;
  CMemoryLink m_link;
  int m_sendsLeft;  // the rank's thread's
  std::mutex m_mutex;
  std::condition_variable m_released;
  bool m_isReleased = false;
};
