// Several sieves at once, one per thread, each on a range of its own, with
// the pre-sieve patterns and base primes built by whichever comes first and
// shared: the same primes as one after another.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/wheel/wheel_sieve.h"
#include "tests/wheel/simple_sieve.h"

namespace {

// The threads wait here until all exist, so that they reach the shared
// tables together.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_open = true;
    m_changed.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return m_open; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_open = false;
};

TEST(WheelSieveThreads, SievesOnThreadsOfTheirOwn) {
  constexpr int THREADS = 8;
  struct Part {
    uint64_t first;
    uint64_t last;
    std::vector<uint64_t> primes;
  };
  std::vector<Part> parts;
  for (int t = 0; t < THREADS; ++t) {
    const uint64_t first = uint64_t(t) * 1000000007ull + 1000000;
    parts.push_back(Part{first, first + 400000, {}});
  }
  Gate gate;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&gate, &part = parts[t], t] {
      gate.Wait();
      WheelSieve sieve(t % 2 ? 10 : WheelSieve::SEGMENT_SHIFT);
      if (!sieve.Start(part.first, part.last)) return;
      while (sieve.Next()) sieve.ForEachPrime([&part](uint64_t p) { part.primes.push_back(p); });
    });
  }
  gate.Open();
  for (std::thread& thread : threads) thread.join();
  for (const Part& part : parts) EXPECT_EQ(part.primes, SimplePrimes(part.first, part.last)) << part.first;
}

}  // namespace
