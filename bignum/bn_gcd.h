// Greatest common divisor.
#pragma once

#include "bignum/bn_record.h"

// r = gcd(a, b) by Stein's binary algorithm; gcd(0, 0) is 0. a and b MUST be
// non-negative. r MAY be a or b. Returns r.
BigNum* bn_gcd(BigNum* r, const BigNum* a, const BigNum* b);
