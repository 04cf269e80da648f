/*
 * Runs a small message loop on its own thread and records what the messages found. PostJobMessage,
 * SendJobMessage and SetBenchTimer queue an item under m_mutex; Run takes the items in arrival
 * order and passes them to Handle, which calls the engine and the hooks with the mutex released. A
 * send blocks its caller until its item is handled or the window quits. One condition variable
 * serves Run, the waiting senders and WaitUntilIdle, so a change wakes them all and each rechecks
 * its own condition.
 */
#include "tests/jobs/job_fake_window.h"

#include "output/queue_drain.h"
#include "platform/core/thread.h"

FakeJobWindow::FakeJobWindow(CJobHost* host) : m_host(host), m_thread(&FakeJobWindow::Run, this) {}

FakeJobWindow::~FakeJobWindow() {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_quit = true;
    m_closing = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void FakeJobWindow::Enqueue(const Item& item) {
  m_items.push_back(item);
  m_changed.notify_all();
}

void FakeJobWindow::PostJobMessage(uint32_t msg) {
  std::lock_guard<std::mutex> guard(m_mutex);
  JobMessage record;
  record.msg = msg;
  record.threadId = GetCurrentThreadId();
  m_messages.push_back(record);
  Item item;
  item.msg = msg;
  Enqueue(item);
}

intptr_t FakeJobWindow::SendJobMessage(uint32_t msg) {
  std::unique_lock<std::mutex> lock(m_mutex);
  JobMessage record;
  record.msg = msg;
  record.threadId = GetCurrentThreadId();
  record.sent = true;
  // The position is kept, not a reference: other threads may append while this one waits, and the
  // vector may then move its records.
  std::size_t slot = m_messages.size();
  m_messages.push_back(record);
  // The refused send stays in the record with result 0. Posts and timers are still queued while
  // closing.
  if (m_closing) return 0;

  bool handled = false;
  Item item;
  item.msg = msg;
  item.sent = true;
  item.handled = &handled;
  Enqueue(item);
  // Waiting releases the mutex for the window's thread. A hook must not send, since that thread
  // would then wait for itself.
  m_changed.wait(lock, [&] { return handled || m_quit; });
  if (!handled) return 0;  // the window went away before handling it
  m_messages[slot].result = 1;
  return 1;
}

void FakeJobWindow::SetBenchTimer(uint32_t ms) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_timerSettings.push_back(ms);
  // The default msg of 0 marks a timer. The firing waits behind the items already queued, whatever
  // ms is.
  Enqueue(Item());
}

void FakeJobWindow::SetClosing() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_closing = true;
}

void FakeJobWindow::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_windowThreadId = GetCurrentThreadId();
  for (;;) {
    m_changed.wait(lock, [&] { return m_quit || !m_items.empty(); });
    if (m_quit) break;
    Item item = m_items.front();
    m_items.pop_front();
    // Set under the same lock as the pop, so WaitUntilIdle cannot take an empty queue for idle
    // while the item is being handled.
    m_busy = true;
    lock.unlock();
    Handle(item);  // without the window's mutex, like a real handler
    lock.lock();
    m_busy = false;
    if (item.handled != nullptr) *item.handled = true;
    m_changed.notify_all();
  }
  // A send still queued is failed by its own wait seeing m_quit.
  m_changed.notify_all();
}

void FakeJobWindow::Handle(const Item& item) {
  CPrimeEngine& engine = m_host->m_engine;
  if (item.msg == 0) {  // timer 2
    // Called before the firing is counted, so once TimerFirings shows it, Stop has returned.
    engine.Stop();
    std::lock_guard<std::mutex> guard(m_mutex);
    ++m_timerFirings;
    return;
  }
  if (item.msg == WM_BENCH_UPDATE) {
    BenchUpdate update;
    update.countersFit = engine.GetCounters(&update.handedOut, &update.tested, &update.primes);
    engine.GetFlags(&update.aborted, &update.error);
    update.testStartTime = m_host->m_testStartTime;
    update.jobStartTime = m_host->m_jobStartTime;
    update.scoredTime = m_host->m_testScoredTime;
    std::size_t index;
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      index = m_updates.size();
      m_updates.push_back(update);
    }
    if (onBenchUpdate) onBenchUpdate(index, update);
    return;
  }
  if (item.msg == WM_SEARCH_OUTPUT) {
    // Run first: a handler that holds the window's thread holds the drain.
    std::size_t index;
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      index = m_searchOutputs++;
    }
    if (onSearchOutput) onSearchOutput(index);
    // As the window does for file output: every waiting line, oldest first
    // (the tests' host takes LF lines).
    std::string lines;
    DrainOutputQueue(&m_host->m_outputQueue, DRAIN_EVERY_LINE, &lines);
    std::vector<std::string> texts;
    // Splits at each LF and leaves it out: "2\n3\n" gives "2" from begin 0, end 1 and "3" from
    // begin 2, end 3; begin 4 is then the size, so no empty text follows.
    for (std::size_t begin = 0, end; begin < lines.size(); begin = end + 1) {
      end = lines.find('\n', begin);
      texts.push_back(lines.substr(begin, end - begin));
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    m_drained.insert(m_drained.end(), texts.begin(), texts.end());
    return;
  }
  if (item.msg == WM_SEARCH_DONE) {
    const bool empty = m_host->m_outputQueue.IsEmpty() != 0;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_queueEmptyAtSearchDone = empty;
    return;
  }
  if (item.msg == WM_BENCH_DONE) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_scoreAtBenchDone = m_host->m_benchScore;
  }
}

void FakeJobWindow::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // A hook must not wait here, as m_busy stays true until the hook returns.
  m_changed.wait(lock, [&] { return m_quit || (m_items.empty() && !m_busy); });
}

std::vector<JobMessage> FakeJobWindow::Messages() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_messages;
}

std::vector<BenchUpdate> FakeJobWindow::BenchUpdates() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_updates;
}

std::vector<std::string> FakeJobWindow::DrainedTexts() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_drained;
}

std::vector<uint32_t> FakeJobWindow::TimerSettings() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_timerSettings;
}

std::size_t FakeJobWindow::TimerFirings() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_timerFirings;
}

bool FakeJobWindow::QueueEmptyAtSearchDone() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_queueEmptyAtSearchDone;
}

uint32_t FakeJobWindow::ScoreAtBenchDone() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_scoreAtBenchDone;
}

uint32_t FakeJobWindow::WindowThreadId() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  // Still 0 if the new thread has not yet entered Run.
  return m_windowThreadId;
}
