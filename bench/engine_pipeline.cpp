#include "bench/engine_pipeline.h"

#include <chrono>
#include <thread>

#include "bench/bench_timing.h"
#include "engine/bench_job.h"
#include "engine/prime_engine.h"

namespace {

// countLimit 0: no limit.
void Configure(CPrimeEngine& engine, int bits, bool sync, uint32_t countLimit) {
  engine.Reset();
  if (countLimit) engine.SetLimit(LIMIT_COUNT, countLimit);
  engine.SetOddOnly(1);
  engine.SetRounds(6);
  if (sync) engine.SetPrimeCallback(AcceptPrime, nullptr);
  engine.SetStartBits(bits, 0);
}

}  // namespace

double EngineRate(int bits, unsigned threads, bool sync, double seconds) {
  CPrimeEngine engine;
  Configure(engine, bits, sync, 0);
  // Start keeps the lock: thread creation and the sieve product are not timed.
  if (!engine.Start(threads, 0)) return 0;
  double begin = SecondsNow();
  engine.Unlock();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  engine.Stop();
  double end = SecondsNow();
  engine.Wait();
  uint32_t handedOut = 0, tested = 0, primes = 0;
  engine.GetCounters(&handedOut, &tested, &primes);
  return double(tested) / (end - begin);
}

uint32_t EngineCountPrimes(int bits, uint32_t candidates, bool sync) {
  CPrimeEngine engine;
  Configure(engine, bits, sync, candidates);
  if (!engine.Start(1, 1)) return 0;
  engine.Wait();
  uint32_t handedOut = 0, tested = 0, primes = 0;
  engine.GetCounters(&handedOut, &tested, &primes);
  return primes;
}

