/*
 * Converts between mpz_t and word arrays; a value too wide fails the test and yields zeros.
 */
#include "tests/words/mw_oracle.h"

namespace zv_test {

std::vector<uint64_t> WordsOf(mpz_srcptr v, int words) {
  std::vector<uint64_t> w(size_t(words > 0 ? words : 1), 0);
  // mpz_sizeinbase gives 1 for zero, so zero is exempted to fit even 0 words.
  if (mpz_sizeinbase(v, 2) > size_t(64 * words) && mpz_sgn(v) != 0) {
    ADD_FAILURE() << "value wider than " << words << " words: " << mpz_text(v);
    return w;
  }
  // Writes only the significant words; those above keep their initial zeros.
  mpz_export(w.data(), nullptr, -1, sizeof(uint64_t), 0, 0, v);
  return w;
}

Mpz MpzOfWords(const uint64_t* w, int words) {
  Mpz v;
  mpz_import(v, size_t(words), -1, sizeof(uint64_t), 0, 0, w);
  return v;
}

Mpz PowerOfTwo(unsigned bits) {
  Mpz v;
  mpz_setbit(v, bits);
  return v;
}

}  // namespace zv_test
