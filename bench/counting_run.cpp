#include "bench/counting_run.h"

#include <chrono>
#include <thread>
#include <vector>

#include "bench/bench_timing.h"

namespace {

// A counter on a cache line of its own, so that threads updating
// neighbouring counters do not share a line.
struct alignas(64) PaddedCount {
  uint64_t value = 0;
};

}  // namespace

double CountingRun(unsigned threads, double seconds, const CountingWorker& worker) {
  alignas(64) std::atomic<bool> go{false};
  alignas(64) std::atomic<bool> stop{false};
  std::vector<PaddedCount> counts(threads);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
      worker(t, stop, &counts[t].value);
    });
  }
  const double begin = SecondsNow();
  go.store(true, std::memory_order_release);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double end = SecondsNow();
  stop.store(true);
  for (auto& thread : pool) thread.join();

  uint64_t decided = 0;
  for (const auto& count : counts) decided += count.value;
  return double(decided) / (end - begin);
}
