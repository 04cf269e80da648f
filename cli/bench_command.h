// zentrovar-cli bench: the benchmark job of the Benchmark page, its log on
// a stream, or one JSON object with the same results.
#pragma once

#include <cstdio>

#include "cli/options.h"

// Runs one benchmark with options. Without --json, out gets the log as the
// window's log holds it, one line per "\n": the header, one result line per
// test (each followed by the overflow line when its counters did not fit in
// 32 bits), then the score line (followed by the overflow line when the
// engine overflowed) or, after Ctrl-C, the abort line. With --json, out gets
// one object instead. Returns an ExitStatus.
int RunBenchCommand(const BenchOptions& options, std::FILE* out, std::FILE* err);
