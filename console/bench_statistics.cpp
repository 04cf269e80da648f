#include "console/bench_statistics.h"

#include <algorithm>
#include <cmath>

#include "console/number_text.h"
#include "jobs/job_host.h"

namespace {

// "平均 0.8267 秒、標準偏差 0.0032 秒、中央値 ...、最小 ...、最大 ..." with unit
// after each figure.
std::string SpreadText(const Spread& spread, int digits, const std::string& unit) {
  const std::string deviation =
      spread.hasDeviation ? FixedText(spread.deviation, digits) + unit : std::string("-");
  return "平均 " + FixedText(spread.mean, digits) + unit + "、標準偏差 " + deviation + "、中央値 " +
         FixedText(spread.median, digits) + unit + "、最小 " + FixedText(spread.min, digits) + unit +
         "、最大 " + FixedText(spread.max, digits) + unit;
}

}  // namespace

Spread SpreadOf(std::vector<double> values) {
  Spread spread;
  spread.count = values.size();
  if (values.empty()) return spread;
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (const double value : values) sum += value;
  const std::size_t n = values.size();
  spread.mean = sum / static_cast<double>(n);
  spread.min = values.front();
  spread.max = values.back();
  spread.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  if (n >= 2) {
    double squares = 0;
    for (const double value : values) squares += (value - spread.mean) * (value - spread.mean);
    spread.hasDeviation = true;
    spread.deviation = std::sqrt(squares / static_cast<double>(n - 1));
  }
  return spread;
}

std::vector<double> TestSeconds(const BenchRun& run) {
  std::vector<double> values;
  for (const BenchTestResult& result : run.results) {
    if (!result.cut) values.push_back(result.seconds);
  }
  return values;
}

std::vector<double> TestCalculations(const BenchRun& run) {
  std::vector<double> values;
  for (const BenchTestResult& result : run.results) {
    if (!result.cut) values.push_back(result.calculations);
  }
  return values;
}

std::vector<double> TestRates(const BenchRun& run) {
  std::vector<double> values;
  for (const BenchTestResult& result : run.results) {
    if (result.milliseconds != 0 && !result.cut) {
      values.push_back(CalculationsPerSecond(result.calculations, result.milliseconds));
    }
  }
  return values;
}

ScoreBasis ScoreBasisOf(int mode, uint32_t tests, const BenchRun& run) {
  ScoreBasis basis;
  if (mode == BENCH_TC) {
    basis.unit = "calculations";
    basis.smallerIsBetter = false;
    for (const BenchTestResult& result : run.results) {
      if (!result.overflow) basis.figures.push_back(result.calculations);
    }
    basis.divisor = basis.figures.size();
  } else {
    for (const BenchTestResult& result : run.results) {
      basis.figures.push_back(result.scoredMilliseconds);
    }
    basis.divisor = tests;
  }
  return basis;
}

std::size_t CountedTests(const BenchRun& run) {
  std::size_t counted = 0;
  for (const BenchTestResult& result : run.results) counted += result.cut ? 0 : 1;
  return counted;
}

std::string FormatBenchSummary(int mode, const BenchRun& run) {
  const std::size_t counted = CountedTests(run);
  if (counted == 0) return "";
  std::string line = "統計 (" + std::to_string(counted) + " 回): ";
  if (mode == BENCH_TC) {
    line += "計算回数 " + SpreadText(SpreadOf(TestCalculations(run)), 1, " 回");
  } else {
    line += "時間 " + SpreadText(SpreadOf(TestSeconds(run)), 4, " 秒");
  }
  return line + " / CPU 時間 ユーザー " + FixedText(run.userSeconds, 2) + " 秒、システム " +
         FixedText(run.systemSeconds, 2) + " 秒\n";
}
