#include "console/console_window.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "console/interrupt_signal.h"

namespace {

constexpr std::chrono::milliseconds PROGRESS_PERIOD{1000};

}  // namespace

CConsoleWindow::CConsoleWindow() {
  int fds[2];
  if (pipe(fds) != 0) return;
  for (int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  m_wakeRead = fds[0];
  m_wakeWrite = fds[1];
}

CConsoleWindow::~CConsoleWindow() {
  if (m_watchInterrupt) {
    EndInterruptWatch();
  } else if (m_catchInterrupt) {
    SetInterruptWake(-1);
  }
  if (m_wakeRead >= 0) close(m_wakeRead);
  if (m_wakeWrite >= 0) close(m_wakeWrite);
}

void CConsoleWindow::CatchInterrupt() {
  m_watchInterrupt = BeginInterruptWatch(m_wakeWrite);
  m_catchInterrupt = m_watchInterrupt;
}

void CConsoleWindow::CatchNotedInterrupts() {
  m_catchInterrupt = true;
  SetInterruptWake(m_wakeWrite);
}

void CConsoleWindow::Wake() {
  const char byte = 0;
  // With the pipe full the loop wakes anyway.
  ssize_t ignored = write(m_wakeWrite, &byte, 1);
  (void)ignored;
}

void CConsoleWindow::DrainWakePipe() {
  char bytes[64];
  while (read(m_wakeRead, bytes, sizeof bytes) > 0) {
  }
}

void CConsoleWindow::PostJobMessage(uint32_t msg) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closing) return;
    if (msg == WM_SEARCH_OUTPUT) {
      // One post per prime would cost a wake-up each; one waiting output
      // message serves them all.
      if (m_outputPending) return;
      m_outputPending = true;
    }
    m_queue.push_back(Message{msg, nullptr});
  }
  Wake();
}

intptr_t CConsoleWindow::SendJobMessage(uint32_t msg) {
  SendSlot slot;
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_closing) return 0;
  m_queue.push_back(Message{msg, &slot});
  Wake();
  m_sendDone.wait(lock, [&] { return slot.done || m_closing; });
  // Close empties the queue, so no pointer to slot outlives this call.
  return slot.done ? slot.result : 0;
}

void CConsoleWindow::SetBenchTimer(uint32_t ms) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_benchTimerSet = true;
    m_benchDeadline = Clock::now() + std::chrono::milliseconds(ms);
  }
  Wake();
}

void CConsoleWindow::KillBenchTimer() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_benchTimerSet = false;
}

int CConsoleWindow::PollTimeoutMs(Clock::time_point nextTick) {
  Clock::time_point next = nextTick;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_queue.empty()) return 0;
    if (m_benchTimerSet && m_benchDeadline < next) next = m_benchDeadline;
  }
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
  return wait.count() > 0 ? static_cast<int>(wait.count()) : 0;
}

void CConsoleWindow::DispatchTimers(CConsoleHandler* handler, Clock::time_point* nextTick) {
  const Clock::time_point now = Clock::now();
  bool benchExpired = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_benchTimerSet && m_benchDeadline <= now) {
      m_benchTimerSet = false;  // one shot: the handler kills it
      benchExpired = true;
    }
  }
  if (benchExpired) handler->OnBenchTimer();
  if (*nextTick <= now) {
    // A late tick is not repeated: one refresh, then the next second.
    *nextTick = now + PROGRESS_PERIOD;
    handler->OnProgressTick();
  }
}

void CConsoleWindow::DispatchMessages(CConsoleHandler* handler) {
  // Only the messages that wait now. A handler's run may queue another (a
  // worker posts output during the drain), so a round that went on until the
  // queue was empty would, while the workers outpace the loop, never come
  // back to the interrupt and the timers.
  std::size_t waiting = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    waiting = m_queue.size();
  }
  for (; waiting > 0 && !m_quit; --waiting) {
    Message message{};
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_queue.empty()) return;
      message = m_queue.front();
      m_queue.pop_front();
      // Cleared before the handler drains the output queue, so a prime
      // queued during the drain posts again.
      if (message.msg == WM_SEARCH_OUTPUT && message.slot == nullptr) m_outputPending = false;
    }
    const intptr_t result = handler->OnJobMessage(message.msg);
    if (message.slot != nullptr) {
      std::lock_guard<std::mutex> lock(m_mutex);
      message.slot->result = result;
      message.slot->done = true;
      m_sendDone.notify_all();
    }
  }
}

void CConsoleWindow::Run(CConsoleHandler* handler) {
  Clock::time_point nextTick = Clock::now() + PROGRESS_PERIOD;
  while (!m_quit) {
    pollfd wake{m_wakeRead, POLLIN, 0};
    if (poll(&wake, 1, PollTimeoutMs(nextTick)) < 0 && errno != EINTR) break;
    DrainWakePipe();
    if (TakeInterrupt() && m_catchInterrupt) handler->OnInterrupt();
    if (m_quit) break;
    DispatchTimers(handler, &nextTick);
    if (m_quit) break;
    DispatchMessages(handler);
  }
  Close();
}

void CConsoleWindow::Close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_closing = true;
  m_benchTimerSet = false;
  m_queue.clear();
  m_outputPending = false;
  m_sendDone.notify_all();
}
