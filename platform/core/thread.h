// Threads that can be waited for, alone or in groups, and asked whether they
// still run; the worker threads of the engine and the job threads of the
// window are both made this way.
#pragma once

#include <cstdint>

#include "platform/core/wait_result.h"

// The start routine of a thread; its result is the thread's exit code.
typedef uint32_t (*ThreadProc)(void* param);

// A created thread. Null stands for "no thread" (a failed creation).
struct ThreadState;
typedef ThreadState* ThreadHandle;

// Starts proc(param) on a new thread. When threadId is not null, the new
// thread's identifier (what GetCurrentThreadId returns on it) is stored there
// before the thread starts, so the thread may look itself up by it at once.
// Returns null, with *threadId 0, when the thread could not be created; no
// exception leaves this call. Close every handle returned with CloseThread.
ThreadHandle CreateThread(ThreadProc proc, void* param, uint32_t* threadId);

// Waits until the thread has returned from its start routine: WAIT_OBJECT_0,
// or WAIT_TIMEOUT after timeoutMs milliseconds (0 only asks, INFINITE waits
// for ever); WAIT_FAILED for a null handle.
uint32_t WaitForThread(ThreadHandle thread, uint32_t timeoutMs);

// The same for all of count threads at once (1 to MAXIMUM_WAIT_OBJECTS):
// WAIT_OBJECT_0 when every one has returned, WAIT_TIMEOUT when the time-out
// passed first, WAIT_FAILED when count is 0 or above the maximum or a handle
// is null.
uint32_t WaitForThreads(uint32_t count, const ThreadHandle* threads, uint32_t timeoutMs);

// 1 while the thread's start routine has not returned, else 0; never blocks.
// 0 for a null handle.
int IsThreadRunning(ThreadHandle thread);

// Waits for the thread to end and releases the handle; null is ignored. The
// thread MUST be ending on its own: closing does not stop it.
void CloseThread(ThreadHandle thread);

// The calling thread's identifier: unique in the process, never 0. Threads
// not made by CreateThread (the main thread) get one at their first call.
uint32_t GetCurrentThreadId();

// For tests: the next `successes` creations succeed and every later one
// fails as if the system had no thread left; a negative count (the default)
// lets every creation succeed again.
void FailThreadCreationAfter(int successes);
