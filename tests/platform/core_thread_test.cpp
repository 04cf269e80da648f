/*
 * Runs real threads through creation, identifiers, single and group waits, and a forced creation
 * failure. Each thread executes RunJob on a Job, which records the identifiers it sees and then
 * blocks if the job has a Gate, so a test decides how long the thread stays alive. Tests that
 * inspect what RunJob recorded wait for the thread first, because the Job fields have no lock of
 * their own. Threads opens the gate and closes the handles however a test ends.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "platform/core/thread.h"

namespace {

// A gate the test opens; threads block on it until then. The destructor
// opens it too, so a failed assertion never leaves a thread blocked.
class Gate {
 public:
  ~Gate() { Open(); }
  void Open() {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_open = true;
    }
    m_changed.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> hold(m_mutex);
    // The predicate lets a thread that arrives after Open go straight through and sends one that
    // wakes too early back to sleep.
    m_changed.wait(hold, [this] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

struct Job {
  Gate* gate = nullptr;
  uint32_t createdId = 0;  // written by CreateThread before the thread starts
  uint32_t seenId = 0;     // GetCurrentThreadId on the thread
  uint32_t idAtStart = 0;  // createdId as the thread saw it first
};

uint32_t RunJob(void* param) {
  Job* job = static_cast<Job*>(param);
  // Copied before anything else: if the identifier were stored only after the thread had started,
  // a 0 could show up here.
  job->idAtStart = job->createdId;
  job->seenId = GetCurrentThreadId();
  if (job->gate) job->gate->Pass();
  return 0;
}

// Closes the handles a test created, after opening its gate.
struct Threads {
  std::vector<ThreadHandle> handles;
  Gate* gate = nullptr;
  ~Threads() {
    // The gate comes first so that a blocked thread can run to its end. Tests declare the Gate
    // before the Threads, so it still exists at this point.
    if (gate) gate->Open();
    for (ThreadHandle h : handles) CloseThread(h);
  }
};

TEST(ThreadTest, IdentifierIsKnownToTheThreadFromItsStart) {
  Job job;
  ThreadHandle thread = CreateThread(RunJob, &job, &job.createdId);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForThread(thread, INFINITE), WAIT_OBJECT_0);
  CloseThread(thread);
  EXPECT_NE(job.createdId, 0u);
  EXPECT_EQ(job.idAtStart, job.createdId);
  EXPECT_EQ(job.seenId, job.createdId);
  EXPECT_NE(job.seenId, GetCurrentThreadId());
}

TEST(ThreadTest, IdentifiersAreDistinctAndStable) {
  uint32_t mine = GetCurrentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(GetCurrentThreadId(), mine);
  // Sized once and never grown, since each thread keeps a pointer to its element.
  std::vector<Job> jobs(8);
  Threads threads;
  for (Job& job : jobs) threads.handles.push_back(CreateThread(RunJob, &job, &job.createdId));
  for (ThreadHandle h : threads.handles) ASSERT_EQ(WaitForThread(h, INFINITE), WAIT_OBJECT_0);
  std::set<uint32_t> ids{mine};
  for (const Job& job : jobs) ids.insert(job.seenId);
  // Eight threads and this one must give 9 different values, also when an early thread has ended
  // before a later one starts.
  EXPECT_EQ(ids.size(), jobs.size() + 1);
  EXPECT_EQ(ids.count(0u), 0u);
}

TEST(ThreadTest, RunningUntilItsRoutineReturns) {
  Gate gate;
  Job job;
  job.gate = &gate;
  Threads threads;
  threads.gate = &gate;
  threads.handles.push_back(CreateThread(RunJob, &job, nullptr));
  ThreadHandle thread = threads.handles[0];
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(IsThreadRunning(thread), 1);
  EXPECT_EQ(WaitForThread(thread, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForThread(thread, 1), WAIT_TIMEOUT);
  gate.Open();
  EXPECT_EQ(WaitForThread(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(IsThreadRunning(thread), 0);
  // The end of a thread is a lasting state: a wait does not use it up, so polling again still
  // succeeds.
  EXPECT_EQ(WaitForThread(thread, 0), WAIT_OBJECT_0);
}

TEST(ThreadTest, GroupWaitNeedsEveryThreadEnded) {
  Gate gate;
  Job done;
  Job held;
  held.gate = &gate;
  Threads threads;
  threads.gate = &gate;
  threads.handles.push_back(CreateThread(RunJob, &done, nullptr));
  threads.handles.push_back(CreateThread(RunJob, &held, nullptr));
  ASSERT_NE(threads.handles[0], nullptr);
  ASSERT_NE(threads.handles[1], nullptr);
  // With this thread known to have ended, the timeout below can only come from the held one.
  ASSERT_EQ(WaitForThread(threads.handles[0], INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForThreads(2, threads.handles.data(), 0), WAIT_TIMEOUT);
  gate.Open();
  EXPECT_EQ(WaitForThreads(2, threads.handles.data(), INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForThreads(2, threads.handles.data(), 0), WAIT_OBJECT_0);
}

TEST(ThreadTest, WaitsThatCannotBeMadeFail) {
  Job job;
  Threads threads;
  threads.handles.push_back(CreateThread(RunJob, &job, nullptr));
  ASSERT_NE(threads.handles[0], nullptr);
  // The same live handle in every place, so that the count alone is what gets refused.
  std::vector<ThreadHandle> tooMany(MAXIMUM_WAIT_OBJECTS + 1, threads.handles[0]);
  std::vector<ThreadHandle> withNull{threads.handles[0], nullptr};
  EXPECT_EQ(WaitForThreads(0, threads.handles.data(), INFINITE), WAIT_FAILED);
  EXPECT_EQ(WaitForThreads(MAXIMUM_WAIT_OBJECTS + 1, tooMany.data(), INFINITE), WAIT_FAILED);
  EXPECT_EQ(WaitForThreads(2, withNull.data(), INFINITE), WAIT_FAILED);
  EXPECT_EQ(WaitForThread(nullptr, INFINITE), WAIT_FAILED);
  EXPECT_EQ(IsThreadRunning(nullptr), 0);
  std::vector<ThreadHandle> full(MAXIMUM_WAIT_OBJECTS, threads.handles[0]);
  EXPECT_EQ(WaitForThreads(MAXIMUM_WAIT_OBJECTS, full.data(), INFINITE), WAIT_OBJECT_0);
  CloseThread(nullptr);
}

TEST(ThreadTest, CreationFailsAfterThePermittedCount) {
  // Lifts the limit on every way out of the test, or later tests could not create their threads.
  struct Restore {
    ~Restore() { FailThreadCreationAfter(-1); }
  } restore;
  FailThreadCreationAfter(2);
  std::vector<Job> jobs(3);
  Threads threads;
  for (Job& job : jobs) threads.handles.push_back(CreateThread(RunJob, &job, &job.createdId));
  EXPECT_NE(threads.handles[0], nullptr);
  EXPECT_NE(threads.handles[1], nullptr);
  EXPECT_EQ(threads.handles[2], nullptr);
  EXPECT_EQ(jobs[2].createdId, 0u);
  // Any value but 0 will do: it shows that the failed call itself writes the 0.
  uint32_t id = 7;
  EXPECT_EQ(CreateThread(RunJob, &jobs[2], &id), nullptr);
  EXPECT_EQ(id, 0u);
  FailThreadCreationAfter(-1);
  threads.handles.push_back(CreateThread(RunJob, &jobs[2], nullptr));
  EXPECT_NE(threads.handles.back(), nullptr);
}

}  // namespace
