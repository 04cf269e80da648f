// CPrimeEngine configured as the benchmark job configures it: odd-only
// stepping, 6 rounds, start value 2^(bits-1) (SetStartBits(bits, 0)), and
// with Sync the prime callback that accepts every prime.
#pragma once

#include <cstdint>

// Candidates per second (calculations counted / time from Unlock to Stop)
// of one engine run of about `seconds` on `threads` workers.
double EngineRate(int bits, unsigned threads, bool sync, double seconds);

// The number of primes among the first `candidates` candidates on one
// worker (a count limit, so the run covers exactly those candidates).
uint32_t EngineCountPrimes(int bits, uint32_t candidates, bool sync);
