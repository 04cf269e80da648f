// Blocks of primes for the output queue's tests, as the engine hands them:
// lines with their newest prime's digits marked, or a newest text alone.
#pragma once

#include <string>

#include "engine/fast/prime_text_form.h"

// lines: whole lines, "\n" or "\r\n" each.
inline PrimeBlock LinesBlock(const std::string& lines, unsigned primes) {
  const std::size_t last = lines.size() < 2 ? std::string::npos : lines.rfind('\n', lines.size() - 2);
  const std::size_t begin = last == std::string::npos ? 0 : last + 1;
  std::size_t end = lines.empty() ? 0 : lines.size() - 1;
  if (end > begin && lines[end - 1] == '\r') --end;
  return PrimeBlock{lines.data(), lines.size(), primes, true, begin, end - begin};
}

inline PrimeBlock NewestBlock(const std::string& digits, unsigned primes) {
  return PrimeBlock{digits.data(), digits.size(), primes, false, 0, digits.size()};
}
