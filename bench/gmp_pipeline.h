// The engine's candidate test written with GMP: the same candidates, the
// same gcd pre-test with the same product of small primes, and Miller-Rabin
// with the same per-thread generator, base draws and squaring loop, so that
// both find the same primes and only the arithmetic differs.
#pragma once

#include <gmp.h>

#include <cstdint>

class CGmpCandidateTest {
 public:
  // sieveProduct is copied. Every object starts its generator at state 1,
  // as every worker thread of the engine does.
  CGmpCandidateTest(mpz_srcptr sieveProduct, int rounds);
  // A test for MillerRabin only (no sieve product).
  explicit CGmpCandidateTest(int rounds);
  ~CGmpCandidateTest();
  CGmpCandidateTest(const CGmpCandidateTest&) = delete;
  CGmpCandidateTest& operator=(const CGmpCandidateTest&) = delete;

  // 1 when c passes the gcd pre-test and every Miller-Rabin round.
  int IsPrime(mpz_srcptr c);
  // 1 when odd n > 2 passes every Miller-Rabin round (no pre-test).
  int MillerRabin(mpz_srcptr n);

 private:
  int DrawLimb();

  int m_rounds;
  uint32_t m_state;
  mpz_t m_sieve, m_g, m_nMinus1, m_nMinus2, m_d, m_a, m_x, m_y;
  uint16_t m_limbs[128];
};

// The i-th candidate handed out by the engine from the even start value
// start with odd-only stepping: start itself, then start + 1, start + 3, ...
void GmpCandidate(mpz_t out, mpz_srcptr start, uint64_t index);

// The start value of the benchmark's candidates: 2^(bits-1).
void GmpStartValue(mpz_t out, int bits);

// The number of primes among the first `candidates` candidates from
// 2^(bits-1), on one thread, with `rounds` rounds.
uint32_t GmpCountPrimes(int bits, uint32_t candidates, int rounds);

// Candidates per second on `threads` threads during about `seconds`: the
// candidates are handed out in order from one shared counter, and a test
// counts when it completed before the stop.
double GmpRate(int bits, unsigned threads, double seconds, int rounds);
