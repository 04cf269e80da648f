/*
 * Runs the plan on pinned worker threads while the calling thread waits in poll. Workers put their
 * results as events into StressShared, whose pipe wakes the caller; the caller hands them to
 * StressCollector, so workers never touch the observer or the outcome. In cycle mode StressShared
 * also passes the turn from worker to worker. Stop() only raises a flag that workers look at
 * between units, so RunStress must join them and take the events once more before the outcome is
 * complete.
 */
#include "stress/stress_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "stress/stress_collector.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the workers and the collecting thread share.
class StressShared {
 public:
  StressShared(const StressPlan& plan, Clock::time_point start) : m_plan(plan), m_start(start) {
    int fds[2];
    // Non-blocking, so that TakeEvents can read until the pipe is empty and Post never hangs on a
    // full one. If this fails, WakeFd() stays -1 and RunStress returns before it starts a worker.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      m_wakeRead = fds[0];
      m_wakeWrite = fds[1];
    }
    m_turnEnd = start + plan.perCpu;
  }
  ~StressShared() {
    if (m_wakeRead >= 0) close(m_wakeRead);
    if (m_wakeWrite >= 0) close(m_wakeWrite);
  }

  const StressPlan& Plan() const { return m_plan; }
  int WakeFd() const { return m_wakeRead; }
  double Elapsed() const {
    return std::chrono::duration<double>(Clock::now() - m_start).count();
  }

  void Post(StressWorkerEvent event) {
    {
      // The event is queued before the byte is written, so a woken reader finds it.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_events.push_back(std::move(event));
    }
    const char byte = 0;
    ssize_t ignored = write(m_wakeWrite, &byte, 1);  // a full pipe wakes the reader anyway
    (void)ignored;
  }
  std::deque<StressWorkerEvent> TakeEvents() {
    char bytes[256];
    // The pipe is emptied before the queue is taken. The other way round, the byte of an event
    // posted in between would be swallowed and the event would wait for the next wake-up.
    while (read(m_wakeRead, bytes, sizeof bytes) > 0) {
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    std::deque<StressWorkerEvent> events;
    events.swap(m_events);
    return events;
  }

  void Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    // All workers wait on one condition variable, so all are woken to find out whether to leave.
    m_turnChanged.notify_all();
  }
  bool Stopping() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
  }

  // Cycle mode: waits for the turn of worker index; false when the run
  // stops first.
  bool WaitForTurn(std::size_t index) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate covers spurious wake-ups and a turn that came before the wait began.
    m_turnChanged.wait(lock, [&] { return m_stop || m_turn == index; });
    return !m_stop;
  }
  // Cycle mode, after a unit of worker index: once its turn is over, the
  // next CPU's begins (and with CPU 0, the next round).
  void EndTurnIfDue(std::size_t index) {
    uint64_t round = 0;
    std::size_t next = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      const Clock::time_point now = Clock::now();
      // Turns end only between units, so a unit longer than perCpu stretches its turn. The next
      // turn is timed from now and still gets its full length.
      if (m_turn != index || now < m_turnEnd) return;
      m_turn = (m_turn + 1) % m_plan.cpus.size();
      if (m_turn == 0) ++m_round;
      m_turnEnd = now + m_plan.perCpu;
      next = m_turn;
      round = m_round;
      m_turnChanged.notify_all();
    }
    // Built and posted outside the lock: Post takes the same mutex, which is not recursive, and
    // would deadlock.
    StressWorkerEvent event;
    event.kind = StressWorkerEvent::TURN;
    event.cpuIndex = next;
    event.round = round;
    event.elapsedSeconds = Elapsed();
    Post(std::move(event));
  }

 private:
  const StressPlan& m_plan;
  const Clock::time_point m_start;
  int m_wakeRead = -1;
  int m_wakeWrite = -1;
  std::mutex m_mutex;
  std::condition_variable m_turnChanged;
  std::deque<StressWorkerEvent> m_events;
  bool m_stop = false;
  std::size_t m_turn = 0;
  uint64_t m_round = 1;
  Clock::time_point m_turnEnd;
};

bool PinCallingThread(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

void WorkerLoop(StressShared* shared, std::size_t index) {
  const StressPlan& plan = shared->Plan();
  const int cpu = plan.cpus[index];
  if (!PinCallingThread(cpu)) {
    StressWorkerEvent event;
    event.kind = StressWorkerEvent::FAILURE;
    event.cpuIndex = index;
    event.failure = "CPU " + std::to_string(cpu) + " にスレッドを固定できません。";
    shared->Post(std::move(event));
    return;
  }
  const bool cycle = plan.mode == STRESS_MODE_CYCLE;
  StressUnitRunner runner;
  std::vector<uint64_t> sequence(STRESS_WORKLOAD_COUNT, 0);
  uint64_t done = 0;
  for (;;) {
    // The only place where a worker notices the end of the run; a unit under way is always
    // finished.
    if (cycle ? !shared->WaitForTurn(index) : shared->Stopping()) return;
    // Workloads take turns by units done: with three of them, units 0, 1, 2, 3 use workloads 0, 1,
    // 2, 0 of the plan's list.
    const int workload = plan.workloads[done % plan.workloads.size()];
    // Each CPU starts at other windows, so the CPUs together cover them all.
    const uint64_t unit = sequence[static_cast<std::size_t>(workload)]++ + 2 * index;
    // injectUnit counts this CPU's units from 1 over all workloads, hence done + 1.
    const bool inject = cpu == plan.injectCpu && done + 1 == plan.injectUnit;
    StressWorkerEvent event;
    event.unit = runner.Run(workload, unit, inject);
    ++done;
    if (event.unit.undecided) {
      // Not the machine's error: the run cannot go on as asked.
      event.kind = StressWorkerEvent::FAILURE;
      event.cpuIndex = index;
      event.failure = "CPU " + std::to_string(cpu) + ": 単位 " + event.unit.unit +
                      " のメモリーが足りません。";
      shared->Post(std::move(event));
      return;
    }
    event.cpuIndex = index;
    event.elapsedSeconds = shared->Elapsed();
    event.utc = std::time(nullptr);
    // The CPU that found an error starts nothing more: the run stops here,
    // the other CPUs after the units they have under way.
    if (!event.unit.ok && plan.stopOnError) shared->Stop();
    shared->Post(std::move(event));
    if (cycle) shared->EndTurnIfDue(index);
  }
}

int PollTimeoutMs(Clock::time_point until) {
  // Rounded up, since 0.4 ms cut down to 0 would make poll return at once and spin. A time already
  // past gives 0, not a negative number, which poll takes as no limit. Waits over a minute are
  // cut, and the caller's loop just polls again.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  return wait.count() > 0 ? static_cast<int>(std::min<long long>(wait.count(), 60000)) : 0;
}

}  // namespace

StressOutcome RunStress(const StressPlan& plan, StressObserver* observer,
                        StressInterrupt interrupt) {
  StressOutcome outcome;
  const Clock::time_point start = Clock::now();
  StressShared shared(plan, start);
  StressCollector collector(plan, observer, &outcome);
  if (shared.WakeFd() < 0) {
    outcome.failure = "パイプを作れません。";
    return outcome;
  }
  // EndTurnIfDue reports only changes of turn, so the first turn of round 1 is counted and
  // announced here.
  if (plan.mode == STRESS_MODE_CYCLE && !plan.cpus.empty()) {
    outcome.rounds = 1;
    outcome.cpus[0].turns = 1;
    observer->OnTurn(plan.cpus[0], 1, 0);
  }
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < plan.cpus.size(); ++i) {
    try {
      workers.emplace_back(WorkerLoop, &shared, i);
    } catch (const std::system_error&) {
      // The loop below is then skipped, but the workers already started are still stopped and
      // joined.
      outcome.failure = "ワーカースレッドを作れません。";
      break;
    }
  }
  const bool bounded = plan.duration.count() > 0;
  const Clock::time_point deadline = start + plan.duration;
  Clock::time_point nextSample = start + plan.telemetryPeriod;
  collector.Sample(0);
  while (outcome.failure.empty()) {
    Clock::time_point until = nextSample;
    if (bounded && deadline < until) until = deadline;
    pollfd fds[2] = {{shared.WakeFd(), POLLIN, 0}, {interrupt.fd, POLLIN, 0}};
    // EINTR is not a failure: revents stay 0 and the loop goes round again, where the interrupt's
    // fd can be seen.
    if (poll(fds, interrupt.fd >= 0 ? 2 : 1, PollTimeoutMs(until)) < 0 && errno != EINTR) break;
    if (interrupt.fd >= 0 && (fds[1].revents & POLLIN) && interrupt.take != nullptr) {
      const int signal = interrupt.take();
      if (signal != 0) {
        outcome.signal = signal;
        break;
      }
    }
    if (collector.Take(shared.TakeEvents())) break;
    const Clock::time_point now = Clock::now();
    if (now >= nextSample) {
      collector.Sample(shared.Elapsed());
      nextSample += plan.telemetryPeriod;
      // Samples keep to the grid of the period unless a whole one was missed: with 5 s, the sample
      // due at 10 but taken at 10.3 is followed by 15, one taken at 16 by 21.
      if (nextSample <= now) nextSample = now + plan.telemetryPeriod;
    }
    if (bounded && now >= deadline) break;
  }
  shared.Stop();
  // Workers post before they return, so after the joins the queue holds their last events, and the
  // final sample can count them.
  for (std::thread& worker : workers) worker.join();
  collector.Take(shared.TakeEvents());
  outcome.elapsedSeconds = shared.Elapsed();
  collector.Sample(outcome.elapsedSeconds);
  return outcome;
}
