/*
 * Runs a CPrimeEngine either for a fixed time, to get a rate, or up to a count limit, to get the
 * number of primes; both ways go through Configure, which resets the engine before it applies the
 * setup.
 */
#include "bench/engine_pipeline.h"

#include <chrono>
#include <thread>

#include "bench/bench_timing.h"
#include "engine/prime_engine.h"
#include "jobs/bench_job.h"

namespace {

// countLimit 0: no limit.
void Configure(CPrimeEngine& engine, const EngineSetup& setup, uint32_t countLimit) {
  engine.Reset();
  engine.SetTestStrategy(setup.searchPath ? CPrimeEngine::TEST_FAST : CPrimeEngine::TEST_SPECIFIED);
  if (countLimit) engine.SetLimit(LIMIT_COUNT, countLimit);
  engine.SetOddOnly(1);
  engine.SetRounds(setup.rounds);
  if (setup.sync) engine.SetPrimeCallback(AcceptPrime, nullptr);
  engine.SetStartBits(setup.bits, 0);
}

}  // namespace

double EngineRate(const EngineSetup& setup, unsigned threads, double seconds) {
  CPrimeEngine engine;
  Configure(engine, setup, 0);
  // Start keeps the lock: thread creation and the sieve product are not timed.
  if (!engine.Start(threads, 0)) return 0;
  double begin = SecondsNow();
  engine.Unlock();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  engine.Stop();
  double end = SecondsNow();
  // The clock was read before this, so the wait for the workers to finish is not timed; the
  // counters are read after it.
  engine.Wait();
  uint32_t handedOut = 0, tested = 0, primes = 0;
  engine.GetCounters(&handedOut, &tested, &primes);
  return double(tested) / (end - begin);
}

uint32_t EngineCountPrimes(const EngineSetup& setup, uint32_t candidates) {
  CPrimeEngine engine;
  Configure(engine, setup, candidates);
  // A failed start also gives 0, so the caller can't tell it from a run without primes.
  if (!engine.Start(1, 1)) return 0;
  engine.Wait();
  uint32_t handedOut = 0, tested = 0, primes = 0;
  engine.GetCounters(&handedOut, &tested, &primes);
  return primes;
}
