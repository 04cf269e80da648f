#include "mpi/flow/rank_search.h"

#include <system_error>
#include <utility>

#include "console/interrupt_signal.h"
#include "jobs/job_limits.h"
#include "jobs/search_job.h"
#include "output/queue_drain.h"
#include "platform/core/clock.h"
#include "platform/core/thread.h"

CRankSearch::CRankSearch(const SearchOptions& options, std::vector<SearchPlan> pieces,
                         const char* lineEnd, CRankBacklog* backlog, std::size_t queueBudget,
                         bool more)
    : m_host(this), m_backlog(backlog), m_pieces(pieces.begin(), pieces.end()), m_more(more) {
  m_host.m_searchOddOnly = options.oddOnly;
  m_host.m_searchThreads = options.threads;
  m_host.m_searchRounds = options.accuracy + SEARCH_ROUNDS_BASE;
  const std::string end = lineEnd;
  m_host.m_searchTextForm = end.empty() ? PRIME_TEXT_NONE
                            : end == "\r\n" ? PRIME_TEXT_CRLF
                                            : PRIME_TEXT_LF;
  m_host.m_outputQueue.SetBudget(queueBudget);
}

CRankSearch::~CRankSearch() {
  Abort();
  // The driver may wait at a full backlog: dropping it lets it end.
  m_backlog->Abandon();
  if (m_driver.joinable()) m_driver.join();
}

void CRankSearch::Abort() {
  m_aborted.store(true);
  m_host.RequestAbort();
  std::lock_guard<std::mutex> hold(m_mutex);
  m_posted.notify_all();
}

void CRankSearch::AddPiece(const SearchPlan& piece) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_pieces.push_back(piece);
  m_posted.notify_all();
}

void CRankSearch::NoMorePieces() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_more = false;
  m_posted.notify_all();
}

bool CRankSearch::NextPiece(SearchPlan* piece) {
  std::unique_lock<std::mutex> hold(m_mutex);
  m_posted.wait(hold, [this] { return !m_pieces.empty() || !m_more || m_aborted.load(); });
  if (m_aborted.load()) {
    // Work was left: the search ended early.
    if (!m_pieces.empty() || m_more) m_counts.aborted = true;
    return false;
  }
  if (m_pieces.empty()) return false;
  *piece = m_pieces.front();
  m_pieces.pop_front();
  return true;
}

bool CRankSearch::Start() {
  m_started = timeGetTime();
  {
    // The signals are the main thread's to take; the job threads that the
    // driver makes inherit the block.
    ScopedInterruptBlock block;
    try {
      m_driver = std::thread(&CRankSearch::RunPieces, this);
      return true;
    } catch (const std::system_error&) {
    }
  }
  m_counts.failed = true;
  m_backlog->Close();
  return false;
}

void CRankSearch::PostJobMessage(uint32_t msg) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (msg == WM_SEARCH_DONE) m_done = true;
  m_pending = true;
  m_posted.notify_one();
}

bool CRankSearch::RunPiece(const SearchPlan& piece) {
  m_host.m_searchStart = piece.start;
  m_host.m_searchEnd = piece.end;
  m_host.m_searchCount = piece.count;
  m_host.ClearAbortRequest();
  // An Abort between the check of the last piece and the clear above.
  if (m_aborted.load()) m_host.RequestAbort();
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_pending = false;
    m_done = false;
  }
  ThreadHandle job = CreateThread(SearchJobProc, &m_host, nullptr);
  if (job == nullptr) {
    m_counts.failed = true;
    return false;
  }
  std::string lines;
  for (bool done = false; !done;) {
    {
      std::unique_lock<std::mutex> hold(m_mutex);
      m_posted.wait(hold, [this] { return m_pending || m_done; });
      m_pending = false;
      done = m_done;
    }
    // The end message comes after every block's, so a queue emptied after
    // it was seen holds nothing more. A full backlog holds this thread here,
    // and so the search at its queue's gate.
    DrainOutputQueue(&m_host.m_outputQueue, DRAIN_EVERY_LINE, &lines);
    m_backlog->Append(&lines);
  }
  CloseThread(job);

  uint64_t handedOut = 0, calculations = 0, primes = 0;
  const int fits = m_host.m_engine.GetCounters64(&handedOut, &calculations, &primes);
  int aborted = 0, error = 0;
  m_host.m_engine.GetFlags(&aborted, &error);
  m_counts.calculations += calculations;
  m_counts.primes += primes;
  m_counts.overflow = m_counts.overflow || fits == 0;
  m_counts.aborted = m_counts.aborted || aborted != 0 || m_host.IsAbortRequested() != 0;
  m_counts.failed = m_counts.failed || m_host.m_startFailed.load() != 0 ||
                    (error != 0 && !m_counts.aborted);
  return !m_counts.aborted && !m_counts.failed;
}

void CRankSearch::RunPieces() {
  SearchPlan piece;
  while (NextPiece(&piece)) {
    if (!piece.IsEmpty() && !RunPiece(piece)) break;
    // Counted before the end is marked: the rank's main thread, woken by
    // the mark, asks for the next piece at once instead of at its next
    // look (up to a tenth of a second later, for every piece).
    m_piecesEnded.fetch_add(1);
    m_backlog->EndPiece();
  }
  m_counts.milliseconds = timeGetTime() - m_started;
  // Closed last: Counts reads what the driver wrote before.
  m_backlog->Close();
}

RankCounts CRankSearch::Counts() {
  if (m_driver.joinable()) m_driver.join();
  return m_counts;
}
