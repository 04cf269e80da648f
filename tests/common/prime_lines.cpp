/*
 * Checks a prime search's output by working out the primes again: a sieve runs beside a full list,
 * and trial division finds the one prime whose line may have been begun when a write was cut.
 * SplitAtCutLine takes the whole lines as they are, so their content needs IsPrimeListPrefix as
 * well. ReportValue picks a single number out of a report.
 */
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
    // At most 18 digits keeps the value below 10^18, so stoull cannot overflow.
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
  // Empty text passes with 0 lines; values.back() below needs at least one.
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

namespace {

bool IsPrime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

}  // namespace

::testing::AssertionResult SplitAtCutLine(const std::string& text, const std::string& lineEnd,
                                          std::string* whole) {
  const std::string::size_type lastEnd = text.rfind(lineEnd);
  const std::string::size_type cut = lastEnd == std::string::npos ? 0 : lastEnd + lineEnd.size();
  *whole = text.substr(0, cut);
  std::string tail = text.substr(cut);
  if (tail.empty()) return ::testing::AssertionSuccess();
  // A cut between CR and LF leaves the CR in the tail, as rfind matches only the full line end. It
  // is taken off so that the digits can be checked alone.
  const bool withCr = lineEnd == "\r\n" && tail.back() == '\r';
  if (withCr) tail.pop_back();
  if (tail.empty() || tail.size() > 18 || tail.find_first_not_of("0123456789") != std::string::npos) {
    return ::testing::AssertionFailure() << "the cut tail is \"" << text.substr(cut) << "\"";
  }
  uint64_t next = 2;
  if (cut > 0) {
    // Starts the search before the last line's own end, to find the end of the line before it. For
    // "2\n3\n5" with LF, cut is 4, before is 1 and begin is 2, so the last whole line is "3" and
    // the search for the next prime starts at 4.
    const std::string::size_type before = whole->rfind(lineEnd, cut - lineEnd.size() - 1);
    const std::string::size_type begin = before == std::string::npos ? 0 : before + lineEnd.size();
    next = std::stoull(whole->substr(begin, cut - lineEnd.size() - begin)) + 1;
  }
  while (!IsPrime(next)) ++next;
  const std::string digits = std::to_string(next);
  // Any leading digits will do, but a CR is written only after all of them: after 101, "10" passes
  // as the start of 103, while "10" with a CR fails.
  if (digits.compare(0, tail.size(), tail) != 0 || (withCr && tail != digits)) {
    return ::testing::AssertionFailure() << "the cut tail \"" << text.substr(cut)
                                         << "\" does not begin the line of " << digits;
  }
  return ::testing::AssertionSuccess();
}

long long ReportValue(const std::string& report, const std::string& label) {
  const std::string::size_type at = report.find(label);
  if (at == std::string::npos) return -1;
  // Without a newline, end is npos and the length below stays huge, so substr stops at the end of
  // the report.
  const std::string::size_type end = report.find('\n', at);
  try {
    return std::stoll(report.substr(at + label.size(), end - at - label.size()));
  } catch (...) {
    // stoll throws when no number follows the label or it does not fit.
    return -1;
  }
}
