// Modular exponentiation, with long division or with a reduction table.
#pragma once

#include "bignum/bn_record.h"

// The reduction table of one modulus m, in one heap block (release it with
// bn_free): size is k, the number of limbs of a partially reduced value (the
// count of m, or one less when m is exactly 65536^(count-1); 0 when m is 1),
// and powers[i] = 65536^(k+i) mod m for i = 0 .. k-1, stored after the header.
struct BigNumModContext {
  int32_t size;
  BigNum* powers;
};

// A new table for m (m >= 1, at most 64 limbs), or null when the heap block
// was not available. Costs k exponentiations with exponents k .. 2k-1.
BigNumModContext* bn_mod_context_new(const BigNum* m);

// r = a value congruent to a modulo m with at most k limbs (below 65536^k,
// but not always below m); 0 when k is 0. a MUST be non-negative with at most
// 2k limbs (a product of two values of at most k limbs). r MAY be a.
// Returns r.
BigNum* bn_mod_context_reduce(BigNum* r, const BigNum* a, const BigNumModContext* ctx);

// r = base^exp mod m, with two-bit windows and bn_mod after every product;
// exp 0 gives 1 (0 when m is 1). r MUST NOT be base, exp or m. base, exp and
// m MUST be non-negative and m non-zero; base is used unreduced, so
// 2 x count(base), count(base) + count(m) and 2 x count(m) MUST stay within
// BN_MAX_LIMBS. Returns r.
BigNum* bn_mod_pow(BigNum* r, const BigNum* base, const BigNum* exp, const BigNum* m);

// r = a value congruent to base^exp modulo ctx's m, with at most k limbs (not
// always below m): the same windows, each product reduced with the table;
// exp 0 gives 1 (0 when k is 0). base MUST be non-negative with at most k
// limbs (below m will do), exp non-negative. r MUST NOT be base or exp.
// Returns r.
BigNum* bn_mod_pow_ctx(BigNum* r, const BigNum* base, const BigNum* exp,
                       const BigNumModContext* ctx);
