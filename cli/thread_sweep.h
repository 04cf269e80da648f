// Thread scaling: the rate of the same benchmark at several thread counts,
// as a table and the figures a chart draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SweepPoint {
  uint32_t threads = 0;
  double calculationsPerSecond = 0;
  // Against the smallest thread count of the sweep, which is taken to scale
  // perfectly: speed-up = its threads * rate / its rate, efficiency =
  // speed-up / threads (1 is perfect). Both 0 when that rate is 0.
  double speedup = 0;
  double efficiency = 0;
};

// Fills in speedup and efficiency of points (threads and rates given).
void ComputeScaling(std::vector<SweepPoint>* points);

// The table, one line per point in their order, each ending in "\n":
// threads, calculations per second, speed-up, efficiency in percent.
std::string FormatSweepTable(const std::vector<SweepPoint>& points);
