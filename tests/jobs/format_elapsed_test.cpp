// The elapsed-time texts of the progress fields and of the benchmark log.
#include <gtest/gtest.h>

#include <cstdint>

#include "jobs/report_format.h"

namespace {

struct ElapsedCase {
  uint32_t ms;
  const char* plain;
  const char* hundredths;
};

// Each unit just below and at its carry, the hours past two digits and past
// 24, and the largest clock difference.
constexpr ElapsedCase kElapsedCases[] = {
    {0, "00:00:00", "00:00:00.00"},
    {9, "00:00:00", "00:00:00.00"},
    {10, "00:00:00", "00:00:00.01"},
    {999, "00:00:00", "00:00:00.99"},
    {1000, "00:00:01", "00:00:01.00"},
    {59999, "00:00:59", "00:00:59.99"},
    {60000, "00:01:00", "00:01:00.00"},
    {359999, "00:05:59", "00:05:59.99"},
    {3599999, "00:59:59", "00:59:59.99"},
    {3600000, "01:00:00", "01:00:00.00"},
    {3723456, "01:02:03", "01:02:03.45"},
    {90000000, "25:00:00", "25:00:00.00"},
    {359999999, "99:59:59", "99:59:59.99"},
    {360000000, "100:00:00", "100:00:00.00"},
    {4294967295u, "1193:02:47", "1193:02:47.29"},
};

TEST(FormatElapsedTest, HoursMinutesSecondsTruncated) {
  for (const ElapsedCase& c : kElapsedCases) {
    EXPECT_EQ(FormatElapsed(c.ms), c.plain) << c.ms << " ms";
  }
}

TEST(FormatElapsedTest, HundredthsTruncated) {
  for (const ElapsedCase& c : kElapsedCases) {
    EXPECT_EQ(FormatElapsedHundredths(c.ms), c.hundredths) << c.ms << " ms";
  }
}

}  // namespace
