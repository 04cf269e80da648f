#include "mpi/flow/rank_sender.h"

#include <cstring>
#include <utility>

namespace {

// How long a rank with nothing under way waits for its search before it
// looks at rank 0's messages and its signals again. Its primes wake it at
// once; this only bounds how late it sees a stop.
constexpr int IDLE_WAIT_MS = 100;
// How long a rank whose ask for a piece is under way waits for its search
// before it looks for the answer.
constexpr int ASK_WAIT_MS = 2;
// How long a wait for rank 0 lasts before the rank looks at its heartbeat.
constexpr int LINK_WAIT_MS = 100;

}  // namespace

CRankSender::CRankSender(CClusterLink* link, const ClusterFlowSizes& sizes,
                         std::function<bool()> interrupted, ClusterTimes times)
    : m_link(link),
      m_sizes(sizes),
      m_isInterrupted(std::move(interrupted)),
      m_times(times),
      m_lastSent(std::chrono::steady_clock::now()),
      m_lastHeard(m_lastSent),
      m_credits(sizes.credits) {}

void CRankSender::AskForPieces(std::function<bool(uint32_t, SearchPlan*)> makePiece, int held,
                               int keep) {
  m_makePiece = std::move(makePiece);
  m_given = static_cast<uint32_t>(held);
  m_keep = static_cast<uint32_t>(keep > 1 ? keep : 1);
}

void CRankSender::AskIfShort(CRankSearch* search) {
  if (!m_makePiece || m_asking || m_noMore || m_stopped || m_interrupted) return;
  // Pieces searched but not yet sent wait in the backlog (its memory, then
  // its spool file or the search waits): they do not count.
  if (m_given - search->PiecesEnded() >= m_keep) return;
  m_asking = true;
  SendToRankZero(TAG_ASK, std::string());
}

void CRankSender::SendToRankZero(int tag, std::string bytes) {
  m_link->Send(0, tag, std::move(bytes));
  m_lastSent = std::chrono::steady_clock::now();
}

void CRankSender::KeepAlive() {
  if (m_times.heartbeatMs <= 0) return;
  if (std::chrono::steady_clock::now() - m_lastSent >=
      std::chrono::milliseconds(m_times.heartbeatMs)) {
    SendToRankZero(TAG_ALIVE, std::string());
  }
}

bool CRankSender::LoseRankZeroIfSilent(CRankSearch* search, CRankBacklog* backlog, bool failed) {
  if (!failed) {
    // Once stopped, the rank only takes its last credits, which rank 0
    // sends as it drops what came before the stop.
    if (m_stopped || m_times.rankTimeoutMs <= 0 ||
        std::chrono::steady_clock::now() - m_lastHeard <=
            std::chrono::milliseconds(m_times.rankTimeoutMs)) {
      return false;
    }
  }
  // No stop will come: the search ends here, its primes with nowhere to go.
  m_rankZeroLost = true;
  search->Abort();
  backlog->Abandon();
  return true;
}

bool CRankSender::AwaitRankZero(CRankSearch* search, CRankBacklog* backlog) {
  ClusterMessage message;
  switch (m_link->Receive(0, LINK_ANY, LINK_WAIT_MS, &message)) {
    case LINK_RECEIVED:
      m_lastHeard = std::chrono::steady_clock::now();
      Handle(message, search, backlog);
      return true;
    case LINK_NOTHING:
      return !LoseRankZeroIfSilent(search, backlog, false);
    case LINK_FAILED:
      break;
  }
  LoseRankZeroIfSilent(search, backlog, true);
  return false;
}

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
  } else if (message.tag == TAG_PIECE && m_makePiece && !m_stopped) {
    m_asking = false;
    int32_t piece = -1;
    if (message.bytes.size() == sizeof piece) std::memcpy(&piece, message.bytes.data(), sizeof piece);
    SearchPlan plan;
    if (piece >= 0 && m_makePiece(static_cast<uint32_t>(piece), &plan)) {
      ++m_given;
      search->AddPiece(plan);
    } else {
      m_noMore = true;
      search->NoMorePieces();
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
    KeepAlive();
    if (!m_interrupted && m_isInterrupted()) {
      // The interrupt reaches every rank: the output ends where it is.
      m_interrupted = true;
      search->Abort();
      backlog->Abandon();
    }
    for (;;) {
      const LinkReceive got = m_link->Receive(0, LINK_ANY, 0, &message);
      if (got == LINK_FAILED) {
        LoseRankZeroIfSilent(search, backlog, true);
        return false;
      }
      if (got == LINK_NOTHING) break;
      m_lastHeard = std::chrono::steady_clock::now();
      Handle(message, search, backlog);
    }
    if (LoseRankZeroIfSilent(search, backlog, false)) return false;
    while (!m_stopped && !m_interrupted) {
      if (backlog->TakePieceEnd()) {
        SendToRankZero(TAG_PIECE_END, std::string());
        continue;
      }
      if (m_credits == 0 || !backlog->TakeBatch(m_sizes.batchBytes, &batch)) break;
      m_inFlight.push_back(batch.size());
      m_inFlightBytes += batch.size();
      if (m_inFlightBytes > m_inFlightPeak) m_inFlightPeak = m_inFlightBytes;
      SendToRankZero(TAG_DATA, std::move(batch));
      batch = std::string();
      --m_credits;
    }
    AskIfShort(search);
    if (backlog->Drained()) break;
    // The answer to an ask is taken at the top of the loop: a rank waits on
    // the link only for what rank 0 owes it for certain, its credits.
    if (m_credits < m_sizes.credits) {
      // Batches under way: the next credit (or the stop) comes once rank 0
      // takes one, which the link's wait carries forward meanwhile.
      if (!AwaitRankZero(search, backlog)) return false;
    } else {
      // An ask under way: its answer is looked for soon.
      backlog->WaitForLines(m_asking ? ASK_WAIT_MS : IDLE_WAIT_MS);
    }
  }
  m_report = MakeRankReport(search->Counts(), threads,
                            search->QueuePeak() + backlog->PeakMemory() + m_inFlightPeak,
                            backlog->Spooled());
  if (m_interrupted) m_report.aborted = 1;
  SendToRankZero(TAG_DONE,
                 std::string(reinterpret_cast<const char*>(&m_report), sizeof m_report));
  // Every batch sent is taken, written or dropped, and credited, and rank
  // 0's last message to a rank is its one stop: both are received before
  // the rank goes, so no message is left behind.
  // Rank 0 may take the DONE long after (in its piece's turn): the rank
  // stays alive to it meanwhile.
  while (m_credits < m_sizes.credits || !m_stopped) {
    KeepAlive();
    if (!AwaitRankZero(search, backlog)) return false;
  }
  m_link->Flush();
  return true;
}
