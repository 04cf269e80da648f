#include "jobs/bench_job.h"

#include <chrono>

#include "jobs/bench_sum.h"
#include "jobs/job_host.h"
#include "platform/core/clock.h"

namespace {

// The limit that ends a test; a fixed-time test has none (timer 2 stops it).
void SetLimitForMode(CPrimeEngine& engine, int mode, uint32_t target) {
  if (mode == BENCH_CT) engine.SetLimit(LIMIT_COUNT, target);
  if (mode == BENCH_PT) engine.SetLimit(LIMIT_PRIMES, target);
}

}  // namespace

uint32_t BenchJobProc(void* param) {
  CJobHost* host = static_cast<CJobHost*>(param);
  CPrimeEngine& engine = host->m_engine;
  const int mode = host->m_benchMode;
  const uint32_t loops = host->m_benchLoops;

  CBenchSum timeSum;
  CBenchSum countSum;
  uint32_t countedTests = 0;
  uint32_t remainingTests = loops;
  BenchFinishStamp finish;  // ms 0: the prime limit was not reached
  int aborted = 0;
  int error = 0;

  host->m_jobStartTime = timeGetTime();
  for (;;) {
    if (host->IsAbortRequested()) {
      // Aborted between two tests: no further test starts.
      engine.Abort();
      engine.GetFlags(&aborted, &error);
      break;
    }
    engine.Reset();
    SetLimitForMode(engine, mode, host->m_benchTarget);
    engine.SetOddOnly(1);
    engine.SetRounds(6);
    if (mode == BENCH_PT) engine.SetFinishCallback(StampFinishTime, &finish);
    if (host->m_benchSync) engine.SetPrimeCallback(AcceptPrime, host);

    if (engine.SetStartBits(static_cast<int>(host->m_benchBits), 0)) {
      // Start keeps the engine lock, so the workers wait until Unlock.
      if (engine.Start(host->m_benchThreads, 0)) {
        if (mode == BENCH_TC) host->m_window->SetBenchTimer(host->m_benchTarget * 1000);
        finish = BenchFinishStamp();
        host->m_testStartTime = timeGetTime();
        const uint64_t startMicroseconds = SteadyMicroseconds();
        // Start has cleared the engine's abort flag: an abort requested just
        // before it is applied now (the lock is ours; it is recursive), and
        // the workers end without testing.
        if (host->IsAbortRequested()) engine.Abort();
        // The workers start together after the clock was read: creating the
        // threads and the sieve product are not measured.
        engine.Unlock();
        engine.Wait();

        const bool stamped = finish.ms != 0;
        const uint64_t end = stamped ? finish.microseconds : SteadyMicroseconds();
        host->m_testMicroseconds = end - startMicroseconds;
        host->m_testScoredTime = 0;  // a run without a test count has no score
        if (loops != 0) {
          const uint32_t t = stamped ? finish.ms : timeGetTime();
          host->m_testScoredTime = t - host->m_testStartTime;
          timeSum.Add(t - host->m_testStartTime);
          uint32_t handedOut = 0;
          uint32_t tested = 0;
          uint32_t primes = 0;
          if (engine.GetCounters(&handedOut, &tested, &primes)) {
            ++countedTests;
            countSum.Add(tested);
          }
        }
        // The window reads this test's counters before the next Reset. A
        // window that is closing fails the send at once; the job goes on.
        host->m_window->SendJobMessage(WM_BENCH_UPDATE);
      } else {
        host->m_testStartTime = timeGetTime();
        host->m_startFailed = 1;
      }
    }

    engine.GetFlags(&aborted, &error);
    if (loops != 0 && --remainingTests == 0) break;
    if (aborted || error || host->m_startFailed) break;
  }

  uint32_t score = 0;
  if (loops != 0 && !aborted) {
    if (mode == BENCH_TC) {
      if (countedTests != 0) score = countSum.DividedBy(countedTests).Low();
    } else if (mode == BENCH_CT || mode == BENCH_PT) {
      score = timeSum.DividedBy(loops).Low();
    }
  }
  host->m_benchScore = score;
  host->m_window->PostJobMessage(WM_BENCH_DONE);
  return 0;
}

int AcceptPrime(const char* /*text*/, void* /*data*/) { return 1; }

int StampFinishTime(void* data) {
  BenchFinishStamp* stamp = static_cast<BenchFinishStamp*>(data);
  stamp->ms = timeGetTime();
  stamp->microseconds = SteadyMicroseconds();
  return 1;
}

uint64_t SteadyMicroseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}
