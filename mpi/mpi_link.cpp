/*
 * Keeps every unfinished send in m_outgoing, where its bytes must outlive the call. Send and
 * Receive first drop the finished ones from the front, and Flush, which the destructor also runs,
 * waits for the rest. The link must therefore go before MPI is finalized.
 */
#include "mpi/mpi_link.h"

#include <utility>

CMpiLink::CMpiLink() {
  MPI_Comm_rank(MPI_COMM_WORLD, &m_rank);
  MPI_Comm_size(MPI_COMM_WORLD, &m_ranks);
}

CMpiLink::~CMpiLink() { Flush(); }

void CMpiLink::Collect() {
  while (!m_outgoing.empty()) {
    int done = 0;
    MPI_Test(&m_outgoing.front().request, &done, MPI_STATUS_IGNORE);
    if (!done) return;
    m_outgoing.pop_front();
  }
}

void CMpiLink::Send(int to, int tag, std::string bytes) {
  Collect();
  m_outgoing.push_back(Outgoing{std::move(bytes), MPI_REQUEST_NULL});
  // MPI gets the address of the stored string, not the argument's: a deque leaves its elements in
  // place while others join or leave at its ends.
  Outgoing& sent = m_outgoing.back();
  MPI_Isend(sent.bytes.data(), static_cast<int>(sent.bytes.size()), MPI_BYTE, to, tag,
            MPI_COMM_WORLD, &sent.request);
}

bool CMpiLink::Receive(int source, bool wait, ClusterMessage* message) {
  Collect();
  const int from = source < 0 ? MPI_ANY_SOURCE : source;
  MPI_Status status;
  if (wait) {
    if (MPI_Probe(from, MPI_ANY_TAG, MPI_COMM_WORLD, &status) != MPI_SUCCESS) return false;
  } else {
    int flag = 0;
    MPI_Iprobe(from, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status);
    if (!flag) return false;
  }
  int bytes = 0;
  MPI_Get_count(&status, MPI_BYTE, &bytes);
  message->source = status.MPI_SOURCE;
  message->tag = status.MPI_TAG;
  message->bytes.resize(static_cast<std::size_t>(bytes));
  // Takes source and tag from the probe, so wildcards cannot match another message.
  MPI_Recv(&message->bytes[0], bytes, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
  return true;
}

void CMpiLink::Flush() {
  for (Outgoing& sent : m_outgoing) MPI_Wait(&sent.request, MPI_STATUS_IGNORE);
  m_outgoing.clear();
}
