/*
 * Runs one search job on a thread of its own and hands its primes over as text. Start launches the
 * job, whose messages set flags under m_mutex and wake Take; the caller repeats Take until it
 * returns true. Counts then reads the engine's totals, so it comes last.
 */
#include "mpi/rank_search.h"

#include <chrono>

#include "cli/interrupt_signal.h"
#include "jobs/job_limits.h"
#include "jobs/search_job.h"
#include "output/queue_drain.h"
#include "platform/core/clock.h"

CRankSearch::CRankSearch(const SearchOptions& options, const SearchPlan& plan,
                         const char* lineEnd)
    : m_host(this), m_lineEnd(lineEnd), m_empty(plan.IsEmpty()) {
  m_host.m_searchStart = plan.start;
  m_host.m_searchEnd = plan.end;
  m_host.m_searchCount = plan.count;
  m_host.m_searchOddOnly = options.oddOnly;
  m_host.m_searchThreads = options.threads;
  m_host.m_searchRounds = options.accuracy + SEARCH_ROUNDS_BASE;
  m_host.ClearAbortRequest();
}

CRankSearch::~CRankSearch() {
  if (m_job != nullptr) {
    m_host.RequestAbort();
    CloseThread(m_job);
  }
}

bool CRankSearch::Start() {
  m_host.m_testStartTime = timeGetTime();
  if (m_empty) {
    // No job thread exists here, so m_done is set without the lock.
    m_done = true;
    return true;
  }
  {
    // The signals are the main thread's to take.
    ScopedInterruptBlock block;
    m_job = CreateThread(SearchJobProc, &m_host, nullptr);
  }
  if (m_job == nullptr) {
    // No job to end it: the rank is at its end now, as a failed one.
    std::lock_guard<std::mutex> hold(m_mutex);
    m_noThread = true;
    m_done = true;
  }
  return m_job != nullptr;
}

void CRankSearch::PostJobMessage(uint32_t msg) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (msg == WM_SEARCH_DONE) m_done = true;
  m_pending = true;
  m_posted.notify_one();
}

bool CRankSearch::Take(std::string* lines, int ms) {
  bool done = false;
  {
    std::unique_lock<std::mutex> hold(m_mutex);
    // The flag is tested under the lock, so a message posted before the wait is not lost; after a
    // timeout the queue is still drained.
    m_posted.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_pending; });
    m_pending = false;
    done = m_done;
  }
  // The end message comes after every prime's, so a queue emptied after it
  // was seen holds nothing more.
  DrainOutputQueue(&m_host.m_outputQueue, m_lineEnd.empty() ? DRAIN_NONE : DRAIN_EVERY_LINE,
                   m_lineEnd.c_str(), lines);
  return done;
}

RankCounts CRankSearch::Counts() {
  RankCounts counts;
  counts.milliseconds = timeGetTime() - m_host.m_testStartTime;
  // No job ran, so the engine is not asked and the counts stay zero.
  if (m_empty) return counts;
  uint64_t handedOut = 0;
  const int fits = m_host.m_engine.GetCounters64(&handedOut, &counts.calculations, &counts.primes);
  int aborted = 0, error = 0;
  m_host.m_engine.GetFlags(&aborted, &error);
  counts.aborted = aborted != 0 || m_host.IsAbortRequested() != 0;
  // An engine error during an abort counts as aborted, not failed; a thread or worker that could
  // not start counts as failed either way.
  counts.failed = m_noThread || m_host.m_startFailed.load() != 0 || (error != 0 && !counts.aborted);
  counts.overflow = fits == 0;
  return counts;
}
