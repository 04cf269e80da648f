// The product of small primes for the engine's gcd pre-test.
#pragma once

#include "bignum/bn_record.h"

// out = 2 x 3 x 5 x ... x p_k, the product of the first k primes for the
// greatest k whose product has a bit length of at most maxBits; 1 when
// maxBits is below 2. With maxBits = (bit length of the start value) - 1
// every prime factor lies below the start value. maxBits MUST NOT exceed
// 1024, so the product stays a valid operand of bn_mul and bn_gcd.
void MakeSieveProduct(BigNum* out, int maxBits);
