// Decimal text of an unsigned value in 64-bit words.
#pragma once

#include <cstdint>

#include "words/mw_words.h"

// The digits of 2^1024 - 1 (309) and the terminating NUL.
constexpr int MW_DECIMAL_CHARS = 310;

// Writes the decimal digits of x (words words, 0 <= words <= MW_MAX_WORDS;
// the top words MAY be zero) and a NUL into out, which MUST hold
// MW_DECIMAL_CHARS bytes: no leading zeros, "0" for zero. Returns the number
// of digits.
int mw_to_decimal(char* out, const uint64_t* x, int words);
