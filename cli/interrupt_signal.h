// Ctrl-C, SIGTERM and SIGHUP for the console's event loop. The handler only
// records the signal and writes one byte to the loop's wake-up pipe (both
// async-signal-safe); the loop then does what the Abort button does.
#pragma once

#include <signal.h>

// Installs the handler for SIGINT, SIGTERM and SIGHUP, each unless it is
// ignored (as under nohup, or SIGINT for a background job); wakeFd is the
// write end of a non-blocking pipe that the event loop polls. The same
// signal a second time, while the first is still being handled, ends the
// program at once in the usual way.
void InstallInterruptHandler(int wakeFd);

// Puts back what each of those signals did before.
void RemoveInterruptHandler();

// The signal number when one of them arrived since the last call (and
// clears that), else 0.
int TakeInterrupt();

// 128 + the signal that TakeInterrupt last returned (130 when none did), as
// a shell reports a program that the signal ended.
int InterruptedExitStatus();

// Blocks those signals on the calling thread for its lifetime, so that the
// threads created meanwhile (a job thread and, through it, the workers)
// inherit the block and a signal is always taken by the event loop's thread.
class ScopedInterruptBlock {
 public:
  ScopedInterruptBlock();
  ~ScopedInterruptBlock();
  ScopedInterruptBlock(const ScopedInterruptBlock&) = delete;
  ScopedInterruptBlock& operator=(const ScopedInterruptBlock&) = delete;

 private:
  sigset_t m_oldMask;
};
