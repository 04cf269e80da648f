// The one way from the benchmark's numbers into the search's words.
#pragma once

#include <cstdint>

#include "bignum/bn_record.h"
#include "words/mw_words.h"

// w = |a| in MW_MAX_WORDS words (a MUST be below 2^1024 and in normal form);
// returns the number of words up to the highest non-zero one (0 for zero).
int mw_from_bignum(uint64_t* w, const BigNum* a);
