// Unsigned integers as arrays of 64-bit machine words, least significant
// first: the representation of the search's fast path. A value of `words`
// words MAY have zero words at the top. These functions take no lock and
// allocate nothing.
#pragma once

#include <cstdint>

#include "bignum/bn_record.h"

// 1024 bits: the largest candidate of a search.
constexpr int MW_MAX_WORDS = 16;

// w = |a| in MW_MAX_WORDS words (a MUST be below 2^1024); returns the number
// of words up to the highest non-zero one (0 for zero).
int mw_from_bignum(uint64_t* w, const BigNum* a);
