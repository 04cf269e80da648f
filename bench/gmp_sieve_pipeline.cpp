#include "bench/gmp_sieve_pipeline.h"

#include <algorithm>
#include <atomic>

#include "bench/counting_run.h"
#include "bench/gmp_pipeline.h"

namespace {

// Odd values per segment: a segment's sieving (one remainder per prime)
// stays a small part of the time its survivors take.
constexpr uint32_t kSegmentSize = 1u << 18;

// Candidate 0 is the even start value 2^(bits-1); candidates 1, 2, ... are
// the odd values above it, and segment k holds candidates 1 + k x size on.
void SegmentFirst(mpz_t first, mpz_srcptr start, uint64_t segment) {
  GmpCandidate(first, start, 1 + segment * kSegmentSize);
}

}  // namespace

std::vector<uint32_t> OddPrimesBelow(uint32_t limit) {
  std::vector<uint8_t> composite(limit, 0);
  std::vector<uint32_t> primes;
  for (uint64_t p = 3; p < limit; p += 2) {
    if (composite[p]) continue;
    primes.push_back(uint32_t(p));
    for (uint64_t q = p * p; q < limit; q += 2 * p) composite[q] = 1;
  }
  return primes;
}

CGmpSieveSegment::CGmpSieveSegment(const std::vector<uint32_t>* primes, uint32_t size)
    : m_sievingPrimes(primes), m_composite(size, 0) {}

void CGmpSieveSegment::Sieve(mpz_srcptr first) {
  const uint64_t size = m_composite.size();
  std::fill(m_composite.begin(), m_composite.end(), 0);
  for (uint32_t p : *m_sievingPrimes) {
    // first + 2j = 0 mod p at j = -first / 2 = (p - r) (p + 1) / 2 mod p.
    const uint64_t r = mpz_fdiv_ui(first, p);
    uint64_t j = (uint64_t(p - r) % p) * ((p + 1) / 2) % p;
    if (mpz_cmp_ui(first, p) <= 0) j += p;  // the value at j is p itself
    for (; j < size; j += p) m_composite[j] = 1;
  }
}

double GmpSieveRate(int bits, unsigned threads, double seconds, int rounds, uint32_t sieveLimit) {
  const std::vector<uint32_t> primes = OddPrimesBelow(sieveLimit);
  mpz_t start;
  mpz_init(start);
  GmpStartValue(start, bits);
  std::atomic<uint64_t> nextSegment{0};
  const double rate =
      CountingRun(threads, seconds, [&](unsigned, const std::atomic<bool>& stop, uint64_t* count) {
        CGmpCandidateTest test(rounds);
        CGmpSieveSegment segment(&primes, kSegmentSize);
        mpz_t first, c;
        mpz_inits(first, c, nullptr);
        while (!stop.load(std::memory_order_relaxed)) {
          const uint64_t k = nextSegment.fetch_add(1, std::memory_order_relaxed);
          if (k == 0) ++*count;  // the even start value
          SegmentFirst(first, start, k);
          segment.Sieve(first);
          for (uint32_t j = 0; j < kSegmentSize; ++j) {
            if (stop.load(std::memory_order_relaxed)) break;
            if (!segment.Composite(j)) {
              mpz_add_ui(c, first, 2 * uint64_t(j));
              test.MillerRabin(c);
              if (stop.load(std::memory_order_relaxed)) break;
            }
            ++*count;
          }
        }
        mpz_clears(first, c, nullptr);
      });
  mpz_clear(start);
  return rate;
}

uint32_t GmpSieveCountPrimes(int bits, uint32_t candidates, int rounds, uint32_t sieveLimit) {
  const std::vector<uint32_t> primes = OddPrimesBelow(sieveLimit);
  mpz_t start, first, c;
  mpz_inits(start, first, c, nullptr);
  GmpStartValue(start, bits);
  CGmpCandidateTest test(rounds);
  CGmpSieveSegment segment(&primes, kSegmentSize);
  uint32_t primeCount = mpz_cmp_ui(start, 2) == 0 ? 1 : 0;  // candidate 0
  for (uint64_t index = 1, k = 0; index < candidates; ++k) {
    SegmentFirst(first, start, k);
    segment.Sieve(first);
    for (uint32_t j = 0; j < kSegmentSize && index < candidates; ++j, ++index) {
      if (segment.Composite(j)) continue;
      mpz_add_ui(c, first, 2 * uint64_t(j));
      primeCount += uint32_t(test.MillerRabin(c));
    }
  }
  mpz_clears(start, first, c, nullptr);
  return primeCount;
}
