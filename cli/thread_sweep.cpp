/*
 * Derives speed-up and efficiency from measured rates and prints them as a table; ComputeScaling
 * must run first, since FormatSweepTable only prints the stored values.
 */
#include "cli/thread_sweep.h"

#include <algorithm>
#include <cstdio>

void ComputeScaling(std::vector<SweepPoint>* points) {
  if (points->empty()) return;
  const SweepPoint reference = *std::min_element(
      points->begin(), points->end(),
      [](const SweepPoint& a, const SweepPoint& b) { return a.threads < b.threads; });
  for (SweepPoint& point : *points) {
    if (reference.calculationsPerSecond <= 0) {
      point.speedup = point.efficiency = 0;
      continue;
    }
    // With 200/s at 2 threads as reference, 600/s at 8 threads gives a speed-up of 2 * 600 / 200 =
    // 6 and an efficiency of 6 / 8 = 0.75.
    point.speedup = reference.threads * point.calculationsPerSecond /
                    reference.calculationsPerSecond;
    point.efficiency = point.speedup / point.threads;
  }
}

std::string FormatSweepTable(const std::vector<SweepPoint>& points) {
  std::string text = "スレッド数  計算回数/秒  速度向上  効率\n";
  for (const SweepPoint& point : points) {
    char line[128];
    std::snprintf(line, sizeof line, "%10u %12.1f %9.2f %5.1f%%\n", point.threads,
                  point.calculationsPerSecond, point.speedup, point.efficiency * 100);
    text += line;
  }
  return text;
}
