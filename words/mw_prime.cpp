// The search's primality decision on the Montgomery arithmetic: strong
// tests with the exponentiation of d in n - 1 = d x 2^s in Montgomery form.
#include "words/mw_prime.h"

#include "words/mw_lucas.h"
#include "words/mw_mont.h"
#include "words/mw_multiword.h"

namespace {

// The strong tests to the first twelve primes decide every n below
// 318665857834031151167461 > 2^64 exactly; 41 extends that to the exact
// bound.
const uint64_t kExactBases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41};
constexpr int kBasesBelow2To64 = 12;

// 2 <= v <= n - 1 (both `words` words).
bool InRange(const uint64_t* v, const uint64_t* n, int words) {
  bool aboveOne = v[0] >= 2;
  for (int i = 1; i < words && !aboveOne; ++i) aboveOne = v[i] != 0;
  if (!aboveOne) return false;
  for (int i = words - 1; i >= 0; --i) {
    if (v[i] != n[i]) return v[i] < n[i];
  }
  return false;  // v == n
}

bool Equal(const uint64_t* a, const uint64_t* b, int words) {
  for (int i = 0; i < words; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// n - 1 = d x 2^s for odd n > 2, and the Montgomery forms of 1 and -1.
struct StrongTest {
  MwMont ctx;
  uint64_t d[MW_MAX_WORDS];
  int dBits;
  int s;
  uint64_t minusOne[MW_MAX_WORDS];

  StrongTest(const uint64_t* n, int words) {
    mw_mont_init(&ctx, n, words);
    const int w = ctx.words;
    // n - 1 only clears bit 0 of odd n.
    uint64_t nMinus1[MW_MAX_WORDS] = {};
    for (int i = 0; i < w; ++i) nMinus1[i] = n[i];
    nMinus1[0] -= 1;
    s = 0;
    while (((nMinus1[s / 64] >> (s % 64)) & 1) == 0) ++s;
    const int wordShift = s / 64;
    const int bitShift = s % 64;
    for (int i = 0; i < w; ++i) {
      const uint64_t low = i + wordShift < w ? nMinus1[i + wordShift] : 0;
      const uint64_t high = i + wordShift + 1 < w ? nMinus1[i + wordShift + 1] : 0;
      d[i] = bitShift ? (low >> bitShift) | (high << (64 - bitShift)) : low;
    }
    dBits = 64 * w - s;
    // -1 in Montgomery form: m - (R mod m); R mod m is not 0 for odd m > 1.
    mw_sub(minusOne, ctx.m, ctx.one, w);
  }

  // The strong test to the base whose Montgomery form is x (x not 0 mod n).
  bool Passes(const uint64_t* x) const {
    uint64_t y[MW_MAX_WORDS];
    mw_mont_pow(&ctx, y, x, d, dBits);
    return PassesFrom(y);
  }

  // The strong test to base 2, whose powers are doublings.
  bool PassesBaseTwo() const {
    uint64_t y[MW_MAX_WORDS];
    mw_mont_pow2(&ctx, y, d, dBits);
    return PassesFrom(y);
  }

  // The rest of a strong test from y = x^d (Montgomery form); y is changed.
  bool PassesFrom(uint64_t* y) const {
    const int w = ctx.words;
    if (Equal(y, ctx.one, w) || Equal(y, minusOne, w)) return true;
    for (int j = 1; j < s; ++j) {
      mw_mont_sqr(&ctx, y, y);
      if (Equal(y, minusOne, w)) return true;
      if (Equal(y, ctx.one, w)) return false;
    }
    return false;
  }

  bool PassesSmallBase(uint64_t base) const {
    if (base == 2) return PassesBaseTwo();
    uint64_t plain[MW_MAX_WORDS] = {base};
    uint64_t x[MW_MAX_WORDS];
    mw_mont_to(&ctx, x, plain);
    return Passes(x);
  }

  bool PassesRandomBase(MwRandomSource random) const {
    uint64_t plain[MW_MAX_WORDS];
    mw_random_base(plain, ctx.m, ctx.words, random);
    uint64_t x[MW_MAX_WORDS];
    mw_mont_to(&ctx, x, plain);
    return Passes(x);
  }
};

}  // namespace

int mw_below_exact_bound(const uint64_t* n, int words) {
  while (words > 2 && n[words - 1] == 0) --words;
  if (words > 2) return 0;
  const uint64_t high = words > 1 ? n[1] : 0;
  return high < MW_EXACT_BOUND_HIGH || (high == MW_EXACT_BOUND_HIGH && n[0] < MW_EXACT_BOUND_LOW);
}

// A base uniform in [2, n - 1] (15 bits a call): values of n's bit length,
// drawn again until in range.
void mw_random_base(uint64_t* base, const uint64_t* n, int words, MwRandomSource random) {
  int topBits = 0;
  for (uint64_t top = n[words - 1]; top != 0; top >>= 1) ++topBits;
  const uint64_t topMask = topBits == 64 ? ~uint64_t(0) : (uint64_t(1) << topBits) - 1;
  for (;;) {
    for (int i = 0; i < words; ++i) {
      uint64_t word = 0;
      for (int k = 0; k < 5; ++k) word = (word << 15) ^ uint64_t(random.draw15(random.data));
      base[i] = word;
    }
    base[words - 1] &= topMask;
    if (InRange(base, n, words)) return;
  }
}

int mw_is_prime(const uint64_t* n, int words, int rounds, MwRandomSource random) {
  while (words > 0 && n[words - 1] == 0) --words;
  if (words == 0) return 0;
  if (words == 1 && n[0] < 4) return n[0] >= 2 ? 1 : 0;
  if ((n[0] & 1) == 0) return 0;
  if (rounds <= 0) rounds = 4;

  const StrongTest test(n, words);
  if (mw_below_exact_bound(n, words)) {
    const int bases = words == 1 ? kBasesBelow2To64 : 13;
    for (int i = 0; i < bases; ++i) {
      // n <= 41: the bases below n - 1 decide (a base n - 1 passes always).
      if (words == 1 && kExactBases[i] >= n[0] - 1) break;
      if (!test.PassesSmallBase(kExactBases[i])) return 0;
    }
    return 1;
  }
  if (!test.PassesSmallBase(2)) return 0;
  for (int round = 0; round < rounds; ++round) {
    if (!test.PassesRandomBase(random)) return 0;
  }
  // With base 2 the Baillie-PSW test: the rounds' bases can all be strong
  // liars for a composite built for it (p(2p - 1), say); none is known to
  // pass both of these.
  return mw_strong_lucas(n, words);
}
