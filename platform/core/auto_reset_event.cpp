#include "platform/core/auto_reset_event.h"

#include <chrono>

AutoResetEvent::AutoResetEvent(bool signalled) : m_signalled(signalled) {}

void AutoResetEvent::Set() {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_signalled = true;
  }
  m_signal.notify_one();
}

uint32_t AutoResetEvent::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> hold(m_mutex);
  ++m_waitCalls;
  m_waitBegun.notify_all();
  auto signalled = [this] { return m_signalled; };
  if (timeoutMs == INFINITE) {
    m_signal.wait(hold, signalled);
  } else if (!m_signal.wait_for(hold, std::chrono::milliseconds(timeoutMs), signalled)) {
    return WAIT_TIMEOUT;
  }
  m_signalled = false;
  return WAIT_OBJECT_0;
}

void AutoResetEvent::WaitForWaitCalls(uint64_t calls) {
  std::unique_lock<std::mutex> hold(m_mutex);
  m_waitBegun.wait(hold, [this, calls] { return m_waitCalls >= calls; });
}
