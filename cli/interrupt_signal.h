// Ctrl-C for the console's event loop. The handler only records the
// interrupt and writes one byte to the loop's wake-up pipe (both
// async-signal-safe); the loop then does what the Abort button does.
#pragma once

#include <signal.h>

// Installs the SIGINT handler; wakeFd is the write end of a non-blocking
// pipe that the event loop polls. A second Ctrl-C, while the first is still
// being handled, ends the program at once in the usual way.
void InstallInterruptHandler(int wakeFd);

// Puts back the default action of SIGINT.
void RemoveInterruptHandler();

// 1 when SIGINT arrived since the last call (and clears that), else 0.
int TakeInterrupt();

// Blocks SIGINT on the calling thread for its lifetime, so that the threads
// created meanwhile (a job thread and, through it, the workers) inherit the
// block and the signal is always taken by the event loop's thread.
class ScopedInterruptBlock {
 public:
  ScopedInterruptBlock();
  ~ScopedInterruptBlock();
  ScopedInterruptBlock(const ScopedInterruptBlock&) = delete;
  ScopedInterruptBlock& operator=(const ScopedInterruptBlock&) = delete;

 private:
  sigset_t m_oldMask;
};
