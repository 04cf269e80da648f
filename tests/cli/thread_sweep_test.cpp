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
#include "cli/bench_warnings.h"
#include "cli/options.h"
#include "cli/sweep_output.h"
#include "cli/thread_sweep.h"
#include "console/exit_status.h"
#include "jobs/job_host.h"
#include "jobs/report_format.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/json_reader.h"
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

TEST(ThreadSweepTest, CsvHasOneRowPerPointInTheirOrder) {
  EXPECT_EQ(FormatSweepCsv(SweepPoints({{2, 1800}, {1, 1000}})),
            "threads,calculations_per_second,speedup,efficiency\n"
            "2,1800.0,1.8000,0.9000\n"
            "1,1000.0,1.0000,1.0000\n");
}

// Above 105 % the sweep says more about its reference run than about
// scaling: each such point is named.
TEST(ThreadSweepTest, EfficiencyAboveTheLimitIsWarned) {
  struct Case {
    std::vector<std::pair<uint32_t, double>> rates;
    std::vector<std::string> warned;  // a part of each warning, in order
  } const cases[] = {
      {{{1, 100}, {2, 210}}, {}},  // 105 % exactly
      {{{1, 100}, {2, 211}}, {"2 スレッドの効率が 105.5% で 105% を超えています"}},
      {{{1, 100}, {2, 297}, {4, 400}}, {"2 スレッドの効率が 148.5% "}},
      // Against the smallest count, wherever it stands.
      {{{4, 100}, {1, 40}, {2, 90}}, {"2 スレッドの効率が 112.5% "}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> warnings = EfficiencyWarnings(SweepPoints(c.rates));
    ASSERT_EQ(warnings.size(), c.warned.size()) << c.rates.size();
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      EXPECT_NE(warnings[i].find(c.warned[i]), std::string::npos) << warnings[i];
    }
  }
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
      // A count twice would be two rows of one figure.
      {"2,1,1", {}, "スレッド数 1 が重複しています。"},
      {"4,2,4", {}, "スレッド数 4 が重複しています。"},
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
      {{"bench", "--sweep-threads=1,2", "--json", "--csv"}, "", "--csv と --json は同時に指定できません"},
      {{"bench", "--csv"}, "--csv", "--sweep-threads とともに指定してください"},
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
  // Three logs of header, test, score and summary, a blank line, the table.
  ASSERT_EQ(lines.size(), 3 * 4 + 1 + 1 + 3) << out.Text();
  const uint32_t threads[] = {1, 3, 2};
  double oneThreadRate = 0;
  for (int run = 0; run < 3; ++run) {
    // The header a separate run with that thread count has.
    std::string header = FormatTestHeader(BENCH_CT, 1000, 256, threads[run], 0);
    header.erase(header.size() - 2);  // "\r\n"
    EXPECT_EQ(lines[4 * run], header);
    const std::string& row = lines[14 + run];
    unsigned rowThreads = 0;
    double rate = 0, speedup = 0, efficiency = 0;
    ASSERT_EQ(std::sscanf(row.c_str(), "%u %lf %lf %lf%%", &rowThreads, &rate, &speedup,
                          &efficiency), 4) << row;
    EXPECT_EQ(rowThreads, threads[run]);
    // The rate is the run's 1000 calculations over its time.
    const int hundredths = Hundredths(lines[4 * run + 1]);
    ASSERT_GE(hundredths, 0) << lines[4 * run + 1];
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
  EXPECT_EQ(lines[14].substr(lines[14].size() - 17), "      1.00 100.0%");

}

// --csv and --json: standard output holds the sweep and nothing else, one
// point per thread count in the sweep's order, its figures consistent.
TEST(SweepCommandTest, CsvAndJsonForScripts) {
  const std::vector<std::string> sweep = {"bench", "--mode=ct", "--target=1000", "--tests=2",
                                          "--sweep-threads=1,3,2"};
  std::vector<std::string> args = sweep;
  args.push_back("--csv");
  CommandLine line = ParseCommandLine(args);
  ASSERT_EQ(line.error, "");
  CapturedStream out, err;
  ASSERT_EQ(RunBenchCommand(line.bench, out.File(), err.File()), EXIT_STATUS_OK) << err.Text();
  std::istringstream csv(out.Text());
  std::string row;
  ASSERT_TRUE(std::getline(csv, row));
  EXPECT_EQ(row, "threads,calculations_per_second,speedup,efficiency");
  std::vector<uint32_t> csvThreads;
  for (double referenceRate = 0; std::getline(csv, row);) {
    unsigned threads = 0;
    double rate = 0, speedup = 0, efficiency = 0;
    ASSERT_EQ(std::sscanf(row.c_str(), "%u,%lf,%lf,%lf", &threads, &rate, &speedup, &efficiency),
              4) << row;
    csvThreads.push_back(threads);
    if (threads == 1) referenceRate = rate;
    if (referenceRate > 0) {
      // The rates are printed to a tenth and the speed-up to 1e-4: their
      // ratio agrees within what that rounding allows, which for the slow
      // rates of a sanitizer build is more than 1e-3.
      const double rounding = speedup * (0.05 / rate + 0.05 / referenceRate) + 1e-4;
      EXPECT_NEAR(speedup, rate / referenceRate, rounding) << row;
    }
    EXPECT_NEAR(efficiency, speedup / threads, 1e-3) << row;
  }
  EXPECT_EQ(csvThreads, (std::vector<uint32_t>{1, 3, 2}));

  args = sweep;
  args.push_back("--json");
  line = ParseCommandLine(args);
  ASSERT_EQ(line.error, "");
  CapturedStream jsonOut, jsonErr;
  ASSERT_EQ(RunBenchCommand(line.bench, jsonOut.File(), jsonErr.File()), EXIT_STATUS_OK);
  JsonValue result;
  ASSERT_TRUE(ReadJson(jsonOut.Text(), &result)) << jsonOut.Text();
  EXPECT_EQ(result["program"].text, "zentrovar-cli");
  EXPECT_EQ(result["machine"].kind, JsonValue::OBJECT);
  EXPECT_FALSE(result.Has("threads"));
  ASSERT_EQ(result["sweep_threads"].items.size(), 3u);
  const JsonValue& points = result["points"];
  ASSERT_EQ(points.items.size(), 3u);
  const uint32_t threads[] = {1, 3, 2};
  const double referenceRate = points.items[0]["calculations_per_second"].number;
  for (std::size_t i = 0; i < 3; ++i) {
    const JsonValue& point = points.items[i];
    EXPECT_EQ(point["threads"].number, threads[i]);
    EXPECT_EQ(result["sweep_threads"].items[i].number, threads[i]);
    ASSERT_EQ(point["results"].items.size(), 2u);
    EXPECT_EQ(point["results"].items[0]["calculations"].number, 1000);
    EXPECT_EQ(point["score"].kind, JsonValue::NUMBER);
    // The point's rate is its run's calculations over its time.
    const double ms = point["results"].items[0]["milliseconds"].number +
                      point["results"].items[1]["milliseconds"].number;
    if (ms > 0) {
      EXPECT_NEAR(point["calculations_per_second"].number, 2000 * 1000 / ms, 0.06);
    }
    if (referenceRate > 0) {
      EXPECT_NEAR(point["speedup"].number,
                  point["calculations_per_second"].number / referenceRate, 1e-3);
    }
    EXPECT_NEAR(point["efficiency"].number, point["speedup"].number / threads[i], 1e-3);
  }
  EXPECT_EQ(result["warnings"].kind, JsonValue::ARRAY);
}

// As --output: the file is made before the first test, so the sweep does
// not run for nothing.
TEST(SweepCommandTest, APlotThatCannotBeWrittenFailsBeforeTheFirstTest) {
  const CommandLine line = ParseCommandLine({"bench", "--target=50", "--tests=1",
                                             "--sweep-threads=1", "--plot=/nonexistent/x.svg"});
  ASSERT_EQ(line.error, "");
  CapturedStream out, err;
  EXPECT_EQ(RunBenchCommand(line.bench, out.File(), err.File()), EXIT_STATUS_FAILED);
  EXPECT_EQ(err.Text(),
            "zentrovar-cli: /nonexistent/x.svg: ファイルを開けませんでした。 (No such file or directory)\n");
  EXPECT_EQ(out.Text(), "");
}

}  // namespace
