// The Miller-Rabin probabilistic primality test.
#pragma once

#include "bignum/bn_modular.h"
#include "bignum/bn_record.h"

// 1 when n passes rounds Miller-Rabin trials with bases drawn from the calling
// thread's default generator, 0 when it is composite. rounds <= 0 means 4.
// 0 and 1 give 0 (without drawing a base), 2 gives 1. Each base costs
// 16 x count(n) random bits: count(n) + 1 calls of bn_rand16, or count(n)
// when the value drawn is zero. n MUST be non-negative and below 2^1024.
int bn_is_probable_prime(const BigNum* n, int rounds);

// The same test with the powers computed through ctx, which MUST have been
// built for n by bn_mod_context_new.
int bn_is_probable_prime_ctx(const BigNum* n, const BigNumModContext* ctx, int rounds);
