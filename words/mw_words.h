// The search's arithmetic on 64-bit machine words. Every name of this folder
// starts with mw_ (types Mw, constants MW_): "machine words".
//
// An unsigned integer is an array of uint64_t words, least significant
// first; a value of `words` words MAY have zero words at the top. The
// functions take no lock and allocate nothing. The one way in from the
// benchmark's BigNum is mw_from_bignum (words/mw_from_bignum.h).
#pragma once

#include <cstdint>

// 1024 bits: the largest candidate of a search.
constexpr int MW_MAX_WORDS = 16;
