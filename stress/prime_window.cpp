/*
 * Builds the odd candidates of a window, tests them in ascending index order and adds the results
 * to the caller's stream. The batch path and the word path split n - 1 with the same helper and
 * write through another shared one, so their streams can be compared word for word. The benchmark
 * path converts the same candidates to 16-bit limbs and adds only the indices it finds prime.
 */
#include "stress/prime_window.h"

#include <initializer_list>

#include "bignum/bignum.h"
#include "engine/sieve_product.h"
#include "words/batch/wb_batch.h"
#include "words/mw_mont.h"

namespace {

// 1024 bits / 64. It sizes the stack arrays below, so a window of more bits would overrun them.
constexpr int kMaxWords = 16;

// n - 1 = d 2^s for odd n >= 3: d into d (words words), s returned.
int SplitOddPart(const uint64_t* n, int words, uint64_t* d) {
  // Starts at 1 because n is odd, so bit 0 of n - 1 is 0. For n = 13 (binary 1101) bit 1 is clear
  // and bit 2 is set: s = 2, d = 12 >> 2 = 3.
  int s = 1;
  while (s < 64 * words && !((n[s / 64] >> (s % 64)) & 1)) ++s;
  // d = (n - 1) >> s; bit 0 of n is 1, so n - 1 differs from n in bit 0 only.
  for (int i = 0; i < words; ++i) {
    const int from = i + s / 64;
    const int shift = s % 64;
    uint64_t low = from < words ? n[from] : 0;
    if (from == 0) low &= ~uint64_t(1);
    const uint64_t high = from + 1 < words ? n[from + 1] : 0;
    // A shift by 64 is undefined, so when s is a multiple of 64 the word is taken whole.
    d[i] = shift == 0 ? low : (low >> shift) | (high << (64 - shift));
  }
  return s;
}

int BitLength(const uint64_t* x, int words) {
  for (int i = words - 1; i >= 0; --i) {
    // The test for zero comes first because __builtin_clzll(0) is undefined. A lowest word of 5
    // under zero words gives 64 - 61 = 3.
    if (x[i]) return 64 * i + 64 - __builtin_clzll(x[i]);
  }
  return 0;
}

bool Equal(const uint64_t* a, const uint64_t* b, int words) {
  for (int i = 0; i < words; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The index and the verdict share one word: candidate 5 adds 11 when it passes and 10 when it
// fails.
void AddResidue(StressResultStream* stream, uint32_t index, bool passes, const uint64_t* residue,
                int words) {
  stream->Add(uint64_t(index) * 2 + (passes ? 1 : 0));
  for (int i = 0; i < words; ++i) stream->Add(residue[i]);
}

// The BigNum of the words words at n (the top one not zero).
void ToBigNum(BigNum* x, const uint64_t* n, int words) {
  x->sign = 1;
  x->count = 4 * words;
  for (int j = 0; j < 4 * words; ++j) x->limbs[j] = static_cast<uint16_t>(n[j / 4] >> (16 * (j % 4)));
  while (x->count > 1 && x->limbs[x->count - 1] == 0) --x->count;
}

}  // namespace

void PrimeWindowCandidate(const PrimeWindow& window, uint32_t i, uint64_t* n) {
  const int words = window.bits / 64;
  for (int k = 0; k < words; ++k) n[k] = 0;
  // 2 offset + 1 + 2 i, in two words (offset and i below 2^63 and 2^32).
  const uint64_t half = window.offset + i;
  // Doubling drops bit 63 of half, which the next line carries into the second word. This needs at
  // least two words.
  n[0] = half * 2 + 1;
  n[1] = half >> 63;
  n[words - 1] |= uint64_t(1) << 63;
}

uint64_t TestPrimeWindowBatch(const PrimeWindow& window, WbBackEnd backEnd,
                              StressResultStream* stream) {
  const int words = window.bits / 64;
  uint64_t n[WB_LANES][kMaxWords], d[WB_LANES][kMaxWords], residue[WB_LANES][kMaxWords];
  const uint64_t* moduli[WB_LANES];
  const uint64_t* exponents[WB_LANES];
  uint64_t* residues[WB_LANES];
  WbContext ctx;
  uint64_t passing = 0;
  for (uint32_t first = 0; first < window.candidates; first += WB_LANES) {
    // The last batch may be partly filled: with eight lanes, 10 candidates run as 8 and then 2.
    const int count = static_cast<int>(
        window.candidates - first < WB_LANES ? window.candidates - first : WB_LANES);
    int dBits = 0;
    for (int lane = 0; lane < count; ++lane) {
      PrimeWindowCandidate(window, first + static_cast<uint32_t>(lane), n[lane]);
      SplitOddPart(n[lane], words, d[lane]);
      const int bits = BitLength(d[lane], words);
      // One exponent length serves the whole batch, so it must be the longest: a shorter one would
      // cut top bits off some lane's d.
      if (bits > dBits) dBits = bits;
      moduli[lane] = n[lane];
      exponents[lane] = d[lane];
      residues[lane] = residue[lane];
    }
    wb_init(&ctx, moduli, count, words, backEnd);
    const unsigned verdicts = wb_strong_test_base2(&ctx);
    WbNumbers power;
    wb_pow2(&ctx, &power, exponents, dBits);
    wb_from_mont(&ctx, residues, &power);
    for (int lane = 0; lane < count; ++lane) {
      const bool passes = (verdicts >> lane) & 1;
      passing += passes;
      AddResidue(stream, first + static_cast<uint32_t>(lane), passes, residue[lane], words);
    }
  }
  return passing;
}

uint64_t TestPrimeWindowWords(const PrimeWindow& window, MwKernelFamily family,
                              StressResultStream* stream) {
  const int words = window.bits / 64;
  const MwKernels* kernels = mw_kernels(family, words);
  uint64_t n[kMaxWords], d[kMaxWords], x[kMaxWords], residue[kMaxWords], minusOne[kMaxWords];
  MwMont ctx;
  uint64_t passing = 0;
  for (uint32_t i = 0; i < window.candidates; ++i) {
    PrimeWindowCandidate(window, i, n);
    const int s = SplitOddPart(n, words, d);
    mw_mont_init(&ctx, n, words);
    // Set after the init, so that the context holds the family asked for when the powering starts.
    ctx.kernels = kernels;
    // -1 in Montgomery form: m - R mod m.
    uint64_t borrow = 0;
    for (int k = 0; k < words; ++k) {
      const uint64_t diff = ctx.m[k] - ctx.one[k];
      // A borrow goes on when the word itself is too small, or when the difference is 0 and a
      // borrow came in. R mod m is below m, so none is left after the top word.
      const uint64_t next = (ctx.m[k] < ctx.one[k]) | (diff < borrow);
      minusOne[k] = diff - borrow;
      borrow = next;
    }
    mw_mont_pow2(&ctx, x, d, BitLength(d, words));
    // Taken before the loop below, which squares x in place: the stream holds 2^d, not a later
    // power.
    mw_mont_from(&ctx, residue, x);
    bool passes = Equal(x, ctx.one, words) || Equal(x, minusOne, words);
    // After r squarings x is 2^(d 2^r), and r stops at s - 1. With n = 13, 2^3 = 8 is neither 1
    // nor -1, but 8^2 = 64 = 12 = -1 mod 13, so it passes.
    for (int r = 1; r < s && !passes; ++r) {
      mw_mont_sqr(&ctx, x, x);
      if (Equal(x, minusOne, words)) passes = true;
      // Once x is 1 every further square is 1, so -1 can no longer appear.
      if (Equal(x, ctx.one, words)) break;
    }
    passing += passes;
    AddResidue(stream, i, passes, residue, words);
  }
  return passing;
}

int64_t TestPrimeWindowBench(const PrimeWindow& window, StressResultStream* stream) {
  const int words = window.bits / 64;
  uint64_t n[kMaxWords];
  BigNum candidate, divisor, product;
  // As the benchmark makes it: every prime factor below the candidates.
  MakeSieveProduct(&product, window.bits - 1);
  int64_t primes = 0;
  for (uint32_t i = 0; i < window.candidates; ++i) {
    PrimeWindowCandidate(window, i, n);
    ToBigNum(&candidate, n, words);
    bn_gcd(&divisor, &candidate, &product);
    // A common factor with the product shows the candidate composite, so the costlier Miller-Rabin
    // rounds are skipped.
    if (bn_compare(&divisor, &BN_ONE) != 0) continue;
    BigNumModContext* context = bn_mod_context_new(&candidate);
    // Indices already added stay in the stream, so after -1 its checksum covers only part of the
    // window.
    if (context == nullptr) return -1;
    const int isPrime = bn_is_probable_prime_ctx(&candidate, context, 4);
    bn_free(context);
    if (isPrime) {
      ++primes;
      stream->Add(i);
    }
  }
  return primes;
}

MwKernelFamily FastestScalarFamily() {
  // In order of preference: the first available family wins, and the portable one is the fallback.
  for (MwKernelFamily family : {MW_KERNELS_X86_64_ADX, MW_KERNELS_X86_64}) {
    if (mw_kernel_family_available(family)) return family;
  }
  return MW_KERNELS_PORTABLE;
}
