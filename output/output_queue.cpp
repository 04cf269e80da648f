/*
 * Holds a growing text of lines and a single newest text under one mutex, and mirrors their total
 * size in the atomic m_held so that HasRoom can answer without the lock. Adding and taking both
 * end in Held, which keeps the peak and wakes waiting workers once the total is below the budget.
 */
#include "output/output_queue.h"

void COutputQueue::Held(std::size_t bytes) {
  m_held.store(bytes);
  if (bytes > m_peak) m_peak = bytes;
  // m_waiting changes under the same mutex, so skipping the notify at zero strands no worker: one
  // that comes later tests m_held before it sleeps.
  if (bytes < m_budget && m_waiting > 0) m_roomFreed.notify_all();
}

void COutputQueue::Arrived(std::size_t bytes, uint32_t primes) {
  m_heldPrimes += primes;
  if (bytes > m_largestBlock) m_largestBlock = bytes;
  Held(m_lines.size() + m_newest.size());
}

void COutputQueue::AddBlock(const PrimeBlock& block) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (block.lines) {
    // Computed before the append, as an offset into all of m_lines: with 100 bytes held and
    // newestBegin 40, the digits start at 140.
    m_newestLineBegin = m_lines.size() + block.newestBegin;
    m_newestLineDigits = block.newestDigits;
    m_lines.append(block.text, block.bytes);
  } else {
    m_newest.assign(block.text + block.newestBegin, block.newestDigits);
  }
  Arrived(block.lines ? block.bytes : block.newestDigits, block.primes);
}

std::size_t COutputQueue::TakeLines(std::string* lines, uint64_t* primes) {
  std::lock_guard<std::mutex> hold(m_mutex);
  const std::size_t bytes = m_lines.size();
  if (lines->empty()) {
    // The two buffers take turns: each keeps its capacity.
    lines->swap(m_lines);
  } else {
    lines->append(m_lines);
  }
  m_lines.clear();
  *primes += m_heldPrimes;
  m_heldPrimes = 0;
  Held(m_newest.size());
  return bytes;
}

std::size_t COutputQueue::TakeNewest(std::string* text, uint64_t* primes) {
  std::lock_guard<std::mutex> hold(m_mutex);
  const std::size_t before = text->size();
  if (!m_newest.empty()) {
    text->append(m_newest);
  } else if (!m_lines.empty()) {
    text->append(m_lines, m_newestLineBegin, m_newestLineDigits);
  }
  m_lines.clear();
  m_newest.clear();
  *primes += m_heldPrimes;
  m_heldPrimes = 0;
  Held(0);
  return text->size() - before;
}

uint64_t COutputQueue::Clear() {
  std::lock_guard<std::mutex> hold(m_mutex);
  const uint64_t dropped = m_heldPrimes;
  m_lines.clear();
  m_newest.clear();
  m_heldPrimes = 0;
  Held(0);
  return dropped;
}

void COutputQueue::SetBudget(std::size_t bytes) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_budget.store(bytes);
  // A larger budget can make room without anything being taken out.
  if (m_held.load() < bytes) m_roomFreed.notify_all();
}

std::size_t COutputQueue::PeakBytes() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_peak;
}

std::size_t COutputQueue::LargestBlock() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_largestBlock;
}

int COutputQueue::WaitingForRoom() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_waiting;
}

void COutputQueue::ResetCounters() {
  std::lock_guard<std::mutex> hold(m_mutex);
  // Bytes still held count towards the new peak, so it does not restart from 0.
  m_peak = m_held.load();
  m_largestBlock = 0;
}

void COutputQueue::ReleaseWaiters() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_released.store(true);
  m_roomFreed.notify_all();
}

void COutputQueue::Rearm() { m_released.store(false); }

int COutputQueue::HasRoom() {
  return m_released.load() || m_held.load() < m_budget ? 1 : 0;
}

void COutputQueue::WaitForRoom(const std::atomic<int32_t>& stop,
                               const std::atomic<int32_t>& error) {
  std::unique_lock<std::mutex> hold(m_mutex);
  ++m_waiting;
  m_roomFreed.wait(hold, [&] {
    // Setting stop or error signals nothing by itself; a worker asleep here sees the change only
    // after a notify, such as Wake gives.
    return m_held.load() < m_budget || m_released.load() || stop.load() || error.load();
  });
  --m_waiting;
}

void COutputQueue::Wake() {
  // With the lock held, the notify cannot fall between a worker's test of the flags and its sleep.
  std::lock_guard<std::mutex> hold(m_mutex);
  m_roomFreed.notify_all();
}
