// Long division with remainder in base 65536.
#pragma once

#include "bignum/bn_record.h"

// q = a / b truncated towards zero, r = a - q x b (r takes a's sign; a zero
// remainder is non-negative). q and r MUST be distinct records and MUST NOT
// be a or b (a MAY be b). Any records in normal form may be divided, up to
// the full 128 limbs. When b is zero nothing is written. Returns q.
BigNum* bn_divmod(BigNum* q, BigNum* r, const BigNum* a, const BigNum* b);

// r = a - trunc(a / m) x m, the remainder of bn_divmod without the quotient
// (the same steps, the quotient limbs not stored). r MUST NOT be a or m.
// When m is zero r is left as it was. Returns r.
BigNum* bn_mod(BigNum* r, const BigNum* a, const BigNum* m);
