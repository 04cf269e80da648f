// Conversion between BigNum and decimal text.
#pragma once

#include "bignum/bn_record.h"

// Parses decimal text into x, with at most maxBits bits (a maxBits above 2048
// counts as 2048, one below 0 as 0). Every character other than '0'..'9' is
// skipped; a '-' met before the first digit makes the value negative. Text
// without digits is 0, and "-0" is non-negative zero.
// Returns BN_OK with x in normal form; BN_ERR_MEMORY when the scratch block
// (2 x length + 2 bytes, the only heap use) was not available, x then 0;
// BN_ERR_RANGE when the value needs more than maxBits bits, x then holds some
// value in normal form (the low maxBits bits of the magnitude), not to be used.
// text MUST be NUL-terminated.
int bn_from_decimal(BigNum* x, const char* text, int maxBits);

// A new NUL-terminated decimal text of x ('-' first when negative, no leading
// zeros, "0" for zero) in a 642-byte heap block, or null when the block was
// not available. Release it with bn_free. The only heap use of the
// formatting; the divisions by ten work on records on the stack.
char* bn_to_decimal(const BigNum* x);
