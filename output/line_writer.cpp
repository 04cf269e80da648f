/*
 * Passes batches from the calling thread to a writer thread through a deque under one mutex. One
 * condition variable serves both directions: the caller waits on it for room, the thread for work.
 * The file is written with the mutex released, so queueing goes on meanwhile, and emptied strings
 * travel back through m_spent.
 */
#include "output/line_writer.h"

#include <utility>

#include "output/line_text.h"

CLineWriter::CLineWriter(CLineFile* file, std::size_t budget)
    : m_file(file), m_budget(budget), m_thread(&CLineWriter::Run, this) {}

CLineWriter::~CLineWriter() { Finish(); }

bool CLineWriter::Write(std::string* batch, uint64_t lines) {
  std::unique_lock<std::mutex> hold(m_mutex);
  // Room is tested before the batch is added, so one batch may overshoot: with a budget of 100 and
  // 99 queued, a batch of 50 enters at once and m_queued becomes 149.
  m_changed.wait(hold, [&] { return m_queued < m_budget || m_failed || m_finishing; });
  if (m_failed || m_finishing || batch->empty()) {
    batch->clear();
    return !m_failed;
  }
  m_queued += batch->size();
  if (m_queued + m_spent.capacity() > m_peak) m_peak = m_queued + m_spent.capacity();
  m_batches.push_back(Batch{std::move(*batch), lines});
  batch->swap(m_spent);
  m_spent = std::string();
  m_changed.notify_all();
  return true;
}

void CLineWriter::Run() {
  std::unique_lock<std::mutex> hold(m_mutex);
  for (;;) {
    m_changed.wait(hold, [&] { return !m_batches.empty() || m_finishing; });
    // Finishing alone does not end the loop: batches still queued are worked off first.
    if (m_batches.empty()) return;
    Batch batch = std::move(m_batches.front());
    m_batches.pop_front();
    hold.unlock();
    const std::size_t size = batch.text.size();
    // m_failed is written on this thread alone.
    const bool tried = !m_failed;
    const bool written = tried && m_file->WriteLines(batch.text);
    // A failed batch may still have left its first whole lines.
    batch.text.resize(written ? size : tried ? m_file->KeptOfFailedBatch() : 0);
    const uint64_t lines = written ? batch.lines : CountLines(batch.text);
    std::string last = LastLineOf(batch.text);
    hold.lock();
    // Given back only after the write, so the batch in hand counts against the budget until then.
    m_queued -= size;
    m_lines += lines;
    if (!last.empty()) m_lastLine.swap(last);
    if (!written) m_failed = true;
    // The room goes back to the caller: at most one kept.
    batch.text.clear();
    if (batch.text.capacity() > m_spent.capacity()) m_spent.swap(batch.text);
    m_changed.notify_all();
  }
}

void CLineWriter::Finish() {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_finishing = true;
    m_changed.notify_all();
  }
  // The destructor calls this again after an explicit Finish; the thread is then no longer
  // joinable.
  if (m_thread.joinable()) m_thread.join();
}

bool CLineWriter::Failed() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_failed;
}

uint64_t CLineWriter::LinesWritten() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_lines;
}

std::string CLineWriter::LastLine() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_lastLine;
}

std::size_t CLineWriter::PeakBytes() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_peak;
}
