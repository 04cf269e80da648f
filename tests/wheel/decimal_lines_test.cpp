// The bulk decimal lines against std::to_chars, one number at a time: every
// digit count from 1 to 20 (the powers of ten and the numbers just below
// them, where the digit count changes, and numbers between), with either
// line end.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/wheel/decimal_lines.h"

namespace {

std::string OneAtATime(const std::vector<uint64_t>& values, LineEnd end) {
  std::string text;
  for (uint64_t v : values) {
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
    text.append(digits, r.ptr);
    text += end == LineEnd::CRLF ? "\r\n" : "\n";
  }
  return text;
}

std::vector<uint64_t> EveryDigitCount() {
  std::vector<uint64_t> values = {0, ~uint64_t(0), ~uint64_t(0) - 1};
  std::mt19937_64 random(4711);
  uint64_t power = 1;  // 10^(d - 1)
  for (int digits = 1; digits <= 20; ++digits) {
    values.push_back(power);
    values.push_back(power + 1);
    if (digits < 20) values.push_back(power * 10 - 1);
    const uint64_t span = digits < 20 ? power * 9 : ~uint64_t(0) - power;
    for (int i = 0; i < 50; ++i) values.push_back(power + random() % span);
    if (digits < 20) power *= 10;
  }
  return values;
}

TEST(DecimalLines, EveryDigitCountWithBothLineEnds) {
  const std::vector<uint64_t> values = EveryDigitCount();
  for (LineEnd end : {LineEnd::LF, LineEnd::CRLF}) {
    const std::string expected = OneAtATime(values, end);
    std::vector<char> out(values.size() * DECIMAL_LINE_MAX);
    const size_t written = WriteDecimalLines(out.data(), values.data(), values.size(), end);
    EXPECT_EQ(std::string(out.data(), written), expected);
    std::string appended = "kept";
    AppendDecimalLines(&appended, values.data(), values.size(), end);
    EXPECT_EQ(appended, "kept" + expected);
  }
}

TEST(DecimalLines, OneValue) {
  for (uint64_t v : EveryDigitCount()) {
    char out[20];
    const std::string expected = std::to_string(v);
    EXPECT_EQ(std::string(out, WriteDecimal(out, v)), expected);
  }
}

TEST(DecimalLines, NoValues) {
  char out[1] = {'x'};
  EXPECT_EQ(WriteDecimalLines(out, nullptr, 0, LineEnd::CRLF), 0u);
  EXPECT_EQ(out[0], 'x');
}

}  // namespace
