// A child program's signal state, read from /proc, for the tests that send
// it signals at chosen moments.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>

// How long a signalled program may take to end before a test gives up on it
// (and kills it): far above what an abort takes, also under the sanitizers
// on a loaded machine, far below a test's time limit.
constexpr std::chrono::milliseconds kSignalledEndBound{10000};

// Whether signal, sent to process pid now, would end it by its default
// action: not caught, not ignored, and not blocked by one of its threads.
bool SignalWouldEndProcess(pid_t pid, int signal);

// Whether the program pid has taken signal over: a signalfd of its own takes
// it and every thread blocks it. False once it has ended.
bool SignalTakenOver(pid_t pid, int signal);

// Whether the main thread of process pid waits in a write to a pipe.
bool WaitsToWriteToAPipe(pid_t pid);

// Waits until done() holds, for at most kSignalledEndBound. The kernel
// reports no event for a change of a process's signal state or of a pipe's
// fill, so they are looked at every millisecond.
bool WaitUntil(const std::function<bool()>& done);
