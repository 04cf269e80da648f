// The odd primes below 2^24, with the constants that reduce numbers by them
// without a division: the sieving primes of the search's fast path.
#pragma once

#include <cstdint>

// One odd sieving prime p and its reduction constants.
struct SmallPrime {
  uint64_t inverse;  // floor(2^64 / p)
  uint32_t p;
  uint32_t pow32;    // 2^32 mod p
};

// The largest sieving prime lies below this bound.
constexpr uint32_t SMALL_PRIME_BOUND = 1u << 24;

struct SmallPrimeTable {
  const SmallPrime* primes;  // 3, 5, 7, ..., ascending
  uint32_t count;            // 0 when the table could not be allocated
};

// The table, built on the first call (thread-safe) and never changed or
// freed afterwards.
const SmallPrimeTable& SmallPrimes();

// The number of table primes that are at most limit.
uint32_t SmallPrimesUpTo(const SmallPrimeTable& table, uint64_t limit);

// x mod p for x below 2^57. The quotient estimate x * inverse / 2^64 lies
// at most one below floor(x / p) (inverse is at most one below 2^64 / p and
// x below 2^57 < 2^64), so a single correction suffices.
inline uint32_t ReduceSmall(uint64_t x, const SmallPrime& prime) {
  uint64_t q = static_cast<uint64_t>((static_cast<unsigned __int128>(x) * prime.inverse) >> 64);
  uint64_t r = x - q * prime.p;
  return static_cast<uint32_t>(r >= prime.p ? r - prime.p : r);
}

// x mod p for any 64-bit x: its high half times 2^32 mod p, plus its low
// half, is below 2^57.
inline uint32_t ReduceWord(uint64_t x, const SmallPrime& prime) {
  return ReduceSmall((x >> 32) * prime.pow32 + (x & 0xFFFFFFFFu), prime);
}
