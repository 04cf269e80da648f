// The search job of one rank: its pieces of the range one after the other
// on its own threads, and a thread that drives them and moves their primes
// from the job's output queue into the rank's backlog as they come, each
// piece's end marked there, so that the rank's main thread, which alone
// talks to the other ranks, never waits for the search.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/search_options.h"
#include "console/search_plan.h"
#include "jobs/job_host.h"
#include "mpi/flow/rank_backlog.h"

// What a rank reports at its end: the sums of its pieces.
struct RankCounts {
  uint64_t calculations = 0;
  uint64_t primes = 0;
  uint32_t milliseconds = 0;
  bool aborted = false;
  bool failed = false;    // a worker or the job could not start
  bool overflow = false;  // a counter needed more than 64 bits
};

class CRankSearch final : public CJobWindow {
 public:
  // lineEnd: "\r\n" for a file, "\n" for standard output, "" to drop the
  // primes (only counted). backlog outlives the search; queueBudget bounds
  // the job's output queue. With more, further pieces may come (AddPiece)
  // until NoMorePieces; without, pieces are all there is.
  CRankSearch(const SearchOptions& options, std::vector<SearchPlan> pieces, const char* lineEnd,
              CRankBacklog* backlog, std::size_t queueBudget, bool more = false);
  ~CRankSearch() override;
  CRankSearch(const CRankSearch&) = delete;
  CRankSearch& operator=(const CRankSearch&) = delete;

  // Starts the thread that runs the pieces, with SIGINT and SIGTERM blocked
  // for it and the job's threads. False when it could not be created: the
  // search is then at its end, failed. Either way the backlog is closed once
  // every prime of the search is in it: after the last piece, or after one
  // that ended early (aborted, failed), whose end is then not marked.
  bool Start();

  // The Abort button; any thread: the piece under way ends, no other starts.
  void Abort();

  // Pieces handed to the search as it goes; any thread. The driver waits
  // for the next when it has run every one it has.
  void AddPiece(const SearchPlan& piece);
  void NoMorePieces();
  // The pieces searched to their end so far (their primes may still wait
  // in the backlog); any thread.
  uint32_t PiecesEnded() const { return m_piecesEnded.load(); }

  // Once the backlog is closed: the pieces' counts.
  RankCounts Counts();

  // The most the job's output queue held, and its largest block, in bytes.
  std::size_t QueuePeak() const { return m_host.m_outputQueue.PeakBytes(); }
  std::size_t QueueLargestBlock() const { return m_host.m_outputQueue.LargestBlock(); }

  // CJobWindow: the search posts its two messages only.
  void PostJobMessage(uint32_t msg) override;
  intptr_t SendJobMessage(uint32_t) override { return 0; }
  void SetBenchTimer(uint32_t) override {}

 private:
  // The driver's thread.
  void RunPieces();
  // One piece to its end, its primes into the backlog; false when it did
  // not end as asked (aborted, failed).
  bool RunPiece(const SearchPlan& piece);
  // The next piece into *piece, waiting for one while more may come; false
  // at the end (no more, or aborted).
  bool NextPiece(SearchPlan* piece);

  CJobHost m_host;
  CRankBacklog* const m_backlog;
  // The pieces not yet begun, and whether more may come; m_mutex.
  std::deque<SearchPlan> m_pieces;
  bool m_more;
  std::thread m_driver;
  std::atomic<bool> m_aborted{false};
  std::atomic<uint32_t> m_piecesEnded{0};
  uint32_t m_started = 0;
  std::mutex m_mutex;
  std::condition_variable m_posted;
  bool m_pending = false;  // a message came since the driver last looked
  bool m_done = false;     // the piece's job posted its end
  RankCounts m_counts;     // of the pieces ended; the driver's until the backlog closes
};
