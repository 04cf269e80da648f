/*
 * Reads decimal text into GMP integers, computes on those and turns the results back into decimal
 * text through one shared helper. Every function clears the GMP values it has set up before it
 * returns, and no state is kept between calls. Primality is decided by GMP itself, so the expected
 * values do not depend on the code under test.
 */
#include "tests/cli/prime_oracle.h"

#include <gmp.h>

#include <vector>

namespace {

std::string Text(const mpz_t value) {
  // mpz_sizeinbase counts digits only; the 2 extra bytes are for a minus sign and the terminating
  // zero.
  std::vector<char> text(mpz_sizeinbase(value, 10) + 2);
  mpz_get_str(text.data(), 10, value);
  return text.data();
}

}  // namespace

std::string OraclePrimes(const std::string& start, const std::string& end, uint32_t count,
                         int oddOnly, const std::string& lineEnd) {
  mpz_t n, limit;
  mpz_init_set_str(n, start.c_str(), 10);
  mpz_init_set_str(limit, end.empty() ? "0" : end.c_str(), 10);
  std::string primes;
  for (uint32_t i = 0;; ++i) {
    // With an end, the limit decides and count is ignored; without one, i counts candidates, not
    // primes.
    if (end.empty() ? i >= count : mpz_cmp(n, limit) >= 0) break;
    if (mpz_probab_prime_p(n, 30) != 0) primes += Text(n) + lineEnd;
    // An even start moves to the next odd number by 1, then by 2: from 2 the candidates are 2, 3,
    // 5, 7.
    mpz_add_ui(n, n, oddOnly && mpz_odd_p(n) ? 2 : 1);
  }
  mpz_clear(n);
  mpz_clear(limit);
  return primes;
}

static void AddSigned(mpz_t v, long delta) {
  if (delta >= 0) {
    mpz_add_ui(v, v, static_cast<unsigned long>(delta));
  } else {
    mpz_sub_ui(v, v, static_cast<unsigned long>(-delta));
  }
}

std::string PowerOfTwoPlus(unsigned exponent, long delta) {
  mpz_t v;
  mpz_init(v);
  mpz_ui_pow_ui(v, 2, exponent);
  AddSigned(v, delta);
  const std::string text = Text(v);
  mpz_clear(v);
  return text;
}

// op applied to the value of the decimal text n, as decimal text.
template <typename Operation>
std::string Transformed(const std::string& n, Operation op) {
  mpz_t v;
  mpz_init_set_str(v, n.c_str(), 10);
  op(v);
  const std::string text = Text(v);
  mpz_clear(v);
  return text;
}

std::string DecimalPlus(const std::string& n, long delta) {
  return Transformed(n, [delta](mpz_ptr v) { AddSigned(v, delta); });
}

std::string OracleNextPrime(const std::string& n) {
  return Transformed(n, [](mpz_ptr v) { mpz_nextprime(v, v); });
}

std::string OraclePreviousPrime(const std::string& n) {
  mpz_t v;
  mpz_init_set_str(v, n.c_str(), 10);
  std::string text;
  // Stops at 2, the smallest prime: 3 steps down to 2 and returns it, while 2, 1 and 0 skip the
  // loop and give "".
  while (mpz_cmp_ui(v, 2) > 0) {
    mpz_sub_ui(v, v, 1);
    if (mpz_probab_prime_p(v, 30) != 0) {
      text = Text(v);
      break;
    }
  }
  mpz_clear(v);
  return text;
}
