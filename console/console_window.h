// The command-line front end's stand-in for the main window: the target of
// the jobs' messages and of timer 2, with an event loop on the thread that
// calls Run. Like the window's thread, that loop runs every handler: the
// jobs' messages in the order they came, timer 2, a progress tick once a
// second and Ctrl-C.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "jobs/job_host.h"

// What the event loop calls, always on the loop's thread.
class CConsoleHandler {
 public:
  virtual ~CConsoleHandler() = default;
  // One of the jobs' messages; the result goes back to a sender.
  virtual intptr_t OnJobMessage(uint32_t msg) = 0;
  // Timer 2 has expired (it is already killed).
  virtual void OnBenchTimer() = 0;
  // Timer 1: once a second from the start of Run.
  virtual void OnProgressTick() = 0;
  // Ctrl-C.
  virtual void OnInterrupt() = 0;
};

class CConsoleWindow final : public CJobWindow {
 public:
  CConsoleWindow();
  ~CConsoleWindow() override;
  CConsoleWindow(const CConsoleWindow&) = delete;
  CConsoleWindow& operator=(const CConsoleWindow&) = delete;

  // 0 when the wake-up pipe could not be made; nothing else then works.
  int IsValid() const { return m_wakeRead >= 0 ? 1 : 0; }

  // Takes Ctrl-C, SIGTERM and SIGHUP from now on (BeginInterruptWatch),
  // until the window is destroyed; call it on the loop's thread before any
  // thread of the job exists, so that an interrupt that comes early is
  // handled once the loop runs.
  void CatchInterrupt();

  // Takes the interrupts that a signal handler of the caller's notes
  // (NoteInterrupt) instead, until the window is destroyed.
  void CatchNotedInterrupts();

  // Runs the loop until a handler calls Quit, then closes: from then on
  // SendJobMessage returns 0 at once and posted messages are dropped. Each
  // round takes Ctrl-C, then the timers, then the messages that waited when
  // it began, so neither waits for more than one round of messages however
  // fast new ones come.
  void Run(CConsoleHandler* handler);

  // Ends Run after the current handler; only from a handler.
  void Quit() { m_quit = true; }

  // Kills timer 2; only on the loop's thread.
  void KillBenchTimer();

  // CJobWindow, from any thread.
  void PostJobMessage(uint32_t msg) override;
  intptr_t SendJobMessage(uint32_t msg) override;
  void SetBenchTimer(uint32_t ms) override;

 private:
  using Clock = std::chrono::steady_clock;

  // The result of a sent message, on the sender's stack.
  struct SendSlot {
    bool done = false;
    intptr_t result = 0;
  };
  struct Message {
    uint32_t msg;
    SendSlot* slot;  // null for a posted message
  };

  void Wake();
  void DrainWakePipe();
  int PollTimeoutMs(Clock::time_point nextTick);
  void DispatchTimers(CConsoleHandler* handler, Clock::time_point* nextTick);
  void DispatchMessages(CConsoleHandler* handler);
  void Close();

  int m_wakeRead = -1;
  int m_wakeWrite = -1;
  bool m_quit = false;
  bool m_catchInterrupt = false;
  bool m_watchInterrupt = false;  // the window began the interrupt watch

  // Guards everything below; never held while a handler runs, so a job
  // thread holding the engine lock can always set timer 2.
  std::mutex m_mutex;
  std::condition_variable m_sendDone;
  std::deque<Message> m_queue;
  bool m_closing = false;
  // A WM_SEARCH_OUTPUT waits in m_queue: a worker's post then adds nothing,
  // since its handler drains every prime queued up to then.
  bool m_outputPending = false;
  bool m_benchTimerSet = false;
  Clock::time_point m_benchDeadline;
};
