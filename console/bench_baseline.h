// A saved benchmark result (the --json object of an earlier run) as a
// baseline: read back, its parameters taken over, and the new run set
// beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/bench_options.h"
#include "console/bench_run.h"
#include "console/run_environment.h"

struct BenchBaseline {
  int mode = 0;  // a BenchMode
  uint32_t target = 0;
  uint32_t tests = 0;
  uint32_t bits = 0;
  uint32_t threads = 0;
  int sync = 0;
  std::string header;
  std::string started;  // UTC, as written
  std::string version;
  std::string revision;
  MachineDescription machine;
  std::vector<BenchTestResult> results;
  bool hasScore = false;  // no score after an abort
  uint32_t score = 0;
};

enum BaselineStatus {
  BASELINE_OK,
  BASELINE_NOT_OURS,       // JSON, but not of zentrovar-cli bench --json
  BASELINE_OTHER_SCHEMA,   // ours, but of a schema version we do not read
  BASELINE_DAMAGED,        // no JSON, or ours with a member missing, mistyped or out of range
};

// The largest baseline read, and the deepest nesting of its arrays and
// objects: a saved result is a few kilobytes, four levels deep.
inline constexpr std::size_t BASELINE_MAX_BYTES = 4 << 20;
inline constexpr int BASELINE_MAX_DEPTH = 64;

// Reads text as a baseline; on failure message says what is wrong, in
// Japanese, for the user, and quotes at most a short, escaped excerpt of
// the file (TerminalText).
BaselineStatus ParseBaseline(const std::string& text, BenchBaseline* baseline,
                             std::string* message);

// Gives options the baseline's parameters where the command line gave none
// (the bits of options->given). A target that was not given follows the
// baseline only while the mode is the baseline's; otherwise it stays the
// mode's default.
void ApplyBaselineParameters(const BenchBaseline& baseline, BenchOptions* options);

// A new run set beside a baseline.
struct BenchComparison {
  std::vector<std::string> parameterChanges;  // e.g. "スレッド数 2 → 4"
  std::vector<std::string> machineChanges;    // e.g. "論理プロセッサ数 8 → 16"
  // Per test present in both: new calculations per second / baseline's; 0
  // when a side has no time.
  std::vector<double> testRatios;
  bool hasScoreRatio = false;  // both have a score (not 0) of the same mode
  double scoreRatio = 0;       // new score / baseline's
};

BenchComparison CompareWithBaseline(const BenchBaseline& baseline, const BenchOptions& options,
                                    const BenchRun& run, const MachineDescription& machine);

// The lines printed after the log, each ending in "\n": which baseline, the
// differences of parameters and machine, then per test and for the score
// the ratio to the baseline ("前回比").
std::string FormatComparison(const BenchBaseline& baseline, const BenchRun& run,
                             const BenchComparison& comparison);
