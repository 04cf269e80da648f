// Long division with remainder in base 65536.
#pragma once

#include "bignum/bn_record.h"

// q = a / b truncated towards zero, r = a - q x b (r takes a's sign; a zero
// remainder is non-negative). q, r, a and b MUST be four distinct records.
// When b is zero nothing is written. Returns q.
BigNum* bn_divmod(BigNum* q, BigNum* r, const BigNum* a, const BigNum* b);

// r = a - trunc(a / m) x m, the remainder of bn_divmod without the quotient.
// r MUST NOT be a or m. When m is zero r is left as it was. Returns r.
BigNum* bn_mod(BigNum* r, const BigNum* a, const BigNum* m);
