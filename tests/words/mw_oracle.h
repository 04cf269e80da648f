// Word arrays of the fast path beside mpz_t: conversions for the oracle.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <vector>

#include "tests/bignum/gmp_oracle.h"
#include "words/mw_words.h"

namespace zv_test {

// The `words` words of v (v MUST fit), least significant first.
std::vector<uint64_t> WordsOf(mpz_srcptr v, int words);

// The value of `words` words.
Mpz MpzOfWords(const uint64_t* w, int words);

// 2^bits.
Mpz PowerOfTwo(unsigned bits);

}  // namespace zv_test
