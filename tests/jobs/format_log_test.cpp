// The lines of the benchmark log and the end lines of a job, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "jobs/report_format.h"

namespace {

struct HeaderCase {
  int mode;
  uint32_t target;
  uint32_t bits;
  uint32_t threads;
  int sync;
  const char* line;
};

constexpr HeaderCase kHeaderCases[] = {
    {0, 100000, 256, 8, 0, "テスト: CT100000-B256-T8\r\n"},
    {1, 1000, 512, 4, 1, "テスト: PT1000-B512-T4-S\r\n"},
    {2, 60, 256, 2, 0, "テスト: TC60-B256-T2\r\n"},
    // Any non-zero sync value is "on"; targets and bits at their extremes.
    {2, 3600, 1024, 100, 7, "テスト: TC3600-B1024-T100-S\r\n"},
    {0, 2147483647, 0, 1, 0, "テスト: CT2147483647-B0-T1\r\n"},
    // Unknown mode codes.
    {3, 5, 256, 1, 0, "テスト: ?5-B256-T1\r\n"},
    {-1, 5, 256, 1, 1, "テスト: ?5-B256-T1-S\r\n"},
};

TEST(FormatTestHeaderTest, CodeTargetBitsThreadsSync) {
  for (const HeaderCase& c : kHeaderCases) {
    EXPECT_EQ(FormatTestHeader(c.mode, c.target, c.bits, c.threads, c.sync), c.line)
        << "mode " << c.mode;
  }
}

TEST(FormatTestResultTest, CountsAndTimeWithHundredths) {
  EXPECT_EQ(FormatTestResult(100000, 1234, 3723456),
            "計算回数: 100000 回 (素数の数: 1234 個) / 経過時間: 01:02:03.45\r\n");
  EXPECT_EQ(FormatTestResult(0, 0, 359999),
            "計算回数: 0 回 (素数の数: 0 個) / 経過時間: 00:05:59.99\r\n");
  // Counts are unsigned 32-bit: the low bits of an overflowed counter show
  // as they are, never as a negative number.
  EXPECT_EQ(FormatTestResult(4294967295u, 2147483648u, 0),
            "計算回数: 4294967295 回 (素数の数: 2147483648 個) / 経過時間: 00:00:00.00\r\n");
}

TEST(FormatScoreTest, UnsignedScore) {
  EXPECT_EQ(FormatScore(1236), "スコア: 1236\r\n");
  EXPECT_EQ(FormatScore(0), "スコア: 0\r\n");
  EXPECT_EQ(FormatScore(4294967295u), "スコア: 4294967295\r\n");
}

TEST(FormatEndLineTest, AbortAndOverflow) {
  EXPECT_EQ(FormatAbortLine(), "中止しました。\r\n");
  EXPECT_EQ(FormatOverflowLine(), "カウント値がオーバーフローしました。\r\n");
}

}  // namespace
