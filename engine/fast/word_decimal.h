// Decimal text of one 64-bit word, two digits per table look-up: the text
// of a segment's prime below 2^64, written by the worker that found it.
#pragma once

#include <cstdint>
#include <cstring>

// The longest text: the 20 digits of 2^64 - 1.
constexpr int WORD_DECIMAL_MAX = 20;

namespace word_decimal_detail {

struct DigitPairs {
  char text[200];
};

constexpr DigitPairs MakeDigitPairs() {
  DigitPairs pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs.text[2 * i] = static_cast<char>('0' + i / 10);
    pairs.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}

inline constexpr DigitPairs DIGIT_PAIRS = MakeDigitPairs();

}  // namespace word_decimal_detail

// Writes the digits of v at out, which MUST have room for WORD_DECIMAL_MAX
// characters: no leading zeros, "0" for 0, no NUL. Returns the number of
// digits.
inline int WriteWordDecimal(char* out, uint64_t v) {
  // From the end of a scratch of the longest length, then moved down.
  char digits[WORD_DECIMAL_MAX];
  int at = WORD_DECIMAL_MAX;
  while (v >= 100) {
    const unsigned pair = static_cast<unsigned>(v % 100);
    v /= 100;
    at -= 2;
    std::memcpy(digits + at, word_decimal_detail::DIGIT_PAIRS.text + 2 * pair, 2);
  }
  if (v >= 10) {
    at -= 2;
    std::memcpy(digits + at, word_decimal_detail::DIGIT_PAIRS.text + 2 * v, 2);
  } else {
    digits[--at] = static_cast<char>('0' + v);
  }
  const int length = WORD_DECIMAL_MAX - at;
  std::memcpy(out, digits + at, static_cast<size_t>(length));
  return length;
}
