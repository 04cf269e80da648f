// The progress line's share of the work and its estimate of the time left.
#include <gtest/gtest.h>

#include "console/progress_line.h"
#include "jobs/job_host.h"

namespace {

TEST(ProgressLineTest, SearchShareOfTheCount) {
  EXPECT_EQ(FormatSearchProgress(250, 30, 10000, 1000),
            "計算回数 250  素数 30  経過 00:00:10   25.0%  残り 00:00:30");
  // The time left is rounded up to the next second.
  EXPECT_EQ(FormatSearchProgress(501, 0, 1000, 1000),
            "計算回数 501  素数 0  経過 00:00:01   50.1%  残り 00:00:01");
  // Nothing done yet: no share and no estimate.
  EXPECT_EQ(FormatSearchProgress(0, 0, 500, 1000), "計算回数 0  素数 0  経過 00:00:00");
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
