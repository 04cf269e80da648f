#include "tests/common/prime_lines.h"

#include <vector>

::testing::AssertionResult IsPrimeListPrefix(const std::string& text, const std::string& lineEnd,
                                             uint32_t* lines) {
  *lines = 0;
  std::vector<uint64_t> values;
  std::string::size_type begin = 0;
  while (begin < text.size()) {
    const std::string::size_type end = text.find(lineEnd, begin);
    if (end == std::string::npos) {
      return ::testing::AssertionFailure() << "a cut last line: \"" << text.substr(begin) << "\"";
    }
    const std::string line = text.substr(begin, end - begin);
    if (line.empty() || line.size() > 18 ||
        line.find_first_not_of("0123456789") != std::string::npos) {
      return ::testing::AssertionFailure() << "line " << values.size() << " is \"" << line << "\"";
    }
    const uint64_t value = std::stoull(line);
    if (!values.empty() && value <= values.back()) {
      return ::testing::AssertionFailure() << value << " after " << values.back();
    }
    values.push_back(value);
    begin = end + lineEnd.size();
  }
  *lines = static_cast<uint32_t>(values.size());
  if (values.empty()) return ::testing::AssertionSuccess();
  // A sieve up to the last value: every prime up to there is a line.
  const uint64_t last = values.back();
  std::vector<bool> composite(last + 1, false);
  size_t next = 0;
  for (uint64_t n = 2; n <= last; ++n) {
    if (composite[n]) continue;
    for (uint64_t m = n * n; m <= last; m += n) composite[m] = true;
    while (next < values.size() && values[next] < n) ++next;
    if (next == values.size() || values[next] != n) {
      return ::testing::AssertionFailure() << "the prime " << n << " is missing";
    }
  }
  return ::testing::AssertionSuccess();
}

long long ReportValue(const std::string& report, const std::string& label) {
  const std::string::size_type at = report.find(label);
  if (at == std::string::npos) return -1;
  const std::string::size_type end = report.find('\n', at);
  try {
    return std::stoll(report.substr(at + label.size(), end - at - label.size()));
  } catch (...) {
    return -1;
  }
}
