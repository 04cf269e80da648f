#include "words/mw_from_bignum.h"

int mw_from_bignum(uint64_t* w, const BigNum* a) {
  // Four 16-bit limbs to a word; the record's limbs are all this reads.
  for (int i = 0; i < MW_MAX_WORDS; ++i) w[i] = 0;
  const int limbs = a->count < 4 * MW_MAX_WORDS ? a->count : 4 * MW_MAX_WORDS;
  for (int i = 0; i < limbs; ++i) w[i / 4] |= uint64_t(a->limbs[i]) << (16 * (i % 4));
  int words = MW_MAX_WORDS;
  while (words > 0 && w[words - 1] == 0) --words;
  return words;
}
