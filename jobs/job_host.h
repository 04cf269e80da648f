// What the search and benchmark jobs share with the window that runs them.
//
// The jobs never see a window. The main dialog (and the command-line front
// end) derive from CJobHost, fill in the parameters before the job thread
// starts, and implement CJobWindow, the target of the jobs' four messages and
// of timer 2. Both jobs take a CJobHost* as their untyped parameter.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/prime_engine.h"
#include "output/output_queue.h"

// The jobs' private messages (WM_APP + 1 .. 4); wParam and lParam are 0.
enum : uint32_t {
  WM_BENCH_UPDATE = 32769,   // sent after each benchmark test: the job waits
  WM_BENCH_DONE = 32770,     // posted once at the end of a benchmark
  WM_SEARCH_OUTPUT = 32771,  // posted by a worker once per block of primes delivered
  WM_SEARCH_DONE = 32772,    // posted once at the end of a search
};

// Timer 2 ends a fixed-time benchmark test by calling m_engine.Stop().
enum : uint32_t { BENCH_TIMER_ID = 2 };

enum BenchMode { BENCH_CT = 0, BENCH_PT = 1, BENCH_TC = 2 };

// The message target. Every member is called from job or worker threads,
// possibly with the engine lock held (PostJobMessage, SetBenchTimer), so none
// of them may wait for the window's thread except SendJobMessage.
//
// Ending a job from the window: CJobHost::RequestAbort, which the jobs keep
// across engine runs. At closing, fail the sends first, then request the
// abort and join the job thread, rather than calling the engine's Wait,
// which must not overlap the job's Reset or Start.
class CJobWindow {
 public:
  virtual ~CJobWindow() = default;

  // Queues msg for the window's thread and returns at once (PostMessageA).
  virtual void PostJobMessage(uint32_t msg) = 0;

  // Has the window's thread handle msg and returns the handler's result once
  // it has run (SendMessageA). Returns 0 at once, without handling msg, when
  // the window is closing, so a job never waits for a window that is gone.
  // Called with no engine lock held.
  virtual intptr_t SendJobMessage(uint32_t msg) = 0;

  // Sets timer 2 to fire once after ms milliseconds, replacing a pending
  // one. Returns at once: the caller holds the engine lock, which the
  // window's progress timer takes.
  virtual void SetBenchTimer(uint32_t ms) = 0;
};

// The job parameters and results that the window shares with the job threads.
// Parameters are written before the job thread starts and only read by it;
// the three times and the score are written by the job threads as whole
// atomic 32-bit values and read by the window's handlers.
struct CJobHost {
  explicit CJobHost(CJobWindow* window) : m_window(window) {}
  CJobHost(const CJobHost&) = delete;
  CJobHost& operator=(const CJobHost&) = delete;
  virtual ~CJobHost() = default;

  CJobWindow* const m_window;

  CPrimeEngine m_engine;
  COutputQueue m_outputQueue;

  // Search.
  std::string m_searchStart;
  std::string m_searchEnd;  // a closed range [start, end); "" for none
  uint32_t m_searchCount = 0;
  int m_searchOddOnly = 0;
  uint32_t m_searchThreads = 0;
  int m_searchRounds = 0;
  // How the primes come to the output queue, made once by the front end
  // from a PrimeTextForm: as lines for a file or a stream, the newest alone
  // for a display, or not at all. The engine hands it down as it is.
  TextForm m_searchTextForm = PRIME_TEXT_CRLF;

  // Benchmark.
  int m_benchMode = BENCH_CT;
  uint32_t m_benchTarget = 0;  // calculations, primes, or seconds (at most 4294967)
  uint32_t m_benchLoops = 0;
  uint32_t m_benchBits = 0;
  uint32_t m_benchThreads = 0;
  int m_benchSync = 0;

  // Written by the jobs (milliseconds of timeGetTime, and the score).
  std::atomic<uint32_t> m_benchScore{0};
  std::atomic<uint32_t> m_testStartTime{0};
  std::atomic<uint32_t> m_jobStartTime{0};
  // Of the benchmark test just run, set before its WM_BENCH_UPDATE: the
  // milliseconds its score counts (to the end of the test; in the
  // fixed-prime-count mode to its last prime; 0 in a run without a test
  // count, which has no score), and the same span in microseconds of the
  // steady clock, for figures finer than the score's.
  std::atomic<uint32_t> m_testScoredTime{0};
  std::atomic<uint64_t> m_testMicroseconds{0};

  // Set by a job whose engine Start failed (no memory for the run's arrays,
  // or a worker thread that could not be created): the job did not run as
  // asked, whatever the engine's error flag says. Cleared with the abort
  // request before each job.
  std::atomic<int> m_startFailed{0};

  // Abort of the running job, for the Abort button and for closing: the
  // engine's Abort, also remembered for the job. The engine's Start clears
  // its abort flag, so an abort that falls between two benchmark tests, or
  // between Run and the search's Start, would otherwise be lost and the job
  // would run on to its end. The jobs check the request after every Start.
  // Any thread; never waits for a running test.
  void RequestAbort() {
    m_abortRequested.store(1);
    // Workers waiting for room in the queue go on to see the abort.
    m_outputQueue.ReleaseWaiters();
    m_engine.Abort();
  }
  // Called by the window before it starts a job thread.
  void ClearAbortRequest() {
    m_abortRequested.store(0);
    m_startFailed.store(0);
    m_outputQueue.Rearm();
  }
  int IsAbortRequested() const { return m_abortRequested.load(); }

 private:
  std::atomic<int> m_abortRequested{0};
};
