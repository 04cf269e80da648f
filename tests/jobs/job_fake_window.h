// A window for the job tests: it records the jobs' messages and timer
// settings, and handles them on a thread of its own as the main window's
// thread would: it drains the output queue, reads the engine's counters
// after each benchmark test, and stops the engine when timer 2 fires.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jobs/job_host.h"

// One call of PostJobMessage or SendJobMessage, in the order of arrival.
struct JobMessage {
  uint32_t msg = 0;
  uint32_t threadId = 0;  // GetCurrentThreadId of the caller
  bool sent = false;      // SendJobMessage rather than PostJobMessage
  intptr_t result = 0;    // a send's result
};

// What the WM_BENCH_UPDATE handler read, on the window's thread.
struct BenchUpdate {
  int countersFit = 0;  // GetCounters' result
  uint32_t handedOut = 0;
  uint32_t tested = 0;
  uint32_t primes = 0;
  int aborted = 0;
  int error = 0;
  uint32_t testStartTime = 0;
  uint32_t jobStartTime = 0;
  uint32_t scoredTime = 0;  // the milliseconds the score counts of the test
};

class FakeJobWindow : public CJobWindow {
 public:
  // The host is only used from the window's thread, once messages arrive.
  explicit FakeJobWindow(CJobHost* host);
  // Fails a send still waiting, handles nothing more and ends the thread.
  ~FakeJobWindow() override;
  FakeJobWindow(const FakeJobWindow&) = delete;
  FakeJobWindow& operator=(const FakeJobWindow&) = delete;

  void PostJobMessage(uint32_t msg) override;
  intptr_t SendJobMessage(uint32_t msg) override;
  void SetBenchTimer(uint32_t ms) override;  // fires at once on the window's thread

  // From now on every send fails at once, as while the window closes.
  void SetClosing();

  // Handler hooks, run on the window's thread. Set them before a job starts.
  std::function<void(std::size_t index, const BenchUpdate& update)> onBenchUpdate;
  // Before the drain of a WM_SEARCH_OUTPUT.
  std::function<void(std::size_t index)> onSearchOutput;

  // Blocks until every message and timer that arrived so far is handled.
  void WaitUntilIdle();

  std::vector<JobMessage> Messages() const;
  std::vector<BenchUpdate> BenchUpdates() const;
  std::vector<std::string> DrainedTexts() const;  // oldest first
  std::vector<uint32_t> TimerSettings() const;    // the ms of each SetBenchTimer
  std::size_t TimerFirings() const;
  bool QueueEmptyAtSearchDone() const;  // as WM_SEARCH_DONE was handled
  uint32_t ScoreAtBenchDone() const;    // m_benchScore as WM_BENCH_DONE was handled
  uint32_t WindowThreadId() const;

 private:
  struct Item {
    uint32_t msg = 0;  // 0 for a timer firing
    bool sent = false;
    bool* handled = nullptr;  // for a send: set once it has been handled
  };

  void Run();
  void Handle(const Item& item);
  void Enqueue(const Item& item);  // with m_mutex held

  CJobHost* const m_host;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Item> m_items;
  bool m_busy = false;
  bool m_closing = false;
  bool m_quit = false;

  std::vector<JobMessage> m_messages;
  std::vector<BenchUpdate> m_updates;
  std::vector<std::string> m_drained;
  std::vector<uint32_t> m_timerSettings;
  std::size_t m_timerFirings = 0;
  std::size_t m_searchOutputs = 0;
  bool m_queueEmptyAtSearchDone = false;
  uint32_t m_scoreAtBenchDone = 0;
  uint32_t m_windowThreadId = 0;

  std::thread m_thread;  // last: starts after every member above exists
};
