#include "engine/wheel/decimal_lines.h"

#include <cstring>

namespace {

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
constexpr DigitPairs DIGIT_PAIRS = MakeDigitPairs();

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

// The digits of x < 10^8 without leading zeros (at least one).
inline char* WriteUpToEight(char* out, uint32_t x) {
  if (x < 100) {
    if (x < 10) {
      *out = static_cast<char>('0' + x);
      return out + 1;
    }
    WritePair(out, x);
    return out + 2;
  }
  if (x < 10000) {
    if (x < 1000) {
      *out = static_cast<char>('0' + x / 100);
      WritePair(out + 1, x % 100);
      return out + 3;
    }
    WriteFour(out, x);
    return out + 4;
  }
  const uint32_t high = x / 10000;  // 1 to 9999
  char* at = WriteUpToEight(out, high);
  WriteFour(at, x % 10000);
  return at + 4;
}

inline char* WriteLineEnd(char* out, LineEnd end) {
  if (end == LineEnd::CRLF) {
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
  }
  out[0] = '\n';
  return out + 1;
}

}  // namespace

char* WriteDecimal(char* out, uint64_t v) {
  constexpr uint64_t E8 = 100000000;
  constexpr uint64_t E16 = E8 * E8;
  if (v < E8) return WriteUpToEight(out, static_cast<uint32_t>(v));
  if (v < E16) {
    char* at = WriteUpToEight(out, static_cast<uint32_t>(v / E8));
    WriteEight(at, static_cast<uint32_t>(v % E8));
    return at + 8;
  }
  const uint64_t low16 = v % E16;
  char* at = WriteUpToEight(out, static_cast<uint32_t>(v / E16));  // at most 1844
  WriteEight(at, static_cast<uint32_t>(low16 / E8));
  WriteEight(at + 8, static_cast<uint32_t>(low16 % E8));
  return at + 16;
}

size_t WriteDecimalLines(char* out, const uint64_t* values, size_t count, LineEnd end) {
  char* at = out;
  for (size_t i = 0; i < count; ++i) at = WriteLineEnd(WriteDecimal(at, values[i]), end);
  return static_cast<size_t>(at - out);
}

void AppendDecimalLines(std::string* text, const uint64_t* values, size_t count, LineEnd end) {
  const size_t old = text->size();
  text->resize(old + count * DECIMAL_LINE_MAX);
  const size_t written = WriteDecimalLines(&(*text)[old], values, count, end);
  text->resize(old + written);
}
