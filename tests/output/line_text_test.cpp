// What a writer notes of its batches: the number of lines, counted in blocks
// of 64 bytes and a tail, and the last line, in both line ends.
#include "output/line_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// count lines of the prime 1000003, of 9 (LF) or 10 (CR LF) bytes, so that
// the blocks of 64 bytes end anywhere in a line.
std::string Lines(int count, const std::string& end) {
  std::string text;
  for (int k = 0; k < count; ++k) text += "1000003" + std::string(k % 3, '1') + end;
  return text;
}

TEST(LineTextTest, CountsEveryLineAcrossTheBlocks) {
  for (const std::string end : {"\n", "\r\n"}) {
    for (int count : {0, 1, 6, 7, 8, 63, 64, 65, 1000}) {
      EXPECT_EQ(CountLines(Lines(count, end)), static_cast<uint64_t>(count)) << count;
    }
  }
}

TEST(LineTextTest, TheLastLineWithoutItsEnd) {
  EXPECT_EQ(LastLineOf(""), "");
  EXPECT_EQ(LastLineOf("2\n"), "2");
  EXPECT_EQ(LastLineOf("2\r\n"), "2");
  EXPECT_EQ(LastLineOf("2\r\n3\r\n1009\r\n"), "1009");
  EXPECT_EQ(LastLineOf("2\n3\n1009\n"), "1009");
}

}  // namespace
