/*
 * Carries tagged byte messages over MPI_COMM_WORLD. Send queues each buffer with its request in
 * m_outgoing; Receive and Flush loop over Collect and PauseWait, so finished sends are released
 * while a wait goes on. After Drop the destructor skips its Flush.
 */
#include "mpi/mpi_link.h"

#include <chrono>
#include <utility>

#include "mpi/mpi_wait.h"

CMpiLink::CMpiLink() {
  MPI_Comm_rank(MPI_COMM_WORLD, &m_rank);
  MPI_Comm_size(MPI_COMM_WORLD, &m_ranks);
}

CMpiLink::~CMpiLink() {
  if (!m_dropped) Flush();
}

void CMpiLink::Drop() {
  m_dropped = true;
  if (m_outgoing.empty()) return;
  for (Outgoing& sent : m_outgoing) MPI_Request_free(&sent.request);
  // MPI may still read them until the process ends, which follows.
  new std::deque<Outgoing>(std::move(m_outgoing));
}

void CMpiLink::Collect() {
  while (!m_outgoing.empty()) {
    int done = 0;
    // A send that failed is over too: its rank is gone.
    if (MPI_Test(&m_outgoing.front().request, &done, MPI_STATUS_IGNORE) == MPI_SUCCESS && !done) {
      // The oldest send still under way ends the sweep: later ones, even if finished, keep their
      // buffers until it is done.
      return;
    }
    m_outgoing.pop_front();
  }
}

void CMpiLink::Send(int to, int tag, std::string bytes) {
  Collect();
  m_outgoing.push_back(Outgoing{std::move(bytes), MPI_REQUEST_NULL});
  // MPI gets the addresses of the queued copy, which stay put: push_back and pop_front on a deque
  // do not move its other elements.
  Outgoing& sent = m_outgoing.back();
  MPI_Isend(sent.bytes.data(), static_cast<int>(sent.bytes.size()), MPI_BYTE, to, tag,
            MPI_COMM_WORLD, &sent.request);
}

LinkReceive CMpiLink::Receive(int source, int tag, int waitMs, ClusterMessage* message) {
  const int from = source == LINK_ANY ? MPI_ANY_SOURCE : source;
  const int which = tag == LINK_ANY ? MPI_ANY_TAG : tag;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  long pause = FIRST_WAIT_PAUSE_NS;
  MPI_Status status;
  for (;;) {
    Collect();
    int flag = 0;
    if (MPI_Iprobe(from, which, MPI_COMM_WORLD, &flag, &status) != MPI_SUCCESS) return LINK_FAILED;
    if (flag) break;
    // With waitMs 0 the probe is made once; a negative waitMs has no deadline.
    if (waitMs == 0 || (waitMs > 0 && std::chrono::steady_clock::now() >= deadline)) {
      return LINK_NOTHING;
    }
    PauseWait(&pause);
  }
  int bytes = 0;
  MPI_Get_count(&status, MPI_BYTE, &bytes);
  message->source = status.MPI_SOURCE;
  message->tag = status.MPI_TAG;
  message->bytes.resize(static_cast<std::size_t>(bytes));
  // Receives by the probed source and tag, not the wildcards, so the message fits the size just
  // set.
  if (MPI_Recv(&message->bytes[0], bytes, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG,
               MPI_COMM_WORLD, MPI_STATUS_IGNORE) != MPI_SUCCESS) {
    return LINK_FAILED;
  }
  return LINK_RECEIVED;
}

void CMpiLink::Flush() {
  long pause = FIRST_WAIT_PAUSE_NS;
  for (;;) {
    Collect();
    if (m_outgoing.empty()) return;
    PauseWait(&pause);
  }
}
