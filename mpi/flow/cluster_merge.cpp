#include "mpi/flow/cluster_merge.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "output/line_text.h"

namespace {

// How long rank 0 waits for its own search before it looks at its signals
// and the ranks' asks again; its primes wake it at once.
constexpr int OWN_WAIT_MS = 5;
// How long rank 0 waits for a rank's message before it looks at its
// signals, the other ranks' heartbeats and their asks for pieces (a dense
// range's piece takes a rank some tens of milliseconds: an ask must not
// wait long).
constexpr int LINK_WAIT_MS = 5;

}  // namespace

CClusterMerge::CClusterMerge(CClusterLink* link, CLineFile* out, const ClusterFlowSizes& sizes,
                             uint32_t pieces, std::function<bool()> interrupted,
                             ClusterTimes times)
    : m_link(link),
      m_sizes(sizes),
      m_pieces(pieces),
      m_isInterrupted(std::move(interrupted)),
      m_times(times),
      // A window's batches queued for the disk, as a rank has under way.
      m_writer(out, sizes.batchBytes * static_cast<std::size_t>(sizes.credits)),
      m_reports(static_cast<std::size_t>(link->Ranks())),
      m_done(static_cast<std::size_t>(link->Ranks()), false),
      m_stopSent(static_cast<std::size_t>(link->Ranks()), false),
      m_lastHeard(static_cast<std::size_t>(link->Ranks()), std::chrono::steady_clock::now()),
      m_lastSentTo(static_cast<std::size_t>(link->Ranks()), std::chrono::steady_clock::now()),
      m_lostRanks(static_cast<std::size_t>(link->Ranks()), false) {}

void CClusterMerge::Heard(int rank) {
  if (rank >= 0 && rank < Ranks()) {
    m_lastHeard[static_cast<std::size_t>(rank)] = std::chrono::steady_clock::now();
  }
}

void CClusterMerge::SendTo(int rank, int tag, std::string bytes) {
  m_link->Send(rank, tag, std::move(bytes));
  m_lastSentTo[static_cast<std::size_t>(rank)] = std::chrono::steady_clock::now();
}

void CClusterMerge::KeepRanksWatching() {
  if (m_times.heartbeatMs <= 0) return;
  const auto now = std::chrono::steady_clock::now();
  for (int rank = 1; rank < Ranks(); ++rank) {
    const std::size_t at = static_cast<std::size_t>(rank);
    if (m_stopSent[at] || m_lostRanks[at]) continue;
    if (now - m_lastSentTo[at] >= std::chrono::milliseconds(m_times.heartbeatMs)) {
      SendTo(rank, TAG_ALIVE, std::string());
    }
  }
}

// The pieces before the lost rank's are still written as they come: the
// output stops at its piece.
void CClusterMerge::Lose(int rank) {
  if (m_lostRanks[static_cast<std::size_t>(rank)]) return;
  m_lostRanks[static_cast<std::size_t>(rank)] = true;
  if (m_lost < 0) m_lost = rank;
}

void CClusterMerge::Listen() {
  ClusterMessage message;
  KeepRanksWatching();
  const bool watching = m_times.rankTimeoutMs > 0 && !m_stopping;
  if (watching) {
    while (m_link->Receive(LINK_ANY, TAG_ALIVE, 0, &message) == LINK_RECEIVED) {
      Heard(message.source);
    }
  }
  if (m_makePiece) {
    while (m_link->Receive(LINK_ANY, TAG_ASK, 0, &message) == LINK_RECEIVED) {
      Heard(message.source);
      m_asks.push_back(message.source);
    }
    HandOut();
  }
  if (!watching) return;
  const auto now = std::chrono::steady_clock::now();
  for (int rank = 1; rank < Ranks(); ++rank) {
    if (m_done[static_cast<std::size_t>(rank)]) continue;
    if (now - m_lastHeard[static_cast<std::size_t>(rank)] >
        std::chrono::milliseconds(m_times.rankTimeoutMs)) {
      Lose(rank);
    }
  }
}

void CClusterMerge::HandOutOnDemand(std::function<bool(uint32_t, SearchPlan*)> makePiece,
                                    int held) {
  m_makePiece = std::move(makePiece);
  m_ownHeld = static_cast<uint32_t>(std::max(held, 1));
  m_owner.assign(m_pieces, -1);
  const uint32_t first = std::min<uint32_t>(m_pieces, static_cast<uint32_t>(Ranks()));
  for (uint32_t piece = 0; piece < first; ++piece) m_owner[piece] = static_cast<int>(piece);
  m_nextPiece = first;
  m_ownGiven = first > 0 ? 1 : 0;
}

void CClusterMerge::Answer(int rank, int32_t piece) {
  if (rank != 0) {
    SendTo(rank, TAG_PIECE, std::string(reinterpret_cast<const char*>(&piece), sizeof piece));
    return;
  }
  m_ownAsking = false;
  SearchPlan plan;
  if (piece >= 0 && m_makePiece(static_cast<uint32_t>(piece), &plan)) {
    ++m_ownGiven;
    m_own->AddPiece(plan);
  } else {
    m_ownNoMore = true;
    m_own->NoMorePieces();
  }
}

void CClusterMerge::HandOut() {
  if (m_stopping) {
    // A stopped rank asks nothing more, and its stop is its last message.
    m_asks.clear();
    return;
  }
  if (!m_ownAsking && !m_ownNoMore &&
      m_ownGiven - m_own->PiecesEnded() < m_ownHeld) {
    m_ownAsking = true;
    m_asks.push_back(0);
  }
  const uint64_t window = uint64_t(CLUSTER_HANDOUT_WINDOW) * static_cast<uint64_t>(Ranks());
  while (!m_asks.empty()) {
    const int rank = m_asks.front();
    if (m_lostRanks[static_cast<std::size_t>(rank)]) {
      // Asked before it fell silent: a piece given now would end the
      // output there, where a rank still there can take it.
      m_asks.pop_front();
      continue;
    }
    if (m_nextPiece >= m_pieces) {
      Answer(rank, -1);
    } else if (m_nextPiece < m_writing + window) {
      m_owner[m_nextPiece] = rank;
      Answer(rank, static_cast<int32_t>(m_nextPiece));
      ++m_nextPiece;
    } else {
      return;  // the next piece waits for the output to come nearer
    }
    m_asks.pop_front();
  }
}

int CClusterMerge::OwnerOf(uint32_t piece) {
  if (!m_makePiece) return static_cast<int>(piece % static_cast<uint32_t>(Ranks()));
  ClusterMessage message;
  while (m_owner[piece] < 0 && !m_stopping) {
    Listen();
    if (m_owner[piece] >= 0) break;
    if (m_link->Receive(LINK_ANY, TAG_ASK, LINK_WAIT_MS, &message) == LINK_RECEIVED) {
      Heard(message.source);
      m_asks.push_back(message.source);
    }
    CheckInterrupt();
  }
  return m_stopping ? -1 : m_owner[piece];
}

bool CClusterMerge::AwaitRank(int rank) {
  ClusterMessage message;
  bool ended = false;
  switch (m_link->Receive(rank, LINK_ANY, LINK_WAIT_MS, &message)) {
    case LINK_RECEIVED:
      Heard(rank);
      ended = Handle(rank, &message);
      break;
    case LINK_NOTHING:
      break;
    case LINK_FAILED:
      Lose(rank);
      return false;
  }
  CheckInterrupt();
  Listen();
  return ended;
}

void CClusterMerge::Write(std::string* lines) {
  if (m_stopping) return;
  // The writer's own thread writes while the next batch comes in; a write
  // that fails leaves whole lines, and what follows would leave a gap.
  if (!m_writer.Write(lines, CountLines(*lines)) || m_writer.Failed()) {
    m_writeFailed = true;
    Stop();
  }
}

void CClusterMerge::SendStop(int rank) {
  if (m_stopSent[static_cast<std::size_t>(rank)]) return;
  m_stopSent[static_cast<std::size_t>(rank)] = true;
  SendTo(rank, TAG_STOP, std::string());
}

// No more output: every search still running aborts, and the batches that
// still come are dropped (and credited, so that every rank can end).
void CClusterMerge::Stop() {
  if (m_stopping) return;
  m_stopping = true;
  m_own->Abort();
  m_ownBacklog->Abandon();
  for (int rank = 1; rank < Ranks(); ++rank) {
    if (!m_done[static_cast<std::size_t>(rank)]) SendStop(rank);
  }
}

void CClusterMerge::CheckInterrupt() {
  if (m_interrupted || !m_isInterrupted()) return;
  m_interrupted = true;
  Stop();
}

bool CClusterMerge::Handle(int rank, ClusterMessage* message) {
  if (message->tag == TAG_DATA) {
    Write(&message->bytes);
    const int32_t credit = 1;
    SendTo(rank, TAG_CREDIT, std::string(reinterpret_cast<const char*>(&credit), sizeof credit));
    return false;
  }
  if (message->tag == TAG_PIECE_END) return true;
  if (message->tag == TAG_ASK) {
    m_asks.push_back(rank);
    return false;
  }
  if (message->tag != TAG_DONE) return false;
  RankReport& report = m_reports[static_cast<std::size_t>(rank)];
  std::memset(&report, 0, sizeof report);
  std::memcpy(&report, message->bytes.data(), std::min(message->bytes.size(), sizeof report));
  m_done[static_cast<std::size_t>(rank)] = true;
  SendStop(rank);
  // A rank that ended early leaves a hole after its last piece: the output
  // ends here.
  if (report.aborted || report.failed) Stop();
  return true;
}

bool CClusterMerge::TakeOwnPiece() {
  std::string lines;
  for (;;) {
    CheckInterrupt();
    Listen();
    while (m_ownBacklog->TakeBatch(m_sizes.batchBytes, &lines)) Write(&lines);
    if (m_ownBacklog->TakePieceEnd()) return true;
    if (m_ownBacklog->Drained()) return false;
    m_ownBacklog->WaitForLines(OWN_WAIT_MS);
  }
}

void CClusterMerge::EndOwnSearch(uint32_t threads) {
  m_reports[0] = MakeRankReport(m_own->Counts(), threads,
                                m_own->QueuePeak() + m_ownBacklog->PeakMemory() +
                                    m_writer.PeakBytes(),
                                m_ownBacklog->Spooled());
  if (m_interrupted) m_reports[0].aborted = 1;
  m_done[0] = true;
  if (m_reports[0].aborted || m_reports[0].failed) Stop();
}

bool CClusterMerge::Run(CRankSearch* own, CRankBacklog* ownBacklog, uint32_t threads) {
  m_own = own;
  m_ownBacklog = ownBacklog;
  // The pieces in order, each from the rank that has it; while one is
  // written the next ones are searched everywhere.
  for (uint32_t piece = 0; piece < m_pieces && !m_stopping; ++piece) {
    m_writing = piece;
    const int rank = OwnerOf(piece);
    if (rank < 0) break;
    if (rank == 0) {
      if (TakeOwnPiece()) continue;
      // Rank 0's search ended before its piece did: a hole would follow.
      Stop();
      break;
    }
    while (!m_stopping && !m_lostRanks[static_cast<std::size_t>(rank)] && !AwaitRank(rank)) {
    }
    if (m_lostRanks[static_cast<std::size_t>(rank)] && !m_stopping) {
      m_lost = rank;  // the rank the output ends at
      Stop();
    }
  }
  if (m_lost >= 0) Stop();
  // Every piece is out: rank 0's own search ends after what it has.
  if (m_makePiece && !m_ownNoMore) {
    m_ownNoMore = true;
    m_own->NoMorePieces();
  }
  // Every rank's messages up to its DONE, the batches dropped after a stop.
  while (TakeOwnPiece()) {
  }
  EndOwnSearch(threads);
  for (int rank = 1; rank < Ranks() && m_lost < 0; ++rank) {
    while (!m_done[static_cast<std::size_t>(rank)] && m_lost < 0) AwaitRank(rank);
  }
  m_writer.Finish();
  if (m_writer.Failed()) m_writeFailed = true;
  // A lost rank takes no more messages: the ranks still there are stopped
  // and the job ends without them.
  if (m_lost >= 0) return true;
  m_link->Flush();
  return true;
}
