/*
 * Cuts the last line out of a batch, searching backwards from its closing feed.
 */
#include "output/last_line.h"

std::string LastLineOf(const std::string& lines) {
  if (lines.empty()) return std::string();
  std::size_t end = lines.size() - 1;  // its line feed
  if (end > 0 && lines[end - 1] == '\r') --end;
  // For "\n" alone end is 0, and end - 1 would wrap.
  const std::size_t previous = end == 0 ? std::string::npos : lines.rfind('\n', end - 1);
  const std::size_t begin = previous == std::string::npos ? 0 : previous + 1;
  return lines.substr(begin, end - begin);
}
