/*
 * Builds a table of the odd primes below a bound, with division constants for each, on the first
 * request, and counts by binary search how many lie at or below a limit.
 */
#include "engine/small_primes.h"

#include <mutex>
#include <new>

namespace {

SmallPrimeTable g_table{nullptr, 0};
std::once_flag g_built;

// An odd-only sieve of Eratosthenes below SMALL_PRIME_BOUND: entry i stands
// for 2i + 1.
void Build() {
  const uint32_t odds = SMALL_PRIME_BOUND / 2;
  unsigned char* composite = new (std::nothrow) unsigned char[odds]();
  // The table then stays empty, and call_once does not retry after a normal return.
  if (!composite) return;
  composite[0] = 1;  // 1
  uint32_t count = 0;
  for (uint32_t i = 1; i < odds; ++i) {
    if (composite[i]) continue;
    ++count;
    const uint64_t p = 2 * uint64_t(i) + 1;
    // Index steps of p are value steps of 2p: for 3, indices 4, 7, 10 stand for 9, 15, 21.
    for (uint64_t j = (p * p) / 2; j < odds; j += p) composite[j] = 1;
  }
  SmallPrime* primes = new (std::nothrow) SmallPrime[count];
  if (primes) {
    uint32_t k = 0;
    for (uint32_t i = 1; i < odds; ++i) {
      if (composite[i]) continue;
      const uint32_t p = 2 * i + 1;
      primes[k].p = p;
      primes[k].inverse = ~uint64_t(0) / p;  // p is odd, so 2^64 / p is not whole
      primes[k].pow32 = static_cast<uint32_t>((uint64_t(1) << 32) % p);
      ++k;
    }
    g_table.primes = primes;
    g_table.count = count;
  }
  delete[] composite;
}

}  // namespace

const SmallPrimeTable& SmallPrimes() {
  std::call_once(g_built, Build);
  return g_table;
}

// With 3, 5, 7, 11 and limit 7 the result is 3, also the index of the first larger prime; an empty
// table gives 0.
uint32_t SmallPrimesUpTo(const SmallPrimeTable& table, uint64_t limit) {
  uint32_t low = 0;
  uint32_t high = table.count;  // the answer lies in [low, high]
  while (low < high) {
    uint32_t mid = low + (high - low) / 2;
    if (table.primes[mid].p <= limit) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}
