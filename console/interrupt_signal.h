// Ctrl-C, SIGTERM and SIGHUP for the console's event loop. No signal handler
// runs: the signals are blocked in every thread of the job and taken, one at
// a time, by a thread of their own that reads them from a signalfd, records
// the signal and writes one byte to the loop's wake-up pipe; the loop then
// does what the Abort button does. (An asynchronous handler was not safe
// here: under ThreadSanitizer, whose wrapper defers a handler to a safe
// point, a signal that came while the job's threads started was sometimes
// taken and never handed on.)
#pragma once

#include <signal.h>

// From now on takes SIGINT, SIGTERM and SIGHUP, each unless it is ignored
// (as under nohup, or SIGINT for a background job): blocks them on the
// calling thread, so that the threads it creates from now on (the job thread
// and, through it, the workers) block them too, and starts the thread that
// takes them. wakeFd is the write end of a non-blocking pipe that the event
// loop polls. Once a signal has been taken, the same signal again ends the
// program at once, by its default action. Call it before any thread of the
// job exists, and at most once until EndInterruptWatch. False when the
// watch could not start: the signals then keep their usual actions.
bool BeginInterruptWatch(int wakeFd);

// Ends the watch on the thread that began it: stops the watch's thread, puts
// back what each signal did before and unblocks them on the calling thread
// (so one that came after the last TakeInterrupt ends the program now, by
// its usual action).
void EndInterruptWatch();

// For a front end that takes the signals with a handler of its own (the
// cluster's ranks, whose MPI library starts threads before any block could
// be in place): from now on NoteInterrupt wakes the loop that polls wakeFd;
// -1 stops that. An interrupt noted before is handed on at once.
void SetInterruptWake(int wakeFd);

// Records signal as arrived for TakeInterrupt and wakes the loop;
// async-signal-safe, for that handler.
void NoteInterrupt(int signal);

// The signal number when one of them arrived since the last call (and
// clears that), else 0.
int TakeInterrupt();

// 128 + the signal that TakeInterrupt last returned (130 when none did), as
// a shell reports a program that the signal ended.
int InterruptedExitStatus();

// Blocks those signals on the calling thread for its lifetime, so that the
// threads created meanwhile (a job thread and, through it, the workers)
// inherit the block and a signal is always taken by the event loop's thread
// (or, with the watch, by the watch's thread).
class ScopedInterruptBlock {
 public:
  ScopedInterruptBlock();
  ~ScopedInterruptBlock();
  ScopedInterruptBlock(const ScopedInterruptBlock&) = delete;
  ScopedInterruptBlock& operator=(const ScopedInterruptBlock&) = delete;

 private:
  sigset_t m_oldMask;
};
