// The sieve of the search's fast path: which candidates of a segment have a
// factor among the sieving primes, and when that alone proves the others
// prime.
#pragma once

#include <atomic>
#include <cstdint>

#include "bignum/bn_record.h"
#include "engine/fast/segment_sieve_kernels.h"
#include "engine/fast/small_primes.h"
#include "words/mw_kernels.h"
#include "words/mw_words.h"

// The sieving primes of one run and the residues of the run's base value
// (the start, or 0) by each of them, so that a segment's residues come from
// its distance to the base. Prepared once per run before the workers start;
// the residues (a multiplication per word of the base and prime: some 50 ms
// at 1024 bits and 2^24) are then shared out among the first sieves, which
// all wait until every share is done. Thread-safe once prepared.
class SegmentSieve {
 public:
  SegmentSieve() = default;
  ~SegmentSieve();
  SegmentSieve(const SegmentSieve&) = delete;
  SegmentSieve& operator=(const SegmentSieve&) = delete;

  // Sieving primes: the odd primes up to limit (at most SMALL_PRIME_BOUND),
  // and 2. base has MW_MAX_WORDS words. Returns 0 when memory is short.
  int Prepare(uint32_t limit, const uint64_t* base);

  // Marks with 1 in composite[i] each candidate first + i * step (i < count,
  // step 1 or 2) that is 0, 1, or divisible by a sieving prime other than
  // itself; 0 for the others. first has MW_MAX_WORDS words, and the last
  // candidate MUST NOT exceed 2^1024 - 1. Returns 1 when every candidate
  // left unmarked is thereby proved prime (the last candidate lies below
  // the square of the sieve limit), 0 when they still need a test.
  int Sieve(const uint64_t* first, uint32_t count, uint32_t step, uint8_t* composite) const;

 private:
  // Computes shares of the base residues while any is left, then waits
  // until the others' shares are done.
  void CompleteResidues() const;

  SingleHitMarker m_singleHits = MarkSingleHits();
  const SmallPrime* m_primes = nullptr;
  uint32_t m_count = 0;
  uint32_t m_limit = 0;
  uint64_t m_base[MW_MAX_WORDS] = {};
  uint32_t* m_baseResidues = nullptr;
  int m_baseWords = 0;
  uint32_t m_shares = 0;
  mutable std::atomic<uint32_t> m_nextShare{0};
  mutable std::atomic<uint32_t> m_sharesDone{0};  // release: that share's residues are written
};

// The residue of the value of the words words of x (words <= MW_MAX_WORDS)
// by prime.
uint32_t WordsModSmallPrime(const uint64_t* x, int words, const SmallPrime& prime);

// residues[k] = WordsModSmallPrime(x, words, primes[k]) for k < count, four
// primes at a time: the steps of one prime wait on each other, those of four
// primes interleave (about half the time of one at a time). residues MUST
// NOT overlap x.
void WordsModSmallPrimes(const uint64_t* x, int words, const SmallPrime* primes, uint32_t count,
                         uint32_t* residues);

// The sieve limit, at most deepest (the limit for the start's bit length), of
// a range from start (above 2^64; else deepest) to end (exclusive; null for
// none) of at most countLimit candidates (0: no limit), sieved in runs of
// runLength candidates and tested on family. Each sieving prime costs a
// reduction of the start's words once per range and a reduction of the
// run's distance once per run; it saves the tests of the candidates it
// alone removes. The limit where the two meet, from measured costs: a short
// range sieves shallower (its start's residues outweigh the tests they
// save), a long one as deep as deepest. The primes found are the same at
// every limit.
uint32_t SieveLimitForRange(uint32_t deepest, const BigNum* start, const BigNum* end,
                            uint64_t countLimit, uint32_t runLength, MwKernelFamily family);
