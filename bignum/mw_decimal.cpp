// Reference form of the decimal text, through the BigNum formatting.
#include "bignum/mw_decimal.h"

#include <cstring>

#include "bignum/bn_decimal.h"

int mw_to_decimal(char* out, const uint64_t* x, int words) {
  BigNum value;
  mw_to_bignum(&value, x, words);
  char* text = bn_to_decimal(&value);
  if (!text) {
    out[0] = '\0';
    return 0;
  }
  const size_t length = std::strlen(text);
  std::memcpy(out, text, length + 1);
  bn_free(text);
  return int(length);
}
