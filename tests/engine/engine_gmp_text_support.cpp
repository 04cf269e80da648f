/*
 * Builds the value exactly in a GMP integer and prints it in decimal; the two public functions
 * only choose the base.
 */
#include "tests/engine/engine_gmp_text.h"

#include <gmp.h>

#include <vector>

namespace {

// base^exponent + delta, at least 0.
std::string PowerText(unsigned long base, unsigned exponent, long delta) {
  mpz_t v;
  mpz_init(v);
  mpz_ui_pow_ui(v, base, exponent);
  if (delta >= 0) {
    mpz_add_ui(v, v, static_cast<unsigned long>(delta));
  } else if (mpz_cmp_ui(v, static_cast<unsigned long>(-delta)) <= 0) {
    // 10^1 - 15 would be -5, so the text becomes 0.
    mpz_set_ui(v, 0);
  } else {
    mpz_sub_ui(v, v, static_cast<unsigned long>(-delta));
  }
  // mpz_sizeinbase counts neither a sign nor the terminating null, hence 2 more.
  std::vector<char> text(mpz_sizeinbase(v, 10) + 2);
  mpz_get_str(text.data(), 10, v);
  mpz_clear(v);
  return text.data();
}

}  // namespace

std::string PowerOfTwoText(unsigned exponent, long delta) { return PowerText(2, exponent, delta); }

std::string PowerOfTenText(unsigned exponent, long delta) { return PowerText(10, exponent, delta); }
