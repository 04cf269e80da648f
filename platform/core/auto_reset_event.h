// An event that releases one waiter per signal.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/core/wait_result.h"

// Like a Win32 auto-reset event. A Set while threads wait releases one of
// them at once (the longest waiting) and the event stays unsignalled, so a
// thread that begins to wait after the Set cannot take that signal. A Set
// while nobody waits leaves the event signalled until one Wait passes, which
// resets it; a Set while it is already signalled changes nothing.
// Thread-safe.
class AutoResetEvent {
 public:
  explicit AutoResetEvent(bool signalled = false);
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  void Set();

  // Waits until the event is signalled and resets it (WAIT_OBJECT_0), or for
  // at most timeoutMs milliseconds (WAIT_TIMEOUT); 0 only polls, INFINITE
  // waits for ever.
  uint32_t Wait(uint32_t timeoutMs);

  // For tests: blocks until at least `calls` calls of Wait have begun on
  // this event since it was made, so a test knows that a thread has reached
  // its wait.
  void WaitForWaitCalls(uint64_t calls);

 private:
  // One waiting thread, on its own stack, queued oldest first.
  struct Waiter {
    std::condition_variable released;
    bool granted = false;
    Waiter* next = nullptr;
  };

  void Unqueue(Waiter* waiter);  // with m_mutex held

  std::mutex m_mutex;
  std::condition_variable m_waitBegun;
  bool m_signalled;
  Waiter* m_oldest = nullptr;
  Waiter* m_newest = nullptr;
  uint64_t m_waitCalls = 0;
};
