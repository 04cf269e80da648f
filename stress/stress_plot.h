// The stress run as an SVG chart, in the style of the thread sweep's: units
// per second (top) and frequency (bottom) against the run's time, one line
// per CPU, from the telemetry samples.
#pragma once

#include <string>
#include <vector>

#include "stress/stress_run.h"

// A complete SVG document; title and subtitle (UTF-8, escaped here) on top.
std::string StressPlotSvg(const std::vector<StressTelemetrySample>& samples,
                          const std::vector<int>& cpus, const std::string& title,
                          const std::string& subtitle);
