// Conversion between BigNum and decimal text.
#include "bignum/bn_decimal.h"

#include <cstdlib>
#include <cstring>

#include "bignum/bn_divide.h"
#include "bignum/bn_limbs.h"

namespace {

constexpr int kMaxParseBits = 16 * BN_MAX_LIMBS;
constexpr uint8_t kEndOfDigits = 255;
// Sign, the at most 617 digits of a 2048-bit magnitude and the terminator.
constexpr size_t kTextBlockSize = 642;

// Halves the decimal digit string at src (digit values, closed by 255) into
// dst, most significant digit first, and closes dst with 255. Returns the
// remainder, 0 or 1.
uint32_t halve_digits(uint8_t* dst, const uint8_t* src) {
  uint32_t remainder = 0;
  for (; *src != kEndOfDigits; ++src, ++dst) {
    uint32_t v = *src + 10 * remainder;
    *dst = uint8_t(v >> 1);
    remainder = v & 1;
  }
  *dst = kEndOfDigits;
  return remainder;
}

const uint8_t* skip_zeros(const uint8_t* digits) {
  while (*digits == 0) ++digits;
  return digits;
}

}  // namespace

// The digits are collected into one half of a scratch block, then the
// magnitude is taken from its least significant end, one bit per pass, by
// halving the whole digit string into the other half; the halves swap roles
// from pass to pass. The work is digits x bits.
int bn_from_decimal(BigNum* x, const char* text, int maxBits) {
  if (maxBits > kMaxParseBits) maxBits = kMaxParseBits;
  bn_set_zero(x);

  const size_t len = std::strlen(text);
  uint8_t* block = static_cast<uint8_t*>(std::malloc(2 * len + 2));
  if (!block) return BN_ERR_MEMORY;
  uint8_t* halves[2] = {block, block + len + 1};

  bool negative = false;
  size_t digitCount = 0;
  for (const char* p = text; *p; ++p) {
    if (*p >= '0' && *p <= '9')
      halves[0][digitCount++] = uint8_t(*p - '0');
    else if (*p == '-' && digitCount == 0)
      negative = true;
  }
  halves[0][digitCount] = kEndOfDigits;

  const uint8_t* digits = skip_zeros(halves[0]);
  int bit = 0;
  bool done = *digits == kEndOfDigits;
  int current = 0;
  while (!done && bit < maxBits) {
    uint8_t* quotient = halves[1 - current];
    uint32_t b = halve_digits(quotient, digits);
    current = 1 - current;
    digits = skip_zeros(quotient);
    done = *digits == kEndOfDigits;

    const int limb = bit / 16;
    if (bit % 16 == 0) x->limbs[limb] = 0;
    x->limbs[limb] = uint16_t(x->limbs[limb] | (b << (bit % 16)));
    ++bit;
  }
  std::free(block);

  if (bit > 0) x->count = (bit - 1) / 16 + 1;
  x->sign = negative ? 0 : 1;
  // Only a value cut off at maxBits can end in zero limbs; the normal form
  // holds in every case, and zero ("-0", "-") is non-negative.
  bn_normalise(x);
  return done ? BN_OK : BN_ERR_RANGE;
}

// Divides by ten with bn_divmod until the quotient is zero, writing the
// remainders as digits, least significant first, then reverses the digits.
char* bn_to_decimal(const BigNum* x) {
  char* text = static_cast<char*>(std::malloc(kTextBlockSize));
  if (!text) return nullptr;

  char* out = text;
  if (!x->sign) *out++ = '-';
  char* firstDigit = out;

  BigNum ten;
  bn_set_u16(&ten, 10);
  BigNum work[2];
  BigNum remainder;
  bn_copy(&work[0], x);
  int current = 0;
  do {
    bn_divmod(&work[1 - current], &remainder, &work[current], &ten);
    current = 1 - current;
    *out++ = char('0' + remainder.limbs[0]);
  } while (!bn_is_zero(&work[current]));
  *out = '\0';

  for (char* lo = firstDigit, *hi = out - 1; lo < hi; ++lo, --hi) {
    char c = *lo;
    *lo = *hi;
    *hi = c;
  }
  return text;
}
