// The progress line's share of the work and its estimate of the time left.
#include <gtest/gtest.h>

#include "console/progress_line.h"
#include "jobs/job_host.h"

namespace {

// A bounded run (a count or an end: both give the total) shows its share,
// the rate and the time left; an open run the rate alone.
TEST(ProgressLineTest, SearchRateShareAndTimeLeft) {
  struct Case {
    uint64_t calculations, primes;
    uint32_t elapsedMs;
    double total;
    const char* line;
  } cases[] = {
      {250, 30, 10000, 1000, "計算回数 250  素数 30  経過 00:00:10  毎秒 25   25.0%  残り 00:00:30"},
      // The time left is rounded up to the next second.
      {501, 0, 1000, 1000, "計算回数 501  素数 0  経過 00:00:01  毎秒 501   50.1%  残り 00:00:01"},
      // An end value's range past 2^32 candidates.
      {3000000000, 140000000, 60000, 12000000000.0,
       "計算回数 3000000000  素数 140000000  経過 00:01:00  毎秒 50000000   25.0%  残り 00:03:00"},
      // No bound: the rate alone.
      {7000, 900, 2000, 0, "計算回数 7000  素数 900  経過 00:00:02  毎秒 3500"},
      // Nothing done yet, or less than a second gone: neither share nor rate.
      {0, 0, 3000, 1000, "計算回数 0  素数 0  経過 00:00:03"},
      {40, 1, 500, 0, "計算回数 40  素数 1  経過 00:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatSearchProgress(c.calculations, c.primes, c.elapsedMs, c.total), c.line);
  }
}

TEST(ProgressLineTest, BenchShareByModeAndTests) {
  // The second of four tests, a fixed-time test half over: 1.5 of 4 tests
  // in 30 s of the run leaves 50 s.
  BenchProgress tc{BENCH_TC, 20, 4, 1, 777, 7, 10000, 30000};
  EXPECT_EQ(FormatBenchProgress(tc),
            "テスト 2/4  計算回数 777  素数 7  経過 00:00:10  合計 00:00:30   37.5%  残り 00:00:50");
  // Primes count in PT; with no limit on the tests only the current one ends.
  BenchProgress pt{BENCH_PT, 100, 0, 6, 5000, 25, 3000, 60000};
  EXPECT_EQ(FormatBenchProgress(pt),
            "テスト 7  計算回数 5000  素数 25  経過 00:00:03  合計 00:01:00   25.0%  残り 00:00:09");
  // A CT test whose counted calculations reached the target stays at 100%.
  BenchProgress ct{BENCH_CT, 100, 1, 0, 120, 2, 4000, 4000};
  EXPECT_EQ(FormatBenchProgress(ct),
            "テスト 1/1  計算回数 120  素数 2  経過 00:00:04  合計 00:00:04  100.0%  残り 00:00:00");
}

}  // namespace
