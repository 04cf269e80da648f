// CPrimeEngine configured as the benchmark job configures it: odd-only
// stepping, start value 2^(bits-1) (SetStartBits(bits, 0)), with Sync the
// prime callback that accepts every prime; `rounds` Miller-Rabin rounds
// (the benchmark's 6, or the search page's 4), on the benchmark's specified
// test or the search's fast path.
#pragma once

#include <cstdint>

struct EngineSetup {
  int bits = 1024;
  int rounds = 6;
  bool sync = false;
  bool searchPath = false;  // TEST_FAST (the search's) instead of TEST_SPECIFIED
};

// Candidates per second (calculations counted / time from Unlock to Stop)
// of one engine run of about `seconds` on `threads` workers; 0 when it
// could not start.
double EngineRate(const EngineSetup& setup, unsigned threads, double seconds);

// The number of primes among the first `candidates` candidates on one
// worker (a count limit, so the run covers exactly those candidates).
uint32_t EngineCountPrimes(const EngineSetup& setup, uint32_t candidates);
