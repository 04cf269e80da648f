// Decimal text from 64-bit words: the value is divided by 10^19 word by
// word from the top, each step a two-word by one-word division with a
// precomputed reciprocal, and every remainder gives 19 digits.
#include "words/mw_decimal.h"

namespace {

typedef unsigned __int128 Wide;

// 10^19 is just above 2^63, so it is already normalised for the division
// by reciprocal (its top bit is set), and its reciprocal is
// floor((2^128 - 1) / 10^19) - 2^64.
constexpr uint64_t kChunk = 10000000000000000000ull;
constexpr int kChunkDigits = 19;
constexpr uint64_t kChunkReciprocal = uint64_t(~Wide(0) / kChunk - (Wide(1) << 64));

// q = (u1 2^64 + u0) / kChunk, returns the remainder; u1 < kChunk.
// The quotient estimate from the reciprocal is at most one too small or
// one too large, and the two corrections fix it.
inline uint64_t DivideByChunk(uint64_t u1, uint64_t u0, uint64_t* q) {
  Wide estimate = Wide(kChunkReciprocal) * u1;
  estimate += (Wide(u1 + 1) << 64) | u0;
  uint64_t q1 = uint64_t(estimate >> 64);
  const uint64_t q0 = uint64_t(estimate);
  uint64_t r = u0 - q1 * kChunk;
  if (r > q0) {
    --q1;
    r += kChunk;
  }
  if (r >= kChunk) {
    ++q1;
    r -= kChunk;
  }
  *q = q1;
  return r;
}

// Writes the 19 digits of v (leading zeros included) to out.
void WriteChunk(char* out, uint64_t v) {
  for (int i = kChunkDigits - 1; i >= 0; --i) {
    out[i] = char('0' + v % 10);
    v /= 10;
  }
}

}  // namespace

int mw_to_decimal(char* out, const uint64_t* x, int words) {
  uint64_t value[MW_MAX_WORDS];
  while (words > 0 && x[words - 1] == 0) --words;
  for (int i = 0; i < words; ++i) value[i] = x[i];

  // The chunks of 19 digits, lowest first: 2^1024 needs 17.
  uint64_t chunks[(MW_DECIMAL_CHARS + kChunkDigits - 1) / kChunkDigits];
  int count = 0;
  while (words > 0) {
    uint64_t r = 0;
    for (int i = words - 1; i >= 0; --i) r = DivideByChunk(r, value[i], &value[i]);
    chunks[count++] = r;
    while (words > 0 && value[words - 1] == 0) --words;
  }
  if (count == 0) chunks[count++] = 0;

  char top[kChunkDigits];
  WriteChunk(top, chunks[count - 1]);
  int skip = 0;
  while (skip < kChunkDigits - 1 && top[skip] == '0') ++skip;
  int length = 0;
  for (int i = skip; i < kChunkDigits; ++i) out[length++] = top[i];
  for (int c = count - 2; c >= 0; --c) {
    WriteChunk(out + length, chunks[c]);
    length += kChunkDigits;
  }
  out[length] = '\0';
  return length;
}
