#include "bignum/mw_words.h"

int mw_from_bignum(uint64_t* w, const BigNum* a) {
  for (int i = 0; i < MW_MAX_WORDS; ++i) w[i] = 0;
  for (int i = 0; i < a->count && i < 4 * MW_MAX_WORDS; ++i) {
    w[i / 4] |= uint64_t(a->limbs[i]) << (16 * (i % 4));
  }
  int words = MW_MAX_WORDS;
  while (words > 0 && w[words - 1] == 0) --words;
  return words;
}

void mw_to_bignum(BigNum* r, const uint64_t* w, int words) {
  r->sign = 1;
  r->count = 1;
  r->limbs[0] = 0;
  for (int i = 0; i < 4 * words; ++i) {
    r->limbs[i] = uint16_t(w[i / 4] >> (16 * (i % 4)));
    if (r->limbs[i]) r->count = i + 1;
  }
}
