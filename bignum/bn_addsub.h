// Signed and magnitude addition and subtraction.
//
// For all four, r MAY be a or b (or both). Results need at most one limb more
// than the longer operand; the caller keeps that within BN_MAX_LIMBS.
#pragma once

#include "bignum/bn_record.h"

// r = a + b. Returns r.
BigNum* bn_add(BigNum* r, const BigNum* a, const BigNum* b);

// r = a - b. Returns r.
BigNum* bn_sub(BigNum* r, const BigNum* a, const BigNum* b);

// r = |a| + |b|, non-negative. Returns r.
BigNum* bn_add_abs(BigNum* r, const BigNum* a, const BigNum* b);

// r = |a| - |b| as a signed value (negative when |a| < |b|). Returns r.
BigNum* bn_sub_abs(BigNum* r, const BigNum* a, const BigNum* b);
