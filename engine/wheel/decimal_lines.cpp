/*
 * Formats a list by chaining WriteDecimalLine, each line starting where the last ended.
 */
#include "engine/wheel/decimal_lines.h"

size_t WriteDecimalLines(char* out, const uint64_t* values, size_t count, LineEnd end) {
  char* at = out;
  for (size_t i = 0; i < count; ++i) at = WriteDecimalLine(at, values[i], end);
  return static_cast<size_t>(at - out);
}

void AppendDecimalLines(std::string* text, const uint64_t* values, size_t count, LineEnd end) {
  const size_t old = text->size();
  // Room for the longest lines, cut back below: 3 values reserve 66 characters.
  text->resize(old + count * DECIMAL_LINE_MAX);
  const size_t written = WriteDecimalLines(&(*text)[old], values, count, end);
  text->resize(old + written);
}
