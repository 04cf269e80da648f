/*
 * Counts primes by letting the calling thread and threads - 1 helpers claim chunk indices from one
 * atomic counter until none is left. The sieving-prime table is built before they start and is
 * shared by their sieves; each thread's own count joins the total once.
 */
#include "bench/wheel/parallel_count.h"

#include <atomic>
#include <thread>
#include <vector>

#include "engine/wheel/sieving_prime_table.h"
#include "engine/wheel/wheel_sieve.h"

uint64_t ChunkLength(uint64_t first, uint64_t last, unsigned threads) {
  if (threads == 0) threads = 1;
  const uint64_t numbers = last - first + 1;  // 0 for the whole 64-bit range: not used so
  // For 0 to 10^10 on 7 threads this is 1428571429 and balanced is 178571429, about an eighth of
  // it. The + 1 also keeps a chunk from being 0, by which the caller divides.
  const uint64_t perThread = numbers / threads + 1;
  const uint64_t balanced = numbers / (8ull * threads) + 1;
  // 64 sqrt(last) numbers per chunk keep a chunk's start below a few
  // percent of its time (measured near 10^15 and 10^18).
  const uint64_t amortised = 64 * uint64_t(SievingPrimeBound(last));
  uint64_t chunk = amortised > balanced ? amortised : balanced;
  return chunk < perThread ? chunk : perThread;
}

bool CountPrimesParallel(uint64_t first, uint64_t last, unsigned threads, uint64_t* count) {
  if (threads == 0) threads = 1;
  SievingPrimeTable table;
  if (!table.Build(SievingPrimeBound(last))) return false;
  const uint64_t chunk = ChunkLength(first, last, threads);
  const uint64_t chunks = (last - first) / chunk + 1;
  std::atomic<uint64_t> next{0};
  std::atomic<uint64_t> total{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    WheelSieve sieve;
    uint64_t mine = 0;
    for (uint64_t i = next++; i < chunks; i = next++) {
      const uint64_t from = first + i * chunk;
      // The remaining distance is compared because from + chunk - 1 could wrap when last is near
      // 2^64 - 1.
      const uint64_t to = last - from < chunk ? last : from + chunk - 1;
      if (!sieve.Start(from, to, 1, &table)) {
        failed = true;
        break;
      }
      while (sieve.Next()) mine += sieve.Count();
      if (sieve.Failed()) failed = true;
    }
    total += mine;
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
  *count = total;
  return !failed;
}
