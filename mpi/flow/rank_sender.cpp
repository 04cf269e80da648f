#include "mpi/flow/rank_sender.h"

#include <cstring>
#include <utility>

namespace {

// How long a rank with nothing under way waits for its search before it
// looks at rank 0's messages and its signals again. Its primes wake it at
// once; this only bounds how late it sees a stop.
constexpr int IDLE_WAIT_MS = 100;

}  // namespace

CRankSender::CRankSender(CClusterLink* link, const ClusterFlowSizes& sizes,
                         std::function<bool()> interrupted)
    : m_link(link), m_sizes(sizes), m_isInterrupted(std::move(interrupted)),
      m_credits(sizes.credits) {}

void CRankSender::Handle(const ClusterMessage& message, CRankSearch* search,
                         CRankBacklog* backlog) {
  if (message.tag == TAG_CREDIT) {
    int32_t given = 0;
    if (message.bytes.size() == sizeof given) std::memcpy(&given, message.bytes.data(), sizeof given);
    m_credits += given;
    for (int32_t k = 0; k < given && !m_inFlight.empty(); ++k) {
      m_inFlightBytes -= m_inFlight.front();
      m_inFlight.pop_front();
    }
  } else if (message.tag == TAG_STOP && !m_stopped) {
    // Rank 0 takes nothing more: the search and what it found go.
    m_stopped = true;
    search->Abort();
    backlog->Abandon();
  }
}

bool CRankSender::Run(CRankSearch* search, CRankBacklog* backlog, uint32_t threads) {
  ClusterMessage message;
  std::string batch;
  for (;;) {
    if (!m_interrupted && m_isInterrupted()) {
      // The interrupt reaches every rank: the output ends where it is.
      m_interrupted = true;
      search->Abort();
      backlog->Abandon();
    }
    while (m_link->Receive(0, false, &message)) Handle(message, search, backlog);
    while (!m_stopped && !m_interrupted) {
      if (backlog->TakePieceEnd()) {
        m_link->Send(0, TAG_PIECE_END, std::string());
        continue;
      }
      if (m_credits == 0 || !backlog->TakeBatch(m_sizes.batchBytes, &batch)) break;
      m_inFlight.push_back(batch.size());
      m_inFlightBytes += batch.size();
      if (m_inFlightBytes > m_inFlightPeak) m_inFlightPeak = m_inFlightBytes;
      m_link->Send(0, TAG_DATA, std::move(batch));
      batch = std::string();
      --m_credits;
    }
    if (backlog->Drained()) break;
    if (m_credits < m_sizes.credits) {
      // Batches under way: the next credit (or the stop) comes once rank 0
      // takes one, which the link's wait carries forward meanwhile.
      if (!m_link->Receive(0, true, &message)) return false;
      Handle(message, search, backlog);
    } else {
      backlog->WaitForLines(IDLE_WAIT_MS);
    }
  }
  m_report = MakeRankReport(search->Counts(), threads,
                            search->QueuePeak() + backlog->PeakMemory() + m_inFlightPeak,
                            backlog->Spooled());
  if (m_interrupted) m_report.aborted = 1;
  m_link->Send(0, TAG_DONE, std::string(reinterpret_cast<const char*>(&m_report), sizeof m_report));
  // Every batch sent is taken, written or dropped, and credited, and rank
  // 0's last message to a rank is its one stop: both are received before
  // the rank goes, so no message is left behind.
  while (m_credits < m_sizes.credits || !m_stopped) {
    if (!m_link->Receive(0, true, &message)) return false;
    Handle(message, search, backlog);
  }
  m_link->Flush();
  return true;
}
