/*
 * Converts a BigNum to a fixed-size word array, zeroing the words above its value.
 */
#include "bignum/mw_words.h"

#include "bignum/bn_words.h"

int mw_from_bignum(uint64_t* w, const BigNum* a) {
  BnWords words;
  bn_words_load(&words, a);
  for (int i = 0; i < MW_MAX_WORDS; ++i) w[i] = i < words.n ? words.w[i] : 0;
  return words.n < MW_MAX_WORDS ? words.n : MW_MAX_WORDS;
}
