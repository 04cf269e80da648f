// Shifts and truncation by bits, on the magnitude.
#pragma once

#include "bignum/bn_record.h"

// r = a x 2^bits (bits >= 0); the sign is kept. r MAY be a. The caller keeps
// a->count + bits / 16 + 1 within BN_MAX_LIMBS. Returns r.
BigNum* bn_shl(BigNum* r, const BigNum* a, int bits);

// The magnitude of a shifted right by bits (bits >= 0), the sign kept (so a
// negative value is not floored); a zero result is non-negative. r MAY be a.
// Returns r.
BigNum* bn_shr(BigNum* r, const BigNum* a, int bits);

// The magnitude of x reduced modulo 2^bits in place (bits >= 0), the sign
// kept; a zero result is non-negative. Returns x.
BigNum* bn_truncate_bits(BigNum* x, int bits);
