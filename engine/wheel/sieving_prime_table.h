// The sieving primes of several sieves in one table: made once by the
// driver before its threads start, read by every WheelSieve it is given
// to, so that a start costs no sieve of the sieving primes.
#pragma once

#include <cstdint>
#include <vector>

// The bound a range up to last needs: floor(sqrt(last)), below 2^32.
uint32_t SievingPrimeBound(uint64_t last);

class SievingPrimeTable {
 public:
  // Makes the primes above PRESIEVE_LARGEST_PRIME up to bound (below 2^32;
  // 4 bytes per prime: 4 KB up to 10^5, 200 MB up to 10^9, 813 MB up to
  // 2^32). Returns false, with the table empty, when memory is short. Not
  // thread-safe; afterwards the table is read-only and any thread may read
  // it.
  bool Build(uint32_t bound);

  // The bound given to the last Build (0 before).
  uint32_t Bound() const { return m_bound; }
  // The primes, ascending.
  const std::vector<uint32_t>& Primes() const { return m_primes; }

 private:
  uint32_t m_bound = 0;
  std::vector<uint32_t> m_primes;
};
