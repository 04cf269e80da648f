// The known answers of the stress test: windows of candidates and what they
// hold, computed once by two independent paths of this program (the batch
// and the word families for the prime windows, the wheel sieve and a plain
// sieve of Eratosthenes for the sieve windows; tests/stress's answers
// generator prints this table) and checked against GMP by the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "stress/prime_window.h"
#include "stress/sieve_window.h"

struct PrimeWindowAnswer {
  PrimeWindow window;
  uint64_t primes;            // candidates that pass (and are prime)
  uint64_t residueChecksum;   // of the residue stream (prime_window.h)
  uint64_t primeChecksum;     // of the prime stream
};

struct SieveWindowAnswer {
  SieveWindow window;
  uint64_t primes;
  uint64_t checksum;  // of the primes, ascending
};

// The windows of bits (512 or 1024) bits.
const std::vector<PrimeWindowAnswer>& PrimeWindowAnswers(int bits);
const std::vector<SieveWindowAnswer>& SieveWindowAnswers();
