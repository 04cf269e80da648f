// Decimal text of 64-bit numbers in bulk: a whole list of numbers as one
// buffer of lines, two digits per table look-up and the divisions by
// constants done as multiplications.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

enum class LineEnd {
  LF,    // "\n": the terminal
  CRLF,  // "\r\n": files
};

// The longest line: 20 digits (2^64 - 1) and CR LF.
constexpr size_t DECIMAL_LINE_MAX = 22;

// Writes the decimal text of v (no sign, no leading zeros; "0" for 0) at
// out, which MUST have room for 20 characters; returns the end of the text.
// Writes no terminating NUL.
inline char* WriteDecimal(char* out, uint64_t v);

// WriteDecimal, then the line end; out MUST have room for DECIMAL_LINE_MAX
// characters.
inline char* WriteDecimalLine(char* out, uint64_t v, LineEnd end);

// Writes one line per value, in the given order, each the value's text and
// the line end, one after another at out, which MUST have room for
// count * DECIMAL_LINE_MAX characters (values and out MUST NOT overlap);
// returns the number of characters written.
size_t WriteDecimalLines(char* out, const uint64_t* values, size_t count, LineEnd end);

// The same lines appended to text. Throws std::bad_alloc when memory is
// short.
void AppendDecimalLines(std::string* text, const uint64_t* values, size_t count, LineEnd end);

// ---- Inline definitions: callers format many numbers in their own loops.

namespace decimal_lines_detail {

// "00" to "99".
struct DigitPairs {
  char text[200];
};
constexpr DigitPairs MakeDigitPairs() {
  DigitPairs t{};
  for (int i = 0; i < 100; ++i) {
    t.text[2 * i] = static_cast<char>('0' + i / 10);
    t.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}
inline constexpr DigitPairs DIGIT_PAIRS = MakeDigitPairs();

inline void WritePair(char* out, uint32_t pair) { std::memcpy(out, DIGIT_PAIRS.text + 2 * pair, 2); }

// Exactly four digits of x < 10^4, leading zeros included.
inline void WriteFour(char* out, uint32_t x) {
  WritePair(out, x / 100);
  WritePair(out + 2, x % 100);
}

// Exactly eight digits of x < 10^8, leading zeros included.
inline void WriteEight(char* out, uint32_t x) {
  WriteFour(out, x / 10000);
  WriteFour(out + 4, x % 10000);
}

// The digits of x < 10^4 without leading zeros (at least one).
inline char* WriteUpToFour(char* out, uint32_t x) {
  if (x < 100) {
    if (x < 10) {
      *out = static_cast<char>('0' + x);
      return out + 1;
    }
    WritePair(out, x);
    return out + 2;
  }
  if (x < 1000) {
    *out = static_cast<char>('0' + x / 100);
    WritePair(out + 1, x % 100);
    return out + 3;
  }
  WriteFour(out, x);
  return out + 4;
}

// The digits of x < 10^8 without leading zeros (at least one).
inline char* WriteUpToEight(char* out, uint32_t x) {
  if (x < 10000) return WriteUpToFour(out, x);
  char* at = WriteUpToFour(out, x / 10000);
  WriteFour(at, x % 10000);
  return at + 4;
}

}  // namespace decimal_lines_detail

inline char* WriteDecimal(char* out, uint64_t v) {
  using namespace decimal_lines_detail;
  constexpr uint64_t E8 = 100000000;
  constexpr uint64_t E16 = E8 * E8;
  if (v < E8) return WriteUpToEight(out, static_cast<uint32_t>(v));
  if (v < E16) {
    char* at = WriteUpToEight(out, static_cast<uint32_t>(v / E8));
    WriteEight(at, static_cast<uint32_t>(v % E8));
    return at + 8;
  }
  const uint64_t low16 = v % E16;
  char* at = WriteUpToFour(out, static_cast<uint32_t>(v / E16));  // at most 1844
  WriteEight(at, static_cast<uint32_t>(low16 / E8));
  WriteEight(at + 8, static_cast<uint32_t>(low16 % E8));
  return at + 16;
}

inline char* WriteDecimalLine(char* out, uint64_t v, LineEnd end) {
  char* at = WriteDecimal(out, v);
  if (end == LineEnd::CRLF) {
    at[0] = '\r';
    at[1] = '\n';
    return at + 2;
  }
  at[0] = '\n';
  return at + 1;
}
