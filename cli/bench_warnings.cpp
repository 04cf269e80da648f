/*
 * Turns the measurements of a run or sweep into warning sentences about figures that should not be
 * relied on. TestWarnings joins the three checks of single tests: too short, over the time limit,
 * and far from the median rate. ThreadCountWarnings and EfficiencyWarnings look at thread counts
 * and at a sweep's points instead. Nothing here prints or changes a result; an empty list means no
 * warning, and FormatWarnings makes the final text.
 */
#include "cli/bench_warnings.h"

#include <algorithm>
#include <cmath>

#include "console/bench_statistics.h"
#include "console/number_text.h"
#include "jobs/job_host.h"

// Gives at most one warning, with the count and the shortest time. Cut tests do not count, and a
// test of exactly SHORT_TEST_SECONDS is long enough.
std::vector<std::string> ShortTestWarnings(const BenchRun& run) {
  std::size_t shortTests = 0;
  double shortest = 0;
  for (const BenchTestResult& result : run.results) {
    if (result.cut || result.seconds >= SHORT_TEST_SECONDS) continue;
    // The first short test replaces the starting 0, which std::min would otherwise keep for good.
    // Tests of 0.4 and 0.2 seconds give 0.4, then 0.2.
    shortest = shortTests == 0 ? result.seconds : std::min(shortest, result.seconds);
    ++shortTests;
  }
  if (shortTests == 0) return {};
  return {FixedText(SHORT_TEST_SECONDS, 1) + " 秒未満のテストが " + std::to_string(shortTests) +
          " 回あります (最短 " + FixedText(shortest, 3) +
          " 秒)。短いテストの数値はばらつくので、--target を大きくしてください"};
}

std::vector<std::string> OverrunWarnings(int mode, uint32_t target, const BenchRun& run) {
  std::vector<std::string> warnings;
  // Only in this mode is the target a time in seconds. The check for 0 also protects the divisions
  // by target below.
  if (mode != BENCH_TC || target == 0) return warnings;
  std::size_t unnamed = 0;
  for (std::size_t i = 0; i < run.results.size(); ++i) {
    const BenchTestResult& result = run.results[i];
    // The excess as a fraction of the target: 10.5 seconds against 10 give 0.05, shown as 5.0%.
    const double over = result.seconds / target - 1;
    // To the microsecond: a test of exactly the limit is no overrun.
    if (result.cut || over <= OVERRUN_WARNING_LIMIT + 1e-6 / target) continue;
    // Each named test adds exactly one warning, so the size of the list is the number named so
    // far. Later ones are only counted, for the closing sentence.
    if (warnings.size() == NAMED_TESTS_MAX) {
      ++unnamed;
      continue;
    }
    warnings.push_back("テスト " + std::to_string(i + 1) + " は " + FixedText(result.seconds, 3) +
                       " 秒かかり、目標の " + std::to_string(target) + " 秒を " +
                       FixedText(over * 100, 1) + "% 超えました (" +
                       FixedText(OVERRUN_WARNING_LIMIT * 100, 0) +
                       "% まで許容)。計算回数は目標の時間のものではありません");
  }
  if (unnamed != 0) {
    warnings.push_back("ほかに " + std::to_string(unnamed) + " 回のテストも目標の時間を " +
                       FixedText(OVERRUN_WARNING_LIMIT * 100, 0) + "% より長く超えました");
  }
  return warnings;
}

std::vector<std::string> OutlierWarnings(const BenchRun& run) {
  std::vector<double> rates;
  for (const BenchTestResult& result : run.results) {
    const bool timed = !result.cut && result.milliseconds != 0;
    // -1 marks a test without a usable rate. Keeping its place leaves rates parallel to
    // run.results, so that i + 1 below is still the test's number.
    rates.push_back(timed ? CalculationsPerSecond(result.calculations, result.milliseconds) : -1);
  }
  std::vector<double> timed;
  for (const double rate : rates) {
    if (rate >= 0) timed.push_back(rate);
  }
  std::vector<std::string> warnings;
  // With few tests the median says too little about which of them is off.
  if (timed.size() < OUTLIER_MIN_TESTS) return warnings;
  // The median, not the mean: one disturbed test does not move it.
  const double median = SpreadOf(timed).median;
  // The median is the divisor below.
  if (median <= 0) return warnings;
  std::size_t unnamed = 0;
  for (std::size_t i = 0; i < rates.size(); ++i) {
    if (rates[i] < 0) continue;
    // Deviation in either direction counts: with a median of 100, rates of 70 and 130 are both off
    // by 0.3.
    const double off = std::fabs(rates[i] / median - 1);
    if (off <= OUTLIER_WARNING_LIMIT) continue;
    if (warnings.size() == NAMED_TESTS_MAX) {
      ++unnamed;
      continue;
    }
    warnings.push_back("テスト " + std::to_string(i + 1) + " の計算速度 " + FixedText(rates[i], 1) +
                       " 回/秒は、テストの中央値 " + FixedText(median, 1) + " 回/秒から " +
                       FixedText(off * 100, 1) + "% 離れています (" +
                       FixedText(OUTLIER_WARNING_LIMIT * 100, 0) + "% まで許容)。測定が乱れています");
  }
  if (unnamed != 0) {
    warnings.push_back("ほかに " + std::to_string(unnamed) + " 回のテストも計算速度が中央値から " +
                       FixedText(OUTLIER_WARNING_LIMIT * 100, 0) + "% より離れています");
  }
  return warnings;
}

// One test can appear under several checks, and the limit of NAMED_TESTS_MAX holds for each check
// separately, not for the joined list.
std::vector<std::string> TestWarnings(const BenchOptions& options, const BenchRun& run) {
  std::vector<std::string> warnings = ShortTestWarnings(run);
  const std::vector<std::string> overruns = OverrunWarnings(options.mode, options.target, run);
  const std::vector<std::string> outliers = OutlierWarnings(run);
  warnings.insert(warnings.end(), overruns.begin(), overruns.end());
  warnings.insert(warnings.end(), outliers.begin(), outliers.end());
  return warnings;
}

// Puts all counts above the limit into one sentence, in the order given: 4, 16 and 32 threads with
// 8 allowed processors give "16, 32". A count equal to the limit passes.
std::vector<std::string> ThreadCountWarnings(const std::vector<uint32_t>& threadCounts,
                                             uint32_t allowedProcessors) {
  std::string over;
  for (const uint32_t threads : threadCounts) {
    if (threads <= allowedProcessors) continue;
    over += (over.empty() ? "" : ", ") + std::to_string(threads);
  }
  if (over.empty()) return {};
  return {"スレッド数 " + over + " は、この実行が使えるプロセッサ " +
          std::to_string(allowedProcessors) +
          " 個より多く、スレッドはプロセッサを交代で使います。その速度はスケジューラーの"
          "ものです"};
}

// Needs the efficiency of each point filled in already; RunSweep calls ComputeScaling first.
// Efficiency is a fraction, so 1.1 is shown as 110.0%.
std::vector<std::string> EfficiencyWarnings(const std::vector<SweepPoint>& points) {
  std::vector<std::string> warnings;
  for (const SweepPoint& point : points) {
    if (point.efficiency <= EFFICIENCY_WARNING_LIMIT) continue;
    warnings.push_back(std::to_string(point.threads) + " スレッドの効率が " +
                       FixedText(point.efficiency * 100, 1) + "% で " +
                       FixedText(EFFICIENCY_WARNING_LIMIT * 100, 0) +
                       "% を超えています。基準の測定が短いか乱れています");
  }
  return warnings;
}

// An empty list gives an empty string, so callers pass the result on without a check. They write
// it to err, which keeps JSON or CSV on standard output parseable.
std::string FormatWarnings(const std::vector<std::string>& warnings) {
  std::string text;
  for (const std::string& warning : warnings) text += "zentrovar-cli: 警告: " + warning + "\n";
  return text;
}
