// The strong Lucas test with Selfridge's parameters beside the same test
// written with GMP from its definition (U and V by the doubling formulas),
// on every small odd number, on large primes and composites of every word
// count, on the strong Lucas pseudoprimes (which fail base 2), and on
// squares, which no Selfridge D fits.
#include <gmp.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/bignum/gmp_oracle.h"
#include "tests/words/lucas_oracle.h"
#include "tests/words/mw_oracle.h"
#include "words/mw_lucas.h"

namespace {

using zv_test::Expr;
using zv_test::Mpz;
using zv_test::mpz_text;
using zv_test::OracleRandom;
using zv_test::ReferenceLucas;
using zv_test::WordsOf;

int Lucas(const Mpz& n, int words) {
  const std::vector<uint64_t> w = WordsOf(n, words);
  return mw_strong_lucas(w.data(), words);
}

TEST(WordLucas, EveryOddNumberBelowTwoHundredThousandAsTheDefinitionSays) {
  int wrong = 0;
  for (uint64_t v = 3; v < 200000 && wrong < 10; v += 2) {
    Mpz n;
    mpz_set_ui(n, v);
    const int want = ReferenceLucas(n);
    if (mw_strong_lucas(&v, 1) != want) {
      ADD_FAILURE() << v << ": want " << want;
      ++wrong;
    }
  }
}

// The strong Lucas pseudoprimes for Selfridge's parameters (OEIS A217255)
// pass it alone: base 2 shows them composite. The primes between them pass.
TEST(WordLucas, StrongLucasPseudoprimesPassItAndFailBaseTwo) {
  const char* const pseudoprimes[] = {"5459",  "5777",  "10877", "16109", "18971",
                                      "22499", "24569", "25199", "40309", "58519",
                                      "75077", "97439", "100127", "113573", "115639",
                                      "130139"};
  for (const char* text : pseudoprimes) {
    const Mpz n(text);
    EXPECT_EQ(mpz_probab_prime_p(n, 30), 0) << text << " is composite";
    EXPECT_EQ(Lucas(n, 1), 1) << text;
    EXPECT_EQ(Lucas(n, 16), 1) << text << " in 16 words";
    Mpz nMinus1, d, x;
    mpz_sub_ui(nMinus1, n, 1);
    const unsigned long s = mpz_scan1(nMinus1, 0);
    mpz_tdiv_q_2exp(d, nMinus1, s);
    Mpz two;
    mpz_set_ui(two, 2);
    mpz_powm(x, two, d, n);
    bool passesBaseTwo = mpz_cmp_ui(x, 1) == 0 || mpz_cmp(x, nMinus1) == 0;
    for (unsigned long r = 1; r < s && !passesBaseTwo; ++r) {
      mpz_powm_ui(x, x, 2, n);
      passesBaseTwo = mpz_cmp(x, nMinus1) == 0;
    }
    EXPECT_FALSE(passesBaseTwo) << text;
  }
}

// Large numbers of every word count: primes pass; composites, among them
// base-2 strong pseudoprimes p(2p - 1), products p(k(p - 1) + 1),
// Carmichael numbers and squares of primes, fail as the definition says.
TEST(WordLucas, AgreesWithTheDefinitionOnLargeNumbers) {
  OracleRandom random(911);
  Mpz start, p, q, n;
  std::vector<Mpz> cases;
  for (int i = 0; i < 40; ++i) {
    const unsigned bits = 66 + unsigned(random.below(958));
    mpz_urandomb(n, random.state(), bits);
    mpz_setbit(n, bits - 1);
    mpz_setbit(n, 0);
    cases.push_back(n);  // mostly composite
    mpz_nextprime(p, n);
    if (mpz_sizeinbase(p, 2) <= 1024) cases.push_back(p);
  }
  for (int i = 0; i < 12; ++i) {
    mpz_urandomb(start, random.state(), 40 + unsigned(random.below(460)));
    mpz_nextprime(p, start);
    const unsigned long k = 2 + unsigned(random.below(10));
    mpz_sub_ui(q, p, 1);
    mpz_mul_ui(q, q, k);
    mpz_add_ui(q, q, 1);
    mpz_mul(n, p, q);
    cases.push_back(n);
    mpz_mul(n, p, p);
    cases.push_back(n);
  }
  cases.push_back(Expr("4211448887329*8422897774657"));
  cases.push_back(Expr("3317044064679887385961981"));  // passes the bases 2 .. 41
  cases.push_back(Expr("2^1024-1"));
  cases.push_back(Expr("2^521-1"));
  mpz_ui_pow_ui(n, 3, 640);  // 3^640, a square of 1015 bits
  cases.push_back(n);
  for (const Mpz& c : cases) {
    const int want = ReferenceLucas(c);
    const int words = int((mpz_sizeinbase(c, 2) + 63) / 64);
    if (mpz_probab_prime_p(c, 30)) {
      EXPECT_EQ(want, 1) << mpz_text(c);
    }
    EXPECT_EQ(Lucas(c, words), want) << mpz_text(c);
    if (words < 16) {
      EXPECT_EQ(Lucas(c, 16), want) << mpz_text(c) << " in 16 words";
    }
  }
}

TEST(WordLucas, SquaresAndTheirNeighbours) {
  OracleRandom random(912);
  Mpz root, n;
  for (int i = 0; i < 60; ++i) {
    mpz_urandomb(root, random.state(), 1 + unsigned(random.below(512)));
    mpz_mul(n, root, root);
    const int words = n->_mp_size > 0 ? int((mpz_sizeinbase(n, 2) + 63) / 64) : 1;
    for (int delta : {-1, 0, 1}) {
      Mpz m;
      if (delta < 0) {
        if (mpz_sgn(n) == 0) continue;
        mpz_sub_ui(m, n, 1);
      } else {
        mpz_add_ui(m, n, unsigned(delta));
      }
      const std::vector<uint64_t> w = WordsOf(m, words);
      EXPECT_EQ(mw_is_square(w.data(), words), mpz_perfect_square_p(m) ? 1 : 0) << mpz_text(m);
    }
  }
}

// The Jacobi symbol for the Ds of Selfridge's sequence against GMP's.
TEST(WordLucas, JacobiSymbolAsGmpsKronecker) {
  OracleRandom random(913);
  Mpz n;
  for (int i = 0; i < 50; ++i) {
    mpz_urandomb(n, random.state(), 3 + unsigned(random.below(1000)));
    mpz_setbit(n, 0);
    mpz_setbit(n, 1);
    const int words = int((mpz_sizeinbase(n, 2) + 63) / 64);
    const std::vector<uint64_t> w = WordsOf(n, words);
    for (long d = 5; d < 200; d = d > 0 ? -(d + 2) : -d + 2) {
      ASSERT_EQ(mw_jacobi_small(d, w.data(), words), mpz_si_kronecker(d, n))
          << d << " over " << mpz_text(n);
    }
  }
}

}  // namespace
