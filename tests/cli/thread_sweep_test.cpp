// Thread scaling: the speed-up and efficiency figures, the option's list,
// and a sweep run through the command with its table (its chart is read
// back by the chart tests).
#include <gtest/gtest.h>


#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/bench_command.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/thread_sweep.h"
#include "jobs/job_host.h"
#include "jobs/report_format.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/sweep_points.h"

namespace {

TEST(ThreadSweepTest, SpeedupAndEfficiencyAgainstTheSmallestThreadCount) {
  struct Case {
    std::vector<std::pair<uint32_t, double>> rates;
    std::vector<double> speedups, efficiencies;
  } const cases[] = {
      {{{1, 100}, {2, 180}, {4, 300}}, {1, 1.8, 3}, {1, 0.9, 0.75}},
      // The reference need not come first, nor be one thread.
      {{{4, 300}, {2, 200}}, {3, 2}, {0.75, 1}},
      {{{3, 50}}, {3}, {1}},
      // No rate to scale from.
      {{{1, 0}, {2, 10}}, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<SweepPoint> points = SweepPoints(c.rates);
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_DOUBLE_EQ(points[i].speedup, c.speedups[i]) << i;
      EXPECT_DOUBLE_EQ(points[i].efficiency, c.efficiencies[i]) << i;
    }
  }
}

TEST(ThreadSweepTest, TableHasOneLinePerPointInTheirOrder) {
  EXPECT_EQ(FormatSweepTable(SweepPoints({{1, 1234.56}, {2, 2000}})),
            "スレッド数  計算回数/秒  速度向上  効率\n"
            "         1       1234.6      1.00 100.0%\n"
            "         2       2000.0      1.62  81.0%\n");
}

TEST(ThreadSweepTest, ThreadListOption) {
  struct Case {
    const char* list;
    std::vector<uint32_t> threads;
    const char* error;
  } const cases[] = {
      {"1,2,4,8,15", {1, 2, 4, 8, 15}, ""},
      {"4", {4}, ""},
      {"1,100", {1, 100}, ""},
      {"1,101", {}, "1 から 100 までの整数を入力してください。"},
      {"0", {}, "1 から 100 までの整数を入力してください。"},
      {"1,,2", {}, "スレッド数をコンマで区切って指定してください (例: 1,2,4,8)。"},
      {"1,2,", {}, "スレッド数をコンマで区切って指定してください (例: 1,2,4,8)。"},
      {"1;2", {}, "スレッド数をコンマで区切って指定してください (例: 1,2,4,8)。"},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine({"bench", std::string("--sweep-threads=") + c.list});
    EXPECT_EQ(line.error, c.error) << c.list;
    if (*c.error == '\0') {
      EXPECT_EQ(line.bench.sweepThreads, c.threads) << c.list;
    } else {
      EXPECT_EQ(line.errorOption, "--sweep-threads") << c.list;
    }
  }
  struct Conflict {
    std::vector<std::string> args;
    const char* option;
    const char* error;
  } const conflicts[] = {
      {{"bench", "--sweep-threads=1,2", "--compare", "a.json"}, "",
       "--sweep-threads と --compare は同時に指定できません"},
      {{"bench", "--sweep-threads=1,2", "--json"}, "", "--sweep-threads と --json は同時に指定できません"},
      {{"bench", "--plot", "a.svg"}, "--plot", "--sweep-threads とともに指定してください"},
      {{"bench", "--sweep-threads=1,2", "--tests=0"}, "--tests",
       "--sweep-threads には 1 回以上のテストを指定してください"},
  };
  for (const Conflict& c : conflicts) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.error, c.error);
    EXPECT_EQ(line.errorOption, c.option);
  }
}

// "00:00:01.23" of a log line, in hundredths of a second.
int Hundredths(const std::string& line) {
  std::smatch match;
  if (!std::regex_search(line, match, std::regex("(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d\\d)$"))) {
    return -1;
  }
  return ((std::stoi(match[1]) * 60 + std::stoi(match[2])) * 60 + std::stoi(match[3])) * 100 +
         std::stoi(match[4]);
}

// The chart of such a sweep is read back by the chart tests.
TEST(SweepCommandTest, OneRunPerThreadCountThenTheTable) {
  const CommandLine line = ParseCommandLine({"bench", "--mode=ct", "--target=1000", "--tests=1",
                                             "--sweep-threads=1,3,2"});
  ASSERT_EQ(line.error, "");
  CapturedStream out, err;
  ASSERT_EQ(RunBenchCommand(line.bench, out.File(), err.File()), EXIT_STATUS_OK) << err.Text();

  std::vector<std::string> lines;
  std::istringstream stream(out.Text());
  for (std::string text; std::getline(stream, text);) lines.push_back(text);
  // Three logs of header, test and score, a blank line, the table.
  ASSERT_EQ(lines.size(), 3 * 3 + 1 + 1 + 3) << out.Text();
  const uint32_t threads[] = {1, 3, 2};
  double oneThreadRate = 0;
  for (int run = 0; run < 3; ++run) {
    // The header a separate run with that thread count has.
    std::string header = FormatTestHeader(BENCH_CT, 1000, 256, threads[run], 0);
    header.erase(header.size() - 2);  // "\r\n"
    EXPECT_EQ(lines[3 * run], header);
    const std::string& row = lines[11 + run];
    unsigned rowThreads = 0;
    double rate = 0, speedup = 0, efficiency = 0;
    ASSERT_EQ(std::sscanf(row.c_str(), "%u %lf %lf %lf%%", &rowThreads, &rate, &speedup,
                          &efficiency), 4) << row;
    EXPECT_EQ(rowThreads, threads[run]);
    // The rate is the run's 1000 calculations over its time.
    const int hundredths = Hundredths(lines[3 * run + 1]);
    ASSERT_GE(hundredths, 0) << lines[3 * run + 1];
    if (rate > 0) {
      EXPECT_EQ(static_cast<int>(std::lround(1e6 / rate)) / 10, hundredths) << row;
    }
    // Speed-up and efficiency against the one-thread run, the first.
    if (run == 0) oneThreadRate = rate;
    if (oneThreadRate > 0) {
      EXPECT_NEAR(speedup, rate / oneThreadRate, 0.006) << row;
      EXPECT_NEAR(efficiency, 100 * rate / oneThreadRate / threads[run], 0.06) << row;
    }
  }
  EXPECT_EQ(lines[11].substr(lines[11].size() - 17), "      1.00 100.0%");

}

TEST(SweepCommandTest, APlotThatCannotBeWrittenFails) {
  const CommandLine line = ParseCommandLine({"bench", "--target=50", "--tests=1",
                                             "--sweep-threads=1", "--plot=/nonexistent/x.svg"});
  ASSERT_EQ(line.error, "");
  CapturedStream out, err;
  EXPECT_EQ(RunBenchCommand(line.bench, out.File(), err.File()), EXIT_STATUS_FAILED);
  EXPECT_EQ(err.Text(), "zentrovar-cli: /nonexistent/x.svg: No such file or directory\n");
}

}  // namespace
