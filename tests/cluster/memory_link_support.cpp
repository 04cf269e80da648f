/*
 * Each rank has a mailbox, and one mutex and one condition variable guard them all. Send appends
 * to the receiver's mailbox; Receive takes out the first match or records its source and sleeps.
 * The rank whose wait or departure leaves nobody able to go on sets the deadlock flag and wakes
 * the rest. That flag is not reset: later calls still get a matching message, but no longer sleep.
 */
#include "tests/cluster/memory_link.h"

#include <utility>

namespace {

constexpr int NOT_WAITING = -2;
constexpr int ANY = -1;

}  // namespace

CMemoryFabric::CMemoryFabric(int ranks)
    : m_ranks(ranks),
      m_mailboxes(static_cast<std::size_t>(ranks)),
      m_waitingFor(static_cast<std::size_t>(ranks), NOT_WAITING),
      m_left(static_cast<std::size_t>(ranks), false) {}

void CMemoryFabric::Send(int from, int to, int tag, std::string bytes) {
  std::lock_guard<std::mutex> hold(m_mutex);
  ClusterMessage message;
  message.source = from;
  message.tag = tag;
  message.bytes = std::move(bytes);
  m_mailboxes[static_cast<std::size_t>(to)].push_back(std::move(message));
  // Every rank sleeps on the same condition variable, so waking just one could pick a rank this
  // message is not for.
  m_changed.notify_all();
}

// Searches from the oldest message, so those of one source come out in the order sent; without a
// match, *message stays untouched.
bool CMemoryFabric::Find(int rank, int source, ClusterMessage* message) {
  std::deque<ClusterMessage>& mailbox = m_mailboxes[static_cast<std::size_t>(rank)];
  for (auto it = mailbox.begin(); it != mailbox.end(); ++it) {
    if (source != ANY && it->source != source) continue;
    *message = std::move(*it);
    mailbox.erase(it);
    return true;
  }
  return false;
}

bool CMemoryFabric::Matches(int rank) const {
  const int source = m_waitingFor[static_cast<std::size_t>(rank)];
  for (const ClusterMessage& message : m_mailboxes[static_cast<std::size_t>(rank)]) {
    if (source == ANY || message.source == source) return true;
  }
  return false;
}

bool CMemoryFabric::EveryoneStuck() const {
  bool anyone = false;
  for (int rank = 0; rank < m_ranks; ++rank) {
    if (m_left[static_cast<std::size_t>(rank)]) continue;
    // A rank whose message has arrived but which has not yet woken still has its source recorded;
    // Matches keeps it from counting as stuck.
    if (m_waitingFor[static_cast<std::size_t>(rank)] == NOT_WAITING || Matches(rank)) return false;
    anyone = true;
  }
  // False once all ranks have left, so an orderly end is no deadlock.
  return anyone;
}

bool CMemoryFabric::Receive(int rank, int source, bool wait, ClusterMessage* message) {
  std::unique_lock<std::mutex> hold(m_mutex);
  int& waitingFor = m_waitingFor[static_cast<std::size_t>(rank)];
  for (;;) {
    if (Find(rank, source, message)) {
      waitingFor = NOT_WAITING;
      return true;
    }
    if (!wait || m_deadlocked) {
      waitingFor = NOT_WAITING;
      return false;
    }
    waitingFor = source;
    if (EveryoneStuck()) {
      m_deadlocked = true;
      m_changed.notify_all();
      // The next pass finds no message again, sees the flag and returns false.
      continue;
    }
    m_changed.wait(hold);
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
