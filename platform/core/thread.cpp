#include "platform/core/thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

struct ThreadState {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable endedSignal;
  bool ended = false;  // the start routine has returned
};

namespace {

std::atomic<uint32_t> g_lastThreadId{0};
std::atomic<int> g_creationsBeforeFailure{-1};
thread_local uint32_t t_threadId = 0;

uint32_t NewThreadId() {
  uint32_t id;
  do {
    id = g_lastThreadId.fetch_add(1, std::memory_order_relaxed) + 1;
  } while (id == 0);  // 0 means "no thread" to the callers
  return id;
}

// Consumes one permitted creation of the test seam; false when none is left.
bool CreationPermitted() {
  int left = g_creationsBeforeFailure.load();
  while (left >= 0) {
    if (left == 0) return false;
    if (g_creationsBeforeFailure.compare_exchange_weak(left, left - 1)) return true;
  }
  return true;
}

void RunThread(ThreadState* state, ThreadProc proc, void* param, uint32_t id) {
  t_threadId = id;
  proc(param);
  {
    std::lock_guard<std::mutex> hold(state->mutex);
    state->ended = true;
  }
  state->endedSignal.notify_all();
}

// Waits for one thread until the deadline (none when deadline is null).
bool WaitEnded(ThreadState* state, const std::chrono::steady_clock::time_point* deadline) {
  std::unique_lock<std::mutex> hold(state->mutex);
  auto ended = [state] { return state->ended; };
  if (!deadline) {
    state->endedSignal.wait(hold, ended);
    return true;
  }
  return state->endedSignal.wait_until(hold, *deadline, ended);
}

}  // namespace

ThreadHandle CreateThread(ThreadProc proc, void* param, uint32_t* threadId) {
  if (threadId) *threadId = 0;
  if (!CreationPermitted()) return nullptr;
  ThreadState* state = new (std::nothrow) ThreadState;
  if (!state) return nullptr;
  uint32_t id = NewThreadId();
  // Written before the thread exists: starting the thread orders this store
  // before everything the thread does.
  if (threadId) *threadId = id;
  try {
    state->thread = std::thread(RunThread, state, proc, param, id);
  } catch (...) {  // std::system_error when the system has no thread left
    if (threadId) *threadId = 0;
    delete state;
    return nullptr;
  }
  return state;
}

uint32_t WaitForThreads(uint32_t count, const ThreadHandle* threads, uint32_t timeoutMs) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !threads) return WAIT_FAILED;
  for (uint32_t i = 0; i < count; ++i) {
    if (!threads[i]) return WAIT_FAILED;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (uint32_t i = 0; i < count; ++i) {
    if (!WaitEnded(threads[i], timeoutMs == INFINITE ? nullptr : &deadline)) return WAIT_TIMEOUT;
  }
  return WAIT_OBJECT_0;
}

uint32_t WaitForThread(ThreadHandle thread, uint32_t timeoutMs) {
  return WaitForThreads(1, &thread, timeoutMs);
}

int IsThreadRunning(ThreadHandle thread) {
  return thread && WaitForThread(thread, 0) == WAIT_TIMEOUT ? 1 : 0;
}

void CloseThread(ThreadHandle thread) {
  if (!thread) return;
  if (thread->thread.joinable()) thread->thread.join();
  delete thread;
}

uint32_t GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = NewThreadId();
  return t_threadId;
}

void FailThreadCreationAfter(int successes) {
  g_creationsBeforeFailure.store(successes < 0 ? -1 : successes);
}
