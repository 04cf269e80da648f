// The search job of one rank: its part of the range on its own threads, the
// primes taken from the job as whole lines by the rank's main thread, which
// alone talks MPI.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "cli/options.h"
#include "cli/search_plan.h"
#include "jobs/job_host.h"
#include "platform/core/thread.h"

// What a rank reports at its end.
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
  // primes (only counted).
  CRankSearch(const SearchOptions& options, const SearchPlan& plan, const char* lineEnd);
  ~CRankSearch() override;
  CRankSearch(const CRankSearch&) = delete;
  CRankSearch& operator=(const CRankSearch&) = delete;

  // Starts the job thread, with SIGINT and SIGTERM blocked for it and its
  // workers; an empty plan starts nothing and is at its end at once. False
  // when the thread could not be created: the search is then at its end,
  // failed.
  bool Start();

  // Waits at most ms milliseconds for primes or the end, then appends every
  // prime waiting, one whole line each, to lines. True once the job has
  // ended and every prime has been taken.
  bool Take(std::string* lines, int ms);

  // The Abort button; any thread.
  void Abort() { m_host.RequestAbort(); }

  // After Take returned true.
  RankCounts Counts();

  // CJobWindow: the search posts its two messages only.
  void PostJobMessage(uint32_t msg) override;
  intptr_t SendJobMessage(uint32_t) override { return 0; }
  void SetBenchTimer(uint32_t) override {}

 private:
  CJobHost m_host;
  const std::string m_lineEnd;
  bool m_empty;
  ThreadHandle m_job = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_posted;
  bool m_pending = false;  // a message came since the last Take
  bool m_done = false;
  bool m_noThread = false;  // the job thread could not be created
};
