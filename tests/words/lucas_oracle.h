// The strong Lucas test written with GMP from its definition, for the tests
// of both word families.
#pragma once

#include <gmp.h>

#include "tests/bignum/gmp_oracle.h"

namespace zv_test {

// Selfridge's D for odd n >= 3 that is no square: the first of 5, -7, 9,
// -11, ... with Jacobi symbol -1; 0 when one shares a factor with n.
inline long ReferenceSelfridgeD(const Mpz& n) {
  for (long d = 5;; d = d > 0 ? -(d + 2) : -d + 2) {
    const int j = mpz_si_kronecker(d, n);
    if (j == -1) return d;
    if (j == 0) return 0;
  }
}

// Whether n passes with P = 1, Q = (1 - d) / 4 (d prime to n): U_k and V_k
// by the doubling formulas, then U_e = 0 or some V_(e 2^r) = 0, r < s, with
// n + 1 = e 2^s.
inline int ReferenceLucasWith(const Mpz& n, long d) {
  const long q = (1 - d) / 4;
  Mpz e, u, v, qk, t, dm;
  mpz_add_ui(e, n, 1);
  const unsigned long s = mpz_scan1(e, 0);
  mpz_tdiv_q_2exp(e, e, s);
  mpz_set_si(dm, d);
  // U_1 = 1, V_1 = P = 1, Q^1; then bit by bit below the top:
  // U_2k = U_k V_k, V_2k = V_k^2 - 2 Q^k; U_(k+1) = (P U + V) / 2,
  // V_(k+1) = (D U + P V) / 2 (mod n, halving odd values by adding n).
  mpz_set_ui(u, 1);
  mpz_set_ui(v, 1);
  mpz_set_si(qk, q);
  mpz_mod(qk, qk, n);
  const auto half = [&](Mpz& x) {
    mpz_mod(x, x, n);
    if (mpz_odd_p(x)) mpz_add(x, x, n);
    mpz_tdiv_q_2exp(x, x, 1);
  };
  for (long bit = long(mpz_sizeinbase(e, 2)) - 2; bit >= 0; --bit) {
    mpz_mul(u, u, v);
    mpz_mod(u, u, n);
    mpz_mul(v, v, v);
    mpz_submul_ui(v, qk, 2);
    mpz_mod(v, v, n);
    mpz_mul(qk, qk, qk);
    mpz_mod(qk, qk, n);
    if (mpz_tstbit(e, bit)) {
      mpz_add(t, u, v);  // P U + V
      half(t);
      mpz_mul(u, u, dm);  // D U + P V
      mpz_add(v, v, u);
      half(v);
      mpz_swap(u, t);
      mpz_mul_si(qk, qk, q);
      mpz_mod(qk, qk, n);
    }
  }
  if (mpz_sgn(u) == 0 || mpz_sgn(v) == 0) return 1;
  for (unsigned long r = 1; r < s; ++r) {
    mpz_mul(v, v, v);
    mpz_submul_ui(v, qk, 2);
    mpz_mod(v, v, n);
    if (mpz_sgn(v) == 0) return 1;
    mpz_mul(qk, qk, qk);
    mpz_mod(qk, qk, n);
  }
  return 0;
}

// The whole test for odd n >= 3: 0 when n is a square or a D shares a
// factor with n (and is not n itself), 1 when n is a D, else as
// ReferenceLucasWith with Selfridge's D.
inline int ReferenceLucas(const Mpz& n) {
  if (mpz_perfect_square_p(n)) return 0;
  long d = 5;
  for (;; d = d > 0 ? -(d + 2) : -d + 2) {
    const int j = mpz_si_kronecker(d, n);
    if (j == -1) break;
    if (j == 0) return mpz_cmp_ui(n, (unsigned long)(d < 0 ? -d : d)) == 0 ? 1 : 0;
  }
  return ReferenceLucasWith(n, d);
}

}  // namespace zv_test
