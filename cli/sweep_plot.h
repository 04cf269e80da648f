// The thread sweep as an SVG chart: calculations per second (left axis) and
// efficiency (right axis) against threads, one marker per thread count.
#pragma once

#include <string>
#include <vector>

#include "cli/thread_sweep.h"

// A complete SVG document. title and subtitle (UTF-8, escaped here) go on
// top: the machine and the parameters of the run.
std::string SweepPlotSvg(const std::vector<SweepPoint>& points, const std::string& title,
                         const std::string& subtitle);
