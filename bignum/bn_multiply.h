// Products: the schoolbook product and the product with one limb.
#pragma once

#include "bignum/bn_record.h"

// r = a x b (schoolbook: every limb product a[i] b[j] summed at limb
// i + j). r MUST NOT be a or b; a MAY be b (squaring). The caller keeps
// a->count + b->count within BN_MAX_LIMBS. Returns r.
BigNum* bn_mul(BigNum* r, const BigNum* a, const BigNum* b);

// r = a x m. r MAY be a. The caller keeps a->count + 1 within BN_MAX_LIMBS.
// Returns r.
BigNum* bn_mul_u16(BigNum* r, const BigNum* a, uint16_t m);
