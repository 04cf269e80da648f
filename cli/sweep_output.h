// A thread sweep in the forms a script reads: its table as CSV, and the
// whole sweep as one JSON object with an array of points.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/thread_sweep.h"
#include "console/bench_run.h"
#include "console/run_environment.h"

// "threads,calculations_per_second,speedup,efficiency" and one row per point,
// in their order; efficiency as a fraction (1 is linear). Lines end in "\n".
std::string FormatSweepCsv(const std::vector<SweepPoint>& points);

// One compact object and "\n": what identifies the result (as bench --json
// has it), the parameters but the threads, "sweep_threads", and "points":
// per thread count its threads, rate, speed-up and efficiency, header and
// the run's figures (results, statistics, score); then "warnings". runs[i]
// is the run of points[i].
std::string FormatSweepJson(const BenchOptions& options, const std::vector<SweepPoint>& points,
                            const std::vector<BenchRun>& runs, const MachineDescription& machine,
                            const BuildDescription& build,
                            const std::vector<std::string>& warnings);
