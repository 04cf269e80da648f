// Decimal text of 64-bit numbers in bulk: a whole list of numbers as one
// buffer of lines, two digits per table look-up and the divisions by
// constants done as multiplications.
#pragma once

#include <cstddef>
#include <cstdint>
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
char* WriteDecimal(char* out, uint64_t v);

// Writes one line per value, in the given order, each the value's text and
// the line end, one after another at out, which MUST have room for
// count * DECIMAL_LINE_MAX characters (values and out MUST NOT overlap);
// returns the number of characters written.
size_t WriteDecimalLines(char* out, const uint64_t* values, size_t count, LineEnd end);

// The same lines appended to text. Throws std::bad_alloc when memory is
// short.
void AppendDecimalLines(std::string* text, const uint64_t* values, size_t count, LineEnd end);
