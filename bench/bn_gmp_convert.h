// BigNum and mpz_t values of the same number, for the side-by-side figures.
#pragma once

#include <gmp.h>

#include "bignum/bn_record.h"

// out = the value of x.
void BnToMpz(mpz_t out, const BigNum* x);

// x = v in normal form; v MUST fit into BN_MAX_LIMBS limbs.
void MpzToBn(BigNum* x, mpz_srcptr v);
