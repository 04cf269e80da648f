// The search's candidates decided the way a short GMP program would do it:
// a segmented sieve over the odd candidates by the odd primes below a
// limit, then Miller-Rabin with mpz_powm and random bases on the survivors.
// The yardstick of the engine's fast path.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <vector>

// The odd primes from 3 up to, not including, limit.
std::vector<uint32_t> OddPrimesBelow(uint32_t limit);

// One segment of `size` consecutive odd values first, first + 2, ...:
// which of them have a factor among the sieving primes (a value equal to
// one of the primes is not marked).
class CGmpSieveSegment {
 public:
  // The sieving primes are not copied and MUST outlive the segment.
  CGmpSieveSegment(const std::vector<uint32_t>* primes, uint32_t size);

  // Sieves the segment of the odd value first.
  void Sieve(mpz_srcptr first);
  bool Composite(uint32_t j) const { return m_composite[j] != 0; }
  uint32_t Size() const { return uint32_t(m_composite.size()); }

 private:
  const std::vector<uint32_t>* m_sievingPrimes;
  std::vector<uint8_t> m_composite;
};

// Candidates per second on `threads` threads during about `seconds`, from
// 2^(bits-1), odd only (the candidates of GmpCandidate): each thread takes
// the next segment from a shared counter, sieves it and walks it in order;
// a candidate counts when it was sieved out or tested before the stop.
double GmpSieveRate(int bits, unsigned threads, double seconds, int rounds, uint32_t sieveLimit);

// The number of primes among the first `candidates` of those candidates on
// one thread.
uint32_t GmpSieveCountPrimes(int bits, uint32_t candidates, int rounds, uint32_t sieveLimit);
