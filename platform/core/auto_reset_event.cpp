/*
 * Keeps a signal either as a flag or as a grant to one queued thread, all under m_mutex. The flag
 * is set only when the queue is empty, and Wait uses it up before queueing, so a set flag and
 * waiting threads never occur together.
 */
#include "platform/core/auto_reset_event.h"

#include <chrono>

AutoResetEvent::AutoResetEvent(bool signalled) : m_signalled(signalled) {}

void AutoResetEvent::Set() {
  std::lock_guard<std::mutex> hold(m_mutex);
  Waiter* waiter = m_oldest;
  if (!waiter) {
    m_signalled = true;
    return;
  }
  // Hand the signal to the longest waiting thread itself: left in a flag,
  // it would mostly go to a thread that is running, not to one that sleeps.
  Unqueue(waiter);
  waiter->granted = true;
  // Notified with the mutex held: the Waiter lies on the waiting thread's stack and could be gone
  // as soon as that thread can return.
  waiter->released.notify_one();
}

uint32_t AutoResetEvent::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> hold(m_mutex);
  ++m_waitCalls;
  m_waitBegun.notify_all();
  if (m_signalled) {
    m_signalled = false;
    return WAIT_OBJECT_0;
  }
  if (timeoutMs == 0) return WAIT_TIMEOUT;

  Waiter self;
  if (m_newest) {
    m_newest->next = &self;
  } else {
    m_oldest = &self;
  }
  m_newest = &self;

  auto granted = [&self] { return self.granted; };
  if (timeoutMs == INFINITE) {
    self.released.wait(hold, granted);
  } else if (!self.released.wait_for(hold, std::chrono::milliseconds(timeoutMs), granted)) {
    // Not granted means still queued, so the entry must be unlinked before its stack frame ends.
    Unqueue(&self);
    return WAIT_TIMEOUT;
  }
  return WAIT_OBJECT_0;
}

void AutoResetEvent::Unqueue(Waiter* waiter) {
  Waiter* before = nullptr;
  for (Waiter* w = m_oldest; w; before = w, w = w->next) {
    if (w != waiter) continue;
    (before ? before->next : m_oldest) = w->next;
    if (m_newest == w) m_newest = before;
    w->next = nullptr;
    return;
  }
}

void AutoResetEvent::WaitForWaitCalls(uint64_t calls) {
  std::unique_lock<std::mutex> hold(m_mutex);
  m_waitBegun.wait(hold, [this, calls] { return m_waitCalls >= calls; });
}
