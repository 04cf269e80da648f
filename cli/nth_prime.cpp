#include "cli/nth_prime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/wheel/wheel_sieve.h"

namespace {

constexpr uint64_t TOP = ~uint64_t(0);
// No block smaller: a block's start costs a division per sieving prime.
constexpr uint64_t MIN_BLOCK = uint64_t(1) << 26;

// The primes of [first, last] by the sieve's counts; false when memory ran
// short.
bool CountPrimes(uint64_t first, uint64_t last, uint64_t* count) {
  WheelSieve sieve;
  *count = 0;
  if (!sieve.Start(first, last)) return false;
  while (sieve.Next()) *count += sieve.Count();
  return !sieve.Failed();
}

// The k-th prime (k >= 1) of [first, last], which holds at least k.
bool KthPrime(uint64_t first, uint64_t last, uint64_t k, uint64_t* prime) {
  WheelSieve sieve;
  if (!sieve.Start(first, last)) return false;
  while (sieve.Next()) {
    const uint64_t count = sieve.Count();
    if (count < k) {
      k -= count;
      continue;
    }
    bool found = false;
    sieve.ForEachPrime([&](uint64_t p) {
      if (!found && --k == 0) {
        *prime = p;
        found = true;
      }
    });
    return found;
  }
  return false;
}

// How far past start the n-th prime lies, about: n times the mean gap near
// where it ends, ln x, from x = start + n ln n on (the prime number theorem;
// within a few per cent, which the rounds below absorb).
double EstimatedSpan(uint64_t start, uint64_t n) {
  const double count = static_cast<double>(n);
  double x = static_cast<double>(start) + count * std::max(1.0, std::log(count + 1.0));
  for (int i = 0; i < 3; ++i) x = static_cast<double>(start) + count * std::log(std::max(x, 3.0));
  return x - static_cast<double>(start);
}

}  // namespace

bool FindNthPrime(uint64_t start, uint64_t n, uint32_t threads, uint64_t* prime,
                  uint64_t* primesBelowTop, bool* outOfMemory) {
  *primesBelowTop = 0;
  *outOfMemory = false;
  threads = std::max<uint32_t>(threads, 1);
  // The first round covers a little less than the estimate, in blocks
  // enough for every thread; the later ones a tenth of it each, so that the
  // count passes n by at most about a tenth.
  const double span = EstimatedSpan(start, n);
  const uint64_t roundSpan = static_cast<uint64_t>(std::min(span * 0.95, 1.8e19));
  // A block's start costs a division per sieving prime, and a running
  // sieve holds 8 bytes per large one: a block many times the square root
  // of its numbers, so that high up fewer threads share the work (near
  // 10^18 each holds 400 MB).
  const double end = std::min(static_cast<double>(start) + span, 1.8e19);
  const uint64_t minBlock = std::max<uint64_t>(MIN_BLOCK, static_cast<uint64_t>(16 * std::sqrt(end)));
  uint64_t block = std::max<uint64_t>(roundSpan / (threads * 4), minBlock);
  uint64_t blocksInRound = std::max<uint64_t>(roundSpan / block, 1);
  uint64_t next = start;  // the first number not yet counted
  uint64_t found = 0;     // primes in [start, next)
  while (true) {
    // Blocks [first_i, last_i] from next on, the last one ending at TOP.
    std::vector<uint64_t> firsts, lasts;
    for (uint64_t i = 0, first = next; i < blocksInRound; ++i) {
      firsts.push_back(first);
      const bool end = TOP - first < block;
      lasts.push_back(end ? TOP : first + block - 1);
      if (end) break;
      first += block;
    }
    std::vector<uint64_t> counts(firsts.size(), 0);
    std::atomic<std::size_t> taken{0};
    std::atomic<bool> failed{false};
    auto worker = [&] {
      for (std::size_t i; (i = taken.fetch_add(1)) < firsts.size();) {
        if (!CountPrimes(firsts[i], lasts[i], &counts[i])) failed = true;
      }
    };
    std::vector<std::thread> pool;
    const std::size_t workers = std::min<std::size_t>(threads, firsts.size());
    for (std::size_t t = 1; t < workers; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool) thread.join();
    if (failed) {
      *outOfMemory = true;
      return false;
    }
    for (std::size_t i = 0; i < firsts.size(); ++i) {
      if (found + counts[i] >= n) {
        if (!KthPrime(firsts[i], lasts[i], n - found, prime)) {
          *outOfMemory = true;
          return false;
        }
        return true;
      }
      found += counts[i];
      if (lasts[i] == TOP) {
        *primesBelowTop = found;
        return false;
      }
      next = lasts[i] + 1;
    }
    // Short of n: the rest in smaller rounds.
    const uint64_t rest = std::max<uint64_t>(static_cast<uint64_t>(span * 0.1), 1);
    block = std::max<uint64_t>(rest / threads, minBlock);
    blocksInRound = std::max<uint64_t>(rest / block, 1);
  }
}
