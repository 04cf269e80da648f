/*
 * Turns a start value and an index into a candidate and decides it by a gcd with a product of
 * small primes, then by Miller-Rabin if the gcd settles nothing. CGmpCandidateTest keeps its
 * generator state and mpz scratch values between calls, so an object must stay on one thread and
 * its bases depend on what it tested before. Counting runs through one object; the rate
 * measurement gives each worker its own and shares only the inputs and an atomic index.
 */
#include "bench/gmp_pipeline.h"

#include <atomic>

#include "bench/bn_gmp_convert.h"
#include "bench/counting_run.h"
#include "engine/sieve_product.h"

namespace {

void SieveProductFor(mpz_t out, int bits) {
  BigNum product;
  MakeSieveProduct(&product, bits - 1);
  BnToMpz(out, &product);
}

}  // namespace

CGmpCandidateTest::CGmpCandidateTest(mpz_srcptr sieveProduct, int rounds)
    : m_rounds(rounds), m_state(1) {
  mpz_inits(m_sieve, m_g, m_nMinus1, m_nMinus2, m_d, m_a, m_x, m_y, nullptr);
  mpz_set(m_sieve, sieveProduct);
}

CGmpCandidateTest::CGmpCandidateTest(int rounds) : m_rounds(rounds), m_state(1) {
  mpz_inits(m_sieve, m_g, m_nMinus1, m_nMinus2, m_d, m_a, m_x, m_y, nullptr);
  mpz_set_ui(m_sieve, 1);
}

CGmpCandidateTest::~CGmpCandidateTest() {
  mpz_clears(m_sieve, m_g, m_nMinus1, m_nMinus2, m_d, m_a, m_x, m_y, nullptr);
}

// The engine's default source: two draws of the thread's generator XOR-ed.
int CGmpCandidateTest::DrawLimb() {
  // The state wraps modulo 2^32 and bits 16 to 30 are the output, so a limb stays below 2^15. From
  // state 1 the draws are 41 and 18467, giving 18442.
  m_state = m_state * 214013u + 2531011u;
  int first = int((m_state >> 16) & 0x7FFFu);
  m_state = m_state * 214013u + 2531011u;
  return first ^ int((m_state >> 16) & 0x7FFFu);
}

int CGmpCandidateTest::IsPrime(mpz_srcptr c) {
  if (mpz_cmp_ui(c, 2) < 0) return 0;
  // A common factor proves c composite unless c is that factor itself.
  mpz_gcd(m_g, c, m_sieve);
  // A composite that divides the product, such as 15 when 3 and 5 are in it, also has gcd c and is
  // left to Miller-Rabin.
  if (mpz_cmp_ui(m_g, 1) != 0 && mpz_cmp(m_g, c) != 0) return 0;
  return MillerRabin(c);
}

int CGmpCandidateTest::MillerRabin(mpz_srcptr n) {
  // For 2 the modulus n - 2 used below would be zero.
  if (mpz_cmp_ui(n, 2) == 0) return 1;
  mpz_sub_ui(m_nMinus1, n, 1);
  mpz_sub_ui(m_nMinus2, n, 2);
  // n - 1 = 2^s x d with d odd: 13 gives s = 2 and d = 3. An even n above 2 gives s = 0 and fails
  // the j == s check in the first round.
  const mp_bitcnt_t s = mpz_scan1(m_nMinus1, 0);
  mpz_tdiv_q_2exp(m_d, m_nMinus1, s);
  // Rounded up to whole limbs; m_limbs has 128, so n may have at most 2048 bits.
  const size_t limbCount = (mpz_sizeinbase(n, 2) + 15) / 16;

  for (int round = 0; round < m_rounds; ++round) {
    // 16 x count(n) random bits, one source call per limb, then one for the
    // sign (made non-negative at once) unless the value is zero.
    size_t used = 0;
    for (size_t i = 0; i < limbCount; ++i) {
      m_limbs[i] = uint16_t(DrawLimb());
      if (m_limbs[i]) used = i + 1;
    }
    if (used) DrawLimb();
    mpz_import(m_a, used, -1, sizeof(uint16_t), 0, 0, m_limbs);
    // The remainder is 0 to n - 3, so the base lies in 2 to n - 1; a zero draw gives base 2.
    mpz_mod(m_x, m_a, m_nMinus2);
    mpz_add_ui(m_x, m_x, 2);

    mpz_powm(m_y, m_x, m_d, n);
    mp_bitcnt_t j = 0;
    while (j < s && mpz_cmp_ui(m_y, 1) != 0 && mpz_cmp(m_y, m_nMinus1) != 0) {
      mpz_mul(m_y, m_y, m_y);
      mpz_mod(m_y, m_y, n);
      ++j;
    }
    if (j == s) return 0;
    // Reaching 1 by squaring means the value before was a square root of 1 other than 1 and n - 1,
    // which no prime has. For n = 561 and base 2 the values are 263, 166, 67, 1.
    if (j != 0 && mpz_cmp_ui(m_y, 1) == 0) return 0;
  }
  return 1;
}

void GmpStartValue(mpz_t out, int bits) {
  mpz_set_ui(out, 0);
  mpz_setbit(out, mp_bitcnt_t(bits - 1));
}

void GmpCandidate(mpz_t out, mpz_srcptr start, uint64_t index) {
  if (mpz_odd_p(start)) {
    mpz_set(out, start);
    mpz_add_ui(out, out, 2 * index);
  } else {
    mpz_set(out, start);
    // From start 8 the indices 0 to 3 give 8, 9, 11, 13; index 0 is kept out because 2 * index - 1
    // would wrap.
    if (index > 0) mpz_add_ui(out, out, 2 * index - 1);
  }
}

uint32_t GmpCountPrimes(int bits, uint32_t candidates, int rounds) {
  mpz_t sieve, start, c;
  mpz_inits(sieve, start, c, nullptr);
  SieveProductFor(sieve, bits);
  GmpStartValue(start, bits);
  uint32_t primes = 0;
  {
    CGmpCandidateTest test(sieve, rounds);
    for (uint32_t i = 0; i < candidates; ++i) {
      GmpCandidate(c, start, i);
      primes += uint32_t(test.IsPrime(c));
    }
  }
  mpz_clears(sieve, start, c, nullptr);
  return primes;
}

double GmpRate(int bits, unsigned threads, double seconds, int rounds) {
  mpz_t sieve, start;
  mpz_inits(sieve, start, nullptr);
  SieveProductFor(sieve, bits);
  GmpStartValue(start, bits);
  std::atomic<uint64_t> next{0};
  const double rate =
      CountingRun(threads, seconds, [&](unsigned, const std::atomic<bool>& stop, uint64_t* count) {
        CGmpCandidateTest test(sieve, rounds);
        mpz_t c;
        mpz_init(c);
        while (!stop.load(std::memory_order_relaxed)) {
          GmpCandidate(c, start, next.fetch_add(1, std::memory_order_relaxed));
          test.IsPrime(c);
          if (!stop.load(std::memory_order_relaxed)) ++*count;
        }
        mpz_clear(c);
      });
  mpz_clears(sieve, start, nullptr);
  return rate;
}
