/*
 * Formats into a stack buffer first and, when snprintf reports a longer text, again into a string
 * of that length.
 */
#include "console/number_text.h"

#include <cstdio>

std::string FixedText(double value, int digits) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%.*f", digits, value);
  if (length < 0) return std::string();
  if (static_cast<std::size_t>(length) < sizeof text) return text;
  // One byte more for the terminator, dropped again below.
  std::string whole(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(whole.data(), whole.size(), "%.*f", digits, value);
  whole.resize(static_cast<std::size_t>(length));
  return whole;
}
