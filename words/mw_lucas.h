// The strong Lucas probable-prime test on 64-bit words, with the parameters
// of Selfridge's method A: D the first of 5, -7, 9, -11, 13, ... whose
// Jacobi symbol (D/n) is -1, P = 1, Q = (1 - D) / 4. Together with the
// strong test to base 2 it is the Baillie-PSW test: no composite is known to
// pass both. Strong Lucas pseudoprimes (5459, 5777, 10877, ...) pass it
// alone; they fail base 2.
#pragma once

#include <cstdint>

#include "words/mw_words.h"

// Selfridge's Q for n = 1 when found, with q = (1 - D) / 4; 0 when the search
// shows n composite: n is a perfect square (no D would ever do), or some D
// shares a factor with n below n itself. A D of n's own absolute value (n
// prime and at most the Ds searched before it) gives -1: no Q, nothing
// shown (*q is then 0). n odd, at least 3, `words` words (the top ones MAY
// be zero).
int mw_selfridge_q(const uint64_t* n, int words, int64_t* q);

// 1 when n (`words` words, the top ones MAY be zero) is a perfect square.
int mw_is_square(const uint64_t* n, int words);

// The Jacobi symbol (a/n) for odd a (either sign) and odd n >= 3 of `words`
// words: -1, 0 or 1.
int mw_jacobi_small(int64_t a, const uint64_t* n, int words);

// 1 when odd n >= 3 (`words` words, 1 <= words <= MW_MAX_WORDS, the top
// ones MAY be zero) passes the strong Lucas test with Selfridge's
// parameters: U_d = 0 or V_(d 2^r) = 0 mod n for some 0 <= r < s, where
// n + 1 = d 2^s, d odd. 0 for the composites the parameter search shows
// (squares, a factor in common with a D). A small prime that is itself one
// of the Ds searched passes.
int mw_strong_lucas(const uint64_t* n, int words);
