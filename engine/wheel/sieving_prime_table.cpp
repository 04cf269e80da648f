/*
 * Copies the feed's primes up to a bound into one vector.
 */
#include "engine/wheel/sieving_prime_table.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/wheel/sieving_prime_feed.h"

uint32_t SievingPrimeBound(uint64_t last) {
  uint64_t s = static_cast<uint64_t>(std::sqrt(static_cast<double>(last)));
  // For last = 2^64 - 1 the double root is 2^32, whose square would wrap to 0; the loops then
  // correct rounding either way.
  if (s > 0xFFFFFFFFull) s = 0xFFFFFFFFull;
  while (s * s > last) --s;
  while (s < 0xFFFFFFFFull && (s + 1) * (s + 1) <= last) ++s;
  return static_cast<uint32_t>(s);
}

bool SievingPrimeTable::Build(uint32_t bound) {
  m_bound = 0;
  m_primes.clear();
  try {
    SievingPrimeFeed feed;
    const uint32_t* primes;
    size_t count;
    while (feed.Peek(bound, &primes, &count)) {
      const size_t due = static_cast<size_t>(std::upper_bound(primes, primes + count, bound) - primes);
      m_primes.insert(m_primes.end(), primes, primes + due);
      feed.Take(due);
      // A prime past bound ends the work, since the feed ascends.
      if (due < count) break;
    }
    m_primes.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    // Swapping frees the storage; clear would keep the capacity.
    std::vector<uint32_t>().swap(m_primes);
    return false;
  }
  m_bound = bound;
  return true;
}
