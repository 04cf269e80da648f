#include "engine/fast/segment_sieve.h"

#include "engine/fast/segment_sieve_kernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

#include "bignum/bn_addsub.h"

namespace {

// Sieving primes per share of the base residues.
constexpr uint32_t RESIDUE_SHARE = 16384;

// The costs of the sieve depth's choice, in nanoseconds, measured on one
// thread of an AMD Zen 5 at about 4 GHz (zentrovar-cli search --none from
// 2^255 to 2^1023 under perf):
//  - a survivor's test (base 2; for the few that pass, the rounds and the
//    Lucas test) per squared word of its value: 2.4 us at 256 bits and 38 us
//    at 1024 on the IFMA family; the other families in the ratios of their
//    exponentiations;
//  - a sieving prime's start residue per word of the start (the base
//    residues, four primes at a time): 50 ms for 2^24 and 1024 bits;
//  - a sieving prime per run: 1.3 ns on AVX-512 eight at a time, 4 ns one
//    at a time.
double SurvivorNanosecondsPerSquaredWord(MwKernelFamily family) {
  switch (family) {
    case MW_KERNELS_IFMA:
      return 150;
    case MW_KERNELS_IFMA_EMULATED:
      return 10000;
    case MW_KERNELS_PORTABLE:
      return 1700;
    default:
      return 1000;
  }
}
constexpr double START_NANOSECONDS_PER_WORD = 3;
constexpr double RUN_NANOSECONDS_AVX512 = 1.3;
constexpr double RUN_NANOSECONDS = 4;
// Odd candidates left by the odd primes up to L: 2 e^-gamma / ln L.
constexpr double SURVIVORS_TIMES_LOG = 1.1229;
// No range sieves by fewer primes than those below this.
constexpr uint32_t SHALLOWEST = 1u << 10;

// How a segment's first candidate is reduced by each sieving prime.
enum ResidueSource {
  FROM_BASE,   // the base's residue plus the distance, which fits in a word
  FROM_WORD,   // the candidate itself fits in a word
  FROM_WORDS,  // neither: every word of the candidate (rare: a run far past its start)
};

int SignificantWords(const uint64_t* x) {
  int words = MW_MAX_WORDS;
  while (words > 0 && x[words - 1] == 0) --words;
  return words;
}

// d = a - b when a >= b and the difference fits in one word; returns 0
// otherwise.
int DistanceInOneWord(const uint64_t* a, const uint64_t* b, uint64_t* d) {
  uint64_t difference[MW_MAX_WORDS];
  uint64_t borrow = 0;
  for (int i = 0; i < MW_MAX_WORDS; ++i) {
    const uint64_t ai = a[i];
    const uint64_t bi = b[i] + borrow;
    borrow = (bi < borrow) | (ai < bi);
    difference[i] = ai - bi;
  }
  if (borrow) return 0;
  for (int i = 1; i < MW_MAX_WORDS; ++i) {
    if (difference[i]) return 0;
  }
  *d = difference[0];
  return 1;
}

uint64_t FloorSqrt(uint64_t x) {
  uint64_t s = static_cast<uint64_t>(std::sqrt(static_cast<double>(x)));
  while (s > 0 && s * s > x) --s;
  while ((s + 1) * (s + 1) <= x) ++s;
  return s;
}

// Marks first + i * step for i = start, start + p, ... below count.
void MarkMultiples(uint8_t* composite, uint64_t start, uint32_t p, uint32_t count) {
  for (uint64_t i = start; i < count; i += p) composite[i] = 1;
}

}  // namespace

uint32_t WordsModSmallPrime(const uint64_t* x, int words, const SmallPrime& prime) {
  // r * 2^64 + w = r * (2^64 mod p) + high(w) * (2^32 mod p) + low(w)
  // (mod p), a sum below 2^48 + 2^56 + 2^32 < 2^57.
  const uint64_t pow64 = ReduceSmall(uint64_t(prime.pow32) * prime.pow32, prime);
  uint64_t r = 0;
  for (int i = words - 1; i >= 0; --i) {
    r = ReduceSmall(r * pow64 + (x[i] >> 32) * prime.pow32 + (x[i] & 0xFFFFFFFFu), prime);
  }
  return static_cast<uint32_t>(r);
}

void WordsModSmallPrimes(const uint64_t* x, int words, const SmallPrime* primes, uint32_t count,
                         uint32_t* residues) {
  constexpr uint32_t WAYS = 4;
  uint32_t k = 0;
  for (; k + WAYS <= count; k += WAYS) {
    const SmallPrime* p = primes + k;
    uint64_t pow64[WAYS], r[WAYS];
    for (uint32_t j = 0; j < WAYS; ++j) {
      pow64[j] = ReduceSmall(uint64_t(p[j].pow32) * p[j].pow32, p[j]);
      r[j] = 0;
    }
    for (int i = words - 1; i >= 0; --i) {
      const uint64_t high = x[i] >> 32, low = x[i] & 0xFFFFFFFFu;
      for (uint32_t j = 0; j < WAYS; ++j) {
        r[j] = ReduceSmall(r[j] * pow64[j] + high * p[j].pow32 + low, p[j]);
      }
    }
    for (uint32_t j = 0; j < WAYS; ++j) residues[k + j] = static_cast<uint32_t>(r[j]);
  }
  for (; k < count; ++k) residues[k] = WordsModSmallPrime(x, words, primes[k]);
}

SegmentSieve::~SegmentSieve() { delete[] m_baseResidues; }

int SegmentSieve::Prepare(uint32_t limit, const uint64_t* base) {
  const SmallPrimeTable& table = SmallPrimes();
  if (table.count == 0) return 0;
  if (limit > SMALL_PRIME_BOUND) limit = SMALL_PRIME_BOUND;
  m_primes = table.primes;
  m_count = SmallPrimesUpTo(table, limit);
  m_limit = limit;
  std::memcpy(m_base, base, sizeof m_base);
  delete[] m_baseResidues;
  m_baseResidues = new (std::nothrow) uint32_t[m_count > 0 ? m_count : 1];
  if (!m_baseResidues) return 0;
  m_baseWords = SignificantWords(base);
  m_shares = (m_count + RESIDUE_SHARE - 1) / RESIDUE_SHARE;
  m_nextShare.store(0);
  m_sharesDone.store(0);
  return 1;
}

void SegmentSieve::CompleteResidues() const {
  if (m_sharesDone.load(std::memory_order_acquire) == m_shares) return;
  for (uint32_t share = m_nextShare.fetch_add(1); share < m_shares;
       share = m_nextShare.fetch_add(1)) {
    const uint32_t begin = share * RESIDUE_SHARE;
    const uint32_t end = share + 1 < m_shares ? begin + RESIDUE_SHARE : m_count;
    WordsModSmallPrimes(m_base, m_baseWords, m_primes + begin, end - begin,
                        m_baseResidues + begin);
    m_sharesDone.fetch_add(1, std::memory_order_release);
  }
  // The shares still being computed take a millisecond or so each.
  while (m_sharesDone.load(std::memory_order_acquire) < m_shares) std::this_thread::yield();
}

int SegmentSieve::Sieve(const uint64_t* first, uint32_t count, uint32_t step,
                        uint8_t* composite) const {
  CompleteResidues();
  std::memset(composite, 0, count);
  if (count == 0) return 1;
  const int firstWords = SignificantWords(first);
  const uint64_t span = uint64_t(count - 1) * step;
  // Below limit^2 (at most 2^48) a candidate without a factor up to its
  // square root is prime, and fewer primes are needed.
  const uint64_t limitSquared = uint64_t(m_limit) * m_limit;
  const bool proves =
      firstWords <= 1 && span < limitSquared && first[0] < limitSquared - span;
  uint32_t used = m_count;
  uint64_t largestFactor = m_limit;
  if (proves) {
    largestFactor = FloorSqrt(first[0] + span);
    used = SmallPrimesUpTo(SmallPrimeTable{m_primes, m_count}, largestFactor);
  }

  // 0, 1, and the even candidates but 2.
  const uint64_t low = firstWords <= 1 ? first[0] : ~uint64_t(0);
  for (uint64_t v = 0; v < 2; ++v) {
    if (v >= low && (v - low) % step == 0 && (v - low) / step < count) composite[(v - low) / step] = 1;
  }
  if (step == 1 && largestFactor >= 2) {
    MarkMultiples(composite, first[0] & 1, 2, count);
    if (low <= 2 && 2 - low < count) composite[2 - low] = 0;
  }

  ResidueSource source = FROM_WORDS;
  uint64_t distance = 0;
  if (DistanceInOneWord(first, m_base, &distance)) {
    source = FROM_BASE;
  } else if (firstWords <= 1) {
    source = FROM_WORD;
    distance = first[0];
  }
  // From the base, the primes that divide at most one candidate (no smaller
  // than the run, none of them among the candidates) go to the kernel,
  // eight at a time where the processor allows.
  uint32_t singleHitsFrom = used;
  if (source == FROM_BASE && (firstWords > 1 || first[0] > m_limit)) {
    const uint32_t least = count > SINGLE_HIT_LEAST_PRIME ? count : SINGLE_HIT_LEAST_PRIME;
    singleHitsFrom = SmallPrimesUpTo(SmallPrimeTable{m_primes, used}, least - 1);
    m_singleHits(m_primes + singleHitsFrom, m_baseResidues + singleHitsFrom, used - singleHitsFrom,
                 distance, step, count, composite);
  }
  for (uint32_t k = 0; k < singleHitsFrom; ++k) {
    const SmallPrime& prime = m_primes[k];
    const uint32_t p = prime.p;
    uint32_t r;
    if (source == FROM_BASE) {
      r = m_baseResidues[k] + ReduceWord(distance, prime);
      if (r >= p) r -= p;
    } else if (source == FROM_WORD) {
      r = ReduceWord(distance, prime);
    } else {
      r = WordsModSmallPrime(first, firstWords, prime);
    }
    // The first index i with first + i * step = 0 (mod p): (p - r) / step
    // mod p, where halving an odd number mod p adds p first.
    uint64_t i = r == 0 ? 0 : p - r;
    if (step == 2) i = (i + (i & 1) * p) >> 1;  // without a branch: the parity is random
    // A sieving prime among the candidates is not composite; the multiple
    // 0 before it (marked already) is passed over first.
    if (firstWords <= 1 && first[0] <= p) {
      if (first[0] + i * step == 0) i += p;
      if (first[0] + i * step == p) i += p;
    }
    MarkMultiples(composite, i, p, count);
  }
  return proves ? 1 : 0;
}

uint32_t SieveLimitForRange(uint32_t deepest, const BigNum* start, const BigNum* end,
                            uint64_t countLimit, uint32_t runLength, MwKernelFamily family) {
  if (start->sign != 1 || bn_bit_length(start) <= 64 || deepest <= SHALLOWEST) return deepest;
  double candidates = countLimit != 0 ? double(countLimit) : HUGE_VAL;
  if (end) {
    BigNum span;
    bn_sub(&span, end, start);
    if (span.sign != 1) {
      candidates = 0;  // an empty range: the fewest primes to prepare
    } else if (bn_bit_length(&span) <= 64) {
      double values = 0;
      for (int i = span.count - 1; i >= 0; --i) values = values * 65536 + span.limbs[i];
      if (values < candidates) candidates = values;
    }
  }
  if (candidates == HUGE_VAL) return deepest;
  const double words = (bn_bit_length(start) + 63) / 64;
  const double survivorTest = SurvivorNanosecondsPerSquaredWord(family) * words * words;
  const double perRun =
      MarkSingleHits() == MarkSingleHitsAvx512 ? RUN_NANOSECONDS_AVX512 : RUN_NANOSECONDS;
  const double perPrime = START_NANOSECONDS_PER_WORD * words +
                          candidates * perRun / (runLength > 0 ? runLength : 1);
  // Where a prime near L costs what it saves: with the primes' density
  // 1 / ln L and the survivors' share c / ln L, the cost's derivative in L
  // vanishes at L = c N t / (cost per prime x ln L).
  double limit = deepest;
  for (int step = 0; step < 4; ++step) {
    limit = SURVIVORS_TIMES_LOG * candidates * survivorTest / (perPrime * std::log(limit));
    if (limit >= deepest) return deepest;
    if (limit <= SHALLOWEST) return SHALLOWEST;
  }
  return static_cast<uint32_t>(limit);
}
