/*
 * Passes messages between threads through one mailbox per rank, all under a single mutex and
 * condition variable. A receive takes a matching message or records what it waits for, and that
 * record lets the last rank to block, or a rank that leaves, see that no wait can be met. The
 * deadlock flag is never cleared, so later receives that find no match fail too. The cut link uses
 * the fabric until its sends are used up, then waits on a condition of its own.
 */
#include "tests/cluster/memory_link.h"

#include <chrono>
#include <utility>

namespace {

// Must differ from LINK_ANY and from every rank number, since m_waitingFor holds all three.
constexpr int NOT_WAITING = -2;

}  // namespace

CMemoryFabric::CMemoryFabric(int ranks)
    : m_ranks(ranks),
      m_mailboxes(static_cast<std::size_t>(ranks)),
      m_waitingFor(static_cast<std::size_t>(ranks), NOT_WAITING),
      m_waitingTag(static_cast<std::size_t>(ranks), LINK_ANY),
      m_left(static_cast<std::size_t>(ranks), false) {}

void CMemoryFabric::Send(int from, int to, int tag, std::string bytes) {
  std::lock_guard<std::mutex> hold(m_mutex);
  ClusterMessage message;
  message.source = from;
  message.tag = tag;
  message.bytes = std::move(bytes);
  m_mailboxes[static_cast<std::size_t>(to)].push_back(std::move(message));
  // All ranks share m_changed, so waking just one could wake a rank this message is not for.
  m_changed.notify_all();
}

// Takes the oldest match, so messages of one source and tag arrive in the order sent, while others
// keep their place.
bool CMemoryFabric::Find(int rank, int source, int tag, ClusterMessage* message) {
  std::deque<ClusterMessage>& mailbox = m_mailboxes[static_cast<std::size_t>(rank)];
  for (auto it = mailbox.begin(); it != mailbox.end(); ++it) {
    if (source != LINK_ANY && it->source != source) continue;
    if (tag != LINK_ANY && it->tag != tag) continue;
    *message = std::move(*it);
    mailbox.erase(it);
    return true;
  }
  return false;
}

bool CMemoryFabric::Matches(int rank) const {
  const int source = m_waitingFor[static_cast<std::size_t>(rank)];
  const int tag = m_waitingTag[static_cast<std::size_t>(rank)];
  for (const ClusterMessage& message : m_mailboxes[static_cast<std::size_t>(rank)]) {
    if ((source == LINK_ANY || message.source == source) &&
        (tag == LINK_ANY || message.tag == tag)) {
      return true;
    }
  }
  return false;
}

bool CMemoryFabric::EveryoneStuck() const {
  bool anyone = false;
  for (int rank = 0; rank < m_ranks; ++rank) {
    if (m_left[static_cast<std::size_t>(rank)]) continue;
    // A rank whose message has come but whose thread has not woken yet still counts as waiting;
    // Matches keeps that from passing for a deadlock.
    if (m_waitingFor[static_cast<std::size_t>(rank)] == NOT_WAITING || Matches(rank)) return false;
    anyone = true;
  }
  return anyone;
}

LinkReceive CMemoryFabric::Receive(int rank, int source, int tag, int waitMs,
                                   ClusterMessage* message) {
  // Fixed once, so wakeups for other ranks' messages do not lengthen the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  std::unique_lock<std::mutex> hold(m_mutex);
  int& waitingFor = m_waitingFor[static_cast<std::size_t>(rank)];
  for (;;) {
    if (Find(rank, source, tag, message)) {
      waitingFor = NOT_WAITING;
      return LINK_RECEIVED;
    }
    if (m_deadlocked) {
      waitingFor = NOT_WAITING;
      return LINK_FAILED;
    }
    if (waitMs == 0) return LINK_NOTHING;
    // Recorded before the check, so that EveryoneStuck counts this rank too.
    waitingFor = source;
    m_waitingTag[static_cast<std::size_t>(rank)] = tag;
    if (EveryoneStuck()) {
      m_deadlocked = true;
      m_changed.notify_all();
      continue;
    }
    if (waitMs < 0) {
      m_changed.wait(hold);
    } else if (m_changed.wait_until(hold, deadline) == std::cv_status::timeout) {
      waitingFor = NOT_WAITING;
      return LINK_NOTHING;
    }
  }
}

void CMemoryFabric::Leave(int rank) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_left[static_cast<std::size_t>(rank)] = true;
  m_waitingFor[static_cast<std::size_t>(rank)] = NOT_WAITING;
  if (EveryoneStuck()) m_deadlocked = true;
  m_changed.notify_all();
}

bool CMemoryFabric::Deadlocked() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_deadlocked;
}

std::size_t CMemoryFabric::Unreceived() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  std::size_t count = 0;
  for (const auto& mailbox : m_mailboxes) count += mailbox.size();
  return count;
}

void CCutLink::Send(int to, int tag, std::string bytes) {
  // With 3 sends allowed, the fourth and later ones are dropped.
  if (m_sendsLeft <= 0) return;
  --m_sendsLeft;
  m_link.Send(to, tag, std::move(bytes));
}

LinkReceive CCutLink::Receive(int source, int tag, int waitMs, ClusterMessage* message) {
  if (m_sendsLeft > 0) return m_link.Receive(source, tag, waitMs, message);
  // The fabric does not see this wait, so it reports no deadlock while the cut rank is silent.
  std::unique_lock<std::mutex> hold(m_mutex);
  if (waitMs < 0) {
    m_released.wait(hold, [this] { return m_isReleased; });
  } else {
    m_released.wait_for(hold, std::chrono::milliseconds(waitMs), [this] { return m_isReleased; });
  }
  return m_isReleased ? LINK_FAILED : LINK_NOTHING;
}

void CCutLink::Release() {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_isReleased = true;
    m_released.notify_all();
  }
  // Called after m_mutex is released, so the two locks are never held together.
  m_fabric->Leave(m_link.Rank());
}
