// The warnings that say a benchmark's figures cannot be trusted, from runs
// with planted durations and rates, and a test cut short by an abort left
// out of the figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/bench_command.h"
#include "console/bench_json.h"
#include "console/bench_statistics.h"
#include "cli/bench_warnings.h"
#include "cli/options.h"
#include "console/run_environment.h"
#include "console/exit_status.h"
#include "jobs/job_host.h"
#include "tests/cli/affinity_scope.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/json_reader.h"

namespace {

// One test as a run would have recorded it, without anything being measured. Its rate is
// calculations * 1000 / milliseconds, so {504108, 10990} stands for 45869.7 calculations per
// second.
struct PlantedTest {
  uint32_t calculations;
  uint32_t milliseconds;
  bool cut = false;
};

// Builds the run by hand, one result per planted test in the same order, so test n in a warning is
// entry n - 1 of the list. Fields not set here, such as the run's aborted flag, keep their
// defaults.
BenchRun PlantedRun(const std::vector<PlantedTest>& tests) {
  BenchRun run;
  for (const PlantedTest& test : tests) {
    BenchTestResult result;
    result.calculations = test.calculations;
    result.milliseconds = test.milliseconds;
    // Both durations get the same value, so an expected rate follows from the planted milliseconds
    // whichever of the two is read.
    result.scoredMilliseconds = test.milliseconds;
    result.seconds = test.milliseconds / 1000.0;
    result.cut = test.cut;
    run.results.push_back(result);
  }
  return run;
}

// Each expected text is found in the warning of the same place, and no
// warning more.
void ExpectWarnings(const std::vector<std::string>& warnings,
                    const std::vector<std::string>& expected, const std::string& label) {
  // The sizes must agree before the loop, which indexes expected by the positions of warnings. A
  // mismatch leaves only this helper, so the caller goes on to its next case.
  ASSERT_EQ(warnings.size(), expected.size()) << label << ": " << FormatWarnings(warnings);
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    EXPECT_NE(warnings[i].find(expected[i]), std::string::npos) << label << ": " << warnings[i];
  }
}

// The expected texts are worked out from the planted pairs. In "tc overrun" the rates are 54994.5,
// 45869.7, 54783.6 and 55200.0; the median of the four is the mean of the middle two, 54889.0, and
// test 2 lies 16.4% below it. The overrun is expected ahead of the outlier because the order of
// the warnings is checked too.
TEST(BenchWarningsTest, DisturbedTestsAreNamed) {
  struct Case {
    const char* label;
    int mode;
    // Seconds per test for BENCH_TC, but calculations per test for BENCH_CT, where no duration
    // counts as an overrun.
    uint32_t target;
    std::vector<PlantedTest> tests;
    // Fragments of the warnings in the order they must come; an empty list demands that there are
    // none.
    std::vector<std::string> warned;
  } const cases[] = {
      {"steady tc", BENCH_TC, 10, {{550000, 10000}, {548000, 10010}, {552000, 10002}}, {}},
      // The run that was reported: one test 10.99 s, with fewer calculations.
      {"tc overrun",
       BENCH_TC,
       10,
       {{550000, 10001}, {504108, 10990}, {548000, 10003}, {552000, 10000}},
       {"テスト 2 は 10.990 秒かかり、目標の 10 秒を 9.9% 超えました",
        "テスト 2 の計算速度 45869.7 回/秒は、テストの中央値 54889.0 回/秒から 16.4% "}},
      // 5 % over is still the target; the short tests are named first.
      {"tc at the limit", BENCH_TC, 1, {{1000, 1050}, {1000, 1000}}, {}},
      {"tc just over", BENCH_TC, 1, {{1000, 1051}, {1000, 1000}}, {"テスト 1 は 1.051 秒"}},
      {"tc --target 1, long tests",
       BENCH_TC,
       1,
       {{200000, 2324}, {200000, 1000}, {200000, 1424}},
       {"テスト 1 は 2.324 秒", "テスト 3 は 1.424 秒",
        "テスト 1 の計算速度 86058.5 回/秒は、テストの中央値 140449.4 回/秒から 38.7%",
        "テスト 2 の計算速度 200000.0 回/秒は、テストの中央値 140449.4 回/秒から 42.4%"}},
      // ct has no time target: only the rates compare.
      {"ct outlier", BENCH_CT, 100000, {{100000, 1000}, {100000, 1050}, {100000, 1300}},
       {"テスト 3 の計算速度 76923.1 回/秒は、テストの中央値 95238.1 回/秒から 19.2%"}},
      {"ct within 10 %", BENCH_CT, 100000, {{100000, 1000}, {100000, 1090}, {100000, 950}}, {}},
      // Two tests have no median to speak of.
      {"two tests", BENCH_CT, 100000, {{100000, 1000}, {100000, 3000}}, {}},
      // A test cut short by an abort is neither an overrun nor an outlier.
      {"cut test", BENCH_TC, 1, {{1000, 1000}, {1000, 1000}, {1000, 1000}, {10, 2500, true}}, {}},
      // Five disturbed tests are named, the others counted.
      {"many outliers",
       BENCH_CT,
       1000,
       {{1000, 1000}, {1000, 1000}, {1000, 1000}, {1000, 1000}, {1000, 1000}, {1000, 1000},
        {1000, 1000}, {1000, 1000}, {1000, 2000}, {1000, 2000}, {1000, 2000}, {1000, 2000},
        {1000, 2000}, {1000, 2000}, {1000, 2000}},
       {"テスト 9 の", "テスト 10 の", "テスト 11 の", "テスト 12 の", "テスト 13 の",
        "ほかに 2 回のテストも計算速度が中央値から 10% より離れています"}},
      {"many overruns",
       BENCH_TC,
       1,
       {{1000, 1100}, {1000, 1100}, {1000, 1100}, {1000, 1100}, {1000, 1100}, {1000, 1100},
        {1000, 1100}},
       {"テスト 1 は", "テスト 2 は", "テスト 3 は", "テスト 4 は", "テスト 5 は",
        "ほかに 2 回のテストも目標の時間を 5% より長く超えました"}},
      {"short tests", BENCH_CT, 1000, {{1000, 300}, {1000, 310}, {1000, 290}},
       {"0.5 秒未満のテストが 3 回あります (最短 0.290 秒)"}},
  };
  for (const Case& c : cases) {
    BenchOptions options;
    options.mode = c.mode;
    options.target = c.target;
    ExpectWarnings(TestWarnings(options, PlantedRun(c.tests)), c.warned, c.label);
  }
}

// A count equal to the allowed number passes, and all the larger ones share a single warning: {1,
// 2, 4, 8} on 1 processor lists 2, 4, 8 and leaves out 1.
TEST(BenchWarningsTest, MoreThreadsThanTheRunMayUse) {
  struct Case {
    std::vector<uint32_t> threads;
    uint32_t allowed;
    std::vector<std::string> warned;
  } const cases[] = {
      {{4}, 4, {}},
      {{4}, 1, {"スレッド数 4 は、この実行が使えるプロセッサ 1 個より多く"}},
      {{1, 2, 4, 8}, 1, {"スレッド数 2, 4, 8 は、この実行が使えるプロセッサ 1 個より多く"}},
      {{1, 2, 4, 8}, 15, {}},
  };
  for (const Case& c : cases) {
    ExpectWarnings(ThreadCountWarnings(c.threads, c.allowed), c.warned,
                   std::to_string(c.allowed) + " processors");
  }
}

// On one processor, as under "taskset -c 0": a sweep and a single run with
// more threads are warned about, and the chart's title names the one
// processor the run could use.
TEST(BenchWarningsTest, OneAllowedProcessorWarnsAndTitlesTheChart) {
  // Has to come before both runs, since the warnings and the chart's title depend on the
  // processors allowed while a command runs.
  AffinityScope affinity;
  ASSERT_TRUE(affinity.Narrow(1));
  const ScratchFile plotFile("zentrovar-warnings-plot");
  const std::string& plot = plotFile.Path();
  ASSERT_FALSE(plot.empty());
  BenchOptions sweep;
  sweep.mode = BENCH_CT;
  sweep.target = 300;
  sweep.tests = 1;
  sweep.sweepThreads = {1, 2};
  sweep.plotFile = plot;
  CapturedStream sweepOut, sweepErr, singleOut, singleErr;
  const int sweepStatus = RunBenchCommand(sweep, sweepOut.File(), sweepErr.File());
  // Copies the sweep's settings, then drops the thread list so that the single count of 4 applies,
  // and the plot path so that the file read below is the sweep's chart.
  BenchOptions single = sweep;
  single.sweepThreads.clear();
  single.plotFile.clear();
  single.threads = 4;
  single.json = true;
  const int singleStatus = RunBenchCommand(single, singleOut.File(), singleErr.File());
  // Both statuses are already stored, so the checks below run with the processors restored.
  ASSERT_TRUE(affinity.Restore());

  EXPECT_EQ(sweepStatus, EXIT_STATUS_OK) << sweepErr.Text();
  EXPECT_NE(sweepErr.Text().find("警告: スレッド数 2 は、この実行が使えるプロセッサ 1 個より多く"),
            std::string::npos)
      << sweepErr.Text();
  const std::string svg = ReadWholeFile(plot);
  EXPECT_NE(svg.find("(使用できるプロセッサ 1)"), std::string::npos) << svg;
  EXPECT_EQ(singleStatus, EXIT_STATUS_OK) << singleErr.Text();
  JsonValue json;
  ASSERT_TRUE(ReadJson(singleOut.Text(), &json)) << singleOut.Text();
  bool warned = false;
  // Other warnings may stand beside this one, so one match is enough. A missing "warnings" member
  // reads as a value without items, which leaves warned false and fails the check.
  for (const JsonValue& warning : json["warnings"].items) {
    // The JSON text begins with the message itself, whereas the line on standard error carries a
    // "警告: " prefix.
    warned = warned || warning.text.rfind("スレッド数 4 は、この実行が使えるプロセッサ 1 個", 0) == 0;
  }
  EXPECT_TRUE(warned) << singleOut.Text();
  EXPECT_NE(singleErr.Text().find("警告: スレッド数 4 は"), std::string::npos) << singleErr.Text();
}

// The cut test would show in the figures if it were counted: its 0.1 s would be the shortest time,
// its 120 the fewest calculations, and its 1200 per second the highest rate.
TEST(BenchWarningsTest, ACutTestIsMarkedAndLeftOutOfTheFigures) {
  BenchOptions options;
  options.mode = BENCH_CT;
  options.target = 1000;
  options.tests = 0;
  BenchRun run = PlantedRun({{1000, 1000}, {1000, 3000}, {120, 100, true}});
  run.aborted = true;
  JsonValue json;
  ASSERT_TRUE(ReadJson(FormatBenchJson(options, run, MachineDescription(), BuildDescription(),
                                       nullptr, {}),
                       &json));
  // The cut test still appears among the results, marked; only the statistics below pass over it.
  ASSERT_EQ(json["results"].items.size(), 3u);
  EXPECT_FALSE(json["results"].items[0]["cut_by_abort"].boolean);
  EXPECT_TRUE(json["results"].items[2]["cut_by_abort"].boolean);
  const JsonValue& statistics = json["statistics"];
  EXPECT_EQ(statistics["tests"].number, 2);
  EXPECT_EQ(statistics["cut_tests"].number, 1);
  // Compares the number as written, so the count of decimals is checked along with the value.
  EXPECT_EQ(statistics["seconds"]["min"].text, "1.000000");
  EXPECT_EQ(statistics["seconds"]["mean"].text, "2.000000");
  EXPECT_EQ(statistics["calculations"]["min"].text, "1000.0");
  EXPECT_EQ(statistics["calculations_per_second"]["max"].text, "1000.0");
  EXPECT_EQ(FormatBenchSummary(BENCH_CT, run).rfind("統計 (2 回): 時間 平均 2.0000 秒", 0), 0u);
  // Total calculations over total time of the two whole tests: 2000 / 4 s = 500, not the mean of
  // their rates, 1000 and 333.3. With the cut test it would be 2120 / 4.1 s, about 517.
  EXPECT_EQ(RunCalculationsPerSecond(run), 500);
}

}  // namespace
