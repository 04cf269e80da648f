// The oracles of the wheel sieve tests: a plain sieve of Eratosthenes, one
// byte per number, and the sieve's own walk with its segment rules checked.
#pragma once

#include <cstdint>
#include <vector>

// The primes in [first, last] (last below about 10^14: the base primes up
// to its square root come from a byte sieve of their own).
std::vector<uint64_t> SimplePrimes(uint64_t first, uint64_t last);

class SievingPrimeTable;
class WheelSieve;

// The primes sieve reports for Start(first, last, step, table), segment
// after segment; checks (with gtest assertions) that the segments adjoin
// and span [first, last], that each segment's primes lie in it, ascending,
// and that Count and CopyPrimes agree with ForEachPrime.
std::vector<uint64_t> WheelPrimes(WheelSieve& sieve, uint64_t first, uint64_t last, uint32_t step = 1,
                                  const SievingPrimeTable* table = nullptr);

// The primes sieve reports for the same run read in pieces: Next(through)
// with pieces of the given lengths in numbers (at least 1 each), taken in
// turn; checks that each piece starts right after the last one, ends at
// its through or at a segment's end before it, and that Count, CopyPrimes
// and LastPrime agree with ForEachPrime.
std::vector<uint64_t> WheelPrimesInPieces(WheelSieve& sieve, uint64_t first, uint64_t last, uint32_t step,
                                          const std::vector<uint64_t>& pieces,
                                          const SievingPrimeTable* table = nullptr);

// The same with a new sieve of segments of 2^shift bytes.
std::vector<uint64_t> WheelPrimes(uint64_t first, uint64_t last, uint32_t step, uint32_t shift,
                                  const SievingPrimeTable* table = nullptr);

// The primes among the candidates first, first + step, ... up to last, from
// the primes of [first, last].
std::vector<uint64_t> StepFilter(const std::vector<uint64_t>& primes, uint64_t first, uint32_t step);
