// zentrovar-cli bench: the benchmark job of the Benchmark page, its log on
// a stream, or one JSON object with the same results and where they came
// from; against a saved baseline, or once per thread count of a sweep.
#pragma once

#include <cstdio>

#include "cli/options.h"

// Runs the benchmark of options. Without --json, out gets the log as the
// window's log holds it (see RunBenchmark); with --json one object instead.
// With a --compare baseline, its parameters fill in those not given and the
// comparison lines (or the JSON's "comparison") follow; a baseline that
// cannot be read ends with EXIT_STATUS_FAILED, one that is not ours, of
// another schema version or damaged with EXIT_STATUS_BAD_INPUT. With
// --sweep-threads, one log per thread count, then the scaling table, and
// the chart in --plot's file. Returns an ExitStatus.
int RunBenchCommand(const BenchOptions& options, std::FILE* out, std::FILE* err);
