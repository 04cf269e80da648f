// The search's primality decision on 64-bit words: exact for every number
// below 3317044064679887385961981 (about 3.3 x 10^24), the Baillie-PSW test
// and Miller-Rabin rounds with random bases above it.
#pragma once

#include <cstdint>

#include "words/mw_words.h"

// Below this bound the strong tests to the thirteen prime bases 2 .. 41
// decide primality exactly: it is the smallest number that passes all of
// them and is composite.
constexpr uint64_t MW_EXACT_BOUND_LOW = 0x51adc5b22410a5fdull;  // low word
constexpr uint64_t MW_EXACT_BOUND_HIGH = 0x2be69ull;             // high word

// Where the decision draws its random bases from: each call draw15(data)
// MUST return 15 random bits, a value in 0 .. 32767; data is passed through.
// A word is five calls, word = word x 2^15 XOR draw from zero (the top bits
// of the first fall off). The signature is that of the bn_ random sources,
// so {bn_rand16, nullptr} (bignum/bn_random.h) draws from the calling
// thread's generator, as the search does. A base outside [2, n - 1] is drawn
// again, so the source MUST NOT get stuck (a constant 0 never ends).
struct MwRandomSource {
  int (*draw15)(void* data);
  void* data;
};

// 1 when n is prime, 0 when it is not. n has `words` words (1 <= words <=
// MW_MAX_WORDS; the top words MAY be zero). 0 and 1 are not prime; even
// numbers other than 2 are not.
//   - n below the exact bound: decided exactly by the strong tests to the
//     prime bases 2 .. 41 (random is not called);
//   - above it: a strong test to base 2, then `rounds` Miller-Rabin rounds
//     (rounds <= 0 means 4) with bases in [2, n - 1] drawn from random,
//     each a draw of n's word count with the top word masked to n's bit
//     length; then, when they all pass, the strong Lucas test with
//     Selfridge's parameters (words/mw_lucas.h), which with base 2 makes
//     the Baillie-PSW test; 1 only when every test passes.
int mw_is_prime(const uint64_t* n, int words, int rounds, MwRandomSource random);

// 1 when n (`words` words, the top ones MAY be zero) is below the exact
// bound.
int mw_below_exact_bound(const uint64_t* n, int words);

// base = a base of mw_is_prime's Miller-Rabin rounds for odd n > 3, drawn
// from random exactly as those rounds draw theirs, so that a caller testing
// the rounds its own way (eight candidates at once) uses the same bases in
// the same order. n has `words` words, the top one not zero; base gets as
// many.
void mw_random_base(uint64_t* base, const uint64_t* n, int words, MwRandomSource random);
