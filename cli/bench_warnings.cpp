/*
 * Checks finished figures against the header's two limits and words the warnings. Both checks
 * return bare sentences in a list, empty when nothing is wrong; FormatWarnings alone adds the
 * program prefix and the line end.
 */
#include "cli/bench_warnings.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Fixed(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

}  // namespace

std::vector<std::string> ShortTestWarnings(const BenchRun& run) {
  std::size_t shortTests = 0;
  double shortest = 0;
  for (const BenchTestResult& result : run.results) {
    if (result.seconds >= SHORT_TEST_SECONDS) continue;
    // The first short test sets the value, since min against the initial 0 would stay 0: 0.3 and
    // then 0.2 give 0.2.
    shortest = shortTests == 0 ? result.seconds : std::min(shortest, result.seconds);
    ++shortTests;
  }
  if (shortTests == 0) return {};
  return {Fixed(SHORT_TEST_SECONDS, 1) + " 秒未満のテストが " + std::to_string(shortTests) +
          " 回あります (最短 " + Fixed(shortest, 3) +
          " 秒)。短いテストの数値はばらつくので、--target を大きくしてください"};
}

std::vector<std::string> EfficiencyWarnings(const std::vector<SweepPoint>& points) {
  std::vector<std::string> warnings;
  for (const SweepPoint& point : points) {
    // Exactly 1.05 still passes; 1.2 is reported as "120.0%" against "105%".
    if (point.efficiency <= EFFICIENCY_WARNING_LIMIT) continue;
    warnings.push_back(std::to_string(point.threads) + " スレッドの効率が " +
                       Fixed(point.efficiency * 100, 1) + "% で " +
                       Fixed(EFFICIENCY_WARNING_LIMIT * 100, 0) +
                       "% を超えています。基準の測定が短いか乱れています");
  }
  return warnings;
}

std::string FormatWarnings(const std::vector<std::string>& warnings) {
  std::string text;
  for (const std::string& warning : warnings) text += "zentrovar-cli: 警告: " + warning + "\n";
  return text;
}
