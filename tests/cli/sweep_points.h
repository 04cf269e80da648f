// Sweep points with the given rates per thread count, their speed-up and
// efficiency computed: the input of the table and chart tests.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "cli/thread_sweep.h"

inline std::vector<SweepPoint> SweepPoints(const std::vector<std::pair<uint32_t, double>>& rates) {
  std::vector<SweepPoint> points;
  for (const auto& rate : rates) {
    SweepPoint point;
    point.threads = rate.first;
    point.calculationsPerSecond = rate.second;
    points.push_back(point);
  }
  ComputeScaling(&points);
  return points;
}
