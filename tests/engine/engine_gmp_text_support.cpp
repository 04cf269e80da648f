#include "tests/engine/engine_gmp_text.h"

#include <gmp.h>

#include <vector>

std::string PowerOfTwoText(unsigned exponent, long delta) {
  mpz_t v;
  mpz_init(v);
  mpz_ui_pow_ui(v, 2, exponent);
  if (delta >= 0) {
    mpz_add_ui(v, v, static_cast<unsigned long>(delta));
  } else {
    mpz_sub_ui(v, v, static_cast<unsigned long>(-delta));
  }
  std::vector<char> text(mpz_sizeinbase(v, 10) + 2);
  mpz_get_str(text.data(), 10, v);
  mpz_clear(v);
  return text.data();
}
